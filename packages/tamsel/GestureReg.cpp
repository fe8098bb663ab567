#include "tamsel/GestureReg.h"

#include "design-runtime/DesignLibrary.h"
#include "form-designer/properties/PropKinds.h"
#include "tamsel/GestureDesign.h"
#include "tamsel/GestureForms.h"
#include "tamsel/GestureProps.h"
#include "tamsel/GestureSelectionEditor.h"
#include "tamsel/KeyboardProps.h"

namespace tamsel {
namespace {

// ---------------------------------------------------------------------------------------------------------------
// Component editors

/// The gesture manager's local menu: its custom gestures.
class TGestureManagerEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    std::string GetVerb(int index) override { return index == 0 ? sCustomGesturesVerb : TComponentEditor::GetVerb(index); }
    void ExecuteVerb(int index) override {
        if (index != 0)
            return TComponentEditor::ExecuteVerb(index);
        if (ShowGestureManagerEditor(GetComponent()) && GetDesigner())
            GetDesigner()->Modified();
    }
};

/// The gesture list view's local menu: its columns and its groups.
class TGestureListViewEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 2; }
    std::string GetVerb(int index) override {
        if (index == 0)
            return sListColumnsEditor;
        if (index == 1)
            return sListGroupsEditor;
        return TComponentEditor::GetVerb(index);
    }
    void ExecuteVerb(int index) override {
        if (index == 0)
            ShowCollectionEditor(GetDesigner(), GetComponent(), "Columns");
        else if (index == 1)
            ShowCollectionEditor(GetDesigner(), GetComponent(), "Groups");
        else
            TComponentEditor::ExecuteVerb(index);
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Property editors

/// A gesture identifier, shown and typed by its name (gidLeft) where it has one, else as a number.
class TGestureIDProperty : public TIntegerProperty {
public:
    using TIntegerProperty::TIntegerProperty;

    std::optional<std::string> GetEditValue() override {
        auto value = TIntegerProperty::GetEditValue();
        if (!value)
            return value;
        for (const auto& gesture : StandardGestures())
            if (*value == std::to_string(gesture.Id))
                return gesture.Ident;
        return value;
    }

protected:
    std::string Normalize(std::string_view value) override {
        for (const auto& gesture : StandardGestures())
            if (SameText(gesture.Ident, TrimView(value)))
                return std::to_string(gesture.Id);
        return TIntegerProperty::Normalize(value);
    }
};

/// A touch keyboard's layout, chosen among the run time's layouts by name.
class TTouchKeyboardLayoutPropertyEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override {
        return TPropertyEditor::GetAttributes() | TPropertyAttributes{TPropertyAttribute::ValueList,
                                                                      TPropertyAttribute::SortList};
    }
    TStrings GetValues() override { return GestureLibrary().KeyboardLayouts(); }
};

/// A control's touch manager: edited through its rows, among them the gestures that the filter adds.
class TTouchManagerProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;

    TPropertyAttributes GetAttributes() override {
        return {TPropertyAttribute::SubProperties, TPropertyAttribute::ReadOnly};
    }
    bool HasVolatileSubProperties() override { return true; }
    bool GetIsDefault() override {
        // As the touch manager counts itself as default: no gesture manager, no gestures, no interactive gestures.
        for (const auto& object : GetObjects()) {
            const std::string base = GetPath() + ".";
            if (!object->GetPropValue(base + "GestureManager").empty() ||
                !GesturesFromCollection(object->GetPropValue(base + "Gestures"), {}).empty() ||
                TrimView(object->GetPropValue(base + "InteractiveGestures")) != "[]")
                return false;
        }
        return true;
    }
};

}  // namespace

void Register() {
    // The components are Tessel's and every editor serves a designed form; the IDE designs none before it has loaded
    // each package that the cache stood in for, so until then the cache can stand in for this one too.
    ForceDemandLoadState(2);
    // The design library learns of the components from a unit of this package, which describes them.
    RegisterDesignUnits("share/tamsel", {"TouchReg"}, true);
    GroupDescendentsWith("TGestureManager", "TControl");
    RegisterComponents(sTouchPage, {"TTouchKeyboard"});
    RegisterPropertyEditor<TTouchKeyboardLayoutPropertyEditor>("TKeyboardLayout");
    RegisterSelectionEditor<TTouchKeyboardPropertyFilter>("TTouchKeyboard");
    RegisterComponents(sGesturesPage, {"TGestureManager", "TGestureListView", "TGesturePreview", "TGestureRecorder"});
    RegisterComponentEditor<TGestureManagerEditor>("TGestureManager");
    RegisterComponentEditor<TGestureListViewEditor>("TGestureListView");
    RegisterPropertyEditor<TGestureIDProperty>("TGestureID");
    RegisterPropertyEditor<TTouchManagerProperty>("TTouchManager");
    RegisterSelectionEditor<TTouchManagerPropertyFilter>("TControl");
    RegisterSelectionEditor<TGestureSelectionEditor>("TGestureManager");
}

}  // namespace tamsel
