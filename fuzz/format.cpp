// Fuzzes the formatter Veldra::Format: the input is a format string, a zero byte, then arguments, each a kind
// byte followed by its value (8 bytes for numbers; a string runs to the next zero byte). A format that does not
// match its arguments raises FormatError; nothing else may go wrong.
#include "base/Format.h"

#include "FuzzSupport.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(data, 0, size);
    const std::size_t formatSize =
        zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
    const std::string_view format(text, formatSize);
    std::size_t at = zero ? formatSize + 1 : size;

    std::deque<std::string> strings; // the arguments view them
    std::vector<Veldra::FormatArg> args;
    auto take8 = [&](auto& value) {
        std::memset(&value, 0, sizeof(value));
        const std::size_t n = std::min(sizeof(value), size - at);
        std::memcpy(&value, data + at, n);
        at += n;
    };
    while (at < size && args.size() < 16) {
        const std::uint8_t kind = data[at++];
        switch (kind % 7) {
        case 0: {
            long long v;
            take8(v);
            args.emplace_back(v);
            break;
        }
        case 1: {
            unsigned long long v;
            take8(v);
            args.emplace_back(v);
            break;
        }
        case 2: {
            double v;
            take8(v);
            args.emplace_back(v);
            break;
        }
        case 3: {
            float v;
            take8(v);
            args.emplace_back(v);
            break;
        }
        case 4: {
            const void* end = std::memchr(data + at, 0, size - at);
            const std::size_t n =
                end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (data + at)) : size - at;
            strings.emplace_back(text + at, n);
            at += end ? n + 1 : n;
            args.emplace_back(strings.back());
            break;
        }
        case 5:
            args.emplace_back((kind & 0x80) != 0);
            break;
        default:
            args.emplace_back(nullptr);
            break;
        }
    }
    // The formatter never throws: an escaping exception ends the run as a finding.
    std::string out = Veldra::Format(format, args.data(), args.size());
    (void)out;
    float f;
    double d;
    std::memcpy(&f, data, std::min(sizeof(f), size));
    std::memcpy(&d, data, std::min(sizeof(d), size));
    Veldra::FloatToString(size >= sizeof(f) ? f : 0.0f);
    Veldra::DoubleToString(size >= sizeof(d) ? d : 0.0);
    return 0;
}
