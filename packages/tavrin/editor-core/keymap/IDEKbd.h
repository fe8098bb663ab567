#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "base/Object.h"
#include "base/Threads.h"
#include "tavrin/editor-core/keymap/KeyMapImage.h"

/// The engine that turns key codes into commands. It knows no window and no file, and serves the main thread.
namespace tavrin {

class TCustomEditControl;
class TKbdMac;
struct TKeyMapEntry;

/// Shared, because a running key may cause all tables to be built anew.
using TKeyEntryRef = std::shared_ptr<const TKeyMapEntry>;

struct TKeyContext {
    TKbdMac& Kbd;
    /// The editor that the key is meant for. It may be absent, or go while the key runs.
    TWeak<TCustomEditControl> Control;
    /// The entry being run.
    TKeyEntryRef Entry;
};

/// Both answers other than krHandled pass the key to the binding that this one replaced. If there is none, krNextProc
/// counts as handled.
enum TKeyProcResult { krNotHandled, krHandled, krNextProc };
/// With `test` it only answers whether it would handle the key.
using TKeyProc = std::function<TKeyProcResult(TKeyContext& context, TKeyCode code, bool test)>;

struct TKeyMapTable;

struct TKeyMapEntry {
    TKeyCode KC = 0;
    TKeyProc KeyProc;
    /// Made as a variant of another binding, and so gives way to any explicit one.
    bool Implicit = false;
    /// The older binding of the same key.
    TKeyEntryRef NextEntry;
    /// The later keys, if this one is a prefix.
    std::shared_ptr<TKeyMapTable> NestedTable;
};

struct TKeyMapTable {
    /// Keeps an explicit binding of the key as the NextEntry. False for a prefix key, and for an implicit binding of
    /// a key that has one.
    bool Bind(TKeyCode code, TKeyProc proc, bool implicit = false);
    void SetDefault(TKeyProc proc);
    TKeyEntryRef Find(TKeyCode code) const;

    std::string Name;
    /// Holds the later keys of a sequence: it is on the stack for one key, and swallows a key that it lacks.
    bool Nested = false;
    std::unordered_map<TKeyCode, TKeyEntryRef> KeyMap;
    /// For the keys that it lacks. May be empty.
    TKeyEntryRef KeyEntry;
};

/// A running program, as its commands see it.
struct TCmdObject {
    using TValue = std::variant<int, std::string_view>;

    /// The argument, if the command was given exactly one, and of that type.
    template <class T>
    std::optional<T> Argument() const {
        const bool one = Stack.size() >= 2 && Stack.back() == TValue(1);
        const T* value = one ? std::get_if<T>(&Stack[Stack.size() - 2]) : nullptr;
        return value ? std::optional(*value) : std::nullopt;
    }

    TKeyContext& KeyContext;
    /// The answer of the last command.
    int Result = 0;
    /// The arguments, then their count.
    std::vector<TValue> Stack;
    /// Set by a command: the program stops after it and goes on with the rest when this time has passed.
    std::optional<TMilliseconds> Pause;
};

using TCmdProc = void (*)(TCmdObject& object, int context);

struct TCmdMapEntry {
    std::string CmdName;
    TCmdProc CmdProc = nullptr;
    int Context = 0;
};

struct THotKeyEntry {
    int CmdID = 0;
    std::string CmdName;
};

/// A stack of key maps, with the hot keys and menu commands of the mapping in force. The names of all these ignore
/// case; those of the commands that programs call do not.
class TKbdMac {
public:
    /// Calls the continuation once the time has passed; the program then goes on from where it paused.
    using TResumeLater = std::function<void(TMilliseconds, std::function<void()>)>;

    /// `programEnded` is called after the program of a key or menu command, however it ended. Without `resumeLater`
    /// a program that pauses goes on at once.
    explicit TKbdMac(std::string defaultImage, std::function<void(TKeyContext&)> programEnded = {},
                     TResumeLater resumeLater = {});

    /// Both replace all maps, hot keys and menu commands, and empty the stack. A failure changes nothing.
    TKBDLoadResult LoadKeyboardFile(std::string_view image);
    TKBDLoadResult LoadDefaultKeyboard() { return LoadKeyboardFile(FDefaultImage); }

    // The stack

    /// A table that is on the stack stays where it is.
    void PushKeyMap(std::shared_ptr<TKeyMapTable> table);
    std::shared_ptr<TKeyMapTable> PopKeyMap();
    /// Null when the stack is empty.
    TKeyMapTable* TopKeyMap() const { return FStack.empty() ? nullptr : FStack.back().get(); }
    /// Whether a prefix key waits for the next.
    bool InSequence() const { return !FStack.empty() && FStack.back()->Nested; }
    /// Answers the name of the map that was on top. An unknown name pushes nothing and answers nothing.
    std::string PushNamedKeyMap(std::string_view name);
    /// Takes every table of that name off the stack, those of a sequence begun in it too.
    void PopNamedKeyMap(std::string_view name);

    // Running

    /// Offers the key to the maps from the top down, until one handles it.
    bool Evaluate(TKeyContext& context, TKeyCode code, bool test);
    /// Runs the entry, and the older ones as long as they pass the key on.
    bool RunChain(TKeyContext& context, TKeyEntryRef entry, TKeyCode code, bool test);
    TKeyProcResult Run(TKeyContext& context, const TKeyEntryRef& entry, TKeyCode code, bool test);
    /// A command that is not known does nothing. Answers where to go on when a command asked for a pause.
    std::optional<size_t> InterpretCmdString(TCmdObject& object, const TKeyMapImage& image, size_t offset) const;
    /// Of two with one name the later counts.
    void AddToCmdTable(std::span<const TCmdMapEntry> commands);

    // Bindings

    /// Makes the map if need be. False when the name is empty, a key before the last is bound to a command, or
    /// TKeyMapTable::Bind refuses the last.
    bool AddKeyBinding(std::string_view mapName, std::span<const TKeyCode> keys, TKeyProc proc, bool implicit);
    void SetDefaultKeyProc(std::string_view mapName, TKeyProc proc);
    /// The entry of the topmost map that has one for the key, or a default entry.
    TKeyEntryRef LookUpKey(TKeyCode code) const;
    /// Stops at a key that is no prefix, even when more follow.
    TKeyEntryRef LookUpKeySeq(std::string_view mapName, std::span<const TKeyCode> keys) const;

    /// The binding goes in front of those that the command has.
    void AddMenuCmd(std::string_view name, TKeyProc proc);
    TKeyEntryRef LookUpMenuCmd(std::string_view name) const;

    void AddHotKey(const THotKey& hotKey);
    std::optional<THotKey> LookUpHotKeyByName(std::string_view name) const;
    /// The hot keys of the mapping, by the name of the item or action that each is the shortcut of.
    const TTextMap<THotKey>& HotKeys() const { return FHotKeys; }
    /// Gives numbers to the hot keys as they are now, for LookUpHotKey.
    void RegisterHotKeys(std::span<const THotKeyEntry> commands);
    std::optional<THotKey> LookUpHotKey(int cmdID) const;

private:
    using TImageRef = std::shared_ptr<const TKeyMapImage>;

    std::shared_ptr<TKeyMapTable> FindKeyMap(std::string_view name) const;
    TKeyMapTable& NeedKeyMap(std::string_view name);
    void CallCommand(TCmdObject& object, const std::string& name) const;
    void FillTable(TKeyMapTable& table, const TImageRef& image, std::span<const TKeyMapImage::TKey> keys);
    TKeyProc ProgramProc(const TImageRef& image, size_t offset);
    /// Runs a program from the offset, up to its end or its next pause.
    void RunProgram(TKeyContext& context, const TImageRef& image, size_t offset,
                    std::vector<TCmdObject::TValue> stack = {}, int result = 0);

    std::string FDefaultImage;
    std::function<void(TKeyContext&)> FProgramEnded;
    TResumeLater FResumeLater;
    /// A paused program goes on only while the engine lives.
    std::shared_ptr<int> FLife = std::make_shared<int>();
    std::unordered_map<std::string, TCmdMapEntry> FCommands;
    TTextMap<std::shared_ptr<TKeyMapTable>> FKeyTables;
    /// The top is at the back.
    std::vector<std::shared_ptr<TKeyMapTable>> FStack;
    TTextMap<TKeyEntryRef> FMenuCommands;
    TTextMap<THotKey> FHotKeys;
    std::map<int, THotKey> FHotKeyCommands;
};

}  // namespace tavrin
