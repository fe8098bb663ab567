/*
 * Fills the editor's action lists and registers each with the states, line flag or element it
 * applies to. The actions in the lists keep no page or window: their handlers look up the current
 * control, buffer or module at the moment they run or are asked for their state. Handlers wrapped
 * by InControl or IfControl cope with a missing control themselves, while some others rely on
 * their own Enabled or Visible test. All lists belong to one object, which is made when the main
 * form is created, or earlier if something asks for it.
 */
#include "tavrin/editor/actions/EditorActions.h"

#include "base/Format.h"
#include "plugin-api/FileFilter.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/ActionFlags.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor/actions/RepositoryAddHandlers.h"
#include "tavrin/editor/control/ControlDebugger.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/MainCommands.h"
#include "tavrin/services/files/VirtFile.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

using TControl = TCustomEditControl;

// Bookmarks are numbered 0 to 9.
constexpr int BookmarkCount = 10;
constexpr int IdentifierElement = 3;
// Whether this main command exists decides if the debugging actions show, and its state decides if
// they are enabled.
constexpr char RunToCursorCommand[] = "RunGotoCursorCommand";

std::unique_ptr<TEditorActionLists> Instance;
TEventBase::THandlerId MainFormHook = 0;

// Handlers that need the control, and do nothing or answer false without one.

std::function<void()> InControl(std::function<void(TControl&)> command) {
    // The control is looked up when the handler runs, not when it is built, so one action serves
    // whichever control is current by then.
    return [command = std::move(command)] {
        if (TControl* control = EditorActionControl())
            command(*control);
    };
}

std::function<bool()> IfControl(std::function<bool(TControl&)> test) {
    return [test = std::move(test)] { return EditorActionControl() && test(*EditorActionControl()); };
}

// Only the pointer is captured, so `name` must outlive the action; a string literal does.
std::function<void()> EditorCommand(const char* name) {
    return InControl([name](TControl& control) { control.DoCommandExecute(name); });
}

bool Never() {
    return false;
}

TEditBuffer* Buffer() {
    return EditorActionControl() ? EditorActionControl()->CurEditView()->GetEditBuffer() : nullptr;
}

Ref<IEditModule> BufferModule() {
    return Buffer() ? Buffer()->Module() : nullptr;
}

// The window that holds the focus comes first. With the focus elsewhere, the top edit window
// stands in, and the answer is null when there is none.
TEditWindow* Window() {
    TEditWindow* focused = TEditWindow::Of(QApplication::focusWidget());
    return focused ? focused : FindTopEditWindow();
}

// The trait is looked up by the name of the current buffer's file, so an action tested with this
// follows the language of the page. Without a buffer or the personality services the answer is
// false.
template <class ITrait>
bool HasFileTrait() {
    return Buffer() && PersonalityServices() && PersonalityServices()->FindFileTrait<ITrait>(Buffer()->FileName());
}

// Breakpoints

/// That of the line that the page's menu was opened for.
Ref<IOTASourceBreakpoint> MenuBreakpoint() {
    const TEditView* view = EditorActionControl() ? EditorActionControl()->CurEditView() : nullptr;
    return Buffer() && view ? FindLineBreakpoint(Buffer()->FileName(), view->PopupLine()) : nullptr;
}

void AddBreakActions(TActionList& list) {
    const auto exists = [] { return MenuBreakpoint() != nullptr; };
    const auto enabled = [] { return MenuBreakpoint() && MenuBreakpoint()->GetEnabled(); };
    // Execute flips the state that the breakpoint has at that moment. It does not check for a
    // breakpoint itself but relies on `exists`, which disables the action on a line without one.
    list.Add({.Name = "BreakpointEnable",
              .Caption = "Enabled",
              .Category = "Breakpoints",
              .Execute = [=] { MenuBreakpoint()->SetEnabled(!enabled()); },
              .Enabled = exists,
              .Checked = enabled});
    list.Add({.Name = "SourceBreakpointProperties",
              .Caption = "Breakpoint Properties...",
              .Category = "Breakpoints",
              .Execute = [] { MenuBreakpoint()->Edit(false); },
              .Enabled = exists});
}

// Pages and files

TActionInfo SwapHeaderAction(const char* name) {
    // Made once for the base list and once for the module tab's list, under different names.
    // Execute uses the module unchecked, so the test in Visible has to keep covering a missing
    // one.
    return {.Name = name,
            .Caption = "Open Source/&Header File",
            .Execute = [] { BufferModule()->SwapIntfImplView(Buffer()); },
            .Visible = [] { return BufferModule() && BufferModule()->CanSwapIntfImpl(Buffer()); }};
}

void FillFileFormatMenu(TMenu& menu) {
    // The menu is filled anew each time it opens, so the items of the last time have to go first.
    menu.Clear();
    const auto services = Service<IOTAFileFilterServices>();
    // The items act on the buffer that was current when the menu was filled, even if another page
    // has become current since. They hold it weakly, so the menu does not keep a buffer alive.
    const TWeak<TEditBuffer> buffer = Buffer();
    for (int index = 0; buffer && services && index < services->GetFileFilterCount(); ++index) {
        const Ref<IOTAFileFilter> filter = services->GetFileFilter(index);
        if (!filter)
            continue;
        // Filters are compared by their ID, regardless of case, and not by reference. A file
        // system without a filter leaves all items unchecked.
        const auto inUse = [=] {
            const Ref<IOTAFileFilter> current = buffer->FileSystem().GetFilter();
            return current && SameText(current->GetIDString(), filter->GetIDString());
        };
        // Choosing the filter already in use returns early, since going on would mark an unchanged
        // buffer as modified.
        const auto select = [=] {
            if (inUse())
                return;
            buffer->FileSystem().SetFilter(filter);
            // Setting a filter leaves the text as it is, so the buffer has to be told explicitly
            // that there is something to save.
            buffer->MarkModified();
            buffer->UpdateViews(false);
        };
        // The display name comes from the filter, and an "&" in it would otherwise be taken for a
        // hotkey mark.
        menu.Add({.Name = filter->GetIDString(),
                  .Caption = EscapeHotkeys(filter->GetDisplayName()),
                  .Execute = select,
                  .Checked = inUse});
    }
}

void AddBaseActions(TActionList& list, TMenu& fileFormatMenu) {
    list.Add(SwapHeaderAction("ecSwapCppHdrFiles"));
    list.Add({.Name = "ecClosePage",
              .Caption = "&Close Page",
              .Icon = "tab-close",
              .Execute = InControl([](TControl& control) {
                  // The current page may lie inside another view, and it is the top-level one that
                  // is saved and closed. If that is not a TEditView, nothing happens.
                  TEditView* page = control.CurEditView();
                  if (auto* top = page ? dynamic_cast<TEditView*>(&page->TopLevelView()) : nullptr)
                      top->SaveAndClose();
              })});
    list.Add({.Name = "ecOpenFileAtCursor",
              .Caption = "Ope&n File at Cursor",
              .Execute = EditorCommand("OpenFileAtCursor"),
              .Visible = HasFileTrait<IOpenFileAtCursorFileTrait>});
    list.Add({.Name = "ecNewEditWindow",
              .Caption = "New Edit &Window",
              .Icon = "window-new",
              .Execute = InControl([](TControl& control) { OpenNewEditWindow(control.CurEditView()); })});
    list.Add({.Name = "ecEditorFileFormat",
              .Caption = "&File Format",
              .Visible = [] { return Buffer() && Service<IOTAFileFilterServices>(); }})
        ->setMenu(&fileFormatMenu);
    // Filling waits for the opening because the items depend on the buffer and the filters of that
    // moment. The lambda refers to the menu itself, which therefore has to live as long as its
    // handler can be called.
    fileFormatMenu.Opening.Add([&fileFormatMenu] { FillFileFormatMenu(fileFormatMenu); });
    // Visibility is set in Update because it depends on the action itself, which a Visible test is
    // not given.
    list.Add({.Name = "ecBrowseSymbolAtCursor",
              .Caption = "&Browse Symbol at Cursor",
              .Execute = EditorCommand("BrowseSymbolAtCursor"),
              .Enabled = [] { return ActiveProjectModule() != nullptr; },
              .Update = [](TAction& action) { action.setVisible(action.OnExecute.HasHandlers()); }});
    list.Add({.Name = "ecTopicSearch",
              .Caption = "Topic &Search",
              .Execute = InControl([](TControl& control) { control.InsightCommands().HelpKeyword(); })});
    list.Add({.Name = "ecAddToRepository",
              .Caption = "Add to Repository",
              .Execute = [] { AddToRepository(ActiveModule()); },
              .Enabled = [] { return CanAddToRepository(ActiveModule()); }});
}

void AddVersionControlAction(TActionList& list, TMenu& menu) {
    list.Add({.Name = "VersionControlAction",
              .Caption = "Version Control",
              .Visible =
                  [] {
                      const auto systems = Service<IEditorVersionControl>();
                      return Buffer() && systems && systems->Manages(Buffer()->FileName());
                  }})
        ->setMenu(&menu);
    // The commands depend on the file, so they are asked for at each opening. Clearing comes
    // before the test, which leaves the menu empty, not stale, when the buffer or the service is
    // gone.
    menu.Opening.Add([&menu] {
        menu.Clear();
        if (const auto systems = Service<IEditorVersionControl>(); Buffer() && systems)
            systems->AddCommands(menu, Buffer()->FileName());
    });
}

/// These never show. They are there for plug-ins and key maps to find.
void AddHiddenActions(TActionList& list) {
    const auto add = [&](const char* name, const char* caption, std::function<void()> execute) {
        list.Add({.Name = name, .Caption = caption, .Execute = std::move(execute), .Visible = Never});
    };
    // Binds direction and kind into a handler, so that the four modification actions differ only
    // in these two arguments.
    const auto modification = [](bool forward, TModificationType type) {
        return InControl([=](TControl& control) { control.Navigation().NextModification(forward, type); });
    };
    add("ecNextBufferView", "Next Buffer View", [] {
        if (Window())
            Window()->ViewTabs().Cycle(1);
    });
    add("ecPrevBufferView", "Prev Buffer View", [] {
        if (Window())
            Window()->ViewTabs().Cycle(-1);
    });
    add("ecNextModification", "Next Modification", modification(true, TModificationType::Any));
    add("ecPrevModification", "Previous Modification", modification(false, TModificationType::Any));
    add("ecNextUnsavedModification", "Next Unsaved Modification", modification(true, TModificationType::Unsaved));
    add("ecPrevUnsavedModification", "Previous Unsaved Modification", modification(false, TModificationType::Unsaved));
}

void AddClipboardActions(TActionList& list) {
    // These go to the window, not to the control. Execute uses Window() unchecked and relies on
    // Enabled, which is false without a window as well as when the ability is missing.
    const auto add = [&](const char* name, const char* caption, const char* icon, TEditAction action,
                         TEditAbility ability) {
        list.Add({.Name = name,
                  .Caption = caption,
                  .Icon = icon,
                  .Execute = [=] { Window()->EditAction(action); },
                  .Enabled = [=] { return Window() && Window()->GetEditState().Has(ability); }});
    };
    add("EditCutItem", "Cu&t", "edit-cut", TEditAction::Cut, TEditAbility::CanCut);
    add("EditCopyItem", "Co&py", "edit-copy", TEditAction::Copy, TEditAbility::CanCopy);
    add("EditPasteItem", "P&aste", "edit-paste", TEditAction::Paste, TEditAbility::CanPaste);
}

// Bookmarks

std::optional<TCharPos> BookmarkPos(TControl& control, int number) {
    const int marker = UserMarkToInternalMark(*control.EkView(), number);
    if (marker <= 0)
        return {};
    const TCharPos pos = GetMarkerPos(*control.EkView(), marker);
    return pos.LineNum != 0 ? std::optional(pos) : std::nullopt;
}

bool HasBookmarks(TControl& control) {
    for (int number = 0; number < BookmarkCount; ++number)
        if (BookmarkPos(control, number))
            return true;
    return false;
}

void ClearBookmarks(TControl& control) {
    // Numbers that are not set are skipped, as BookmarkRecord needs the position where the
    // bookmark stands.
    for (int number = 0; number < BookmarkCount; ++number)
        if (const auto pos = BookmarkPos(control, number))
            control.CurEditView()->BookmarkRecord(number, CharPosToEdPos(*control.EkView(), *pos), true);
    // One refresh after the loop covers all the bookmarks that were changed.
    RefreshEditors(*control.EkView());
}

// Adds a heading and an item for each bookmark, with the dot in a category marking the level
// below. For kind "Toggle" and number 3, the item is "Toggle3" in "Toggle.Bookmark3", below the
// heading "ToggleBookmarks" in "Toggle". `command` is what the item calls with its number; in both
// menus a check mark shows which bookmarks are set.
void AddBookmarkMenu(TActionList& list, const char* kind, const char* caption,
                     void (TEditorNavigation::*command)(int)) {
    list.Add({.Name = Format("%sBookmarks", kind), .Caption = caption, .Category = kind});
    for (int number = 0; number < BookmarkCount; ++number)
        list.Add({.Name = Format("%s%d", kind, number),
                  .Caption = Format("Bookmark &%d", number),
                  .Category = Format("%s.Bookmark%d", kind, number),
                  .Execute = InControl([=](TControl& control) { (control.Navigation().*command)(number); }),
                  .Checked = IfControl([=](TControl& control) { return BookmarkPos(control, number).has_value(); })});
}

void AddBookmarkActions(TActionList& list) {
    AddBookmarkMenu(list, "Toggle", "Toggle Boo&kmarks", &TEditorNavigation::SetBookmark);
    AddBookmarkMenu(list, "Goto", "&Goto Bookmarks", &TEditorNavigation::GotoBookmark);
    list.Add({.Name = "ClearBookmarks",
              .Caption = "&Clear Bookmarks",
              .Category = "ClearBookmarks",
              .Icon = "bookmark-remove",
              .Execute = InControl(ClearBookmarks),
              .Enabled = IfControl(HasBookmarks)});
}

// Debugging and viewing

bool CanDebug() {
    return FindMainCommand(RunToCursorCommand);
}

// The work is done by the control's own "RunToHere" command, while the enabled state and
// visibility follow the main command, so the action agrees with the main one. An empty category
// puts it at the top of the menu.
TActionInfo RunToCursorAction(const char* name, const char* caption, const char* category) {
    return {.Name = name,
            .Caption = caption,
            .Category = category,
            .Icon = "debug-run-cursor",
            .Execute = EditorCommand("RunToHere"),
            .Enabled = [] { return IsMainCommandEnabled(RunToCursorCommand); },
            .Visible = CanDebug};
}

int LockCount(TControl& control) {
    return control.EkView()->Editor->LockRefCount;
}

void ToggleReadOnly(TControl& control) {
    // Any lock is taken off at once and not counted down: 0 becomes 1, while 1 or 2 becomes 0. A
    // negative count does not get here through the action, which is disabled for it.
    const bool readOnly = LockCount(control) == 0;
    control.EkView()->Editor->LockRefCount = readOnly ? 1 : 0;
    if (TEditBuffer* buffer = Buffer()) {
        // This can only clear the flag. Unlocking makes it false, while locking leaves it as it
        // was, so a lock set here does not pass for a read-only file.
        buffer->FileReadOnly &= readOnly;
        buffer->UpdateViews(false);
    }
    control.UpdateStatus();
    // Other windows may show the same buffer, so the tabs of all are repainted, not just this
    // one's.
    for (TEditWindow* window : EditWindowList())
        window->RepaintTabs();
}

// The view actions are added to two lists, and these are the parts in which the two sets differ.
struct TViewActionNames {
    const char *ViewAsForm, *ReadOnly, *Messages, *MessagesCaption;
    /// Empty at the top of the menu.
    const char* Category;
};

void AddViewActions(TActionList& list, const TViewActionNames& names) {
    list.Add({.Name = names.ViewAsForm,
              .Caption = "&View as Form",
              .Category = names.Category,
              .Execute = [] { BufferModule()->SwapSourceFormView(); },
              .Visible = [] { return BufferModule() && BufferModule()->GetCanSwapViews(); }});
    // A control that is read-only by itself shows a check mark but is disabled, because changing
    // the lock count would not make it writable. The same goes for a count below 0.
    list.Add({.Name = names.ReadOnly,
              .Caption = "Read &Only",
              .Category = names.Category,
              .Execute = InControl(ToggleReadOnly),
              .Enabled = IfControl([](TControl& control) { return !control.ReadOnly() && LockCount(control) >= 0; }),
              .Checked = IfControl([](TControl& control) { return control.ReadOnly() || LockCount(control) != 0; })});
    // Has no test, so the messages can be opened without a page.
    list.Add({.Name = names.Messages, .Caption = names.MessagesCaption, .Category = names.Category, .Execute = [] {
                  OpenMsgView();
              }});
}

// Folding

void AddElideActions(TActionList& list) {
    const auto add = [&](const char* name, const char* caption, const char* category,
                         std::function<void(TEkView&)> fold) {
        list.Add({.Name = name,
                  .Caption = caption,
                  .Category = category,
                  .Execute = InControl([=](TControl& control) {
                      // `fold` works on the engine's view alone; the refresh after it brings the
                      // control in line.
                      fold(*control.EkView());
                      control.EdRefresh(true);
                  }),
                  .Enabled = IfControl([](TControl& control) { return IsElisionTreePresent(*control.EkView()); })});
    };
    // The values go to ElideByType as they stand, so they must keep to its numbering: 0, then 2 to
    // 5, with 1 left out. A new kind put in between would shift those after it.
    enum TKind { Regions = 0, Namespace = 2, Types, Methods, NestedMethods };
    // Answers a command that captures the kind by value, since it runs long after this function
    // has returned.
    const auto all = [](TKind kind) { return [kind](TEkView& view) { ElideByType(view, kind); }; };

    list.Add({.Name = "ElideAction", .Caption = "Fold", .Category = "Elide"});
    add("ElideNearestAction", "&Nearest", "Elide.Nearest", [](TEkView& view) { Elide(view); });
    add("ElideNamespaceAction", "Name&space", "Elide.Space", all(Namespace));
    add("ElideTypesAction", "&Types", "Elide.Types", all(Types));
    add("ElideMethodsAction", "&Methods", "Elide.Methods", all(Methods));
    add("ElideRegionsAction", "&Regions", "Elide.Regions", all(Regions));
    add("ElideNestedAction", "N&ested Methods", "Elide.Nested", all(NestedMethods));
    list.Add({.Name = "UnElideAction", .Caption = "Unfold", .Category = "UnElide"});
    add("UnElideNearestAction", "&Nearest", "UnElide.Nearest", [](TEkView& view) { UnElide(view); });
    add("UnElideAllAction", "&All", "UnElide.All", UnElideAll);
}

// The lists

constexpr TActionStateFlags InText{asfNone, asfDebugging, asfDebuggingRearrange};

// The list is registered while still empty, and the constructor's body fills it afterwards. The
// zeros are for lists that are tied to no line flag or no element.
TActionList* NewList(QObject* owner, const char* name, TActionStateFlags states, int lineFlag = 0, int element = 0) {
    auto* list = new TActionList(owner, name);
    RegisterActionList(lineFlag, element, *list, states);
    return list;
}

}  // namespace

// The initialisers make and register the lists, and the body then adds the actions. Members are
// initialised in the order in which the class declares them, whatever the order here, so that is
// also the order of registering.
TEditorActionLists::TEditorActionLists()
    : IdentifierActionList(NewList(this, "IdentifierActionList", asfNone, 0, IdentifierElement)),
      BreakActionList(NewList(this, "BreakActionList", InText, lfAnyBreak)),
      DebugDebugActionList(NewList(this, "DebugDebugActionList", asfDebuggingRearrange)),
      BaseActionList(NewList(this, "BaseActionList", InText)),
      ModuleActionList(NewList(this, "ModuleActionList", asfModuleTab)),
      ClipboardActionList(NewList(this, "ClipboardActionList", InText)),
      BookmarkActionList(NewList(this, "BookmarkActionList", InText)),
      DebugActionList(NewList(this, "DebugActionList", {asfNone, asfDebugging})),
      ViewActionList(NewList(this, "ViewActionList", {asfNone, asfDebugging, asfModuleTab})),
      DebugViewActionList(NewList(this, "DebugViewActionList", asfDebuggingRearrange)),
      ElideActionList(NewList(this, "ElideActionList", InText)),
      AdvancedActionList(NewList(this, "AdvancedActionList", InText)),
      VersionControlActionList(NewList(this, "VersionControlActionList", InText)),
      PropertyActionList(NewList(this, "PropertyActionList", InText | asfModuleTab)) {
    SetComponentName(this, "EditorActionLists");
    IdentifierActionList->Add(
        {.Name = "FindDeclaration",
         .Caption = "Find Dec&laration",
         .Execute = InControl([](TControl& control) { control.ControlCommand(TControlCommand::InvokeHotLink); }),
         .Visible = [] { return Service<IEditorCodeInsight>() != nullptr; }});
    AddBreakActions(*BreakActionList);
    // Run to Cursor is added twice, for states that do not overlap: here at the top of the menu
    // for asfDebuggingRearrange, and further down below "Debug" for asfNone and asfDebugging.
    DebugDebugActionList->Add(RunToCursorAction("DebugGotoCursor", "Run to Curs&or", ""));
    AddBaseActions(*BaseActionList, FFileFormatMenu);
    AddHiddenActions(*BaseActionList);
    ModuleActionList->Add(SwapHeaderAction("ecSwapCppHdrFilesII"));
    AddClipboardActions(*ClipboardActionList);
    AddBookmarkActions(*BookmarkActionList);
    DebugActionList->Add({.Name = "DebugAction", .Caption = "&Debug", .Category = "Debug", .Visible = CanDebug});
    DebugActionList->Add(RunToCursorAction("ecGotoCursor", "R&un to Cursor", "Debug.GotoCursor"));
    AddViewActions(*ViewActionList, {"ecViewAsFormItem", "ecReadOnlyItem", "ecMessageView", "&View Messages", ""});
    DebugViewActionList->Add({.Name = "ViewAction", .Caption = "&View", .Category = "View"});
    // The second set of view actions belongs to asfDebuggingRearrange, which ViewActionList leaves
    // out. Its category "View.Debug" puts it below the "View" item just added.
    AddViewActions(*DebugViewActionList,
                   {"DebugViewAsFormItem", "DebugReadOnlyItem", "DebugMessageView", "&Messages", "View.Debug"});
    AddElideActions(*ElideActionList);
    AdvancedActionList->Add(
        {.Name = "ecToggleComment",
         .Caption = "Toggle Com&ment",
         .Execute = InControl([](TControl& control) { control.TextCommands().ToggleComment(false); }),
         .Enabled = HasFileTrait<ICommentSourceTrait>});
    AddVersionControlAction(*VersionControlActionList, FVersionControlMenu);
    // The subscription is made only if the service is there when the lists are built; one offered
    // later is not picked up here.
    if (const auto systems = Service<IEditorVersionControl>())
        systems->SystemRemoved().Add(this, &TEditorActionLists::ClearVersionControlMenuItems);
    PropertyActionList->Add({.Name = "PropertyAction", .Caption = "P&roperties", .Icon = "configure", .Execute = [] {
                                 // Only the address is passed on, not the value. Being static, it
                                 // is the same at every click and stays valid after the handler
                                 // has returned, in case the options open later.
                                 static const bool waiter = false;
                                 CancelBackgroundCompileThen([] { EnvironmentOptions().Edit("Editor Options"); },
                                                             &waiter, true);
                             }});
}

// Appends the images and answers the index of the first, by which a caller can shift its own
// indexes. With 40 images held and 3 added, the answer is 40 and the new ones are 40 to 42.
int TEditorActionLists::AddImages(const TImageList& images) {
    const int first = EditorMenuImages.Count();
    for (int index = 0; index < images.Count(); ++index)
        EditorMenuImages.Add(images.Icon(index));
    return first;
}

TEditorActionLists& EditorActionLists() {
    if (!Instance)
        Instance = std::make_unique<TEditorActionLists>();
    return *Instance;
}

TCustomEditControl* EditorActionControl() {
    // Not the menu's context: a shortcut may run an action long after that was open, and in another window.
    auto* control = dynamic_cast<TControl*>(QApplication::focusWidget());
    // With the focus outside an editor control, for instance in a tool window, the active editor
    // of the window stands in.
    if (!control && Window())
        control = dynamic_cast<TControl*>(Window()->Editor().Active());
    // A control without an engine view counts as none, so handlers that are given a control use
    // EkView() without a check.
    return control && control->EkView() ? control : nullptr;
}

void InitEditorActions() {
    // Building the lists waits for the main form, unless EditorActionLists() is called before.
    MainFormHook = MainFormCreated().Add([] { EditorActionLists(); });
}

void DoneEditorActions() {
    // The hook goes first, so that a main form created afterwards does not build the lists again.
    MainFormCreated().Remove(MainFormHook);
    Instance.reset();
}

}  // namespace tavrin
