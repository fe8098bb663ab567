/*
 * Turns key events, named commands and input-method text into edits of the page. Claims answers
 * ahead of the press whether the control wants a key; KeyDown then offers it to the hook controls,
 * the mouse and DoKeyDown in that order, and DoKeyDown passes it to FKeyboard. What a key runs may
 * destroy the control, so KeyDown, DoKeyDown, Execute and TypeText watch a TWeak to this object
 * before they go on. Text still being composed is kept in FComposition, apart from the page's
 * text, until the input method commits it.
 */
#include "tavrin/editor/control/input/EditorKeys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include "base/Scope.h"
#include "base/Utf8.h"
#include "edit-engine/Queries.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor/control/EditorInsightCommands.h"
#include "tavrin/editor/control/EditorKeyboard.h"
#include "tavrin/editor/control/SearchPanel.h"
#include "tavrin/editor/control/input/EditorMouse.h"
#include "tavrin/editor/search/SearchHighlighter.h"
#include "tavrin/editor/search/VClient.h"
#include "tavrin/services/KibitzingMonitor.h"
#include "tavrin/services/ui/HookControls.h"
#include "ui/Hints.h"
#include "ui/Keys.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// What the key types; nothing for a key that is a command.
std::string TypedText(const QKeyEvent& event) {
    const bool command = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event.text();
    // Enter, for one, carries "\r", a control character, and so counts as a command. The test for
    // empty text must come before front(), which needs a character.
    return command || text.isEmpty() || text.front().category() == QChar::Other_Control ? "" : FromQt(text);
}

// Pressed alone, these leave the search highlighting standing in DoKeyDown.
bool IsModifierOrLock(const QKeyEvent& event) {
    constexpr int Keys[] = {Qt::Key_Shift,    Qt::Key_Control, Qt::Key_Alt,        Qt::Key_AltGr,
                            Qt::Key_Meta,     Qt::Key_Super_L, Qt::Key_Super_R,    Qt::Key_Menu,
                            Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock, Qt::Key_Pause};
    return std::ranges::count(Keys, event.key()) > 0;
}

// Qt reports Shift+Tab as a key of its own, Key_Backtab.
bool IsTab(const QKeyEvent& event) {
    return event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
}

}  // namespace

TEditorKeys::TEditorKeys(THost host, TEditorMouse& mouse, Ref<IEditorKeyboard> keyboard)
    : FHost(std::move(host)), FMouse(mouse), FKeyboard(std::move(keyboard)) {}

bool TEditorKeys::TakesTab(const QKeyEvent& event) const {
    return IsTab(event) && FHost.WantTabs && !FHost.Page.ReadOnly();
}

bool TEditorKeys::WantsKey(const QKeyEvent& event) const {
    // After a true answer callers may use FKeyboard and the page's view without testing them
    // again.
    if (!FKeyboard || !FHost.Page.EkView() || FHost.Page.ReadOnly())
        return false;
    switch (KeyOf(event)) {
        case vkTab: return FHost.WantTabs;
        case vkLeft:
        case vkUp:
        case vkRight:
        case vkDown: return FHost.WantArrows;
        case vkReturn:
        case vkEscape: return FHost.WantAllKeys;
        default: return true;
    }
}

bool TEditorKeys::Claims(const QKeyEvent& event) {
    THookControlList& hooks = FHost.HookControls;
    if (FHost.IgnoreKeys)
        return false;
    // Escape has to get to KeyDown while there is a hook control or a mouse action that it can
    // cancel.
    if (event.key() == Qt::Key_Escape && (hooks.Count() > 0 || FMouse.Busy()))
        return true;
    if (hooks.Perform([&](IEditorHook& hook) { return hook.ClaimsKey(event); }))
        return true;
    // Typed text is claimed without asking the keyboard. For other keys ProcessKeyStroke gets true
    // here, and false in DoKeyDown, where the key is carried out.
    return WantsKey(event) && (!TypedText(event).empty() || FKeyboard->ProcessKeyStroke(event, true));
}

TEditorKeys::TKeyDown TEditorKeys::KeyDown(const QKeyEvent& event) {
    if (FHost.IgnoreKeys)
        return TKeyDown::Dropped;
    CancelHint();
    const TWeak self(this);
    const THookResult hooked = FHost.HookControls.Perform([&](IEditorHook& hook) { return hook.KeyDown(event); });
    // `self` comes first: a hook may have destroyed the control.
    if (!self || hooked == THookResult::Swallow)
        return TKeyDown::Dropped;
    // The hook leaves the character to the editor but not the key, so the mouse and the key
    // bindings are passed over.
    if (hooked == THookResult::TextOnly)
        TypeText(TypedText(event));
    else if (!FMouse.KeyChanged(event) && !DoKeyDown(event))
        return TKeyDown::Unhandled;
    return self ? TKeyDown::Handled : TKeyDown::Dropped;
}

bool TEditorKeys::DoKeyDown(const QKeyEvent& event) {
    if (TEkView* view = FHost.Page.EkView();
        view && !IsModifierOrLock(event) && !(FKeyboard && FKeyboard->IsSearchingIncrementally(FHost.Control)))
        EndSearchHighlighting(*view);
    const TWeak self(this);
    // Only afterwards: an incremental search has its own way to end on this key.
    const TFinally closePanel([&] {
        if (self && event.key() == Qt::Key_Escape && FHost.SearchPanel)
            FHost.SearchPanel->SearchPanelClose();
    });
    // Comes before WantsKey, which refuses keys on a read-only control, so these navigate there as
    // well.
    if (event.key() == Qt::Key_Back || event.key() == Qt::Key_Forward) {
        FHost.CodeNavigate(event.key() == Qt::Key_Forward);
        return true;
    }
    // The key that stops a Replace All in its progress window stops it here too, where the user may have come back.
    if (TEkView* view = FHost.Page.EkView();
        view && event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier && StopReplacingAllIn(*view))
        return true;
    if (!WantsKey(event))
        return false;
    // Just for text: a command such as a caret movement goes ahead without this check.
    if (!TypedText(event).empty())
        CheckTakesKeys(*FHost.Page.EkView());
    // The temporary Ref keeps the keyboard alive through the call, even if the control and its
    // FKeyboard go meanwhile.
    const bool handled = Ref(FKeyboard)->ProcessKeyStroke(event, false);
    if (self && handled)
        FHost.KeyProcessed();
    // With the control gone the key counts as handled, which KeyDown then turns into Dropped.
    return handled || !self;
}

bool TEditorKeys::KeyUp(const QKeyEvent& event) {
    if (FHost.HookControls.Perform([&](IEditorHook& hook) { return hook.KeyUp(event); }))
        return true;
    // The answer can be ignored, since KeyChanged returns true for a press alone. The release
    // still matters to it: letting go of Ctrl removes the link.
    FMouse.KeyChanged(event);
    return false;
}

void TEditorKeys::Execute(std::string_view name) {
    const TWeak self(this);
    // `self` stands last so that it is tested after the command has run.
    if (FKeyboard && FHost.Page.EkView() && !FHost.Page.ReadOnly() &&
        Ref(FKeyboard)->ExecuteCommand(FHost.Control, name) && self)
        FHost.KeyProcessed();
}

void TEditorKeys::TypeText(std::string_view text) {
    if (!FKeyboard || !FHost.Page.EkView() || FHost.Page.ReadOnly() || FHost.CharsDisabled)
        return;
    CheckTakesKeys(*FHost.Page.EkView());
    const TWeak self(this);
    // A reference of its own, for the same reason as in DoKeyDown, here held for the whole loop.
    const Ref keyboard = FKeyboard;
    // Goes by characters, not bytes: "aé" has three bytes but makes two calls, at 0 and at 1. The
    // loop ends as soon as a character has destroyed the control.
    for (size_t at = 0; at < text.size() && self;) {
        const TDecodedChar c = DecodeUtf8(text, at);
        keyboard->MapAndEval(c.Code);
        at += c.Length;
    }
    if (self)
        FHost.KeyProcessed();
}

void TEditorKeys::CommitText(std::string_view text) {
    if (!CanEditPage(FHost.Page) || FHost.CharsDisabled)
        return;
    TEkView& view = *FHost.Page.EkView();
    // Outside insert mode the text goes in one character at a time through the keyboard; in insert
    // mode it is inserted whole, within one undo group.
    if (!view.Editor->Has(TEdMode::InsertMode))
        return TypeText(text);
    StartUndoGroup(view);
    tavrin::InsertString(view, text);
    // The insertion went past the keyboard, which is therefore handed the text separately.
    if (FKeyboard)
        FKeyboard->InsertMacro(text);
    FixEd(view);
    FHost.KeyProcessed();
}

void TEditorKeys::InputMethod(const QInputMethodEvent& event) {
    const QString preedit = CanEditPage(FHost.Page) ? event.preeditString() : QString();
    // Without a cursor attribute the caret stands at the end of the composed text.
    qsizetype caret = preedit.size();
    for (const QInputMethodEvent::Attribute& attribute : event.attributes())
        if (attribute.type == QInputMethodEvent::Cursor)
            caret = attribute.start;
    FComposition = FromQt(preedit);
    FCompositionCaret = CalcDisplayWidth(FromQt(preedit.left(caret)));
    // The composition is no part of the page's text, so the caret's line must be marked for
    // repainting by hand.
    if (TEkView* view = FHost.Page.EkView())
        MarkLinesDirty(*view, view->Cursor.LineNum, view->Cursor.LineNum);
    FHost.RefreshOne();
    // Comes last, when the composition has already been replaced and no longer shows the text now
    // being inserted.
    if (!event.commitString().isEmpty())
        CommitText(FromQt(event.commitString()));
}

char32_t TEditorKeys::HandleKeyPress(char32_t key) {
    // Goes by reference, so the tests below see the character as the handlers left it.
    FHost.OnKeyPress.Send(key);
    if (key == 0 || AutoCompleteCodeTemplate(key) || FHost.CharsDisabled)
        return 0;
    // Runs while the character is not yet in the text: the caller inserts it after this returns.
    AutoInvokeCodeCompletion(key);
    return key;
}

bool TEditorKeys::AutoCompleteCodeTemplate(char32_t key) {
    if (key == '\r')
        return AutoCompleteBlock();
    if (!FHost.Page.EkView())
        return false;
    // The locked Ref keeps the service alive for this call. If the weak reference has expired, the
    // service is looked up again.
    Ref<ICodeTemplateKeys> templates = FTemplates.Lock();
    if (!templates)
        FTemplates = templates = Service<ICodeTemplateKeys>();
    return templates && templates->ExpandOnKey(FHost.Control, key);
}

bool TEditorKeys::AutoCompleteBlock() {
    const TEkView* view = FHost.Page.EkView();
    const Ref<IOTAPersonalityServices> personalities = PersonalityServices();
    if (!view || BlockIsMarked(*view) || !personalities || !EnvironmentOptions().CodeInsightAutoBlockCompletion.Value())
        return false;
    const std::string_view line = view->Editor->Text().Line(view->Cursor.LineNum);
    // The caret may stand beyond the end of its line: at index 12 of a line with 8 characters, the
    // start is cut to 8 and the rest is empty, where substr would otherwise throw.
    const std::string_view rest = TrimView(line.substr(std::min<size_t>(queries::Caret(*view).Index, line.size())));
    // A block is completed just when nothing follows the caret, or a closing parenthesis does.
    if (!rest.empty() && rest.front() != ')')
        return false;

    TEditView& page = *FHost.Page.CurEditView();
    auto trait = personalities->FindFileTrait<IBlockCompletionTrait>(page.GetFileName());
    // A language without block completion of its own borrows that of the default personality.
    if (!trait)
        trait = personalities->FindTrait<IBlockCompletionTrait>(sDefaultPersonality);
    if (!trait)
        return false;
    const auto visible = [](char c) { return !IsBlank(c); };
    const TEditorToken token = RipEditorToken(&page, std::numeric_limits<int>::max(), visible, {}, false, reAll);
    return trait->CompleteBlock(page, token.StartPos);
}

void TEditorKeys::AutoInvokeCodeCompletion(char32_t key) {
    if (!EnvironmentOptions().CodeInsightAutoInvoke.Value())
        return;
    Ref<IEditorCodeInsight> insight = FInsight.Lock();
    if (!insight)
        FInsight = insight = Service<IEditorCodeInsight>();
    if (!insight)
        return;
    // Escape cancels a code-insight compile that this starts.
    TKibitzingMonitor::Start(TCancelMode::Esc);
    // Pairs with Start even when Invoke throws.
    const TFinally finished([] { TKibitzingMonitor::Finished(); });
    insight->Invoke(FHost.Control, key, true);
}

}  // namespace tavrin
