#pragma once

#include "plugin-api/Keyboard.h"
#include "tavrin/editor-core/keymap/IDEKbd.h"

namespace tavrin {

class TCustomEditControl;
class TRecord;

/// The key maps that the keyboard host keeps on the stack: the editor's, and the system's beneath it.
inline constexpr char EditorKeyMap[] = "editor", SystemKeyMap[] = "system";

/// What the services ask of the keyboard host that owns them (`TIDEKBDFrameAPI` in KbClient.h): its engine, a context
/// for a key and its end, the key tables built anew, and its macros.
class IKeyboardHost : public virtual TObject {
public:
    virtual TKbdMac& Kbd() const = 0;
    /// Without a control, for the editor that had the focus last.
    virtual TKeyContext NewKeyContext(TCustomEditControl* control) const = 0;
    /// Ends the undo step of a key's program or procedure.
    virtual void EndKeyProgram(TKeyContext& context) = 0;
    /// Builds the key tables from the chosen mapping and the enabled enhancements.
    virtual void KeyboardChanged() = 0;
    virtual int KeysProcessed() const = 0;

    virtual bool IsRecording() const = 0;
    virtual bool IsPlaying() const = 0;
    /// The macro of the keys and buttons for recording and playing.
    virtual const Ref<TRecord>& DefaultRecording() const = 0;
    /// Either may be empty.
    virtual const Ref<TRecord>& Recording() const = 0;
    virtual const Ref<TRecord>& Playing() const = 0;
    virtual void SetRecordObject(const Ref<TRecord>& record) = 0;
    virtual void SetPlaybackObject(const Ref<TRecord>& record) = 0;
    /// Without a control, in the editor that has the focus.
    virtual void RecordKeyMacro(const Ref<TRecord>& record, TCustomEditControl* control) = 0;
    virtual void PlayKeyMacro(const Ref<TRecord>& record) = 0;
};

enum TKeyBindingState {
    bsEnabled,
    /// Its object is registered; otherwise it is only remembered.
    bsLoaded,
    bsComplete,
    /// The debugger-style mapping, which the option page does not offer.
    bsMarrow,
};
using TKeyBindingStates = TFlagSet<TKeyBindingState>;

struct TKeyBindingRecord {
    Ref<IOTAKeyboardBinding> KeyBinding;
    std::string BindingName;
    std::string DisplayName;
    TKeyBindingStates BindingState;
    /// The package group that registered it.
    int GroupIndex = -1;
};

struct IOTAInternalKeyboardBinding : virtual IOTAKeyboardBinding {
    virtual bool GetIsMarrow32() = 0;
};

struct IOTAInternalKeyboardServices : virtual IOTAKeyboardServices {
    /// Replaces the key tables by a shipped mapping. Throws EKeyboardError.
    virtual void LoadKeyboardRes(std::string_view name) = 0;
};

/// The key mappings and enhancements that are known. A record keeps its mapping index for as long as the IDE runs;
/// a binding index is a place in the order of the enhancements.
class TKeyboardServices : public IOTAInternalKeyboardServices,
                          public IOTAKeyBindingServices,
                          public IOTAKeyboardDiagnostics {
public:
    explicit TKeyboardServices(IKeyboardHost& host);

    void AddBuiltInBindings();
    /// Tells the bindings that the services end, and lets go of them.
    void ReleaseBindings();
    /// These fill the engine: with the chosen mapping, or else the default one; and with the enabled enhancements.
    /// A binding that throws is reported and passed over.
    void BindMapping();
    void BindEnhancements();

    /// Between these, changes are neither saved nor do they rebuild the key tables.
    void BeginUpdate();
    void EndUpdate(bool cancel = false);

    // All that take an index throw EListError.
    int GetMappingCount() const { return static_cast<int>(FMappings.size()); }
    const TKeyBindingRecord& GetMappingRec(int mappingIndex) const;
    int GetBindingCount() const { return static_cast<int>(FOrder.size()); }
    const TKeyBindingRecord& GetBindingRec(int bindingIndex) const;
    void SetBindingState(int bindingIndex, TKeyBindingStates state);
    void SetBindingIndex(std::string_view name, int bindingIndex);
    /// The mapping index.
    std::optional<int> FindBindingRecord(std::string_view name) const;
    Ref<IOTAKeyboardBinding> FindCompleteBinding(std::string_view name) const;

    // IOTAKeyboardServices
    int AddKeyboardBinding(Ref<IOTAKeyboardBinding> binding) override;
    void RemoveKeyboardBinding(int index) override;
    void RestartKeyboardServices() override;
    void LoadKeyboardRes(std::string_view name) override;
    Ref<IOTAEditorServices> GetEditorServices() override;
    int GetKeysProcessed() override;
    std::string PushKeyboard(std::string_view name) override;
    void PopKeyboard(std::string_view name) override;
    std::optional<TKeyBindingRec> LookupKeyBinding(const std::vector<TShortCut>& keys,
                                                   std::string_view keyboard) override;
    std::optional<TKeyBindingRec> GetNextBindingRec(const TKeyBindingRec& binding) override;
    bool CallKeyBindingProc(const TKeyBindingRec& binding) override;
    Ref<IOTARecord> NewRecordObject() override;
    Ref<IOTARecord> GetCurrentRecord() override;
    Ref<IOTARecord> GetCurrentPlayback() override;
    void SetRecordObject(const Ref<IOTARecord>& record) override;
    void SetPlaybackObject(const Ref<IOTARecord>& record) override;
    void PauseRecord() override;
    void PausePlayback() override;
    void ResumeRecord() override;
    void ResumePlayback() override;

    // IOTAKeyBindingServices
    bool AddKeyBinding(const std::vector<TShortCut>& keys, TKeyBindingProc proc, void* context, TKeyBindingFlags flags,
                       std::string_view keyboard, std::string_view menuItemName) override;
    bool AddMenuCommand(std::string_view command, TKeyBindingProc proc, void* context) override;
    void SetDefaultKeyProc(TKeyBindingProc proc, void* context, std::string_view keyboard) override;

    // IOTAKeyboardDiagnostics
    bool GetKeyTracing() override;
    void SetKeyTracing(bool value) override;

private:
    TKbdMac& Kbd() const;
    void LoadBindings();
    void SaveBindings() const;
    void Unload(TKeyBindingRecord& record);
    void UnloadGroup(int group);
    void BindingsChanged();
    void OrderChanged();

    TWeak<IKeyboardHost> FHost;
    std::vector<TKeyBindingRecord> FMappings;
    /// Mapping indexes. Of two enhancements that bind one key, the later is asked first.
    std::vector<int> FOrder;
    int FUpdateCount = 0;
    bool FChanged = false;
    /// Writes each key stroke to the message view.
    bool FKeyTracing = false;
};

}  // namespace tavrin
