#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/IniFile.h"
#include "base/Interfaces.h"
#include "base/Text.h"
#include "controls/Property.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Notifier.h"
#include "ui/Keys.h"

class QPainter;
class QRect;
class QWidget;

inline namespace tessel {
class TCustomIniFile;
}

/// The Object Inspector's side of the plug-in interface: what it shows is a selection, which designers, the project
/// manager and plug-ins hand to the property-inspector services; the window listens to those. Main thread only.
inline namespace dravel {

enum class TInspArrangeMode { ByCategory, ByName };

/// A list of strings, each with an integer of data: the inspector's tab pages, its category filter.
struct IOTAStrings : virtual IInterface {
    virtual int GetCount() = 0;
    virtual std::string GetItem(int index) = 0;
    virtual void SetItem(int /*index*/, std::string_view /*value*/) {}
    virtual std::string GetName(int /*index*/) { return {}; }
    virtual std::string GetValue(std::string_view /*name*/) { return {}; }
    virtual void SetValue(std::string_view /*name*/, std::string_view /*value*/) {}
    virtual std::string GetValueFromIndex(int /*index*/) { return {}; }
    virtual void SetValueFromIndex(int /*index*/, std::string_view /*value*/) {}
    virtual intptr_t GetData(int /*index*/) { return 0; }
    virtual void SetData(int /*index*/, intptr_t /*data*/) {}
    virtual void Assign(const Ref<IOTAStrings>& /*source*/) {}
};

/// The categories of the rows, each shown ("Name=1") or hidden ("Name=0").
struct IOTAPropInspCategories : virtual IOTAStrings {
    virtual void ViewAll() = 0;
    virtual void ToggleAll() = 0;
    virtual void ViewNone() = 0;
};

/// The tab pages of a selection ("Properties", "Events").
struct IOTAPropInspPages : virtual IOTAStrings {
    virtual int GetPageIndex() = 0;
    virtual void SetPageIndex(int index) = 0;
};

/// The rows the inspector shows, and what it keeps of them between selections.
struct IOTAPropInspSelection : virtual IInterface {
    virtual int GetCount() = 0;
    virtual Ref<IProperty> GetItem(int index) = 0;
    /// The row whose children are asked for next.
    virtual Ref<IProperty> GetCurrentSubItem() = 0;
    virtual void SetCurrentSubItem(const Ref<IProperty>& item) = 0;
    virtual int GetSubItemCount() = 0;
    virtual Ref<IProperty> GetSubItem(int index) = 0;

    virtual std::string GetActiveItem() = 0;
    virtual void SetActiveItem(std::string_view path) = 0;
    virtual bool GetExpandAll() = 0;
    /// The expanded rows' paths, one per line.
    virtual std::string GetExpandedItems() = 0;
    virtual void SetExpandedItems(std::string_view paths) = 0;
    virtual TInspArrangeMode GetArrangeMode() = 0;
    virtual void SetArrangeMode(TInspArrangeMode mode) = 0;

    virtual bool GetShowDescriptionPane() = 0;
    virtual bool GetShowHotCommands() = 0;
    /// What the window's status bar shows ("3 items selected", "2 hidden").
    virtual std::string GetStatusText() = 0;
    virtual Ref<IOTAPropInspCategories> GetCategories() = 0;
    virtual void InvokeHelp(const Ref<IProperty>& property) = 0;
    virtual bool IsExpandable(const Ref<IProperty>& property) = 0;
    /// The window came to the front.
    virtual void HandleActivation() = 0;
};

/// The drop-down above the rows that names what is selected and picks another object.
struct IOTAPropInspInstanceList : virtual IInterface {
    virtual int GetCount() = 0;
    virtual std::string GetName(int index) = 0;
    virtual std::string GetClassName(int index) = 0;
    virtual int GetItemIndex() = 0;
    virtual void SetItemIndex(int index) = 0;
    /// What the closed drop-down shows for the selection ("Button1: TButton", "3 items selected").
    virtual std::string GetDropDownHint() = 0;
    /// The two parts of the closed drop-down: "Button1" and "TButton", or "3 items selected" and nothing.
    virtual std::string GetActiveName() = 0;
    virtual std::string GetActiveValue() = 0;
};

/// A selection that keeps its place (the arrangement, each page's row, the expanded rows) in the desktop file.
struct IPropInspSaveState : virtual IInterface {
    virtual void SaveWindowState(TCustomIniFile& desktop, bool isProject) = 0;
    virtual void LoadWindowState(const TCustomIniFile& desktop) = 0;
};

/// Commands shown below the rows, such as a component editor's verbs.
struct IOTAPropInspHotCommands : virtual IInterface {
    virtual TStrings GetCommands() = 0;
    virtual bool CommandEnabled(int index) = 0;
    virtual void CommandClicked(int index) = 0;
};

/// Offered by a row whose value can go back to what the ancestor form holds.
struct IPropertyRevert : virtual IInterface {
    virtual bool CanRevert() = 0;
    virtual void Revert() = 0;
};

/// Offered by a row that knows the name of its value's type ("TFont", "Integer").
struct IPropertyTypeName : virtual IInterface {
    virtual std::string GetPropTypeName() = 0;
};

/// Offered by a row that draws its own name and value; the inspector paints the row's background and frame first.
struct ICustomPropertyDrawing : virtual IInterface {
    virtual void PropDrawName(QPainter& painter, const QRect& rect, bool selected) = 0;
    virtual void PropDrawValue(QPainter& painter, const QRect& rect, bool selected) = 0;
};

/// A row that draws its own also says which part of the row's name and value it takes.
struct ICustomPropertyDrawing80 : virtual ICustomPropertyDrawing {
    virtual QRect PropDrawNameRect(const QRect& rect) = 0;
    virtual QRect PropDrawValueRect(const QRect& rect) = 0;
};

enum class TPropertyMouseButton { Left, Right, Middle };

/// Offered by a row that takes the mouse over its value itself, and gives its own hint. Points are in the row's own
/// coordinates, and itemRect is the row's name part there: the value begins right of it. Each answers whether it
/// handled the event, which the inspector then leaves alone.
struct ICustomPropertyMessage : virtual IInterface {
    virtual bool MouseDown(TPropertyMouseButton button, TShiftState shift, int x, int y, const QRect& itemRect) = 0;
    virtual bool MouseMove(TShiftState shift, int x, int y, const QRect& itemRect) = 0;
    virtual bool MouseUp(TPropertyMouseButton button, TShiftState shift, int x, int y, const QRect& itemRect) = 0;
    virtual bool HintShow(std::string& hint) = 0;
};

/// What the inspector offers a row with a drop-down of its own: it shows the row's widget below the row, and closes
/// it again.
struct IPropertyHost : virtual IInterface {
    /// Takes the widget over until the drop-down closes.
    virtual void DropDownControl(QWidget* control) = 0;
    virtual void CloseDropDown() = 0;
};

/// The width the drop-down has, for a widget that wants to fit it.
struct IPropertyHost20 : virtual IPropertyHost {
    virtual int GetDropDownWidth() = 0;
};

/// Offered by a row whose drop-down button (TPropertyAttribute::CustomDropDown) opens a widget of its own: the edit
/// hands it the host, which shows it. Named apart from IProperty::Edit, which a row also has.
struct IProperty80 : virtual IInterface {
    virtual void EditDropDown(const Ref<IPropertyHost>& host, bool doubleClick) = 0;
};

struct IOTASelectionNotifier : virtual IOTANotifier {
    virtual void SelectionChanged(const Ref<IOTAPropInspSelection>& selection) = 0;
    virtual void UpdateState() = 0;
};

struct IOTAPropInspServices : virtual IInterface {
    virtual Ref<IOTAPropInspSelection> GetSelection() = 0;
    virtual void SetSelection(const Ref<IOTAPropInspSelection>& selection) = 0;
    /// The selection's values changed: every inspector reads them again.
    virtual void Modified() = 0;
    virtual void UpdateState() = 0;
    virtual int AddNotifier(const Ref<IOTASelectionNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    /// While locked only the selection of that moment may be set again.
    virtual void LockSelection() = 0;
    virtual void UnlockSelection() = 0;
};

/// Puts objects of the IDE itself into the inspector.
struct INTAPropInspServices : virtual IInterface {
    virtual void SelectObjects(const TPersistentList& objects) = 0;
    virtual bool ObjectsSelected(const TPersistentList& objects) = 0;
};

/// Set from the Object Inspector's options. Whether read-only properties are listed at all, and whether a component
/// reference lists the referenced component's properties as its children.
extern bool GShowReadOnlyProps;
extern bool GReferenceExpandable;

/// Where the inspector's hidden property categories are remembered, as the names separated by ";": answered as
/// `Service<IHiddenCategoriesStore>()` by the IDE from its start to its end; without it nothing is remembered.
struct IHiddenCategoriesStore : virtual IInterface {
    virtual std::string LoadHiddenCategories() = 0;
    virtual void SaveHiddenCategories(const std::string& names) = 0;
};

}  // namespace dravel
