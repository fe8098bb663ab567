#pragma once

#include "form-designer/properties/PropEdits.h"
#include "form-designer/properties/PropKinds.h"
#include "plugin-api/DesignEditors.h"

/// The design-time side of action bands: what the package registers with the form designer, the editor that a
/// double click on an action manager opens, and the rows of the Style properties.
namespace caddow {

/// The styles that the class library's bars can take, in its order.
TStrings ActionBarStyleNames();

/// "Style" of an action manager or a pop-up action bar: one of the class library's styles, or none.
class TActionBarStyleProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    TStrings GetValues() override { return ActionBarStyleNames(); }
    /// Throws for a name that is no style; an empty text removes the style.
    void SetValue(std::string_view value) override;
};
using TPopupActionBarStyleProperty = TActionBarStyleProperty;

/// The command properties of an item: what they hold depends on the item's command style, so they are read anew.
class TCommandPropertiesProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    bool HasVolatileSubProperties() override { return true; }
};

/// Opens the action manager editor.
class TCustomActionManagerEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index) override;
};

/// The rows of actions without those that the editor keeps: the list an action belongs to and its place there.
class TContainedActionSelectionEditor : public TSelectionEditor, public ISelectionPropertyFilter {
public:
    using TSelectionEditor::TSelectionEditor;
    void FilterProperties(const TPersistentList& selection, TIPropertyArray& properties) override;
};

/// The package's registration, run when it loads.
void Register();

}  // namespace caddow
