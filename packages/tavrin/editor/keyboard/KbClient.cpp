/*
 * Feeds key strokes, characters and command names to the key map engine and keeps its stack of key
 * maps in step with the focus. A control calls its TIDEKBDChildAPI, which passes the call with its
 * editor to the frame in MainKBD; the frame makes a key context, lets the engine evaluate it and
 * records what was handled while a macro records. At most one child has the focus, and its key map
 * lies above the system's. StartKBD and StopKBD are counted, and the engine must outlive the
 * frame, which refers to it.
 */
#include "tavrin/editor/keyboard/KbClient.h"

#include <QMenuBar>

#include "base/Errors.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/keyboard/CommandMap.h"
#include "tavrin/editor/keyboard/CommandProcs.h"
#include "tavrin/editor/keyboard/KeyMacro.h"
#include "tavrin/editor/keyboard/KeyMapFiles.h"
#include "tavrin/editor/keyboard/KeyTracing.h"
#include "tavrin/editor/keyboard/KeyboardServices.h"
#include "tavrin/editor/keyboard/MenuShortcuts.h"
#include "tavrin/editor/search/IncrementalSearch.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Application.h"

namespace tavrin {

TKbdMac* KbdMac = nullptr;
TIDEKBDFrameAPI* MainKBD = nullptr;

namespace {

int StartCount = 0;

/// The control calls in from its event handlers, which nothing may leave by an exception: what a key procedure
/// throws is shown here, and the key counts as handled, so that the control shows what the key did before it failed.
template <class F>
bool Handled(F&& evaluate) {
    // Stays true when evaluate throws, as the assignment is then never reached.
    bool handled = true;
    Guarded([&] { handled = evaluate(); });
    return handled;
}

/// While the focus is in a tool window, its key map stands above the editor's.
Ref<IEditorKeyboard> ToolWindowKeys(std::string_view keyMapName) {
    // The child's destructor gives the focus up, so dropping the last reference takes the key map
    // off the stack.
    const auto keys = New<TIDEKBDChildAPI>(keyMapName);
    keys->KBDSetPrimFocus();
    return keys;
}

/// Gives each menu that a unit registers the keys of the mapping, and lets go of each that leaves.
class TMenuHandler : public IRegisteredMenuHandler {
public:
    explicit TMenuHandler(TIDEKBDFrameAPI& frame) : FFrame(frame) {}
    void MenuRegistered(QMenu* menu) override { FFrame.RegisterMenu(menu); }
    void MenuUnregistered(QMenu* menu) override { FFrame.UnRegisterMenu(menu); }

private:
    TIDEKBDFrameAPI& FFrame;
};

/// A paused key program goes on from a timer, while the event loop serves the user.
void ResumeLater(TMilliseconds delay, std::function<void()> resume) {
    // With the application as its context, the timer does not fire once that is destroyed.
    QTimer::singleShot(delay, &Application(), [resume = std::move(resume)] { Guarded(resume); });
}

class TEditorKeyboards : public IEditorKeyboards {
public:
    Ref<IEditorKeyboard> CreateEditorKeyboard() override { return New<TIDEKBDChildAPI>(EditorKeyMap); }
};

TOTAExtensionSlot KeyboardsSlot;

}  // namespace

void StartKBD() {
    if (StartCount == 0) {
        // The engine is owned here until the frame has been built on it: if one of these steps
        // throws, the engine is freed and both globals stay null.
        auto engine = std::make_unique<TKbdMac>(LoadDefaultKeyMapResource(), EndKeyProgram, ResumeLater);
        InitIDEMacros(*engine);
        MainKBD = new TIDEKBDFrameAPI(*engine);
        KbdMac = engine.release();
        SetCommandHost(MainKBD);
        MainKBD->Services().AddBuiltInBindings();
        KeyboardsSlot.Add(New<TEditorKeyboards>());
    }
    ++StartCount;
}

void StopKBD() {
    // Two starts need two stops before anything is torn down; a stop without a start does nothing.
    if (StartCount == 0 || --StartCount > 0)
        return;
    KeyboardsSlot.Remove();
    SetCommandHost(nullptr);
    // The frame goes before the engine it refers to. The global is null before the destructor
    // runs, so a child that dies meanwhile finds no host and leaves the stack alone.
    delete std::exchange(MainKBD, nullptr);
    delete std::exchange(KbdMac, nullptr);
}

// Members are initialized in the order of their declaration: the router needs the menus, and the
// current macros both start as the default recording. Without an application there is no router.
TIDEKBDFrameAPI::TIDEKBDFrameAPI(TKbdMac& kbd)
    : FKbd(kbd),
      FServices(New<TKeyboardServices>(*this)),
      FMenus(std::make_unique<TMenuShortcuts>(kbd)),
      FRouter(HasApplication() ? std::make_unique<TKeyRouter>(*FMenus, ToolWindowKeys) : nullptr),
      FDefaultRecording(New<TRecord>("Internal")),
      FRecording(FDefaultRecording),
      FPlaying(FDefaultRecording) {
    FExtensionSlot.Add(FServices);
    EnvironmentOptions().EvKeyBindingChanged.Add(this, &TIDEKBDFrameAPI::KeyboardChanged);
    EnvironmentOptions().EvEditorOptionsChanged.Add(this, [this] { FMenus->EditorOptionChanged(); });

    // The loop takes the menus that are registered already; the handler added after it takes those
    // that come later.
    for (QMenu* menu : RegisteredMenus())
        RegisterMenu(menu);
    FMenuHandler = New<TMenuHandler>(*this);
    FMenuHandlerSlot.Add(FMenuHandler);
    // By now the packages have added their items.
    MainFormShown().Add(this, [this] { RegisterMenu(QuorvelIDE->GetMainMenu()); });
}

TIDEKBDFrameAPI::~TIDEKBDFrameAPI() {
    // The handler holds a plain reference to this frame, so it must get no more menus from here
    // on.
    FMenuHandlerSlot.Remove();
    FServices->ReleaseBindings();
    FExtensionSlot.Remove();
}

void TIDEKBDFrameAPI::KeyboardChanged() {
    FServices->BindMapping();
    // Before the enhancements, so that their default procedures see characters first.
    FKbd.SetDefaultKeyProc(EditorKeyMap, MainEdKeyProc);
    FServices->BindEnhancements();
    SetupKeyboard();
    // The menus come last because they show the keys of the finished tables.
    FMenus->UpdateAll();
}

// The order of the pushes matters: the focused child's map has to end up above the system map.
// Without a focused child only the system map is pushed.
void TIDEKBDFrameAPI::SetupKeyboard() {
    FKbd.PushNamedKeyMap(SystemKeyMap);
    if (FFocusedChild)
        FKbd.PushNamedKeyMap(FFocusedChild->FKeyMapName);
}

void TIDEKBDFrameAPI::RegisterMenu(QWidget* menu) {
    FMenus->Register(menu);
}

void TIDEKBDFrameAPI::UnRegisterMenu(QWidget* menu) {
    FMenus->Unregister(menu);
}

void TIDEKBDFrameAPI::SetMenuAccelText(QWidget* menu, bool clearOnly) {
    if (clearOnly)
        FMenus->Update(menu, true);
    else
        FMenus->UpdateSoon(menu);
}

// Null also while a tool window has the focus, since its child never gets a control.
TCustomEditControl* TIDEKBDFrameAPI::FocusedEditor() const {
    return FFocusedChild ? FFocusedChild->FControl.Get() : nullptr;
}

TKeyContext TIDEKBDFrameAPI::NewKeyContext(TCustomEditControl* control) const {
    return {FKbd, control ? control : LastEditControl()};
}

void TIDEKBDFrameAPI::EndKeyProgram(TKeyContext& context) {
    // The qualification is needed: the bare name would call this method again without end.
    tavrin::EndKeyProgram(context);
}

// A key is recorded only if the macro was capturing both before and after it ran. That leaves out
// the key that starts a recording and the key that stops it; a test records nothing.
bool TIDEKBDFrameAPI::Evaluate(TKeyContext& context, TKeyCode code, bool test) {
    const bool wasCapturing = !test && IsCapturing();
    const bool handled = FKbd.Evaluate(context, NormalizedKeyCode(code), test);
    if (handled && wasCapturing && IsCapturing())
        Capture(NormalizedKeyCode(code));
    return handled;
}

bool TIDEKBDFrameAPI::MapAndEval(TKeyCode code, bool test, TCustomEditControl* control) {
    TKeyContext context = NewKeyContext(control);
    return Evaluate(context, code, test);
}

bool TIDEKBDFrameAPI::ProcessKeyStroke(const TKeyStroke& stroke, bool test, TCustomEditControl* control) {
    TKeyContext context = NewKeyContext(control);
    TKeyTrace trace;
    auto evaluate = [&](TKeyCode code) {
        const bool handled = Evaluate(context, code, test);
        // Counts evaluations, not strokes: a stroke whose code is refused and whose single
        // character is then tried adds 2.
        FKeysProcessed += !test;
        trace.Note(code, handled);
        return handled;
    };

    const TKeyCode code = stroke.Code();
    const std::vector<TKeyCode> characters = stroke.Characters();
    bool handled = false;
    // The characters are tried only if the key code was not handled, and the first one refused
    // ends the attempt. The answer is that of the last repetition; with a count of 0 it is false.
    for (int repeat = 0; repeat < stroke.RepeatCount; ++repeat)
        handled = (code != 0 && evaluate(code)) || (!characters.empty() && std::ranges::all_of(characters, evaluate));
    if (FServices->GetKeyTracing() && !test)
        trace.Write(stroke);
    return handled;
}

bool TIDEKBDFrameAPI::ExecuteCommand(std::string_view name, bool test, TCustomEditControl* control) {
    TKeyContext context = NewKeyContext(control);
    const bool wasCapturing = !test && IsCapturing();
    const bool handled = FKbd.RunChain(context, FKbd.LookUpMenuCmd(name), 0, test);
    // Recorded by name, so that playing looks the command up anew in the mapping of that time.
    if (handled && wasCapturing && IsCapturing())
        FRecording->Append(name, true);
    return handled;
}

void TIDEKBDChildAPI::KBDSetPrimFocus() {
    // A second call must not push the same key map twice.
    if (!MainKBD || MainKBD->FFocusedChild == this)
        return;
    if (MainKBD->FFocusedChild)
        MainKBD->FFocusedChild->KBDClearPrimFocus();
    MainKBD->FFocusedChild = this;
    MainKBD->Kbd().PushNamedKeyMap(FKeyMapName);
}

void TIDEKBDChildAPI::KBDSetPrimFocus(TCustomEditControl& control) {
    KBDSetPrimFocus();
    // Set even if this child had the focus already, so a change of control leaves the stack as it
    // is.
    FControl = &control;
}

void TIDEKBDChildAPI::KBDClearPrimFocus() {
    if (!MainKBD || MainKBD->FFocusedChild != this)
        return;
    TKbdMac& kbd = MainKBD->Kbd();
    // An unfinished key sequence is popped first, so that its maps do not lie above the one
    // removed next.
    while (kbd.InSequence())
        kbd.PopKeyMap();
    kbd.PopNamedKeyMap(FKeyMapName);
    MainKBD->FFocusedChild = nullptr;
    // Losing the focus ends a recording only if the child had an editor; a tool window's child
    // leaves it running.
    if (std::exchange(FControl, nullptr))
        MainKBD->StopRecording();
}

bool TIDEKBDChildAPI::ProcessKeyStroke(const QKeyEvent& event, bool test) {
    return MainKBD && Handled([&] { return MainKBD->ProcessKeyStroke(TKeyStroke::Of(event), test, FControl.Get()); });
}

bool TIDEKBDChildAPI::MapAndEval(char32_t character) {
    return MainKBD && Handled([&] { return MainKBD->MapAndEval(character, false, FControl.Get()); });
}

bool TIDEKBDChildAPI::ExecuteCommand(TCustomEditControl& control, std::string_view name) {
    return MainKBD && Handled([&] { return MainKBD->ExecuteCommand(name, false, &control); });
}

void TIDEKBDChildAPI::InsertMacro(std::string_view text) {
    if (MainKBD)
        MainKBD->InsertMacro(text);
}

void TIDEKBDChildAPI::StartIncrementalSearch(TCustomEditControl& control) {
    if (KbdMac)
        tavrin::StartIncrementalSearch(control, *KbdMac);
}

void TIDEKBDChildAPI::StopIncrementalSearch(TCustomEditControl& control) {
    tavrin::StopIncrementalSearch(control);
}

bool TIDEKBDChildAPI::IsSearchingIncrementally(const TCustomEditControl& control) const {
    return tavrin::IsSearchingIncrementally(control);
}

}  // namespace tavrin
