/*
 * Runs the Object Inspector window, which shows the rows of the current selection and keeps that
 * selection informed of what the user has expanded and selected. The services announce changes
 * through TInspectorNotifier; Refresh then rebuilds tabs, rows and panes, and PropListAfterReset
 * restores the expanded rows and the active one. In the other direction, UpdateState writes the
 * list's state back into the selection. FSelectionChangeDepth keeps the two apart: while Refresh
 * runs, changes in the list do not count as the user's. The window is made when the main form is
 * created and dropped when that form is destroyed.
 */
#include "tavrin/designer/inspector/PropInsp.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "base/Scope.h"
#include "base/Text.h"
#include "form-designer/properties/PropEdits.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/inspector/PropInspCustomRows.h"
#include "tavrin/designer/inspector/PropInspParts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/options/InspectorLook.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/ui/UIUtils.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {

/// Hands the services' notifications to the window for as long as the window is there.
class TInspectorNotifier : public IOTASelectionNotifier {
public:
    explicit TInspectorNotifier(TPropertyInspector& window) : FWindow(&window) {}
    // From here on notifications end in nothing, even if the services still hold the notifier
    // after the window has gone.
    void Detach() { FWindow = nullptr; }

    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {
        if (FWindow)
            FWindow->ServicesDestroyed();
    }
    void Modified() override {
        if (FWindow)
            FWindow->SelectionModified();
    }
    void SelectionChanged(const Ref<IOTAPropInspSelection>& selection) override {
        if (FWindow)
            FWindow->SelectionChanged(selection);
    }
    void UpdateState() override {
        if (FWindow)
            FWindow->UpdateState();
    }

private:
    TPropertyInspector* FWindow;
};

namespace {

constexpr int PropertyInspectorHelp = 1400;
constexpr int ViewObjInspHelp = 1088;
/// The rows that the window lands on when the selection names none, the first that exists.
constexpr const char* FallbackItems[] = {"Caption", "Text", "Name"};

TUnitWindow<TPropertyInspector> Form;
// The receiver under which the main form's events are subscribed, from InitPropInsp to
// DonePropInsp.
std::optional<TObject> Listener;

// The window is made before its menu command. If either fails, the window is dropped again and the
// exception goes on to the caller.
void ProductStartup() {
    try {
        Form.Get();
        // The command works wherever the focus is, so it belongs to the main window rather than to the inspector.
        TAction* command = QuorvelIDE->GetActionList()->Add({.Name = "ViewObjInspCommand",
                                                             .Caption = "Object &Inspector",
                                                             .Category = "View",
                                                             .Icon = "document-properties",
                                                             .Hint = "View Object Inspector",
                                                             .Execute = [] {
                                                                 // Looked up at each use, since the command belongs
                                                                 // to the main window and may be run when there is no
                                                                 // inspector.
                                                                 if (TPropertyInspector* form = Form.Find())
                                                                     form->ViewObjInspCommandExecute();
                                                             }});
        command->setProperty("HelpContext", ViewObjInspHelp);
        SetMenuItemName(command, "ViewObjInspItem");
        AddToViewMenu(command);
    } catch (...) {
        Form.Reset();
        throw;
    }
}

// Empty lines are dropped, so the line end that JoinLines puts after the last path does not come
// back as an empty path.
TStrings Lines(std::string_view text) {
    TStrings lines;
    for (std::string& line : SplitLines(text))
        if (!line.empty())
            lines.push_back(std::move(line));
    return lines;
}

std::string JoinLines(const TStrings& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

}  // namespace

TPropertyInspector* PropertyInspector() {
    return Form.Find();
}

// The commands are made before the list and the other widgets. Their callbacks therefore reach
// members such as FPropList through this when they run, and must not copy them at this point.
TPropertyInspector::TPropertyInspector(Ref<IOTAPropInspServices> services)
    : TDockableForm(Section, "Object Inspector"),
      ViewAllCmd(DockActionList->Add({.Name = "ViewAllCmd",
                                      .Caption = "All",
                                      .Execute = [this] { Categories()->ViewAll(); },
                                      .Enabled = [this] { return AnyCategory(false); }})),
      ViewToggleCmd(DockActionList->Add({.Name = "ViewToggleCmd",
                                         .Caption = "Toggle",
                                         .Execute = [this] { Categories()->ToggleAll(); },
                                         .Enabled = [this] { return Categories() != nullptr; }})),
      ViewNoneCmd(DockActionList->Add({.Name = "ViewNoneCmd",
                                       .Caption = "None",
                                       .Execute = [this] { Categories()->ViewNone(); },
                                       .Enabled = [this] { return AnyCategory(true); }})),
      ArrangeByCategoryCmd(DockActionList->Add(
          {.Name = "ArrangeByCategoryCmd",
           .Caption = "by &Category",
           .Execute = [this] { SetArrangeMode(TInspArrangeMode::ByCategory); },
           .Enabled = [this] { return FSelection != nullptr; },
           .Checked = [this] { return FSelection && GetArrangeMode() == TInspArrangeMode::ByCategory; }})),
      ArrangeByNameCmd(DockActionList->Add(
          {.Name = "ArrangeByNameCmd",
           .Caption = "by &Name",
           .Execute = [this] { SetArrangeMode(TInspArrangeMode::ByName); },
           .Enabled = [this] { return FSelection != nullptr; },
           .Checked = [this] { return FSelection && GetArrangeMode() == TInspArrangeMode::ByName; }})),
      RevertCmd(DockActionList->Add({.Name = "RevertCmd",
                                     .Caption = "&Revert to inherited",
                                     .Execute = [this] { RevertClick(); },
                                     .Enabled =
                                         [this] {
                                             auto revert = Supports<IPropertyRevert>(FPropList->CurItem());
                                             return revert && revert->CanRevert();
                                         }})),
      ExpandCmd(DockActionList->Add(
          {.Name = "ExpandCmd",
           .Caption = "E&xpand",
           .Execute = [this] { FPropList->AdjustItem(); },
           .Enabled = [this] { return FPropList->CurItemExpandable() && !FPropList->CurItemExpanded(); }})),
      CollapseCmd(DockActionList->Add(
          {.Name = "CollapseCmd",
           .Caption = "&Collapse",
           .Execute = [this] { FPropList->AdjustItem(); },
           .Enabled = [this] { return FPropList->CurItemExpandable() && FPropList->CurItemExpanded(); }})),
      HelpCmd(DockActionList->Add({.Name = "HelpCmd",
                                   .Caption = "H&elp",
                                   .Execute = [] { Application().HelpContext(PropertyInspectorHelp); }})),
      ShowPropertiesCmd(DockActionList->Add(
          {.Name = "ShowProperties", .Caption = "Properties", .Execute = [this] { ShowPropertiesExecute(); }})),
      ViewWhat(new TMenu("ViewWhat", "&View", this)),
      FServices(std::move(services)),
      FInstanceListPanel(Named<QWidget>("InstanceListPanel")),
      FHeader(new TInspectorHeader(
          {.Active = [this] { return TNamePair{GetActiveComponentName(), GetActiveComponentType()}; },
           .Colors = [this] { return TNamePairColors{FInstanceNameColor, FInstanceClassNameColor, FShowClassNames}; },
           .Clicked =
               [this] {
                   // A click on the header while the list of instances is down closes it again.
                   if (FInstancePopup)
                       FInstancePopup->close();
                   else
                       InstanceDropDown();
               }})),
      FInstanceList(Named<QToolButton>("InstanceList")),
      FTabControl(Named<QTabBar>("TabControl")),
      FPropList(new TInspListBox("PropList")),
      FCommandSplitter(Named<QSplitter>("CommandSplitter", Qt::Vertical)),
      FDescriptSplitter(Named<QSplitter>("DescriptSplitter", Qt::Vertical)),
      FHotCommands(new THotCommands),
      FDescriptionPane(new TDescriptionPane),
      FStatusBar(Named<QLabel>("StatusBar")) {
    DefaultEdge = TDockEdge::Left;
    SetHelpContext(this, PropertyInspectorHelp);
    SetHelpContext(FPropList, PropertyInspectorHelp);
    resize(178, 278);

    // The header: the active object, and the button that drops down the others.
    FInstanceList->setText("▾");
    FInstanceList->setFixedWidth(17);
    FInstanceList->setFocusPolicy(Qt::NoFocus);
    Connect(FInstanceList, &QToolButton::clicked, this, [this] { InstanceDropDown(); });
    SetLayout(FInstanceListPanel, Tight(Row{Stretch(FHeader), FInstanceList}), TMargins::None);
    FInstanceListPanel->setAutoFillBackground(true);
    FInstanceListPanel->setBackgroundRole(QPalette::Base);
    FInstanceListPanel->setFixedHeight(fontMetrics().height() + 8);

    FTabControl->setDrawBase(false);
    FTabControl->setExpanding(false);
    // A placeholder that stays hidden until a selection offers pages; UpdateTabs then renames or
    // replaces it.
    FTabControl->addTab("Space for rent");
    FTabControl->hide();
    // Connected after the first tab was added, because adding that one already emits
    // currentChanged, and TabChange would then run in a half-built window.
    Connect(FTabControl, &QTabBar::currentChanged, this, [this] { TabChange(); });

    // Hidden before the splitters take them, so that the splitters do not measure them while nothing shows them.
    FHotCommands->hide();
    FDescriptionPane->hide();
    FCommandSplitter->addWidget(FPropList);
    FCommandSplitter->addWidget(FHotCommands);
    FCommandSplitter->setChildrenCollapsible(false);
    FDescriptSplitter->addWidget(FCommandSplitter);
    FDescriptSplitter->addWidget(FDescriptionPane);
    FDescriptSplitter->setChildrenCollapsible(false);
    // The first part of each splitter takes the spare height, so resizing the window goes to the
    // property list and the panes keep their size.
    FDescriptSplitter->setStretchFactor(0, 1);
    FCommandSplitter->setStretchFactor(0, 1);
    // The commands are asked of the selection at the time of the click, since the selection may
    // have changed since the window was built.
    FHotCommands->OnHotCommandClick = [this](int index) {
        if (auto commands = Supports<IOTAPropInspHotCommands>(FSelection))
            commands->CommandClicked(index);
    };

    FStatusBar->setFrameShape(QFrame::StyledPanel);
    FStatusBar->setFrameShadow(QFrame::Sunken);
    SetBody(Tight(Column{FInstanceListPanel, FTabControl, Stretch(FDescriptSplitter), FStatusBar}));
    setFocusProxy(FPropList);

    FPropList->SetMiddle(95);
    FPropList->OnGetProperties = [this] {
        TIPropertyArray rows;
        for (int index = 0; FSelection && index < FSelection->GetCount(); ++index)
            rows.push_back(FSelection->GetItem(index));
        return rows;
    };
    FPropList->OnGetSubProperties = [this](const Ref<IProperty>& row) { return PropListGetSubProperties(row); };
    FPropList->OnAllowExpansion = [this](const Ref<IProperty>& row) {
        return !FSelection || FSelection->IsExpandable(row);
    };
    FPropList->OnIsReference = [](IProperty& row) { return Supports<IReferenceProperty>(&row) != nullptr; };
    FPropList->OnKeyDown = [this](const QKeyEvent& key) { return PropListKeyDown(key); };
    // The list may still be busy with the failed edit, so the message is posted instead of being
    // shown from here. While one is pending, further errors only replace the text, and the last
    // one is reported.
    FPropList->OnPropertyError = [this](const std::string& message) {
        FLastPropError = message;
        if (!std::exchange(FErrorPosted, true))
            Post(this, [this] { CMPropertyError(); });
    };
    FPropList->OnAfterReset.Add(this, &TPropertyInspector::PropListAfterReset);
    FPropList->OnSelectItem.Add(this, &TPropertyInspector::PropListSelectItem);
    FPropList->OnExpanded.Add(this, [this](TVirtualNode&) { UpdateState(); });
    FPropList->OnCollapsed.Add(this, [this](TVirtualNode&) { UpdateState(); });
    FPropList->installEventFilter(this);
    FPropList->Editor().installEventFilter(this);
    FPropList->Editor().setProperty(RowUndoProperty, true);
    ServeCustomRows(*FPropList);

    for (const auto& [command, context] : {std::pair{ExpandCmd, 2378}, {CollapseCmd, 2379}, {HelpCmd, 2377}})
        command->setProperty("HelpContext", context);
    BuildLocalMenu();
    // Applied before the change event is subscribed. This first pass sets the fields and the
    // list's look but resets no rows; the Refresh at the end of the constructor does that.
    ApplyOptions(true);
    EnvironmentOptions().EvObjInspOptionsChanged.Add(this, [this] { OptionsChanged(); });
    // Closing up writes a value still being typed into its property, so that the compile does not
    // start with the edit pending.
    if (const auto events = Service<ICompileEvents>())
        events->EvBeforeCompile.Add(this, [this](const Ref<ICustomProject>&, TCompileType, bool&) { CloseUp(); });
    if (HasApplication())
        Application().FocusChanged.Add(this, &TPropertyInspector::FocusChanged);
    // The notifier only brings later changes, so the current selection is fetched once by hand.
    // Without services the window opens blank.
    if (FServices) {
        FNotifier = New<TInspectorNotifier>(*this);
        FServicesNotifier.Add(FServices, FNotifier);
        FSelection = FServices->GetSelection();
    }
    Refresh();
}

// The notifier lets go of the window before it is removed, so that a notification arriving during
// the removal finds no half-destroyed window.
TPropertyInspector::~TPropertyInspector() {
    Expire();
    if (FNotifier)
        FNotifier->Detach();
    FServicesNotifier.Remove();
}

void TPropertyInspector::BuildLocalMenu() {
    auto* menu = new TMenu("LocalPopupMenu", {}, this);
    SetHelpContext(menu, 4735);
    // These four never show in the menu, as Visible always answers false. The two "Alt" entries do
    // the same as the plain ones under action names of their own.
    for (const auto& [name, caption, forward] :
         {std::tuple{"NextPage", "Next Page", true}, std::tuple{"PreviousPage", "Previous Page", false},
          std::tuple{"NextPageAlt", "Next page alt", true},
          std::tuple{"PreviousPageAlt", "Previous page alt", false}}) {
        TAction* item = DockActionList->Add({.Name = name,
                                             .Caption = caption,
                                             .Execute = [this, forward] { NextTabPage(forward); },
                                             .Visible = [] { return false; }});
        menu->Add(item);
    }
    menu->Add(LocalMenuCmd);
    menu->Add(ViewWhat->menuAction());
    ViewWhat->Opening.Add(this, &TPropertyInspector::ViewWhatClick);
    ViewWhatClick();
    TMenu* arrange = menu->AddSubMenu("ArrangeMenu", "&Arrange");
    auto* arrangeGroup = new QActionGroup(arrange);
    for (TAction* item : {ArrangeByCategoryCmd, ArrangeByNameCmd}) {
        arrangeGroup->addAction(item);
        arrange->Add(item);
    }
    menu->AddSeparator();
    menu->Add(RevertCmd);
    menu->Add(ExpandCmd);
    menu->Add(CollapseCmd);
    menu->Add(HelpCmd);
    menu->AddSeparator();
    menu->Add(ShowPropertiesCmd);
    menu->Opening.Add(this, &TPropertyInspector::LocalPopupMenuPopup);
    SetLocalMenu(menu);
}

// Options

void TPropertyInspector::ApplyOptions(bool initial) {
    auto& options = EnvironmentOptions();
    const bool statusBar = options.ObjInspShowStatusBar.Value();
    const bool instanceList = options.ObjInspShowInstanceList.Value();
    const bool integralHeight = options.ObjInspIntegralHeight.Value();
    // isHidden tells the status bar's own setting. isVisible would also be false whenever the
    // window itself is not showing, and would report a change that never happened.
    const bool resize = initial || statusBar != !FStatusBar->isHidden() || instanceList != FShowInstanceList ||
                        integralHeight != FIntegralHeight;
    FStatusBar->setVisible(statusBar);
    FShowInstanceList = instanceList;
    FIntegralHeight = integralHeight;
    if (!initial && resize) {
        FInstanceListPanel->setVisible(instanceList);
        RethinkSize();
    }

    const bool showClassNames = options.ObjInspShowClassnames.Value();
    const TColor nameColor = options.ObjInspInstanceListNameColor.GetColor();
    const TColor classNameColor = options.ObjInspInstanceListClassnameColor.GetColor();
    if (showClassNames != FShowClassNames || nameColor != FInstanceNameColor ||
        classNameColor != FInstanceClassNameColor) {
        FShowClassNames = showClassNames;
        FInstanceNameColor = nameColor;
        FInstanceClassNameColor = classNameColor;
        FHeader->update();
    }
    FReferenceOnEvents = options.ObjInspReferenceOnEvents.Value();

    TInspectorLook look = ObjectInspectorLook();
    look.Value = GetPropValueColor(look.Value);
    look.SubProperties = options.ObjInspSubPropColor.GetColor();
    look.References = options.ObjInspReferenceColor.GetColor();
    const bool grid = options.ObjInspShowGridLines.Value();
    const bool referenceExpandable = options.ObjInspReferenceExpandable.Value();
    const bool showReadOnly = options.ObjInspShowReadOnlyProps.Value();
    // The designer's property editors read these two when they make the rows.
    GReferenceExpandable = referenceExpandable;
    GShowReadOnlyProps = showReadOnly;
    const bool listChanged = initial || grid != FShowGridLines || referenceExpandable != FReferenceExpandable ||
                             showReadOnly != FShowReadOnly || look != FLook;
    if (!listChanged)
        return;
    FLook = look;
    FShowGridLines = grid;
    FReferenceExpandable = referenceExpandable;
    FShowReadOnly = showReadOnly;
    ApplyListOptions();
    if (!initial) {
        if (FServices)
            FServices->Modified();
        // Resets the list directly, so that the rows are made anew even when there are no services
        // to pass the change on.
        FPropList->Reset();
    }
}

void TPropertyInspector::ApplyListOptions() {
    FPropList->SetGridLines(FShowGridLines);
    FPropList->SetLook(FLook);
    QPalette palette = FInstanceListPanel->palette();
    palette.setColor(QPalette::Base, ToQColor(clWindow));
    FInstanceListPanel->setPalette(palette);
}

void TPropertyInspector::DoMainFormShown() {
    TDockableForm::DoMainFormShown();
    FInstanceListPanel->setVisible(FShowInstanceList && InstanceList());
    if (LoadedFromDesktop() || !QuorvelIDE)
        return;
    // Until the user moves it, a floating inspector sits below the main window.
    const QMainWindow* main = QuorvelIDE->GetMainForm();
    const QScreen* screen = main ? main->screen() : nullptr;
    if (!main || !screen)
        return;
    const QRect work = screen->availableGeometry(), frame = main->frameGeometry();
    // The space below the main window is cut into fifths: two stay free and the inspector takes
    // three. With the screen ending at 1079 and the main window at 577, a part is 100, the top
    // lands at 779 and the height asked for is 300. With less than five pixels left, part is not
    // positive and the window stays where it is.
    const int part = (work.bottom() - frame.bottom() - 2) / 5;
    if (part > 0)
        SetFloatingBounds(
            QRect(frame.left(), frame.bottom() + 2 * part + 2, width(), CalcFormHeightForListBox(3 * part)));
}

void TPropertyInspector::OptionsChanged() {
    ApplyOptions(false);
}

// Sizing

int TPropertyInspector::CalcFormHeightForListBox(int height) const {
    if (!FIntegralHeight || IsDocked())
        return height;
    // At least 1, because the row height is used as a divisor below.
    const int row = std::max(FPropList->ItemHeight(), 1);
    const int overhead = this->height() - FPropList->viewport()->height();
    int rows = height - overhead + row / 2;
    rows = rows < 3 * row ? 3 * row : rows - rows % row;
    return rows + overhead;
}

void TPropertyInspector::RethinkSize() {
    if (IsDocked())
        return;
    QWidget* frame = window();
    // The frame may be larger than this widget, so it grows or shrinks by the difference rather
    // than taking the computed height itself.
    frame->resize(frame->width(), frame->height() + CalcFormHeightForListBox(height()) - height());
}

// An open drop-down, whether of the list or of the instances, keeps the window out; hiding it
// would take away what the drop-down hangs on.
bool TPropertyInspector::ShouldAutoHide() const {
    return !FPropList->DroppedDown() && !FInstancePopup;
}

// The selection

Ref<IOTAPropInspInstanceList> TPropertyInspector::InstanceList() const {
    return Supports<IOTAPropInspInstanceList>(FSelection);
}

Ref<IOTAPropInspCategories> TPropertyInspector::Categories() const {
    return FSelection ? FSelection->GetCategories() : nullptr;
}

// Enables the filter commands: "All" needs at least one hidden category, "None" at least one
// shown. Without a selection the answer is false for both.
bool TPropertyInspector::AnyCategory(bool shown) const {
    const auto categories = Categories();
    for (int index = 0; categories && index < categories->GetCount(); ++index)
        if ((categories->GetValueFromIndex(index) == "1") == shown)
            return true;
    return false;
}

void TPropertyInspector::SelectionChanged(const Ref<IOTAPropInspSelection>& selection) {
    // The list still shows the old selection's rows here, so their state has to be stored before
    // FSelection changes. The other way round, it would be written into the new selection.
    UpdateState();
    FSelection = selection;
    Refresh();
}

void TPropertyInspector::SelectionModified() {
    Refresh();
}

// Both references are dropped, so that the window does not keep the services' objects alive;
// Refresh then blanks it.
void TPropertyInspector::ServicesDestroyed() {
    FServicesNotifier.Remove();
    FServices = nullptr;
    FSelection = nullptr;
    Refresh();
}

// Does nothing during a Refresh: the list is then partly rebuilt, and its passing state would
// overwrite the paths about to be restored.
void TPropertyInspector::UpdateState() {
    if (!FSelection || FSelectionChangeDepth > 0)
        return;
    if (FPropList->CurItem())
        FSelection->SetActiveItem(FPropList->GetCurItemPath());
    // A row that shows is expanded exactly when the list says so: the user may have collapsed it. A row below a
    // collapsed one keeps what it had, so that expanding that one again brings it back as it was. Paths of rows that
    // are gone would pile up from one selection to the next.
    const TStrings open = FPropList->ExpandedItemPaths();
    const auto isOpen = [&](std::string_view path) {
        return std::ranges::any_of(open, [&](const std::string& known) { return SameText(known, path); });
    };
    // Tests every row above the path: "Font.Style.Bold" shows only if "Font" and "Font.Style" are
    // both open. A path without a dot is at the top and always counts as shown.
    const auto isShown = [&](std::string_view path) {
        for (size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.', dot + 1))
            if (!isOpen(path.substr(0, dot)))
                return false;
        return true;
    };
    TStrings expanded = open;
    // Say "Font" and "Font.Style" were stored and the user collapses "Font". "Font" shows but is
    // not open, so it is dropped; "Font.Style" lies below a closed row, so it is kept and opens
    // again together with "Font".
    for (const std::string& path : Lines(FSelection->GetExpandedItems()))
        if (!isOpen(path) && !isShown(path))
            expanded.push_back(path);
    FPropList->ValidateExpandedItemPaths(expanded);
    FSelection->SetExpandedItems(JoinLines(expanded));
}

// Brings the whole window in line with FSelection. Without a selection everything is blanked and
// the method ends early, so the steps after that can use FSelection unchecked.
void TPropertyInspector::Refresh() {
    if (!FSelection) {
        FPropList->BlankItems();
        FTabControl->hide();
        FStatusBar->clear();
        FHeader->setToolTip({});
        FDescriptionPane->hide();
        FHotCommands->hide();
        FHotCommands->Clear();
        FHeader->update();
        return;
    }
    ++FSelectionChangeDepth;
    // Lowered on every way out, exceptions included. Left raised, the window would stop storing
    // its state and would ignore tab changes.
    const TFinally lower([this] { FSelectionChangeDepth = std::max(FSelectionChangeDepth - 1, 0); });
    UpdateTabs();
    auto instances = InstanceList();
    FInstanceListPanel->setVisible(FShowInstanceList && instances);
    FHeader->setToolTip(instances ? ToQt(instances->GetDropDownHint()) : QString());
    FPropList->Reset();
    UpdateDescription();
    UpdateHotCommands();
    // Comes after the hot commands were listed, because their pane shows only when it holds at
    // least one.
    PlacePanes();
    FHeader->update();
}

void TPropertyInspector::UpdateTabs() {
    auto pages = Supports<IOTAPropInspPages>(FSelection);
    FTabControl->setVisible(pages != nullptr);
    if (!pages)
        return;
    // Adding, removing and selecting tabs emits currentChanged. Blocked here, it cannot reach
    // TabChange, which would set the selection's page from a bar that is still being rebuilt.
    const QSignalBlocker quiet(FTabControl);
    const int count = pages->GetCount();
    if (count == FTabControl->count()) {
        for (int index = 0; index < count; ++index)
            FTabControl->setTabText(index, ToQt(pages->GetItem(index)));
    } else {
        while (FTabControl->count() > 0)
            FTabControl->removeTab(0);
        for (int index = 0; index < count; ++index)
            FTabControl->addTab(ToQt(pages->GetItem(index)));
    }
    const int page = pages->GetPageIndex();
    // A page index outside the tabs is ignored and the current tab stays.
    if (page != FTabControl->currentIndex() && page >= 0 && page < FTabControl->count())
        FTabControl->setCurrentIndex(page);
}

void TPropertyInspector::PlacePanes() {
    FDescriptionPane->setVisible(FSelection->GetShowDescriptionPane());
    FHotCommands->setVisible(FSelection->GetShowHotCommands() && FHotCommands->Count() > 0);
}

// Restores what a reset has lost: first the expanded rows, then the selected one, since a nested
// row can only be found once those above it are open. The selection's stored state is the source,
// so it must have been written before the reset.
void TPropertyInspector::PropListAfterReset() {
    if (FSelection && FPropList->First()) {
        auto update = Updating(*FPropList);
        FExpandedItems.SetText(FSelection->GetExpandedItems());
        if (FSelection->GetExpandAll())
            DoExpandAll();
        FPropList->ReexpandItemPaths(Lines(FExpandedItems.Text()));
        const std::string active = FSelection->GetActiveItem();
        bool found = !active.empty() && FPropList->SetSelectedPropertyPath(active);
        if (!found && !active.empty()) {
            const size_t dot = active.rfind('.');
            // When the full path is not found, its last part is tried alone: "Font.Name" becomes
            // "Name". A path without a dot is simply tried once more.
            found = FPropList->SetSelectedPropertyPath(dot == std::string::npos ? active : active.substr(dot + 1));
        }
        // Once a row is found, the condition short-circuits and the remaining names are not tried.
        for (const char* name : FallbackItems)
            found = found || FPropList->SetSelectedPropertyPath(name);
        if (FServices)
            FServices->UpdateState();
    }
    FStatusBar->setText(FSelection ? ToQt(FSelection->GetStatusText()) : QString());
}

// The row has to become the current one before its children are asked for, as the count and the
// items refer to that row. They are copied out because asking for the next row replaces them.
// Without a selection the row answers for itself.
TIPropertyArray TPropertyInspector::PropListGetSubProperties(const Ref<IProperty>& row) {
    if (!FSelection)
        return row->GetProperties();
    FSelection->SetCurrentSubItem(row);
    TIPropertyArray rows;
    const int count = FSelection->GetSubItemCount();
    for (int index = 0; index < count; ++index)
        rows.push_back(FSelection->GetSubItem(index));
    return rows;
}

// The description follows any change of row, but the services hear only of changes made outside a
// Refresh.
void TPropertyInspector::PropListSelectItem() {
    UpdateDescription();
    if (FServices && FSelectionChangeDepth == 0)
        FServices->UpdateState();
}

void TPropertyInspector::TabChange() {
    if (FSelectionChangeDepth > 0)
        return;
    // A pending edit belongs to a row of the old page, so it is written before the page changes
    // and the rows are replaced.
    CloseUp();
    if (auto pages = Supports<IOTAPropInspPages>(FSelection))
        pages->SetPageIndex(FTabControl->currentIndex());
    {
        // The scope ends the update before the focus goes to the editor below.
        auto update = Updating(*FPropList);
        FPropList->Reset();
    }
    if (ContainsFocus(this))
        FPropList->EditFocus();
    UpdateDescription();
    UpdateHotCommands();
}

void TPropertyInspector::NextTabPage(bool forward) {
    const int count = FTabControl->count();
    if (FTabControl->isHidden() || count == 0)
        return;
    // Wraps around at both ends: with three tabs, back from 0 gives (0 + 2) % 3 = 2, and forward
    // from 2 gives 3 % 3 = 0. Adding count - 1 instead of subtracting 1 keeps the number from
    // going negative. The change of index leads to TabChange.
    FTabControl->setCurrentIndex((FTabControl->currentIndex() + (forward ? 1 : count - 1)) % count);
}

// Opens the top-level rows only, from the last to the first; rows nested in them stay as they are.
// For a selection arranged by category those rows are the headings.
void TPropertyInspector::DoExpandAll() {
    auto update = Updating(*FPropList);
    for (TVirtualNode* node = FPropList->Child(nullptr, FPropList->RootNodeCount() - 1); node;
         node = node->PreviousSibling())
        if (node->HasChildren() && !node->Expanded())
            FPropList->SetExpanded(node, true);
}

void TPropertyInspector::UpdateDescription() {
    const Ref<IProperty> row = FPropList->CurItem();
    FDescriptionPane->SetContent(row ? row->GetName() : "", row ? row->GetDescription() : "");
}

void TPropertyInspector::UpdateHotCommands() {
    FHotCommands->Clear();
    auto commands = Supports<IOTAPropInspHotCommands>(FSelection);
    if (!commands)
        return;
    const TStrings items = commands->GetCommands();
    // The commands are added in the selection's own order, because a click hands back the position
    // in the pane as the command's index.
    for (int index = 0; index < static_cast<int>(items.size()); ++index)
        FHotCommands->Add(items[index], commands->CommandEnabled(index));
}

// What others ask of the window

void TPropertyInspector::ModalEdit(char32_t key) {
    if (!FPropList->CurItem())
        return;
    FocusWindow(*this);
    FPropList->EditFocus();
    if (key != 0) {
        // At once, not posted: the keys typed after it may already wait in the queue.
        const QString text = QString::fromUcs4(&key, 1);
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(&FPropList->Editor(), &typed);
    }
}

void TPropertyInspector::DoUpdate() {
    FPropList->viewport()->update();
    // While a property is being read or written, the value is not fetched again, so that an update
    // caused by that access does not re-enter it.
    if (!FPropList->InPropertyAccess())
        FPropList->GetPropValue();
}

void TPropertyInspector::SelectItemName(std::string_view name) {
    FPropList->SetSelectedPropertyPath(name);
}

void TPropertyInspector::AcceptEdit() {
    FPropList->SetPropValue();
}

std::string TPropertyInspector::GetActiveComponentName() const {
    auto instances = InstanceList();
    return instances ? instances->GetActiveName() : "";
}

std::string TPropertyInspector::GetActiveComponentType() const {
    auto instances = InstanceList();
    return instances ? instances->GetActiveValue() : "";
}

std::string TPropertyInspector::GetActivePage() const {
    return FTabControl->currentIndex() >= 0 ? FromQt(FTabControl->tabText(FTabControl->currentIndex())) : "";
}

std::string TPropertyInspector::GetActivePropName() const {
    const Ref<IProperty> row = FPropList->CurItem();
    return row ? row->GetName() : "";
}

std::string TPropertyInspector::GetActivePropValue() const {
    const Ref<IProperty> row = FPropList->CurItem();
    return row ? row->GetValue() : "";
}

// Without a selection this answers by category, so a caller that must tell the two apart has to
// test FSelection first, as the Arrange commands do.
TInspArrangeMode TPropertyInspector::GetArrangeMode() const {
    return FSelection ? FSelection->GetArrangeMode() : TInspArrangeMode::ByCategory;
}

void TPropertyInspector::SetArrangeMode(TInspArrangeMode mode) {
    if (FSelection)
        FSelection->SetArrangeMode(mode);
}

// Ends whatever the user has open: both drop-downs are closed first, then the editor's text is
// written to the property. Writing may fail, and the error is then reported through
// OnPropertyError.
void TPropertyInspector::CloseUp() {
    if (FInstancePopup)
        FInstancePopup->close();
    FPropList->CloseUp();
    FPropList->SetPropValue();
}

std::string TPropertyInspector::StatusText() const {
    return FromQt(FStatusBar->text());
}

// The desktop

void TPropertyInspector::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    TDockableForm::SaveWindowState(desktop, isProject);
    desktop.WriteInteger(DeskSection(), "SplitPos", FPropList->Middle());
    if (auto state = Supports<IPropInspSaveState>(FSelection))
        state->SaveWindowState(desktop, isProject);
}

void TPropertyInspector::LoadWindowState(const TCustomIniFile& desktop) {
    // The present position is the default, so a desktop without this entry leaves the divider
    // alone.
    FPropList->SetMiddle(desktop.ReadInteger(DeskSection(), "SplitPos", FPropList->Middle()));
    TDockableForm::LoadWindowState(desktop);
    if (auto state = Supports<IPropInspSaveState>(FSelection))
        state->LoadWindowState(desktop);
    // A hidden window needs no reset here, because showEvent resets the list when it appears.
    if (isVisible())
        FPropList->Reset();
}

void TPropertyInspector::showEvent(QShowEvent* event) {
    TDockableForm::showEvent(event);
    FPropList->Reset();
}

// Start-up

void InitPropInsp() {
    RegisterDesktopFormClass(TPropertyInspector::Section, TPropertyInspector::Section, [] { return &Form.Get(); });
    Listener.emplace();
    MainFormCreated().Add(&*Listener, ProductStartup);
    MainFormDestroyed().Add(&*Listener, [] { Form.Reset(); });
}

// The listener and the desktop registration go first, so that neither can bring the window back
// after it was dropped.
void DonePropInsp() {
    Listener.reset();
    UnregisterDesktopFormClass(TPropertyInspector::Section);
    Form.Reset();
}

}  // namespace tavrin
