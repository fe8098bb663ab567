#pragma once

#include "plugin-api/DesignEditors.h"

namespace designer {

/// The editor of main and popup menus: its one verb, which a double click runs too, opens the Menu Designer, where
/// the menu's items are added, captioned and deleted, each as a change of the form.
class TMenuEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;

    int GetVerbCount() override { return 1; }
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index) override;
};

/// Registers the menus' editor, once.
void RegisterMenuEditor();

}  // namespace designer
