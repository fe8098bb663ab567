/*
 * Turns keys into calls: tables map key codes to entries, and a stack of tables, searched from the
 * top, decides which one answers a key. A loaded image fills the tables with procs that interpret
 * its byte programs, and AddKeyBinding puts other procs into the same tables. Programs call
 * commands by name, passing values on a stack and a result that steers jumps. Loading clears the
 * tables and the stack of maps, so bindings and pushed maps must be added after it.
 */
#include "tavrin/editor-core/keymap/IDEKbd.h"

#include "base/Scope.h"
#include "tavrin/editor-core/keymap/ByteReader.h"

namespace tavrin {
namespace {

TKeyEntryRef NewEntry(TKeyMapEntry entry) {
    return std::make_shared<const TKeyMapEntry>(std::move(entry));
}

TKeyMapTable& AddPrefix(TKeyMapTable& table, TKeyCode code) {
    // The nested table bears its parent's name, so PopNamedKeyMap takes both off the stack.
    auto nested = std::make_shared<TKeyMapTable>(TKeyMapTable{.Name = table.Name, .Nested = true});
    table.KeyMap[code] = NewEntry({.KC = code, .NestedTable = nested});
    return *nested;
}

template <class TMap, class TKeyType>
std::optional<typename TMap::mapped_type> ValueOf(const TMap& map, const TKeyType& key) {
    auto found = map.find(key);
    return found == map.end() ? std::nullopt : std::optional(found->second);
}

void Jump(TByteReader& program, bool taken) {
    // The distance counts from the operand itself: with the operand at 10, a distance of 5 leads
    // to 15, while a jump not taken goes on at 12. The operand is read in both cases, to step over
    // it.
    const size_t operand = program.Position();
    const int distance = program.Read<int16_t>();
    if (taken)
        program.Seek(operand + distance);
}

}  // namespace

// An implicit binding only fills a free key, and a prefix is not replaced. An explicit binding
// goes in front of an earlier explicit one, which stays reachable through NextEntry, but drops an
// implicit one.
bool TKeyMapTable::Bind(TKeyCode code, TKeyProc proc, bool implicit) {
    const TKeyEntryRef old = Find(code);
    if (old && (implicit || old->NestedTable))
        return false;
    KeyMap[code] = NewEntry({code, std::move(proc), implicit, old && !old->Implicit ? old : nullptr});
    return true;
}

void TKeyMapTable::SetDefault(TKeyProc proc) {
    KeyEntry = NewEntry({.KeyProc = std::move(proc), .NextEntry = KeyEntry});
}

TKeyEntryRef TKeyMapTable::Find(TKeyCode code) const {
    return ValueOf(KeyMap, code).value_or(nullptr);
}

TKbdMac::TKbdMac(std::string defaultImage, std::function<void(TKeyContext&)> programEnded, TResumeLater resumeLater)
    : FDefaultImage(std::move(defaultImage)),
      FProgramEnded(std::move(programEnded)),
      FResumeLater(std::move(resumeLater)) {}

TKBDLoadResult TKbdMac::LoadKeyboardFile(std::string_view bytes) {
    auto image = std::make_shared<TKeyMapImage>();
    // The bytes go into a separate image first, so a failed load leaves the present maps as they
    // are.
    if (const TKBDLoadResult result = ReadKeyMapImage(bytes, *image); result != LoadOK)
        return result;

    FStack.clear();
    FKeyTables.clear();
    FHotKeys.clear();
    FMenuCommands.clear();
    for (const auto& [name, keys] : image->Maps)
        FillTable(NeedKeyMap(name), image, keys);
    for (const THotKey& hotKey : image->HotKeys)
        AddHotKey(hotKey);
    for (const auto& [name, program] : image->MenuCommands)
        AddMenuCmd(name, ProgramProc(image, program));
    return LoadOK;
}

void TKbdMac::FillTable(TKeyMapTable& table, const TImageRef& image, std::span<const TKeyMapImage::TKey> keys) {
    for (const auto& key : keys) {
        if (image->IsPrefix(key))
            FillTable(AddPrefix(table, key.Code), image, key.NextKeys);
        else
            table.Bind(key.Code, ProgramProc(image, key.Program));
    }
}

// The proc shares ownership of the image, which thus lives as long as an entry made from it. A
// test claims the key without running the program.
TKeyProc TKbdMac::ProgramProc(const TImageRef& image, size_t offset) {
    return [this, image, offset](TKeyContext& context, TKeyCode, bool test) {
        if (!test)
            RunProgram(context, image, offset);
        return krHandled;
    };
}

void TKbdMac::RunProgram(TKeyContext& context, const TImageRef& image, size_t offset,
                         std::vector<TCmdObject::TValue> stack, int result) {
    TCmdObject object{context, result, std::move(stack)};
    std::optional<size_t> pausedAt;
    {
        // This also happens when a command throws, but not when the program is left waiting: then
        // the resumed run does it.
        const TFinally ended([&] {
            if (!pausedAt && FProgramEnded)
                FProgramEnded(context);
        });
        for (;;) {
            pausedAt = InterpretCmdString(object, *image, offset);
            if (!pausedAt || FResumeLater)
                break;
            // Emptying pausedAt first makes a program that throws in the next round still count as
            // ended.
            offset = *std::exchange(pausedAt, std::nullopt);  // nobody to wait for the time
            // Left set, the pause would stop the program again at its next call.
            object.Pause.reset();
        }
    }
    if (!pausedAt)
        return;
    // The key that started the program has been handled by now: the rest runs with a context of its own.
    auto resumed = std::make_shared<TKeyContext>(context);
    // The stack and the result travel with the call, and FLife tells it whether this object still
    // exists.
    FResumeLater(*object.Pause, [this, life = std::weak_ptr(FLife), resumed, image, at = *pausedAt,
                                 stack = std::move(object.Stack), result = object.Result]() mutable {
        if (!life.expired())
            RunProgram(*resumed, image, at, std::move(stack), result);
    });
}

std::shared_ptr<TKeyMapTable> TKbdMac::FindKeyMap(std::string_view name) const {
    return ValueOf(FKeyTables, name).value_or(nullptr);
}

TKeyMapTable& TKbdMac::NeedKeyMap(std::string_view name) {
    auto& table = FKeyTables[std::string(name)];
    if (!table)
        table = std::make_shared<TKeyMapTable>(TKeyMapTable{.Name = std::string(name)});
    return *table;
}

// A table already on the stack keeps its place and does not move to the top.
void TKbdMac::PushKeyMap(std::shared_ptr<TKeyMapTable> table) {
    if (std::ranges::count(FStack, table) == 0)
        FStack.push_back(std::move(table));
}

std::shared_ptr<TKeyMapTable> TKbdMac::PopKeyMap() {
    if (FStack.empty())
        return nullptr;
    auto top = FStack.back();
    FStack.pop_back();
    return top;
}

// Answers the name of the map that was on top. It is empty for an empty stack as well as for an
// unknown name.
std::string TKbdMac::PushNamedKeyMap(std::string_view name) {
    auto table = FindKeyMap(name);
    if (!table)
        return {};
    std::string previous = FStack.empty() ? "" : FStack.back()->Name;
    PushKeyMap(std::move(table));
    return previous;
}

void TKbdMac::PopNamedKeyMap(std::string_view name) {
    std::erase_if(FStack, [&](const auto& table) { return SameText(table->Name, name); });
}

bool TKbdMac::Evaluate(TKeyContext& context, TKeyCode code, bool test) {
    const auto stack = FStack;  // A key may push and pop maps.
    for (const auto& table : stack | std::views::reverse) {
        // A prefix holds for one key: its table leaves the stack before that key runs, so the key
        // can push another. A bare modifier keeps it, since it may be the start of the awaited
        // key.
        if (table->Nested && !test && !IsBareModifier(code))
            std::erase(FStack, table);
        const TKeyEntryRef entry = table->Find(code);
        // The table's default stands in for a missing entry, not for one that declines the key. A
        // nested table swallows a key it does not know, so the maps below never see it.
        if (RunChain(context, entry ? entry : table->KeyEntry, code, test) || table->Nested)
            return true;
    }
    return false;
}

// Later entries in the chain get their turn until one answers krHandled; failing that, the last
// answer counts.
bool TKbdMac::RunChain(TKeyContext& context, TKeyEntryRef entry, TKeyCode code, bool test) {
    TKeyProcResult result = krNotHandled;
    for (; entry && result != krHandled; entry = entry->NextEntry)
        result = Run(context, entry, code, test);
    return result != krNotHandled;
}

TKeyProcResult TKbdMac::Run(TKeyContext& context, const TKeyEntryRef& entry, TKeyCode code, bool test) {
    context.Entry = entry;
    if (!entry->NestedTable)
        return entry->KeyProc(context, code, test);
    // A test must leave the stack alone, so it only reports the prefix as handled.
    if (!test)
        PushKeyMap(entry->NestedTable);
    return krHandled;
}

std::optional<size_t> TKbdMac::InterpretCmdString(TCmdObject& object, const TKeyMapImage& image, size_t offset) const {
    TByteReader program(image.Programs, offset);
    for (;;) {
        switch (const auto op = program.Read<TOpCode>()) {
            case opNothing: break;
            case opCall: {
                const size_t name = program.Read<uint16_t>();
                // An index beyond the names becomes the empty name, which AddToCmdTable never
                // enters, so the call only sets the result to 0.
                CallCommand(object, name < image.Names.size() ? image.Names[name] : "");
                // The position is now just behind the call's operand, where the program goes on
                // after the pause.
                if (object.Pause)
                    return program.Position();
                break;
            }
            case opPop:
                if (!object.Stack.empty())
                    object.Stack.pop_back();
                break;
            case opPushNumber: object.Stack.emplace_back(program.Read<int32_t>()); break;
            case opPushText: object.Stack.emplace_back(program.ReadText()); break;
            case opJump: Jump(program, true); break;
            // A result of 0 becomes 1 and jumps; 5 becomes 0 and goes on. The negated value stays
            // for the code that follows.
            case opJumpIfFalse: object.Result = !object.Result; [[fallthrough]];
            case opJumpIfTrue: Jump(program, object.Result != 0); break;
            default:
                // The codes from opPush0 to opPush9 carry their number themselves: opPush0 + 7
                // pushes 7. Other unlisted codes end the program.
                if (op < opPush0 || op > opPush9)
                    return std::nullopt;
                object.Stack.emplace_back(op - opPush0);
        }
    }
}

void TKbdMac::CallCommand(TCmdObject& object, const std::string& name) const {
    object.Result = 0;
    auto found = FCommands.find(name);
    if (found != FCommands.end() && found->second.CmdProc)
        found->second.CmdProc(object, found->second.Context);
}

void TKbdMac::AddToCmdTable(std::span<const TCmdMapEntry> commands) {
    for (const TCmdMapEntry& command : commands)
        if (!command.CmdName.empty())
            FCommands[command.CmdName] = command;
}

bool TKbdMac::AddKeyBinding(std::string_view mapName, std::span<const TKeyCode> keys, TKeyProc proc, bool implicit) {
    if (mapName.empty())
        return false;
    TKeyMapTable* table = &NeedKeyMap(mapName);
    if (keys.empty())
        return true;
    // For the keys A and B, A leads to a nested table and B is bound in it. A prefix already bound
    // to a proc has no table, so the binding fails.
    for (const TKeyCode prefix : keys.first(keys.size() - 1)) {
        const TKeyEntryRef entry = table->Find(prefix);
        table = entry ? entry->NestedTable.get() : &AddPrefix(*table, prefix);
        if (!table)
            return false;
    }
    return table->Bind(keys.back(), std::move(proc), implicit);
}

void TKbdMac::SetDefaultKeyProc(std::string_view mapName, TKeyProc proc) {
    NeedKeyMap(mapName).SetDefault(std::move(proc));
}

// Searches in the order of Evaluate without running an entry. A nested table ends the search even
// when it has nothing for the key.
TKeyEntryRef TKbdMac::LookUpKey(TKeyCode code) const {
    for (const auto& table : FStack | std::views::reverse) {
        const TKeyEntryRef entry = table->Find(code);
        if (entry || table->KeyEntry || table->Nested)
            return entry ? entry : table->KeyEntry;
    }
    return nullptr;
}

TKeyEntryRef TKbdMac::LookUpKeySeq(std::string_view mapName, std::span<const TKeyCode> keys) const {
    TKeyEntryRef entry;
    auto table = FindKeyMap(mapName);
    for (size_t i = 0; table && i < keys.size(); ++i) {
        entry = table->Find(keys[i]);
        table = entry ? entry->NestedTable : nullptr;
    }
    return entry;
}

void TKbdMac::AddMenuCmd(std::string_view name, TKeyProc proc) {
    TKeyEntryRef& newest = FMenuCommands[std::string(name)];
    newest = NewEntry({.KeyProc = std::move(proc), .NextEntry = newest});
}

TKeyEntryRef TKbdMac::LookUpMenuCmd(std::string_view name) const {
    return ValueOf(FMenuCommands, name).value_or(nullptr);
}

void TKbdMac::AddHotKey(const THotKey& hotKey) {
    FHotKeys[hotKey.Name] = hotKey;
}

std::optional<THotKey> TKbdMac::LookUpHotKeyByName(std::string_view name) const {
    return ValueOf(FHotKeys, name);
}

// Keeps copies, so a hot key added later counts only from the next call. Commands with an unknown
// name or a first key of 0 are left out.
void TKbdMac::RegisterHotKeys(std::span<const THotKeyEntry> commands) {
    FHotKeyCommands.clear();
    for (const auto& [id, name] : commands)
        if (const auto hotKey = LookUpHotKeyByName(name); hotKey && hotKey->Key1 != 0)
            FHotKeyCommands[id] = *hotKey;
}

std::optional<THotKey> TKbdMac::LookUpHotKey(int cmdID) const {
    return ValueOf(FHotKeyCommands, cmdID);
}

}  // namespace tavrin
