// What keys, menus and plug-ins have the control do.
#include <QContextMenuEvent>
#include <QMenu>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "plugin-api/HelpServices.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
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

constexpr int LongestHelpKeyword = 127;

template <class I>
Ref<I> FileTrait(TEditView* page) {
    const Ref<IOTAPersonalityServices> services = PersonalityServices();
    return services && page && page->GetEditBuffer() ? services->FindFileTrait<I>(page->GetFileName()) : nullptr;
}

}  // namespace

void TEditControl::ControlCommand(TControlCommand command, int parameter) {
    switch (command) {
        using enum TControlCommand;
        case HelpKeywordSearch: return HelpKeyword();
        case InsertCompilerOptions: return InsertOptions();
        case ReadBlock: return OnReadBlock.Send();
        case WriteBlock: return OnWriteBlock.Send();
        case GoToLine: return Navigation().GotoLine();
        case ToggleBreakpoint: return TCustomEditControl::ToggleBreakpoint(false);
        case LocalMenu: return TCustomEditControl::LocalMenu();
        case GetFindString: return Search();
        case Replace: TCustomEditControl::Replace(); return;
        case RepeatSearch: return TCustomEditControl::RepeatSearch();
        case Help: return Application().HelpContext(HelpContextOf(this));
        case PrintBlock: return EditAction(TEditAction::Print);
        default: return TCustomEditControl::ControlCommand(command, parameter);
    }
}

void TCustomEditControl::ControlCommand(TControlCommand command, int parameter) {
    // Plug-ins hear of both kinds of command through one event; their numbers do not overlap.
    bool handled = false;
    if (const TEditView* page = EkView() ? TEditView::Of(*EkView()) : nullptr)
        if (auto* window = dynamic_cast<TEditWindow*>(page->GetOwner()))
            EditWindowEvents.Command.Send(*window, static_cast<TWindowCommand>(command), parameter, handled);
    if (handled)
        return;
    using C = TControlCommand;
    const char32_t key = parameter & 0xFF;
    switch (command) {
        case C::Help: return OnHelp.Send();
        case C::HelpKeywordSearch: return OnHelpKeyword.Send();
        case C::SaveFile: return OnSaveFile.Send();
        case C::SaveFileAs: return OnSaveFileAs.Send();
        case C::ClipCut: return Cut();
        case C::ClipCopy: return Copy();
        case C::ClipPaste: return Paste();
        case C::ClipAppend: return Append();
        case C::ClipClear: return Clear();
        case C::BrowseForward: return FNavigation->CodeNavigate(true);
        case C::BrowseBack: return FNavigation->CodeNavigate(false);
        case C::InvokeHotLink: return EvHotlinkClicked.Send(*this);
        case C::CodeTemplate: return CodeTemplate();
        case C::CodeCompletion: return CodeCompletion(key);
        case C::InsertNewGUID: return InsertNewGUID();
        case C::ClassNavigate: return OnClassNavigate.Send(key);
        case C::ClassComplete: return OnClassComplete.Send();
        case C::SyncEdit: return OnSyncEdit.Send();
        case C::ToggleComment: return ToggleComment(true);
        case C::EnableBreakpoint: return EnableBreakpoint();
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
    if (std::exchange(FCommandPosted, true))
        return;
    Post(this, [=, this] {
        FCommandPosted = false;
        ControlCommand(command, parameter);
    });
}

void TCustomEditControl::EditAction(TEditAction action) {
    const auto run = [this](std::string_view command) {
        setFocus();
        DoCommandExecute(command);
    };
    switch (action) {
        case TEditAction::Undo: return DoUndo();
        case TEditAction::Redo: return DoRedo();
        case TEditAction::Cut: return run("ClipCut");
        case TEditAction::Copy: return FReadOnly ? Copy() : run("ClipCopy");
        case TEditAction::Paste: return run("ClipPaste");
        case TEditAction::Delete: return run("ClipClear");
        case TEditAction::SelectAll: return SelectAll();
        case TEditAction::Elide: return FFolds->ElideAtCaret();
        case TEditAction::Print: return FCurEditView ? PrintSelection(*FCurEditView) : void();
        default: return;
    }
}

void TCustomEditControl::WithView(const std::function<void(TEkView&)>& work) {
    if (TEkView* view = EkView()) {
        work(*view);
        Refresh();
    }
}

void TCustomEditControl::Edit(const std::function<void(TEkView&)>& work) {
    if (!FReadOnly)
        WithView(work);
}

void TCustomEditControl::DoUndo() {
    Edit(Undo);
}

void TCustomEditControl::DoRedo() {
    Edit(Redo);
}

void TCustomEditControl::InsertTextAtCursor(std::string_view text) {
    if (FCurEditView && FCurEditView->GetIsReadOnly())
        throw EEditorError(Format("The edit buffer of '%s' is marked read-only", FCurEditView->GetFileName()));
    Edit([&](TEkView& view) {
        InsertAtCursor(view, text);
        FixEd(view);
        EndMac(view);
    });
}

void TCustomEditControl::InsertTemplate(const TEditTemplate& code) {
    Edit([&](TEkView& view) {
        tavrin::StartPlayback(view);
        const TFinally oneStep([&] { tavrin::StopPlayback(view); });
        const TEdPos caret = view.Cursor;
        if (code.HighlightToken)
            MarkWord(view);
        if (code.ReplaceToken && BlockIsMarked(view))
            DeleteBlock(view);
        else
            view.Cursor = caret;

        const TEdPos start = view.Cursor;
        const bool midLine = !Query(view, TEdQuery::CursorAtEOL) && !Query(view, TEdQuery::CursorPastEOL);
        if (code.Text.empty() && code.Lines.size() > 1 && midLine)
            BreakLine(view);
        const int indent = code.Indent ? IndexPosToCurPos(start.Col, start.LineNum) - 1 : 0;
        InsertAtCursor(view, code.Lines.empty() ? code.Text : Join(code.Lines, "\n" + std::string(indent, ' ')));
        const int firstCol = code.Indent && code.Line == 0 ? start.Col : indent + 1;
        GotoLineCol(view, start.LineNum + code.Line, firstCol + code.Col);
        CenterFixEd(view);
    });
}

void TCustomEditControl::InsertNewGUID() {
    if (const auto trait = FileTrait<IInsertGuidFileTrait>(CurEditView()))
        InsertTextAtCursor(trait->GetGuidText());
}

void TCustomEditControl::InsertOptions() {
    if (const auto trait = FileTrait<IInsertCompilerOptionsTrait>(CurEditView())) {
        Edit([&](TEkView& view) {
            InsertTextAtTop(view, trait->GetCompilerOptionsText());
            FixEd(view);
        });
    }
}

void TCustomEditControl::ToggleComment(bool moveCursor) {
    const auto trait = FileTrait<ICommentSourceTrait>(CurEditView());
    if (!trait || !CanEdit())
        return;
    Edit([&](TEkView& view) {
        const bool hadBlock = BlockIsMarked(view);
        const TEdPos caret = view.Cursor;
        trait->ToggleComment(*FCurEditView);

        const TScopedEdModes quiet = TScopedEdModes::Quiet(view);
        if (hadBlock) {
            TBlockDescription block = GetBlockDescription(view);
            if (!block.Range.EdPos)
                block.Range.Start.Index = 0;
            SetBlockDescription(view, block);
        } else if (moveCursor && caret.LineNum < view.Editor->LastLine()) {
            GotoLineCol(view, caret.LineNum + 1, caret.Col);
        }
        EndMac(view);
    });
}

void TCustomEditControl::ShowText(int topOffset, int offset, int columns) {
    FNavigation->ShowText(topOffset, offset, columns);
}

void TCustomEditControl::ShowLineCol(int line, int column, TShowModes mode) {
    FNavigation->ShowLineCol(line, column, mode);
}

void TCustomEditControl::CodeCompletion(char32_t key) {
    TKibitzingMonitor::Start(TCancelMode::Esc);
    const TFinally finished([] { TKibitzingMonitor::Finished(); });
    OnCodeCompletion.Send(key, false);
}

void TCustomEditControl::CodeTemplate() {
    if (CancelKibitzProcessing)
        CancelKibitzProcessing();
    OnCodeTemplate.Send();
    if (InvokeCodeTemplate)
        InvokeCodeTemplate(*this);
}

void TCustomEditControl::ToggleBreakpoint(bool toggleDisable) {
    WithView([&](TEkView&) { FCurEditView->ToggleBreakpoint(toggleDisable); });
}

void TCustomEditControl::EnableBreakpoint() {
    if (FCurEditView)
        if (const auto breakpoint = FindLineBreakpoint(FCurEditView->GetFileName(), CaretY()))
            breakpoint->SetEnabled(!breakpoint->GetEnabled());
}

void TCustomEditControl::HelpKeyword() {
    if (HookControls.Perform([](IEditorHook& hook) { return hook.ShowHelp(); }))
        return;
    const auto help = Service<IOTAHelpServices>();
    if (!help || !EkView() || !FCurEditView->GetEditBuffer())
        return;
    const std::string keyword = CursorInBlock(*EkView()) ? GetBlockText()
                                                         : GetEditorToken(CurEditView(), LongestHelpKeyword,
                                                                          TCharSet("$0-9A-Z_a-z"), false, reAll);
    if (const Ref<IOTAHelpTrait> own = help->GetFileHelpTrait(FCurEditView->GetFileName()))
        own->ShowKeywordHelp(keyword);
    else
        help->ShowKeywordHelp(keyword);
}

void TCustomEditControl::LocalMenu() {
    const QRect client = viewport()->rect();
    const QPoint caret = CaretRect().bottomLeft();
    PopUpAt({std::clamp(caret.x(), LeftGutter(), std::max(client.right(), LeftGutter())),
             std::clamp(caret.y(), 0, client.height())});
}

void TCustomEditControl::contextMenuEvent(QContextMenuEvent* event) {
    if (!PopupMenu)
        event->ignore();
    else if (event->reason() == QContextMenuEvent::Mouse)
        PopUpAt(event->pos());
    else
        LocalMenu();
}

void TCustomEditControl::PopUpAt(QPoint point) {
    LastMouseClick = point;
    if (PopupMenu)
        PopupMenu->popup(viewport()->mapToGlobal(point));
}

void TCustomEditControl::CloseView() {
    if (auto* page = FCurEditView ? dynamic_cast<TEditView*>(&FCurEditView->TopLevelView()) : nullptr)
        page->SaveAndClose();
}

void TCustomEditControl::BeginMacroRecord() {
    if (FStatus)
        FStatus->SetRecording(true);
    OnBeginMacroRecord.Send();
}

void TCustomEditControl::EndMacroRecord() {
    if (FStatus)
        FStatus->SetRecording(false);
    OnEndMacroRecord.Send();
}

void TCustomEditControl::StartPlayback() {
    if (TEkView* view = EkView())
        tavrin::StartPlayback(*view);
}

void TCustomEditControl::StopPlayback() {
    if (TEkView* view = EkView())
        tavrin::StopPlayback(*view);
}

}  // namespace tavrin
