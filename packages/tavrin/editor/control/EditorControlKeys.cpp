// The control's keys, input methods and focus.
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "base/Scope.h"
#include "base/Utf8.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorKeyboard.h"
#include "tavrin/editor/control/SearchPanel.h"
#include "tavrin/editor/control/input/EditorMouse.h"
#include "tavrin/editor/search/IncrementalSearch.h"
#include "tavrin/editor/search/SearchHighlighter.h"
#include "tavrin/services/KibitzingMonitor.h"
#include "tavrin/services/utils/UIIntf.h"
#include "ui/Hints.h"
#include "ui/Keys.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// What the key types; nothing for a key that is a command.
std::string TypedText(const QKeyEvent& event) {
    const bool command = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event.text();
    return command || text.isEmpty() || text.front().category() == QChar::Other_Control ? "" : FromQt(text);
}

bool IsModifierOrLock(const QKeyEvent& event) {
    constexpr int Keys[] = {Qt::Key_Shift,    Qt::Key_Control, Qt::Key_Alt,        Qt::Key_AltGr,
                            Qt::Key_Meta,     Qt::Key_Super_L, Qt::Key_Super_R,    Qt::Key_Menu,
                            Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock, Qt::Key_Pause};
    return std::ranges::count(Keys, event.key()) > 0;
}

bool IsTab(const QKeyEvent& event) {
    return event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
}

}  // namespace

bool TCustomEditControl::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        event->setAccepted(ClaimsKey(*static_cast<QKeyEvent*>(event)));
        return true;
    }
    // QWidget would move the focus.
    if (event->type() == QEvent::KeyPress && IsTab(*static_cast<QKeyEvent*>(event)) && WantTabs && !FReadOnly) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool TCustomEditControl::viewportEvent(QEvent* event) {
    return FMouse->Handle(*event) || QAbstractScrollArea::viewportEvent(event);
}

bool TCustomEditControl::WantsKey(const QKeyEvent& event) const {
    if (!FKeyboard || !EkView() || FReadOnly)
        return false;
    switch (KeyOf(event)) {
        case vkTab: return WantTabs;
        case vkLeft:
        case vkUp:
        case vkRight:
        case vkDown: return WantArrows;
        case vkReturn:
        case vkEscape: return WantAllKeys;
        default: return true;
    }
}

bool TCustomEditControl::ClaimsKey(const QKeyEvent& event) {
    if (IgnoreKeys)
        return false;
    if (event.key() == Qt::Key_Escape && (HookControls.Count() > 0 || FMouse->Busy()))
        return true;
    if (HookControls.Perform([&](IEditorHook& hook) { return hook.ClaimsKey(event); }))
        return true;
    return WantsKey(event) && (!TypedText(event).empty() || FKeyboard->ProcessKeyStroke(event, true));
}

void TCustomEditControl::keyPressEvent(QKeyEvent* event) {
    if (IgnoreKeys)
        return;
    CancelHint();
    const TWeak self(this);
    const THookResult hooked = HookControls.Perform([&](IEditorHook& hook) { return hook.KeyDown(*event); });
    if (!self || hooked == THookResult::Swallow)
        return;
    if (hooked == THookResult::TextOnly)
        TypeText(TypedText(*event));
    else if (!FMouse->KeyChanged(*event) && !DoKeyDown(*event))
        QAbstractScrollArea::keyPressEvent(event);
    // The result shows now, ahead of whatever else the key has set going.
    if (self && event->isAccepted())
        viewport()->repaint(CaretRect());
}

bool TCustomEditControl::DoKeyDown(const QKeyEvent& event) {
    if (EkView() && !IsModifierOrLock(event) && !IsSearchingIncrementally(*this))
        EndSearchHighlighting(*EkView());
    const TWeak self(this);
    // Only afterwards: an incremental search has its own way to end on this key.
    const TFinally closePanel([&] {
        if (self && event.key() == Qt::Key_Escape && SearchPanel)
            SearchPanel->SearchPanelClose();
    });
    if (event.key() == Qt::Key_Back || event.key() == Qt::Key_Forward) {
        CodeNavigate(event.key() == Qt::Key_Forward);
        return true;
    }
    if (!WantsKey(event))
        return false;
    const bool handled = Ref(FKeyboard)->ProcessKeyStroke(event, false);
    if (self && handled)
        KeyProcessed();
    return handled || !self;
}

void TCustomEditControl::keyReleaseEvent(QKeyEvent* event) {
    if (HookControls.Perform([&](IEditorHook& hook) { return hook.KeyUp(*event); }))
        return;
    FMouse->KeyChanged(*event);
    event->ignore();
}

void TCustomEditControl::KeyProcessed() {
    CheckError();
    Refresh();
}

void TCustomEditControl::DoCommandExecute(std::string_view name) {
    const TWeak self(this);
    if (FKeyboard && EkView() && !FReadOnly && Ref(FKeyboard)->ExecuteCommand(*this, name) && self)
        KeyProcessed();
}

void TCustomEditControl::TypeText(std::string_view text) {
    if (!FKeyboard || !EkView() || FReadOnly || CharsDisabled)
        return;
    const TWeak self(this);
    const Ref keyboard = FKeyboard;
    for (size_t at = 0; at < text.size() && self;) {
        const TDecodedChar c = DecodeUtf8(text, at);
        keyboard->MapAndEval(c.Code);
        at += c.Length;
    }
    if (self)
        KeyProcessed();
}

void TCustomEditControl::CommitText(std::string_view text) {
    if (!CanEdit() || CharsDisabled)
        return;
    TEkView& view = *EkView();
    if (!view.Editor->Has(TEdMode::InsertMode))
        return TypeText(text);
    StartUndoGroup(view);
    tavrin::InsertString(view, text);
    if (FKeyboard)
        FKeyboard->InsertMacro(text);
    FixEd(view);
    KeyProcessed();
}

void TCustomEditControl::inputMethodEvent(QInputMethodEvent* event) {
    const QString preedit = CanEdit() ? event->preeditString() : QString();
    qsizetype caret = preedit.size();
    for (const QInputMethodEvent::Attribute& attribute : event->attributes())
        if (attribute.type == QInputMethodEvent::Cursor)
            caret = attribute.start;
    FComposition = FromQt(preedit);
    FCompositionCaret = CalcDisplayWidth(FromQt(preedit.left(caret)));
    InvalidateEditorLine(CaretY());
    RefreshOne();
    if (!event->commitString().isEmpty())
        CommitText(FromQt(event->commitString()));
}

QVariant TCustomEditControl::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled: return !FReadOnly;
        case Qt::ImCursorRectangle: return CaretRect().translated(viewport()->pos());
        case Qt::ImFont: return FFontRecord->Font({});
        case Qt::ImHints: return int{Qt::ImhMultiLine | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText};
        default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

char32_t TCustomEditControl::HandleKeyPress(char32_t key) {
    OnKeyPress.Send(key);
    if (key == 0 || AutoCompleteCodeTemplate(key) || CharsDisabled)
        return 0;
    AutoInvokeCodeCompletion(key);
    return key;
}

bool TCustomEditControl::AutoCompleteCodeTemplate(char32_t key) {
    if (key == '\r')
        return AutoCompleteBlock();
    return EkView() && ExpandCodeTemplateOnKey && ExpandCodeTemplateOnKey(*this, key);
}

bool TCustomEditControl::AutoCompleteBlock() {
    const TEkView* view = EkView();
    const Ref<IOTAPersonalityServices> personalities = PersonalityServices();
    if (!view || BlockIsMarked(*view) || !personalities || !EnvironmentOptions().CodeInsightAutoBlockCompletion.Value())
        return false;
    const std::string_view line = view->Editor->Text().Line(CaretY());
    const std::string_view rest = TrimView(line.substr(std::min<size_t>(CharXIndex(), line.size())));
    if (!rest.empty() && rest.front() != ')')
        return false;

    auto trait = personalities->FindFileTrait<IBlockCompletionTrait>(FCurEditView->GetFileName());
    if (!trait)
        trait = personalities->FindTrait<IBlockCompletionTrait>(sDefaultPersonality);
    if (!trait)
        return false;
    const auto visible = [](char c) { return !IsBlank(c); };
    const TEditorToken token =
        RipEditorToken(CurEditView(), std::numeric_limits<int>::max(), visible, {}, false, reAll);
    return trait->CompleteBlock(*FCurEditView, token.StartPos);
}

void TCustomEditControl::AutoInvokeCodeCompletion(char32_t key) {
    if (!InvokeCodeCompletion || !EnvironmentOptions().CodeInsightAutoInvoke.Value())
        return;
    // Escape cancels a code-insight compile that this starts.
    TKibitzingMonitor::Start(TCancelMode::Esc);
    const TFinally finished([] { TKibitzingMonitor::Finished(); });
    InvokeCodeCompletion(*this, key, true);
}

void TCustomEditControl::focusInEvent(QFocusEvent* event) {
    MoveToFrontOfList();
    if (FKeyboard)
        FKeyboard->KBDSetPrimFocus(*this);
    Refresh();
    if (event->reason() == Qt::PopupFocusReason)
        return;
    OnEnter.Send();
    if (EnvironmentOptions().Editing)
        return;
    const auto designer = Supports<IDesignerEditControl>(this);
    auto palette = Service<IOTAPaletteServices>();
    if ((!designer || designer->ActsAsCodeEditor()) && palette &&
        (palette->ContainsPaletteState(DesignerActiveState) || !palette->ContainsPaletteState(CodeEditorActiveState))) {
        const TPaletteUpdate update;
        palette->RemovePaletteState(DesignerActiveState);
        palette->AddPaletteState(CodeEditorActiveState);
    }
    EvEditorControlSetFocus.Send(*this);
}

void TCustomEditControl::focusOutEvent(QFocusEvent* event) {
    CancelMouseActions();
    SetHotlink({});
    UpdateCaret();
    // A menu only borrows the focus, and its commands are meant for this control.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason)
        return;
    HookControls.CancelMode(true);
    EndIncrSearch();
    EndMacroRecord();
    if (FKeyboard)
        FKeyboard->KBDClearPrimFocus();
    // Windows are activated some time after it was asked for: by then the mark may be that of a new error.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        CheckError();
    Refresh();
    OnExit.Send();
    if (!EnvironmentOptions().Editing)
        EvEditorControlKillFocus.Send(*this);
}

}  // namespace tavrin
