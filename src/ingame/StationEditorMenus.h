#pragma once
// The sandbox station editor's four radial menus (edit, mutate, create, line) on the overlay stage: built once
// with the editor, opened, moved and folded as it says, their buttons calling its actions. `Factory` makes every
// game's editor together with its menus. Main thread only.

#include "content/CircadianColor.h"
#include "editing/StationEditor.h"
#include "simulation/common/IStationEditor.h"
#include "ui/ButtonContext.h"

#include <array>
#include <memory>

class RadialPanel;
class Theme;

class StationEditorMenus : public StationEditor::MenuView {
public:
    static constexpr float RING_HALF_WIDTH = 35.0f;

    explicit StationEditorMenus(StationEditor& editor, const Theme* theme);
    ~StationEditorMenus() override;
    StationEditorMenus(const StationEditorMenus&) = delete;
    StationEditorMenus& operator=(const StationEditorMenus&) = delete;

    RadialPanel& Panel(StationEditor::Menu menu) const { return *panels[static_cast<std::size_t>(menu)]; }
    ButtonContext& Context() { return context; }

    void Show(StationEditor::Menu menu, Vector2 screenPosition, float delay) override;
    void Hide(StationEditor::Menu menu) override;
    void Place(StationEditor::Menu menu, Vector2 screenPosition) override;
    void Refresh() override;

    // A game's editor with its menus, for StationEditing::InstallFactory.
    static StationEditing::Factory Factory();

private:
    void Build(const Theme* theme);

    StationEditor& editor;
    ButtonContext context;
    std::array<std::unique_ptr<RadialPanel>, 4> panels;
    CircadianColor ringColor;
    CircadianColor grey;
};
