#pragma once

#include <QPointer>
#include <string>
#include <string_view>

#include "base/StringList.h"
#include "controls/InspListBox.h"
#include "plugin-api/DockForm.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"

inline namespace dravel {
struct IDesigner;
}  // namespace dravel

class QLabel;
class QSplitter;
class QTabBar;
class QToolButton;

namespace tavrin {

class TInspectorHeader;
class TInstanceListPopup;
class THotCommands;
class TDescriptionPane;

/// The "Object Inspector": the rows of whatever selection the property-inspector services hold, under a header that
/// names the active object and drops down the other objects of its root, with the selection's pages as tabs, and below
/// them the selection's commands, the description of the current row and the selection's status. It follows the
/// services: before a selection changes it stores the user's place in the old one (current row, expanded rows), and
/// after the rows are made anew it puts the place of the new one back. One window exists while the IDE has its main
/// window; the personality finds it as the desktop form "PropertyInspector".
///
/// A value that cannot be stored stays in its editor, and the refusal is shown once, after the event that caused it.
class TPropertyInspector : public TDockableForm {
public:
    /// Listens to those services; null leaves it empty.
    explicit TPropertyInspector(Ref<IOTAPropInspServices> services = Service<IOTAPropInspServices>());
    ~TPropertyInspector() override;

    // What the services tell it
    void SelectionChanged(const Ref<IOTAPropInspSelection>& selection);
    void SelectionModified();
    void UpdateState();
    void ServicesDestroyed();

    // For the personality and the IDE's search
    /// Brings the window up and puts the focus into the current row's editor; a key other than 0 is typed there,
    /// else its text is selected.
    void ModalEdit(char32_t key);
    /// The current row's value is read again.
    void DoUpdate();
    void SelectItemName(std::string_view name);
    void Refresh();
    void OptionsChanged();
    /// Stores what was typed in the current row.
    void AcceptEdit();

    std::string GetActiveComponentName() const;
    std::string GetActiveComponentType() const;
    std::string GetActivePage() const;
    std::string GetActivePropName() const;
    std::string GetActivePropValue() const;
    TInspArrangeMode GetArrangeMode() const;
    void SetArrangeMode(TInspArrangeMode mode);
    void NextTabPage(bool forward);
    /// Expands every row of the top level that can be.
    void DoExpandAll();
    void CloseUp();
    void RethinkSize();
    /// A height near `height` at which the list shows whole rows, and at least three, when integral height is on.
    int CalcFormHeightForListBox(int height) const;

    Ref<IOTAPropInspSelection> Selection() const { return FSelection; }
    TInspListBox& PropList() const { return *FPropList; }
    QTabBar& TabControl() const { return *FTabControl; }
    /// The status bar's text.
    std::string StatusText() const;
    /// The message of the refusal that waits to be shown, or empty.
    const std::string& LastPropError() const { return FLastPropError; }

    /// What View > Object Inspector does: shows the window, and when it is in front already, toggles between a
    /// form and its unit.
    void ViewObjInspCommandExecute();

    // Instance list and local menu
    /// Answers whether it opened.
    bool InstanceDropDown();
    void InstanceAccept(std::string_view text);
    void InstanceCancel();
    /// Rebuilds the View submenu from the selection's categories.
    void ViewWhatClick();
    void LocalPopupMenuPopup();

    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;
    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;
    /// The designer in front while the inspector shows a selection, whose changes its rows make.
    Ref<IDesigner> InspectedDesigner() const;
    TEditState DesignerEditState() const;
    bool ShouldAutoHide() const override;

    TAction *const ViewAllCmd, *const ViewToggleCmd, *const ViewNoneCmd;
    TAction *const ArrangeByCategoryCmd, *const ArrangeByNameCmd;
    TAction *const RevertCmd, *const ExpandCmd, *const CollapseCmd, *const HelpCmd, *const ShowPropertiesCmd;
    TMenu* const ViewWhat;

    /// The desktop section, and the name by which others find the window.
    static constexpr char Section[] = "PropertyInspector";

protected:
    void DoMainFormShown() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLocalMenu();
    void ApplyOptions(bool initial);
    void ApplyListOptions();
    void UpdateTabs();
    void UpdateDescription();
    void UpdateHotCommands();
    void PlacePanes();
    void PropListAfterReset();
    void PropListSelectItem();
    TIPropertyArray PropListGetSubProperties(const Ref<IProperty>& row);
    void TabChange();
    bool PropListKeyDown(const QKeyEvent& key);
    bool PageKey(const QKeyEvent& key);
    void PropListHelp();
    void FocusChanged(QWidget* now);
    void FormActivate();
    void FormDeactivate();
    void Validate();
    void CMPropertyError();
    void ShowPropertiesExecute();
    void ViewCategoryClick(int index);
    void RevertClick();
    Ref<IOTAPropInspInstanceList> InstanceList() const;
    Ref<IOTAPropInspCategories> Categories() const;
    /// Whether any category is shown, or with false, hidden.
    bool AnyCategory(bool shown) const;

    Ref<IOTAPropInspServices> FServices;
    Ref<class TInspectorNotifier> FNotifier;
    TNotifierSlot<IOTAPropInspServices> FServicesNotifier;
    Ref<IOTAPropInspSelection> FSelection;
    std::string FSavedCaption;
    std::string FLastPropError;
    TStringList FExpandedItems;
    bool FIntegralHeight = true;
    bool FReferenceOnEvents = true;
    bool FShowClassNames = true;
    bool FShowInstanceList = true;
    TColor FInstanceNameColor = clWindowText;
    TColor FInstanceClassNameColor = clGrayText;
    TInspectorLook FLook;
    bool FShowGridLines = false;
    bool FReferenceExpandable = true;
    bool FShowReadOnly = true;
    int FSelectionChangeDepth = 0;
    bool FActive = false;
    bool FErrorPosted = false;

    QWidget* FInstanceListPanel;
    TInspectorHeader* FHeader;
    QToolButton* FInstanceList;
    QPointer<TInstanceListPopup> FInstancePopup;
    QTabBar* FTabControl;
    TInspListBox* FPropList;
    QSplitter* FCommandSplitter;
    QSplitter* FDescriptSplitter;
    THotCommands* FHotCommands;
    TDescriptionPane* FDescriptionPane;
    QLabel* FStatusBar;
};

/// Null while the IDE has no main window.
TPropertyInspector* PropertyInspector();

void InitPropInsp();
void DonePropInsp();

}  // namespace tavrin
