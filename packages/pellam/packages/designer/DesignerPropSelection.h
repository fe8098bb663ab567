#pragma once

#include <map>
#include <memory>
#include <vector>

#include "plugin-api/DesignIntf.h"
#include "plugin-api/PropInsp.h"
#include "tavrin/designer/inspector/ObjectSelection.h"

class QAction;
class QMenu;

namespace pellam {

/// Marks the designer's selection among the selections that the services hold.
struct IDesignerPropSelection : virtual IInterface {};

/// Which rows a page of the Object Inspector shows, and the row that was last active on it.
class TPropInspMode {
public:
    virtual ~TPropInspMode() = default;
    virtual std::string Caption() const = 0;
    virtual bool ValidProp(IProperty& property) const = 0;

    std::string ActiveItem;
    /// Category rows stand expanded until the inspector first stores expanded rows for this page.
    bool ExpandAll = true;
};

/// Everything but events.
class TPropInspPropertiesMode : public TPropInspMode {
public:
    std::string Caption() const override { return "Properties"; }
    bool ValidProp(IProperty& property) const override;
};

/// Events, and with the option "Reference On Events Page" the references to components, whose events are then
/// listed below them.
class TPropInspEventsMode : public TPropInspMode {
public:
    std::string Caption() const override { return "Events"; }
    bool ValidProp(IProperty& property) const override;
};

/// The names of the designed root's objects, "Name=Class", and the one picked; picking another selects it.
class TInstanceList : public IOTAPropInspInstanceList {
public:
    int GetCount() override { return static_cast<int>(FEntries.size()); }
    std::string GetName(int index) override { return FEntries.at(index).Name; }
    std::string GetClassName(int index) override { return FEntries.at(index).ClassName; }
    int GetItemIndex() override { return FItemIndex; }
    void SetItemIndex(int index) override;
    std::string GetDropDownHint() override { return FHint; }
    std::string GetActiveName() override;
    std::string GetActiveValue() override;

private:
    friend class TDesignerPropSelection;
    struct TEntry {
        std::string Name, ClassName;
        Ref<IDesignComponent> Object;
    };
    std::vector<TEntry> FEntries;
    int FItemIndex = -1;
    std::string FHint;
    int FSelectedCount = 0;
    Ref<IDesignComponent> FActiveObject;
    TWeak<IDesigner> FDesigner;
};

/// What the Object Inspector shows while a form designer has a selection: its rows on a "Properties" and an
/// "Events" page, the instance list of the root's objects, the hot commands of the selection's local menu, and a
/// status text. It follows every designer through the design notifications and hands itself to the property-inspector
/// services whenever a designer's selection changes.
class TDesignerPropSelection : public IDesignerPropSelection,
                               public IPropInspSaveState,
                               public IOTAPropInspHotCommands,
                               public IOTAPropInspSelection,
                               public IDesignNotification {
public:
    TDesignerPropSelection();
    ~TDesignerPropSelection() override;

    // Rows
    int GetCount() override { return static_cast<int>(FProperties.size()); }
    Ref<IProperty> GetItem(int index) override { return FProperties.at(index); }
    Ref<IProperty> GetCurrentSubItem() override { return FCurrentSubItem; }
    void SetCurrentSubItem(const Ref<IProperty>& item) override;
    int GetSubItemCount() override { return static_cast<int>(FSubProperties.size()); }
    Ref<IProperty> GetSubItem(int index) override { return FSubProperties.at(index); }
    std::string GetActiveItem() override { return Mode().ActiveItem; }
    void SetActiveItem(std::string_view path) override { Mode().ActiveItem = path; }
    bool GetExpandAll() override;
    std::string GetExpandedItems() override { return FExpandedItems; }
    void SetExpandedItems(std::string_view paths) override;
    TInspArrangeMode GetArrangeMode() override;
    void SetArrangeMode(TInspArrangeMode mode) override;
    bool GetShowDescriptionPane() override { return true; }
    bool GetShowHotCommands() override { return !FHotCommands.empty(); }
    std::string GetStatusText() override { return FStatusText; }
    Ref<IOTAPropInspCategories> GetCategories() override;
    void InvokeHelp(const Ref<IProperty>& property) override;
    bool IsExpandable(const Ref<IProperty>& property) override;
    void HandleActivation() override;

    // Hot commands
    TStrings GetCommands() override;
    bool CommandEnabled(int index) override;
    void CommandClicked(int index) override;

    // Desktop
    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;

    // Design notifications
    void ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) override;
    void ItemsModified(const Ref<IDesigner>& designer) override;
    void SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) override;
    void DesignerClosed(const Ref<IDesigner>& designer, bool goingDormant) override;

    /// The pages and the instance list are lists of their own.
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FPages) || query.Ask(FInstances); }

private:
    TPropInspMode& Mode() const { return *FModes.at(FPages->GetPageIndex()); }
    void Rebuild();
    void RebuildWhileShown();
    void AddProperty(const Ref<IProperty>& property);
    void SetActiveObject(const Ref<IDesignComponent>& object);
    void BuildInstanceList();
    void BuildHotCommands();

    Ref<IProperty> FCurrentSubItem;
    int FHiddenCount = 0, FTotal = 0;
    std::string FStatusText;
    TIPropertyArray FProperties, FSubProperties;
    std::vector<std::unique_ptr<TPropInspMode>> FModes;
    Ref<tavrin::TInspPages> FPages;
    Ref<TInstanceList> FInstances;
    TInspArrangeMode FArrangeMode = TInspArrangeMode::ByName;
    bool FArrangeModeRead = false;
    std::map<std::string, Ref<tavrin::TCategoryProperty>, TLessText> FCategoryRows;
    TDesignSelection FSelection;
    std::string FExpandedItems;
    Ref<IDesigner> FDesigner;
    Ref<tavrin::TPropInspCategories> FCategories;
    std::unique_ptr<QMenu> FLocalMenu;
    std::vector<QAction*> FHotCommands;
};

inline constexpr char PropInspDesignerSelectionSection[] = "PropInspDesignerSelection";

/// The one designer selection while the package is loaded.
Ref<TDesignerPropSelection> DesignerPropSelection();
void InitDesignerPropSelection();
void DoneDesignerPropSelection();

}  // namespace pellam
