#pragma once

#include <QPoint>
#include <QToolButton>
#include <QWidget>
#include <string>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/PaletteAPI.h"

inline namespace tessel {
class TCustomIniFile;
}

class QLineEdit;
class QMenu;
class QTabBar;
class QTimer;
class QToolBar;

/// The component toolbar: a one-row form of the component palette on the main window, with a tab per palette page,
/// a search box and a row of component buttons. It follows the palette services as a notifier and picks tools for
/// the form designer as the Tool Palette does. Main thread only.
namespace pellory {

using TPalItemList = std::vector<Ref<IOTAComponentPaletteItem>>;

inline constexpr char ComponentToolbarSection[] = "Component Toolbar";
inline constexpr char ComponentToolbarMapping[] = "Component Toolbar\\Mapping";
inline constexpr char ToolPaletteMapping[] = "ToolForm\\Mapping";
inline constexpr char AutoShowInUndockedValue[] = "AutoShowInUndocked";

/// A palette group with the components of it that the toolbar lists.
struct TPaletteGroupItems {
    std::string Name;
    TPalItemList Items;
};

struct TToolbarTab {
    std::string Name;
    TPalItemList Items;
};

/// The tabs in the order of the toolbar's mapping, else of the Tool Palette's (when there is one), each with the
/// mapped components first and then the rest of its group's; a group that no tab names becomes a tab at the end.
std::vector<TToolbarTab> MapTabs(const std::vector<TPaletteGroupItems>& groups, const TCustomIniFile& settings,
                                 bool toolPaletteExists);
/// Writes the tab order alone, as the default value of the mapping.
void SaveTabOrder(TCustomIniFile& settings, const std::vector<std::string>& tabs);
/// Writes the tabs and their components as "Group.Name" entries, replacing the mapping that was there.
void SaveMapping(TCustomIniFile& settings, const std::vector<TToolbarTab>& tabs,
                 const std::vector<TPaletteGroupItems>& groups);
/// Forgets the mapping, so that the toolbar follows the Tool Palette again.
void DeleteMapping(TCustomIniFile& settings);
/// The name of the group whose listed components hold the item; empty for none.
std::string GroupNameOf(const std::vector<TPaletteGroupItems>& groups, const Ref<IOTAComponentPaletteItem>& item);

/// A button that shows a component's 24-pixel icon.
class TPalItemSpeedButton : public QToolButton {
public:
    explicit TPalItemSpeedButton(QWidget* parent);

    void SetPalItem(const Ref<IOTAComponentPaletteItem>& item);
    const Ref<IOTAComponentPaletteItem>& PalItem() const { return FItem; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ref<IOTAComponentPaletteItem> FItem;
};

class TComponentToolbarFrame : public QWidget {
public:
    /// Follows the IDE's palette services unless given others.
    explicit TComponentToolbarFrame(QWidget* parent = nullptr, Ref<IOTAPaletteServices> services = nullptr);
    ~TComponentToolbarFrame() override;

    // What the palette services tell it
    void ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item);
    void ItemRemoved(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item);
    void SelectedToolChanged(const Ref<IOTABasePaletteItem>& item);
    void BeginUpdate();
    void EndUpdate();
    void Destroyed();
    /// Fills the tabs from the palette as it is, or, inside an update of the palette's, once the update ends.
    void Start();

    /// Rebuilds the tabs; with reloadGroups reads the palette's groups anew. forceVisible lists the components that
    /// the palette hides too.
    void InitializePalette(bool reloadGroups, bool forceVisible = false);
    void FillTabs();
    void SaveTabOrder();
    /// Lets go of every palette item, as when a package goes.
    void Clear();
    void ClearFilter();
    /// Applies a search text: only the components whose names hold it are listed, and only tabs that have some.
    void SetCurrentFilter(const std::string& text);
    std::string GroupNameOf(const Ref<IOTAComponentPaletteItem>& item) const;
    int GetTabCount() const { return static_cast<int>(FTabs.size()); }
    const std::string& GetTab(int index) const { return FTabs.at(index).Name; }
    const TPalItemList& GetTabItem(int index) const { return FTabs.at(index).Items; }
    const std::vector<TPaletteGroupItems>& Groups() const { return FGroups; }

    /// Picks the item as the designer's tool; locked, it stays picked after a component was placed.
    void SelectItem(const Ref<IOTAComponentPaletteItem>& item, bool locked);
    const Ref<IOTAComponentPaletteItem>& SelectedItem() const { return FSelectedButtonItem; }
    bool ItemLocked() const { return FItemLocked; }
    /// The buttons of the current tab that are shown, in order.
    std::vector<TPalItemSpeedButton*> ShownButtons() const;
    /// For test automation, by the index among the current tab's buttons: where one sits in the button row, and
    /// the class name of its component. Throws EListError for an index outside them.
    int QA_GetButtonLeft(int index) const;
    int QA_GetButtonTop(int index) const;
    std::string QA_GetButtonName(int index) const;
    void ScrollButtons(int delta);
    /// Whether the toolbar shows by itself when a desktop is chosen in which no tool window docks at the bottom.
    bool GetAutoShowInUndocked() const { return FAutoShowInUndocked; }
    void SetAutoShowInUndocked(bool value) { FAutoShowInUndocked = value; }

    QTabBar* const TabControl;
    QLineEdit* const FilterEdit;
    QToolButton* const tbSelector;
    QWidget* const PanelButtons;
    QToolButton* const SpeedButtonScrollLeft;
    QToolButton* const SpeedButtonRemaining;
    QToolButton* const SpeedButtonScrollRight;
    QTimer* const SearchTimer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Brings the tab bar to the names of FTabs, inserting and removing only the tabs that differ.
    void SyncTabs();
    /// Reads the palette again once the updates of a turn have ended, keeping the tab, the picked tool and the
    /// scroll position.
    void RefillAfterUpdates();
    void TabSwitched();
    void SyncButtons();
    void PositionButtons();
    TPalItemSpeedButton& ButtonAt(int index) const;
    void ButtonClicked(TPalItemSpeedButton& button);
    void ButtonDoubleClicked(TPalItemSpeedButton& button);
    void TabMoved(int from, int to);
    void ShowRemaining();
    /// Every tab, sorted, to pick one.
    void ShowTabList(const QPoint& where);
    void ApplySearch();
    bool FilterItem(const Ref<IOTAComponentPaletteItem>& item) const;
    void SetSelectedButtonItem(const Ref<IOTAComponentPaletteItem>& item);
    void UpdateButtonStates();

    Ref<IOTAPaletteServices> FPalServices;
    TNotifierSlot<IOTAPaletteServices> FNotifierSlot;
    int FUpdateCount = 0;
    bool FPaletteModified = false;
    bool FRefillPosted = false;
    std::vector<TPaletteGroupItems> FGroups;
    std::vector<TToolbarTab> FTabs;
    /// The tab whose buttons show; -1 for none.
    int FCurrentTab = -1;
    std::vector<TPalItemSpeedButton*> FButtons;
    std::string FFilter;
    int FLeftButtonIndex = 0;
    int FVisibleButtonCount = 0;
    Ref<IOTAComponentPaletteItem> FSelectedButtonItem;
    bool FItemLocked = false;
    bool FForceVisible = false;
    bool FAutoShowInUndocked = true;
    bool FFillingTabs = false;
    /// A press on a button, for a drag.
    TPalItemSpeedButton* FPressedButton = nullptr;
    QPoint FPalItemDownPt;
    int FUnloadHandler = 0;
};

/// The one frame, made on the first call or as the toolbar first shows; null while there is no main window.
TComponentToolbarFrame* ComponentToolbarFrame();
/// The main window's toolbar that holds the frame: View > Toolbars > Component.
QToolBar* ComponentToolbar();

void IDERegisterComponentToolbar();
void DoneComponentToolbar();

}  // namespace pellory
