/*
 * Keeps the one dockable window that has a tab and a tree for each message group, and offers the
 * functions by which the rest of the program opens it and steps through messages. A tab and its
 * tree share one index, so both are added and removed together, and the current tab decides which
 * tree and group every command acts on. The group list's events bring groups in and out, while
 * compile events switch the scroll bars. The functions at the end mostly go through OpenTree,
 * which makes the window when needed.
 */
#include "tavrin/workbench/messages/MessageView.h"

#include <QMenuBar>
#include <QStackedWidget>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/WritesAside.h"
#include "controls/TabSet.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/editor-core/messages/SearchLines.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/workbench/messages/MessageText.h"
#include "tavrin/workbench/messages/MessageTree.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

constexpr char DeskSectionName[] = "MessageView";
constexpr int MessageViewHelp = 1381;

// The dialog lists the names in this order and answers with an index, which SaveMessages uses to
// look up the encoding here.
constexpr std::pair<const char*, TEncoding> SaveEncodings[] = {{"UTF-8", TEncoding::Utf8},
                                                               {"ANSI", TEncoding::Ansi},
                                                               {"Unicode", TEncoding::Utf16LE},
                                                               {"Big Endian Unicode", TEncoding::Utf16BE}};

// Get makes the window at need. Testing the holder itself does not, which lets BringMsgTabToFront
// and HideMsgViews leave an unmade view unmade.
TUnitWindow<TMessageViewForm> FMessageViewForm;

TMessageViewForm& MessageViewForm() {
    return FMessageViewForm.Get();
}
/// Receives the host's events for as long as the unit is initialized.
std::optional<TObject> Listener;

/// The window that was active last, if it shows a page.
IEditWindow* TopEditWindow() {
    const auto windows = EditWindows ? EditWindows->Windows() : std::vector<IEditWindow*>();
    return !windows.empty() && windows.front()->SelectedPage() ? windows.front() : nullptr;
}

void AddViewMenuItem() {
    TAction* command = QuorvelIDE->GetActionList()->Add({.Name = "ViewMessagesCommand",
                                                         .Caption = "Messages",
                                                         .Category = "View",
                                                         .Icon = "view-list-text",
                                                         .Hint = "View Messages",
                                                         .Execute = [] { FocusWindow(MessageViewForm()); }});
    SetMenuItemName(command, "ViewMessagesItem");
    AddToViewMenu(command);
}

/// Brings the view into sight and answers the tree in front; null while there is no main window.
TMessageTree* OpenTree(IMessageGroup* group) {
    if (!QuorvelIDE)
        return nullptr;
    TMessageViewForm& form = MessageViewForm();
    // A group that is no longer listed leaves the current tab in front. The tree answered may thus
    // belong to another group, which is why ShowFirstFind and SelectLine compare the groups
    // afterwards.
    if (group)
        form.BringTabToFront(*group);
    ShowDockableForm(form);
    return &form.CurMessageView();
}

}  // namespace

TMessageViewForm::TMessageViewForm()
    : TDockableForm(DeskSectionName, "Messages"),
      FTrees(new QStackedWidget),
      FTabs(new TTabSet("MessageGroups", TTabSet::TEdge::Bottom)) {
    DefaultEdge = TDockEdge::BottomCenter;
    SetHelpContext(this, MessageViewHelp);
    SetBody(Tight(Column{Stretch(FTrees), FTabs}));
    // Has to come before the groups are added: each added group ends in TabChanged, which refills
    // the local menu.
    BuildLocalMenu();
    AddKeyCommands();
    SetKeyMapName(*this, "messageView");

    TLineBufferList& groups = LineBufferList();
    // Groups that exist already raise no OnListAdded for this window, so they are added by hand
    // before it subscribes.
    for (const auto& group : groups.Items())
        MessageGroupAdded(*group);
    FTabs->OnChange.Add(this, &TMessageViewForm::TabChanged);
    FTabs->OnCloseTab.Add(this, &TMessageViewForm::CloseTab);
    FTabs->OnContextMenu.Add(this, [this](int tab, QPoint position) {
        // The menu's commands work on the current tab, so the tab under the mouse is chosen first.
        // A negative index means that no tab was hit.
        if (tab >= 0)
            FTabs->SetTabIndex(tab);
        LocalMenu()->Popup(position);
    });
    // Each added group put itself in front, so the last one is there now; this goes back to the
    // first. OnChange is connected by this time, so the tree changes with the tab.
    FTabs->SetTabIndex(0);
    groups.OnListAdded.Add(this, &TMessageViewForm::MessageGroupAdded);
    groups.OnListRemoved.Add(this, &TMessageViewForm::MessageGroupRemoved);
    if (const auto events = Service<ICompileEvents>()) {
        // Compiles of other types leave FCompiling unset, and AfterCompile then ignores their end.
        events->EvBeforeCompile.Add(this, [this](const Ref<ICustomProject>&, TCompileType type, bool&) {
            if (type == TCompileType::Normal)
                BeforeCompile();
        });
        // A build's projects are each told of at their end, the first while the others are still to come: the build
        // tells of its own end, also where a project's compile was prevented or cancelled before any ended.
        events->EvAfterCompile.Add(this, [this] {
            if (!BuildInProgress())
                AfterCompile();
        });
    }
    if (const auto events = Service<IBuilderEvents>())
        events->EvBuilderFinishedEvent.Add(this, &TMessageViewForm::AfterCompile);
}

void TMessageViewForm::BeforeCompile() {
    // The lines that a compile adds one by one no longer move the scroll bars of every tree.
    FCompiling = true;
    for (int index = 0; index < FTrees->count(); ++index)
        ShowScrollBars(GetMsgView(index), false);
}

// Both the end of a compile and the end of a builder lead here. Whichever comes first clears the
// flag, and the other then does nothing.
void TMessageViewForm::AfterCompile() {
    // A code insight's compile ends too, and leaves them as they are.
    if (!FCompiling)
        return;
    FCompiling = false;
    ShowScrollBars(CurMessageView(), true);
}

void TMessageViewForm::ShowScrollBars(TMessageTree& tree, bool show) {
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    tree.setHorizontalScrollBarPolicy(policy);
    tree.setVerticalScrollBarPolicy(policy);
}

void TMessageViewForm::BuildLocalMenu() {
    auto* menu = new TMenu("MsgViewPopupMenu", {}, this);
    const auto add = [&](const char* name, const char* caption, std::function<void()> execute,
                         std::function<bool()> enabled = {}, const char* shortcut = "") {
        menu->Add(DockActionList->Add(
            {.Name = name, .Caption = caption, .Shortcut = shortcut, .Execute = execute, .Enabled = enabled}));
    };
    // These tests look up the current tree each time they are asked, so one set of menu items
    // serves all tabs.
    const auto canGo = [this] { return CurMessageView().CanGotoSource(); };
    const auto hasLines = [this] { return CurGroup().GetCount() > 0; };

    add("mvViewSourceItem", "&View source", [this] { CurMessageView().TrackSource(false); }, canGo);
    add("mvEditSourceItem", "Edit &Source", [this] { CurMessageView().TrackSource(true); }, canGo);
    menu->AddSeparator("N3");
    add("mvClearMessageTab", "C&lear Messages", [this] { CurGroup().Clear(); }, hasLines);
    add("mvSaveMessagesItem", "Save &Messages...", [this] { SaveMessages(false); }, hasLines);
    add(
        "mvRemoveTab", "&Close Tab", [this] { CloseTab(FTabs->TabIndex()); },
        [this] { return CurGroup().GetCanClose(); });
    menu->AddSeparator("N4");
    add("mvClearAllMessages", "Clear &All Messages", [] { LineBufferList().ClearAll(); });
    add("SaveAllMessages1", "Save All Messages...", [this] { SaveMessages(true); });
    menu->AddSeparator("N1");
    const auto canCopy = [this] { return GetEditState().Has(TEditAbility::CanCopy); };
    add("EditCopyItem", "Copy", [this] { EditAction(TEditAction::Copy); }, canCopy, "Ctrl+C");
    add("EditSelectAll", "Select All", [this] { EditAction(TEditAction::SelectAll); }, hasLines, "Ctrl+A");
    menu->AddSeparator("N5");
    // TopEditWindow is also the enabled test: a null answer disables the item, so an enabled one
    // has a window to raise.
    add("mvViewEditor", "View &Editor", [] { TopEditWindow()->Raise(TWindowRaise::Activate); }, TopEditWindow);

    SetLocalMenu(menu);
    // Taken before anyone else can add to the menu. HandleMenuPopup removes whatever is not in
    // this list, so an item added to the menu further down would be lost at the first opening.
    FOwnMenuItems = menu->actions();
    menu->Opening.Add(this, &TMessageViewForm::HandleMenuPopup);
}

void TMessageViewForm::AddKeyCommands() {
    const auto add = [this](const char* name, const char* caption, const char* keys, std::function<void()> execute) {
        DockActionList->Add({.Name = name, .Caption = caption, .Shortcut = keys, .Execute = execute});
    };
    add("NextTabItem", "Next Message Tab", "Ctrl+PgDn", [this] { FTabs->SelectNext(true); });
    add("PrevTabItem", "Previous Message Tab", "Ctrl+PgUp", [this] { FTabs->SelectNext(false); });
    add("MessageHelpCmd", "Help", "F1", [this] { ShowHelp(); });
}

// Puts the menu back to its own items and lets the groups add theirs for the current tab and line.
// It runs at each opening and also when another tree comes to the front.
void TMessageViewForm::HandleMenuPopup() {
    TMenu& menu = *LocalMenu();
    // The menu is unregistered while its items change and registered again with the final set.
    UnregisterMenu(&menu);
    for (QAction* item : menu.actions()) {
        if (FOwnMenuItems.contains(item))
            continue;
        menu.removeAction(item);
        // Items that the menu owns are deleted, others only taken out, since they belong to
        // someone else. Cutting the parent first keeps an item that awaits deletion from still
        // counting as the menu's child.
        if (item->parent() == &menu) {
            // It may be this item's handler that changed the tab.
            item->setParent(nullptr);
            item->deleteLater();
        }
    }
    // The focused line is null when the tree has no focused node.
    Guarded([&] { LineBufferList().CustomizeLocalMenu(menu, CurGroup(), CurMessageView().FocusedLine()); });
    RegisterMenu(&menu);
}

TMessageTree& TMessageViewForm::GetMsgView(int index) const {
    // The cast holds because MessageGroupAdded is the one place that puts widgets into the stack,
    // and it adds message trees.
    return *static_cast<TMessageTree*>(FTrees->widget(index));
}

TMessageTree& TMessageViewForm::CurMessageView() const {
    return GetMsgView(FTabs->TabIndex());
}

IMessageGroup& TMessageViewForm::CurGroup() const {
    return *CurMessageView().Group();
}

void TMessageViewForm::BringTabToFront(IMessageGroup& group) {
    // The group's index in the list serves as tab index, so the tabs must stay in the order of the
    // list.
    if (const int index = group.GetGroupIndex(); index >= 0)
        FTabs->SetTabIndex(index);
}

void TMessageViewForm::MessageGroupAdded(IMessageGroup& group) {
    auto* tree = new TMessageTree(&group);
    tree->OnContextMenu.Add(this, [this](QPoint position) { LocalMenu()->Popup(position); });
    // The tree goes in before its tab, because choosing the tab looks up the widget at the same
    // index.
    FTrees->addWidget(tree);
    NameTrees();
    FTabs->SetTabIndex(FTabs->AddTab(group.GetGroupName()));
    // In the constructor OnChange is not connected yet, so the call is made here. Should the tab
    // set report the change as well, the second run finds the focus proxy already in place and
    // leaves the menu alone.
    TabChanged();
}

void TMessageViewForm::MessageGroupRemoved(IMessageGroup& group) {
    for (int index = 0; index < FTrees->count(); ++index) {
        TMessageTree& tree = GetMsgView(index);
        if (tree.Group() != &group)
            continue;
        // Asked before the tree leaves the stack, which can cost it the focus.
        const bool hadFocus = tree.hasFocus();
        // It may be a line of this tree that removes the group.
        FTrees->removeWidget(&tree);
        // The tree lives on until its deferred deletion, while NameTrees hands out the names anew:
        // with tree 1 of 0 to 2 removed, the former tree 2 becomes MessageTreeView1. Clearing the
        // name avoids having it twice.
        SetComponentName(&tree, {});
        tree.deleteLater();
        FTabs->DeleteTab(index);
        NameTrees();
        // Tree and tab are both gone by now, so the indexes agree again and the current tab leads
        // to a tree that remains.
        TabChanged();
        if (hadFocus)
            CurMessageView().setFocus();
        return;
    }
}

void TMessageViewForm::NameTrees() {
    for (int index = 0; index < FTrees->count(); ++index)
        SetComponentName(FTrees->widget(index), "MessageTreeView" + std::to_string(index));
}

void TMessageViewForm::TabChanged() {
    TMessageTree& tree = CurMessageView();
    FTrees->setCurrentWidget(&tree);
    // During a compile the bars stay hidden. Afterwards only the front tree got them back, so the
    // others catch up here when chosen.
    if (!FCompiling)
        ShowScrollBars(tree, true);
    // The focus proxy tells which tree was in front before. The menu is refilled only if that
    // changed.
    if (focusProxy() != &tree) {
        setFocusProxy(&tree);
        HandleMenuPopup();
    }
}

void TMessageViewForm::CloseTab(int index) {
    // The local reference keeps the group alive while the list lets go of it. Tree and tab are
    // removed by MessageGroupRemoved, in answer to the list's event.
    if (const auto group = GetMsgView(index).Group(); group->GetCanClose())
        LineBufferList().RemoveList(group);
}

// Built afresh from the current tree at each call. The Copy item of the local menu takes its
// enabled state from here too.
TEditState TMessageViewForm::GetEditState() {
    TEditState state;
    state.Set(TEditAbility::CanSelectAll, CurMessageView().RootNodeCount() > 0);
    state.Set(TEditAbility::CanCopy, CurMessageView().selectionModel()->hasSelection());
    return state;
}

bool TMessageViewForm::EditAction(TEditAction action) {
    switch (action) {
        case TEditAction::Copy: SetClipboardText(CurMessageView().SelectedLinesText()); return true;
        case TEditAction::SelectAll: CurMessageView().selectAll(); return true;
        default: return false;
    }
}

void TMessageViewForm::SaveMessages(bool allGroups) {
    // Another tab may come forward while the dialog is open.
    const Ref<IMessageGroup> group = CurMessageView().Group();
    TFileDialog dialog{.Title = "Save Messages", .Filter = "Text Files (*.txt)|*.txt", .DefaultExt = "txt"};
    for (const auto& [name, encoding] : SaveEncodings)
        dialog.Encodings.push_back(name);
    const auto fileName = dialog.Save();
    if (!fileName)
        return;

    // The text is gathered after the dialog closes, so lines that arrived meanwhile are saved as
    // well. Every line ends in CRLF, the last one included.
    std::string text;
    for (const std::string& line : allGroups ? GetSaveStrings(LineBufferList().Items()) : GetSaveStrings(*group))
        text.append(line).append(CRLF);
    const TEncoding encoding = SaveEncodings[dialog.EncodingIndex].second;
    // The encoding's preamble goes ahead of the encoded text in the file.
    WriteFileAside(*fileName, Concat({Preamble(encoding), Encode(text, encoding)}));
}

void TMessageViewForm::ShowHelp() {
    if (TLine* line = CurMessageView().FocusedLine())
        line->ShowHelp();
    else
        Application().HelpContext(MessageViewHelp);
}

void OpenMsgView(IMessageGroup* group) {
    OpenTree(group);
}

void BringMsgTabToFront(IMessageGroup& group) {
    // A view not made yet opens on the build's tab, the first; one that is hidden shows again as the user left it.
    if (FMessageViewForm && FMessageViewForm->isVisible())
        FMessageViewForm->BringTabToFront(group);
}

void HideMsgViews() {
    if (FMessageViewForm)
        FMessageViewForm->hide();
}

// Moves on from the focused line in whichever tab is in front, stopping only at lines that have a
// source to go to.
void NextMessage(bool goForward) {
    if (TMessageTree* tree = OpenTree(nullptr); tree && tree->SelectNext(goForward, false, &TLine::CanGotoSource))
        tree->TrackSource(true);
}

void NextErrorMessage(bool goForward, bool errorsOnly, bool canShowSource) {
    IMessageGroup& build = LineBufferList().BuildGroup();
    TMessageTree* tree = build.GetCount() > 0 ? OpenTree(&build) : nullptr;
    if (!tree)
        return;
    // When the source is to be shown, an error with a place goes before one without, such as the linker's line that
    // names the function whose unresolved call it reports next.
    const auto placedError = [](const TLine& line) { return IsErrorLine(line) && line.CanGotoSource(); };
    if (canShowSource && tree->SelectNext(goForward, true, placedError)) {
        tree->TrackSource(true);
    } else if (tree->SelectNext(goForward, true, IsErrorLine)) {
        if (canShowSource)
            tree->TrackSource(true);
    } else if (!errorsOnly) {
        NextMessage(goForward);
    }
}

void ShowFirstFind(IMessageGroup& group) {
    TMessageTree* tree = group.GetCount() > 0 ? OpenTree(&group) : nullptr;
    if (!tree || tree->Group() != &group)
        return;
    // Drops the selection so that the search begins at the group's first line and not at one
    // chosen earlier.
    tree->SelectOnly(nullptr);
    if (tree->SelectNext(true, true, [](const TLine& line) { return dynamic_cast<const TFileFindLine*>(&line); }))
        tree->TrackSource(true);
}

// Does nothing for a line without a group, or if its group could not be brought to the front.
void SelectLine(const TLine& line) {
    if (TMessageTree* tree = line.Group() ? OpenTree(line.Group()) : nullptr; tree && tree->Group() == line.Group())
        tree->SelectLine(line);
}

void InitMessageView() {
    // Registers only the way to get the window; it is made when a desktop or a command first asks
    // for it.
    RegisterDesktopFormClass(DeskSectionName, "FMessageViewForm", [] { return &MessageViewForm(); });
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddViewMenuItem);
    // The window goes when the main form does, and does not wait for DoneMessageView.
    MainFormDestroyed().Add(&*Listener, [] { FMessageViewForm.Reset(); });
}

void DoneMessageView() {
    // The listener goes first, so that no main form event arrives during the teardown. The form
    // class is unregistered before the window is destroyed, so that a lookup by section cannot
    // make a new one.
    Listener.reset();
    UnregisterDesktopFormClass(DeskSectionName);
    FMessageViewForm.Reset();
}

}  // namespace tavrin
