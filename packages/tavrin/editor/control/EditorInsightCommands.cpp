/*
 * Passes an edit control's requests for completion, templates and help to its listeners and to the
 * services, which are looked up at each call because they may not have started. Requests for help
 * go to the control's hooks first, and a service is asked only when none of them took the request.
 */
#include "tavrin/editor/control/EditorInsightCommands.h"

#include "base/Scope.h"
#include "plugin-api/CodeInsight.h"
#include "plugin-api/HelpServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor/control/EditorBlock.h"
#include "tavrin/editor/control/EditorGeometry.h"
#include "tavrin/services/KibitzingMonitor.h"
#include "tavrin/services/ui/HookControls.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

constexpr int LongestHelpKeyword = 127;

}  // namespace

void CancelCodeInsight() {
    if (const auto insight = Service<IOTACodeInsightServices>())
        insight->CancelCodeInsightProcessing();
}

void TEditorInsightCommands::CodeCompletion(char32_t key) {
    // Lets Esc cancel while the handlers work; TFinally ends the monitoring even if one of them
    // throws.
    TKibitzingMonitor::Start(TCancelMode::Esc);
    const TFinally finished([] { TKibitzingMonitor::Finished(); });
    FHost.OnCodeCompletion.Send(key, false);
}

void TEditorInsightCommands::CodeTemplate() {
    // Pending insight work is stopped before the template starts.
    CancelCodeInsight();
    FHost.OnCodeTemplate.Send();
    if (FHost.InvokeCodeTemplate)
        FHost.InvokeCodeTemplate();
}

void TEditorInsightCommands::HelpKeyword() {
    if (FHost.HookControls.Perform([](IEditorHook& hook) { return hook.ShowHelp(); }))
        return;
    const auto help = Service<IOTAHelpServices>();
    TEkView* view = FHost.Page.EkView();
    TEditView* page = FHost.Page.CurEditView();
    if (!help || !view || !page->GetEditBuffer())
        return;
    // A caret inside the marked block asks about the block's text, otherwise about the word at the
    // caret, up to 127 long.
    const std::string keyword = CursorInBlock(*view)
                                    ? TEditorBlock(FHost.Page).Text()
                                    : GetEditorToken(page, LongestHelpKeyword, TCharSet("$0-9A-Z_a-z"), false, reAll);
    if (const Ref<IOTAHelpTrait> own = help->GetFileHelpTrait(page->GetFileName()))
        own->ShowKeywordHelp(keyword);
    else
        help->ShowKeywordHelp(keyword);
}

bool TEditorInsightCommands::HelpInsightTip(THintInfo& hint) {
    const auto helpInsight = Service<IEditorHelpInsight>();
    TEkView* view = FHost.Page.EkView();
    if (!helpInsight || !view || !EnvironmentOptions().CodeInsightHelpInsight.Value())
        return false;
    const TEdPos pos = FHost.Geometry.CharAtPoint(hint.CursorPos);
    // A pointer in the gutter can read as column 1, so there it must also lie right of the gutter.
    if (pos.Col < 1 || (pos.Col == 1 && hint.CursorPos.x() <= FHost.Geometry.LeftGutter()))
        return false;
    // A column on screen need not be the byte in the line; Index counts from 0 and ShowTip from 1.
    const TCharPos at = EdPosToCharPos(*view, pos);
    return helpInsight->ShowTip(FHost.Control, at.LineNum, at.Index + 1, hint);
}

}  // namespace tavrin
