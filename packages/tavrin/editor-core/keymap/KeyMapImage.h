#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Text.h"
#include "tavrin/editor-core/keymap/KeyCodes.h"

/// A compiled key mapping. The byte layout is in README.md.
namespace tavrin {

/// The byte code of the programs that keys run.
enum TOpCode : uint8_t {
    opNothing,
    opCall,  ///< With the 16-bit index of the command's name.
    opEnd,
    opPop,
    opPush0,
    opPush9 = opPush0 + 9,
    opPushNumber,
    opPushText,
    /// The jumps have a signed 16-bit distance from that operand. opJumpIfFalse also inverts the result.
    opJump,
    opJumpIfFalse,
    opJumpIfTrue,
    /// Stands for the program of a key that begins a sequence.
    opPrefixKey = 0xFF,
};

struct THotKey {
    /// Of a menu item or action.
    std::string Name;
    TKeyCode Key1 = 0;
    /// 0 for a single key.
    TKeyCode Key2 = 0;
};

struct TKeyMapImage {
    struct TKey {
        TKeyCode Code = 0;
        /// An offset into Programs.
        uint16_t Program = 0;
        /// Of a prefix key.
        std::vector<TKey> NextKeys;
    };
    struct TMap {
        std::string Name;
        std::vector<TKey> Keys;
    };
    struct TMenuCommand {
        std::string Name;
        uint16_t Program = 0;
    };

    bool IsPrefix(const TKey& key) const { return static_cast<uint8_t>(Programs[key.Program]) == opPrefixKey; }

    TStrings Names;
    std::string Programs;
    std::vector<TMap> Maps;
    std::vector<THotKey> HotKeys;
    std::vector<TMenuCommand> MenuCommands;
};

enum TKBDLoadResult { LoadOK, LoadFileReadError, LoadBadVersion };

/// Checks every offset and count. What the image holds after a failure is of no use.
TKBDLoadResult ReadKeyMapImage(std::string_view bytes, TKeyMapImage& image);

}  // namespace tavrin
