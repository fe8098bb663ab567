// What keys, menus and plug-ins have the control do.
#include <QContextMenuEvent>
#include <QMenu>

#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "plugin-api/HelpServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor/control/ControlDebugger.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorFolds.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/print/PrintSel.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/services/KibitzingMonitor.h"
#include "ui/Application.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

// The point is in viewport coordinates. LastMouseClick is set before the menu opens, and even
// without a menu; popup returns at once, so the menu's commands run after this function has ended.
void PopUpLocalMenu(TCustomEditControl& control, QPoint point) {
    control.LastMouseClick = point;
    if (control.PopupMenu)
        control.PopupMenu->popup(control.viewport()->mapToGlobal(point));
}

/// Of the breakpoint on the caret's line.
void SwitchBreakpointEnabled(const TCustomEditControl& control) {
    // Without a page, or a breakpoint on the caret's line, nothing happens; none is added here.
    if (TEditView* page = control.CurEditView())
        if (const auto breakpoint = FindLineBreakpoint(page->GetFileName(), control.PageState().CaretY()))
            breakpoint->SetEnabled(!breakpoint->GetEnabled());
}

}  // namespace

// Commands answered here return before the base class can send the window's Command event for
// them, and Help opens the application's help instead of sending OnHelp. Everything else falls
// through to the base.
void TEditControl::ControlCommand(TControlCommand command, int parameter) {
    switch (command) {
        using enum TControlCommand;
        case HelpKeywordSearch: return InsightCommands().HelpKeyword();
        case InsertCompilerOptions: return TextCommands().InsertOptions();
        case ReadBlock: return OnReadBlock.Send();
        case WriteBlock: return OnWriteBlock.Send();
        case GoToLine: return Navigation().GotoLine();
        // The class name is needed here and for LocalMenu: inside the switch, using enum makes the
        // bare names mean the enumerators, which hide the methods.
        case ToggleBreakpoint: return TCustomEditControl::ToggleBreakpoint(false);
        case LocalMenu: return TCustomEditControl::LocalMenu();
        case GetFindString: return Searcher().Open();
        case Replace: Searcher().Replace(); return;
        case RepeatSearch: return Searcher().Repeat();
        case Help: return Application().HelpContext(HelpContextOf(this));
        case PrintBlock: return EditAction(TEditAction::Print);
        default: return TCustomEditControl::ControlCommand(command, parameter);
    }
}

void TCustomEditControl::ControlCommand(TControlCommand command, int parameter) {
    // Plug-ins hear of both kinds of command through one event; their numbers do not overlap.
    bool handled = false;
    // Without a page, or when its owner is not a TEditWindow, no event is sent and handled stays
    // false, so the switch below does the work.
    if (const TEditView* page = EkView() ? TEditView::Of(*EkView()) : nullptr)
        if (auto* window = dynamic_cast<TEditWindow*>(page->GetOwner()))
            EditWindowEvents.Command.Send(*window, static_cast<TWindowCommand>(command), parameter, handled);
    if (handled)
        return;
    using C = TControlCommand;
    // The key is the low byte alone: a parameter of 0x141 gives 0x41. CodeCompletion and
    // ClassNavigate use it.
    const char32_t key = parameter & 0xFF;
    switch (command) {
        case C::Help: return OnHelp.Send();
        case C::HelpKeywordSearch: return OnHelpKeyword.Send();
        case C::SaveFile: return OnSaveFile.Send();
        case C::SaveFileAs: return OnSaveFileAs.Send();
        case C::ClipCut: return Block().Cut();
        case C::ClipCopy: return Block().Copy();
        case C::ClipPaste: return Block().Paste();
        case C::ClipAppend: return Block().Append();
        case C::ClipClear: return Block().Clear();
        case C::BrowseForward: return FNavigation->CodeNavigate(true);
        case C::BrowseBack: return FNavigation->CodeNavigate(false);
        case C::InvokeHotLink: return EvHotlinkClicked.Send(*this);
        case C::CodeTemplate: return FInsight->CodeTemplate();
        case C::CodeCompletion: return FInsight->CodeCompletion(key);
        case C::InsertNewGUID: return FTextCommands->InsertNewGUID();
        case C::ClassNavigate: return OnClassNavigate.Send(key);
        case C::ClassComplete: return OnClassComplete.Send();
        case C::SyncEdit: return OnSyncEdit.Send();
        case C::ToggleComment: return FTextCommands->ToggleComment(true);
        case C::EnableBreakpoint: return SwitchBreakpointEnabled(*this);
        case C::PrevModification: return FNavigation->NextModification(false, TModificationType::Any);
        case C::PrevSavedModification: return FNavigation->NextModification(false, TModificationType::Saved);
        case C::PrevUnsavedModification: return FNavigation->NextModification(false, TModificationType::Unsaved);
        case C::NextModification: return FNavigation->NextModification(true, TModificationType::Any);
        case C::NextSavedModification: return FNavigation->NextModification(true, TModificationType::Saved);
        case C::NextUnsavedModification: return FNavigation->NextModification(true, TModificationType::Unsaved);
        default: return;
    }
}

void TCustomEditControl::PostControlCommand(TControlCommand command, int parameter) {
    // One command waits at a time. The first call finds the flag false, sets it and posts; later
    // calls find it true and are dropped, even with another command or parameter, until the posted
    // one starts.
    if (std::exchange(FCommandPosted, true))
        return;
    Post(this, [=, this] {
        // Cleared before the command runs, so that a command which posts another is not refused.
        FCommandPosted = false;
        ControlCommand(command, parameter);
    });
}

void TCustomEditControl::EditAction(TEditAction action) {
    // Focus comes first, because focusInEvent moves this control to the front of the control list
    // and hands it the keyboard; then the command runs by name through FKeys.
    const auto run = [this](std::string_view command) {
        setFocus();
        DoCommandExecute(command);
    };
    switch (action) {
        case TEditAction::Undo: return FTextCommands->Undo();
        case TEditAction::Redo: return FTextCommands->Redo();
        case TEditAction::Cut: return run("ClipCut");
        // A read-only control copies straight from its block, without the focus change and the
        // named command of run.
        case TEditAction::Copy: return FReadOnly ? Block().Copy() : run("ClipCopy");
        case TEditAction::Paste: return run("ClipPaste");
        case TEditAction::Delete: return run("ClipClear");
        case TEditAction::SelectAll: return Block().SelectAll();
        case TEditAction::Elide: return FFolds->ElideAtCaret();
        // The empty void() gives both arms the same type; without a page nothing is printed.
        case TEditAction::Print: return FCurEditView ? PrintSelection(*FCurEditView) : void();
        default: return;
    }
}

void TCustomEditControl::ShowText(int topOffset, int offset, int columns) {
    FNavigation->ShowText(topOffset, offset, columns);
}

void TCustomEditControl::ShowLineCol(int line, int column, TShowModes mode) {
    FNavigation->ShowLineCol(line, column, mode);
}

void TCustomEditControl::ToggleBreakpoint(bool toggleDisable) {
    WithPage(*this, [&](TEkView&) { FCurEditView->ToggleBreakpoint(toggleDisable); });
}

// Opens the menu at the caret's lower left corner, pulled back into the window when the caret is
// scrolled out of sight. With a gutter of 40, a caret at x 10 and y -30 gives the point 40, 0. The
// inner max keeps the upper bound from falling below the gutter in a very narrow window, since
// std::clamp needs ordered bounds.
void TCustomEditControl::LocalMenu() {
    const QRect client = viewport()->rect();
    const QPoint caret = FGeometry.CaretRect().bottomLeft();
    const int gutter = FGutter.Width();
    PopUpLocalMenu(*this, {std::clamp(caret.x(), gutter, std::max(client.right(), gutter)),
                           std::clamp(caret.y(), 0, client.height())});
}

// A mouse request opens at the pointer, one from the keyboard at the caret. Ignoring the event
// when there is no menu lets Qt offer it to the parent widget.
void TCustomEditControl::contextMenuEvent(QContextMenuEvent* event) {
    if (!PopupMenu)
        event->ignore();
    else if (event->reason() == QContextMenuEvent::Mouse)
        PopUpLocalMenu(*this, event->pos());
    else
        LocalMenu();
}

}  // namespace tavrin
