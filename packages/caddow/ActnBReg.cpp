#include "caddow/ActnBReg.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "caddow/ActnBandDrag.h"
#include "caddow/ActnBandKeys.h"
#include "caddow/ActnBandSprig.h"
#include "caddow/ActnBarDesigner.h"
#include "caddow/CustomizeActnEdit.h"
#include "form-designer/properties/PropKinds.h"
#include "plugin-api/Exceptions.h"

namespace caddow {
namespace {

/// The palette page of the action bands, and their categories of standard actions.
constexpr char srAdditional[] = "Additional";

/// The Pascal unit of the package, which the design library links: it registers the action bands' classes and
/// their standard actions with the class library.
constexpr char DesignUnitFolder[] = "share/caddow";

}  // namespace

TStrings ActionBarStyleNames() {
    return {"Standard", "XP Style", "Twilight"};
}

TPropertyAttributes TActionBarStyleProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes() | TPropertyAttribute::ValueList;
}

void TActionBarStyleProperty::SetValue(std::string_view value) {
    const std::string text = Trim(value);
    std::string style;
    if (!text.empty()) {
        const TStrings names = ActionBarStyleNames();
        const auto found = std::ranges::find_if(names, [&](const std::string& name) { return SameText(name, text); });
        if (found == names.end())
            throw ENonAIRException(Format(SInvalidActionStyle, text));
        style = *found;
    }
    // The style goes to the first of the selected objects.
    GetComponent()->SetPropValue(GetPath(), style);
    Modified();
}

std::string TCustomActionManagerEditor::GetVerb(int index) {
    if (index != 0)
        return TComponentEditor::GetVerb(index);
    return SActionManagerEdit;
}

void TCustomActionManagerEditor::ExecuteVerb(int index) {
    if (index != 0)
        return TComponentEditor::ExecuteVerb(index);
    ShowActionManagerDesigner(GetDesigner(), GetComponent());
}

void TContainedActionSelectionEditor::FilterProperties(const TPersistentList&, TIPropertyArray& properties) {
    std::erase_if(properties, [](const Ref<IProperty>& row) {
        return row && (SameText(row->GetName(), "ActionList") || SameText(row->GetName(), "Index"));
    });
}

void Register() {
    // The components are Tessel's and every editor serves a designed form; the IDE designs none before it has loaded
    // each package that the cache stood in for, so until then the cache can stand in for this one too.
    ForceDemandLoadState(2);
    GroupDescendentsWith("TActionClient", "TControl");
    InstallActionBarDesigner();
    RegisterDesignUnits(DesignUnitFolder, {"ActnBandReg"}, true);
    RegisterComponents(srAdditional, {"TActionManager", "TActionMainMenuBar", "TPopupActionBar", "TActionToolBar",
                                      "TXPColorMap", "TStandardColorMap", "TTwilightColorMap", "TCustomizeDlg"});
    RegisterSelectionEditor<TActionClientSelectionEditor>("TActionClientItem");
    RegisterSelectionEditor<TActionBarSelectionEditor>("TCustomActionBar");
    RegisterSelectionEditor<TContainedActionSelectionEditor>("TContainedAction");
    RegisterComponentEditor<TCustomActionManagerEditor>("TCustomActionManager");
    RegisterActionBandSprigs();
    RegisterDragObject(New<TActionDragObject>());
    RegisterDragObject(New<TCategoryDragObject>());
    RegisterDragObject(New<TActionItemDragObject>());
    RegisterPropertyEditor<TValueListProperty>("TStrings", "TCustomActionManager", "PrioritySchedule");
    RegisterPropertyEditor<TActionBarStyleProperty>("TActionBarStyle", "TCustomActionManager", "Style");
    RegisterPropertyEditor<TPopupActionBarStyleProperty>("TActionBarStyle", "TPopupActionBar", "Style");
    RegisterPropertyEditor<TCommandPropertiesProperty>("TCommandProperties", "TActionClientItem");
}

}  // namespace caddow
