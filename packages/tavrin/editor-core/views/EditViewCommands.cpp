/*
 * Tells what can be done with a page's text and carries out commands aimed at its caret. Edit
 * actions go to the control that shows the page; window commands go to the debugger, the buffer's
 * module or the token functions. The local popup menu is built from the caret's line, which the
 * page keeps for the menu's actions. A page without a buffer has no module, and the code that
 * wants one checks for that.
 */
#include "plugin-api/HelpServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/ActionFlags.h"
#include "tavrin/editor-core/views/EditControlIntf.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "ui/Clipboard.h"

namespace tavrin {
namespace {

// A marked block is taken as the expression; without one, the text around the caret is.
std::string ExpressionAtCaret(TEditView& view) {
    constexpr int maxLength = 4096;
    return GetEvalTokenBlock(&view, maxLength, true).Text;
}

TActionStateFlag DebuggingState() {
    if (!EditorDebugger || !EditorDebugger->GetCurrentProcess())
        return asfNone;
    return EditorDebugger->GetRearrangeLocalMenu() ? asfDebuggingRearrange : asfDebugging;
}

}  // namespace

TEditState TEditView::GetEditState() {
    using enum TEditAbility;
    const TEditorBuffer& text = *EkView.Editor;
    // A lock count other than zero takes away what changes the text. A locked text with a marked
    // block still offers print, select all, copy and elide.
    const bool writable = text.LockRefCount == 0, marked = BlockIsMarked(EkView);
    // With the option on, cut and copy need no marked block; delete and elide still do.
    const bool copyable = marked || EnvironmentOptions().CutCopyEnabled.Value();
    TEditState state{CanPrint, CanSelectAll};
    state.Set(CanUndo, writable && text.UndoAvailable);
    state.Set(CanRedo, writable && text.RedoAvailable);
    state.Set(CanCut, writable && copyable);
    state.Set(CanCopy, copyable);
    state.Set(CanPaste, writable && ClipboardOffersText());
    state.Set(CanDelete, writable && marked);
    state.Set(CanElide, marked);
    return state;
}

bool TEditView::EditAction(TEditAction action) {
    // Relies on the order of TEditAction: whatever comes after Print is refused, except Elide, so
    // a new action placed there must be named here to reach the control.
    if (!Editor || (action > TEditAction::Print && action != TEditAction::Elide))
        return false;
    Editor->EditAction(action);
    return true;
}

// True means that the command is known here, even if no debugger or module was there to act on it.
bool TEditView::WindowCommand(TWindowCommand command, int) {
    const Ref<IEditModule> module = FEditBuffer ? FEditBuffer->Module() : nullptr;
    switch (command) {
        case TWindowCommand::OpenFileAtCursor: OpenFileAtCursor(*this); return true;
        case TWindowCommand::AddWatchAtCursor:
            if (EditorDebugger)
                EditorDebugger->AddWatch(ExpressionAtCaret(*this));
            return true;
        case TWindowCommand::InspectAtCursor:
            if (EditorDebugger)
                EditorDebugger->Inspect(ExpressionAtCaret(*this), GetFileName(), EkView.Cursor.LineNum);
            return true;
        case TWindowCommand::SwapSourceFormView:
            if (module && module->GetCanSwapViews())
                module->SwapSourceFormView();
            return true;
        case TWindowCommand::SwapCPPHeader:
            if (module && module->CanSwapIntfImpl(FEditBuffer))
                module->SwapIntfImplView(FEditBuffer);
            return true;
        default: return false;
    }
}

void TEditView::FillPopupMenu(TMenu& menu, TPageMenu kind) {
    // Cleared first, so that a menu that is not about a line does not keep the line of an earlier
    // one.
    FPopupLine = -1;
    if (kind != TPageMenu::Local || !Editor)
        return FillActionPopup(menu,
                               {.Control = Editor, .State = kind == TPageMenu::ModuleTab ? asfModuleTab : asfNone});
    FPopupLine = EkView.Cursor.LineNum;
    const TAttributeAtPos attribute = GetAttributeAtPos(EkView, EkView.Cursor, true, false, true);
    FillActionPopup(menu, {.Control = Editor,
                           .Line = EkView.Cursor.LineNum,
                           .LineFlags = attribute.LineElement,
                           .Element = attribute.Element,
                           .UseLineFlags = Editor->ClickedInGutter(),
                           .State = DebuggingState()});
}

bool TEditView::ShowTokenTypeHelp(std::string_view token) {
    const Ref<IEditModule> module = FEditBuffer ? FEditBuffer->Module() : nullptr;
    // A module turns the token into the type of that field, and an empty answer ends the search.
    // Without a module the token itself is looked up.
    const std::string typeName = module ? module->GetFieldType(token) : std::string(token);
    const auto help = Service<IOTAHelpServices>();
    if (typeName.empty() || !help)
        return false;
    if (const auto ownHelp = help->GetFileHelpTrait({}))
        ownHelp->ShowKeywordHelp(typeName);
    else
        help->ShowKeywordHelp(typeName);
    return true;
}

}  // namespace tavrin
