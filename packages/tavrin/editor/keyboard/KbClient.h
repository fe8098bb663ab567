#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tavrin/editor/control/EditorKeyboard.h"
#include "tavrin/editor/keyboard/KeyRouter.h"
#include "tavrin/editor/keyboard/KeyStroke.h"
#include "tavrin/editor/keyboard/KeyboardServices.h"
#include "tavrin/services/IDEServices.h"

inline namespace dravel {
struct IRegisteredMenuHandler;
}

class QWidget;

/// The keyboard host: it takes the keys of the focused control through the stack of key maps. Main thread only.
namespace tavrin {

class TIDEKBDChildAPI;
class TMenuShortcuts;

class TIDEKBDFrameAPI : public IKeyboardHost {
public:
    explicit TIDEKBDFrameAPI(TKbdMac& kbd);
    ~TIDEKBDFrameAPI() override;

    TKbdMac& Kbd() const override { return FKbd; }
    TKeyboardServices& Services() const { return *FServices; }

    // Keys and commands. All answer whether they were handled; with `test` nothing runs. Without a control they go to
    // the editor that had the focus last. Bringing that up to date (KeyProcessed) is left to the caller.

    bool ProcessKeyStroke(const TKeyStroke& stroke, bool test = false, TCustomEditControl* control = nullptr);
    bool MapAndEval(TKeyCode code, bool test = false, TCustomEditControl* control = nullptr);
    /// Runs a menu command of the key mapping.
    bool ExecuteCommand(std::string_view name, bool test = false, TCustomEditControl* control = nullptr);
    TKeyContext NewKeyContext(TCustomEditControl* control = nullptr) const override;
    void EndKeyProgram(TKeyContext& context) override;
    int KeysProcessed() const override { return FKeysProcessed; }

    // Macros

    /// Starts, resumes or stops recording. Does nothing while a macro plays.
    void RecordKeyMacro(const Ref<TRecord>& record, TCustomEditControl* control = nullptr) override;
    void StopRecording();
    /// Does nothing while a macro records, or while no editor has the focus.
    void PlayKeyMacro(const Ref<TRecord>& record) override;
    /// Records text that was typed without key strokes.
    void InsertMacro(std::string_view text);
    bool IsRecording() const override;
    bool IsPlaying() const override;

    const Ref<TRecord>& DefaultRecording() const override { return FDefaultRecording; }
    /// The current macros; either may be empty. A macro that is recording or playing cannot be made current.
    const Ref<TRecord>& Recording() const override { return FRecording; }
    const Ref<TRecord>& Playing() const override { return FPlaying; }
    void SetRecordObject(const Ref<TRecord>& record) override;
    void SetPlaybackObject(const Ref<TRecord>& record) override;

    // Bindings and menus. A menu is a QMenu or a QMenuBar.

    /// Builds the key tables from the chosen mapping and the enabled enhancements.
    void KeyboardChanged() override;
    /// From now on its items show the keys of the mapping. Those of a local menu work while the focus is inside the
    /// menu's parent. A destroyed menu leaves by itself.
    void RegisterMenu(QWidget* menu);
    void UnRegisterMenu(QWidget* menu);
    /// Gives the menu's items the keys of the mapping from the event loop, once for all that asked until then; taking
    /// them away is done at once.
    void SetMenuAccelText(QWidget* menu, bool clearOnly = false);

private:
    friend TIDEKBDChildAPI;

    void SetupKeyboard();
    bool Evaluate(TKeyContext& context, TKeyCode code, bool test);
    TCustomEditControl* FocusedEditor() const;
    bool IsCapturing() const;
    void Capture(TKeyCode code);
    void PlayEntries(TRecord& record);

    TKbdMac& FKbd;
    Ref<TKeyboardServices> FServices;
    std::unique_ptr<TMenuShortcuts> FMenus;
    std::unique_ptr<TKeyRouter> FRouter;
    TOTAExtensionSlot FExtensionSlot;
    /// Gives the menus that units register their keys, through the services.
    Ref<IRegisteredMenuHandler> FMenuHandler;
    TOTAExtensionSlot FMenuHandlerSlot;
    int FKeysProcessed = 0;

    TIDEKBDChildAPI* FFocusedChild = nullptr;

    Ref<TRecord> FDefaultRecording, FRecording, FPlaying;
    /// The one that shows that a macro is recording.
    TWeak<TCustomEditControl> FRecordingEditor;
    /// The keys of a sequence are recorded once it is complete, unless it has stopped the recording.
    std::vector<TKeyCode> FUnrecordedKeys;
};

/// A control's share of the keyboard: its key map is on the stack while it has the focus. It does nothing while there
/// is no MainKBD.
class TIDEKBDChildAPI : public IEditorKeyboard {
public:
    explicit TIDEKBDChildAPI(std::string_view keyMapName) : FKeyMapName(keyMapName) {}
    ~TIDEKBDChildAPI() override { TIDEKBDChildAPI::KBDClearPrimFocus(); }

    /// For a tool window, which has no editor of its own.
    void KBDSetPrimFocus();
    void KBDSetPrimFocus(TCustomEditControl& control) override;
    void KBDClearPrimFocus() override;
    bool ProcessKeyStroke(const QKeyEvent& event, bool test) override;
    bool MapAndEval(char32_t character) override;
    bool ExecuteCommand(TCustomEditControl& control, std::string_view name) override;
    void InsertMacro(std::string_view text) override;
    void StartIncrementalSearch(TCustomEditControl& control) override;
    void StopIncrementalSearch(TCustomEditControl& control) override;
    bool IsSearchingIncrementally(const TCustomEditControl& control) const override;

private:
    friend TIDEKBDFrameAPI;

    std::string FKeyMapName;
    /// Set while it has the focus.
    TWeak<TCustomEditControl> FControl;
};

/// Both are null outside the counted calls below.
extern TKbdMac* KbdMac;
extern TIDEKBDFrameAPI* MainKBD;

/// Starts the engine with its commands, then MainKBD. It needs the settings file; it throws EKeyboardError when the
/// installation lacks the key maps.
void StartKBD();
void StopKBD();

}  // namespace tavrin
