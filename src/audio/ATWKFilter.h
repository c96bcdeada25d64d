#pragma once
// The base of every filter: processes a chunk of samples in place. A mono filter can also run strided over one
// channel of interleaved data, or hand out a wrapper that filters several channels.
//
// A filter's controls (what an editing interface shows and sets) are listed in its control interface: one table
// row per control with its name, its kind, the range an inspector offers and whether it toggles a group, and how
// to read and write it on the filter. GetFilterProperties makes one FilterProperty per row.

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Tonwerk {

class ATWKFilter;

// The range an inspector offers for a control.
struct FloatPropertyRange {
    float Min = 0.0f;
    float Max = 0.0f;
};

// The range an inspector offers for a whole-number setting.
struct IntPropertyRange {
    int Min = 0;
    int Max = 0;
};

// The control switches a group: it and the `NbOfProperties` controls after it.
struct ToggleGroupProperty {
    int NbOfProperties = 0;
};

struct TWKFilterControl {
    enum class Kind { Float, Double, Bool };

    std::string_view Name;
    Kind Type = Kind::Float;
    std::optional<FloatPropertyRange> Range;
    std::optional<ToggleGroupProperty> ToggleGroup;
    // Read and write the control on a filter of the interface's class; a bool is 0 or 1.
    double (*Get)(const ATWKFilter& filter) = nullptr;
    void (*Set)(ATWKFilter& filter, double value) = nullptr;
};

struct TWKControlInterface {
    std::string_view Name;
    std::span<const TWKFilterControl> Controls;
};

class ATWKFilter {
public:
    // One control of a filter, for an editing interface (main thread). It refers to its filter, which must
    // outlive it.
    class FilterProperty {
    public:
        FilterProperty(ATWKFilter& owner, const TWKFilterControl& control);

        bool GroupToggleState = false;
        const TWKFilterControl* Property;
        std::optional<FloatPropertyRange> Range;
        float CurrentValue = 0.0f;
        std::string LabelString;
        bool IsGroupToggle = false;
        ATWKFilter* Filter;

        // A new value is written to the filter and the label follows it ("Gain: 0.50").
        void SetValue(float value);
        void SetToggleValue(bool value);

    private:
        void MakeLabel();
    };

    virtual ~ATWKFilter() = default;
    // The controls of the filter's class; none for a filter without controls.
    virtual const TWKControlInterface& ControlInterfaceType() const;
    virtual void InitFilter(int slot) { slotIndex = slot; }
    virtual void ResetFilter() {}
    // True when the filter wrote output. Audio thread (under its handler's lock).
    virtual bool ProcessChunk(float* data, int fromIndex, int length, bool emptyData) = 0;
    virtual int NbOfFilterableChannels() const { return 1; }

    int SlotIndex() const { return slotIndex; }
    bool Bypass() const { return bypass.load(std::memory_order_relaxed); }
    // Turning the bypass off resets the filter first.
    void SetBypass(bool value) {
        if (!value && Bypass()) {
            ResetFilter();
        }
        bypass.store(value, std::memory_order_relaxed);
    }
    // One property per control of the control interface, in its order. Main thread.
    std::vector<FilterProperty> GetFilterProperties();

private:
    int slotIndex = -1;
    std::atomic<bool> bypass{false}; // main thread writes, audio thread reads
};

class ATWKMonoFilter : public ATWKFilter {
public:
    virtual bool ProcessChunk(float* data, int fromIndex, int length, int stride) = 0;
    using ATWKFilter::ProcessChunk;
    virtual std::unique_ptr<ATWKMonoFilter> GetMultiChannelWrapper(int nbOfChannels) = 0;

    // The registry of filter kinds by display name ("Low Pass", "Delay", "Gain and Clip", ...), which an editing
    // interface offers and a saved setup names. The engine's own kinds are registered on first use, in the
    // order of their family. Main thread.
    using Factory = std::unique_ptr<ATWKMonoFilter> (*)();
    struct FilterType {
        std::type_index Type;
        Factory Make;
    };
    // Throws std::invalid_argument when the name or the type is registered already.
    static void RegisterMonoFilter(const std::string& filterName, FilterType filterType);
    static std::optional<std::string> FilterNameForType(std::type_index type);
    static std::optional<FilterType> FilterTyperForName(std::string_view filterName);
    static const std::vector<std::string>& GetAllFilterNames();
    template <class Filter> static FilterType TypeOf() {
        return {std::type_index(typeid(Filter)), [] { return std::unique_ptr<ATWKMonoFilter>(new Filter()); }};
    }
};

} // namespace Tonwerk
