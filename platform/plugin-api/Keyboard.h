#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/Notifier.h"
#include "ui/Keys.h"

inline namespace tessel {
class TStream;
}

/// Key bindings and key macros. A keyboard is a named key map; the empty name means the editor's.
inline namespace dravel {

struct IOTAEditBuffer;
struct IOTAEditorServices;
struct IOTAKeyboardServices;
struct IOTAKeyContext;

/// Both answers other than Handled pass the key to the binding that this one replaced. If there is none, NextProc
/// counts as handled.
enum class TKeyBindingResult { Unhandled, Handled, NextProc };
using TKeyBindingProc = std::function<TKeyBindingResult(IOTAKeyContext& context, TShortCut key)>;

/// One binding of a key.
struct TKeyBindingRec {
    TShortCut KeyCode = 0;
    /// Empty for a binding that is not a plug-in's.
    TKeyBindingProc KeyProc;
    void* Context = nullptr;
    /// The IDE's own.
    std::shared_ptr<const void> Entry;
};

/// Valid for the one call of a key procedure.
struct IOTAKeyContext : virtual IInterface {
    /// As it was given with the procedure.
    virtual void* GetContext() = 0;
    /// Empty when no editor is open.
    virtual Ref<IOTAEditBuffer> GetEditBuffer() = 0;
    virtual Ref<IOTAKeyboardServices> GetKeyboardServices() = 0;
    virtual std::optional<TKeyBindingRec> GetKeyBindingRec() = 0;
};

/// A key macro.
struct IOTARecord : virtual IInterface {
    virtual void Append(const std::vector<TShortCut>& keys) = 0;
    /// The name of a menu command, or text to type.
    virtual void Append(std::string_view text, bool isCommand) = 0;
    virtual void Append(const Ref<IOTARecord>& record) = 0;
    virtual void Clear() = 0;

    virtual bool GetIsPaused() = 0;
    virtual bool GetIsPlaying() = 0;
    virtual bool GetIsRecording() = 0;
    virtual std::string GetName() = 0;
    virtual void SetName(std::string_view name) = 0;

    /// Appends what it reads. Both throw ENonAIRException.
    virtual void ReadFromStream(TStream& stream) = 0;
    virtual void WriteToStream(TStream& stream) = 0;
};

/// For a sequence that begins with Ctrl and a letter: its later letters also count in the other case, or without Ctrl.
enum TKeyBindingFlag { kfImplicitShift, kfImplicitModifier, kfImplicitKeypad };
using TKeyBindingFlags = TFlagSet<TKeyBindingFlag>;

struct IOTAKeyBindingServices : virtual IInterface {
    /// A menu item of that name then shows the key. False when the keys begin a longer sequence, or a shorter one
    /// is bound.
    virtual bool AddKeyBinding(const std::vector<TShortCut>& keys, TKeyBindingProc proc, void* context = nullptr,
                               TKeyBindingFlags flags = {kfImplicitShift, kfImplicitModifier},
                               std::string_view keyboard = {}, std::string_view menuItemName = {}) = 0;
    virtual bool AddMenuCommand(std::string_view command, TKeyBindingProc proc, void* context = nullptr) = 0;
    virtual void SetDefaultKeyProc(TKeyBindingProc proc, void* context = nullptr, std::string_view keyboard = {}) = 0;
};

/// The user chooses one complete binding, and any partial ones on top of it.
enum class TBindingType { Complete, Partial };

struct IOTAKeyboardBinding : virtual IOTANotifier {
    virtual TBindingType GetBindingType() = 0;
    virtual std::string GetDisplayName() = 0;
    /// Unique, such as "Vendor.Bookmarks".
    virtual std::string GetName() = 0;
    /// Called whenever the key tables are built.
    virtual void BindKeyboard(IOTAKeyBindingServices& services) = 0;
};

struct IOTAKeyboardServices : virtual IInterface {
    /// Answers the index for removing it. Throws when one of its name is registered.
    virtual int AddKeyboardBinding(Ref<IOTAKeyboardBinding> binding) = 0;
    virtual void RemoveKeyboardBinding(int index) = 0;
    virtual void RestartKeyboardServices() = 0;
    virtual Ref<IOTAEditorServices> GetEditorServices() = 0;
    virtual int GetKeysProcessed() = 0;

    /// Answers the name of the keyboard that was on top.
    virtual std::string PushKeyboard(std::string_view name) = 0;
    virtual void PopKeyboard(std::string_view name) = 0;

    virtual std::optional<TKeyBindingRec> LookupKeyBinding(const std::vector<TShortCut>& keys,
                                                           std::string_view keyboard = {}) = 0;
    /// The binding that this one replaced.
    virtual std::optional<TKeyBindingRec> GetNextBindingRec(const TKeyBindingRec& binding) = 0;
    virtual bool CallKeyBindingProc(const TKeyBindingRec& binding) = 0;

    virtual Ref<IOTARecord> NewRecordObject() = 0;
    virtual Ref<IOTARecord> GetCurrentRecord() = 0;
    virtual Ref<IOTARecord> GetCurrentPlayback() = 0;
    virtual void SetRecordObject(const Ref<IOTARecord>& record) = 0;
    virtual void SetPlaybackObject(const Ref<IOTARecord>& record) = 0;
    virtual void PauseRecord() = 0;
    virtual void PausePlayback() = 0;
    /// Also starts a recording, and ends one that is not paused.
    virtual void ResumeRecord() = 0;
    /// Also starts playing.
    virtual void ResumePlayback() = 0;
};

struct IOTAKeyboardDiagnostics : virtual IInterface {
    /// Whether each key stroke is written to the message view.
    virtual bool GetKeyTracing() = 0;
    virtual void SetKeyTracing(bool value) = 0;
};

}  // namespace dravel
