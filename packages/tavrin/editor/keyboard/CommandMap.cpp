#include "tavrin/editor/keyboard/CommandMap.h"

#include "base/Format.h"
#include "tavrin/editor-core/keymap/ByteReader.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tavrin/editor/keyboard/CommandProcs.h"
#include "tavrin/editor/keyboard/KeyMapFiles.h"

namespace tavrin {
namespace {

constexpr uint16_t NoName = 0xFFFF;
constexpr uint8_t ProcMask = 0x7F, CmdStrMask = 0xFF;

TCmdMapEntry ReadEntry(TByteReader& reader) {
    const auto length = reader.Read<uint16_t>();
    const std::string name(length == NoName ? "" : reader.ReadBytes(length));
    const int proc = reader.Read<uint8_t>() & ProcMask;
    const auto argument = reader.Read<uint32_t>();
    const bool isCmdStr = (argument & CmdStrMark) == CmdStrMark;
    const int context = static_cast<int>(isCmdStr ? argument & CmdStrMask : argument);
    if (proc >= CmdProcCount || (isCmdStr && context >= CmdStrCount))
        throw EKeyboardError(Format("Invalid command map entry, %s", name));
    return {name, CommandProc(static_cast<TIDECmdProc>(proc)), context};
}

}  // namespace

std::vector<TCmdMapEntry> ReadCommandMap(std::string_view bytes) {
    TByteReader reader(bytes);
    std::vector<TCmdMapEntry> entries(reader.Read<uint16_t>());
    for (TCmdMapEntry& entry : entries)
        entry = ReadEntry(reader);
    return entries;
}

void InitIDEMacros(TKbdMac& kbd) {
    kbd.AddToCmdTable(ReadCommandMap(LoadKeyMapResource("COMMANDMAP")));
}

}  // namespace tavrin
