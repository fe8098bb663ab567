#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Text.h"
#include "tavrin/editor-core/keymap/KeyCodes.h"

/// The text form of a key mapping, which data/keymaps/README.md describes.
namespace tavrin::tools {

struct EKeyMapSourceError : Exception {
    using Exception::Exception;
};

struct TProgramText {
    /// "file:line", for messages.
    std::string Place;
    TStrings Tokens;
};

using TKeySequence = std::vector<TKeyCode>;

struct TSourceBinding {
    std::string Map;
    TKeySequence Keys;
    /// Without tokens, the key belongs to the menu items alone.
    TProgramText Program;
    TStrings MenuItems;
};

/// What is left of a mapping once later lines have replaced earlier ones.
struct TKeyMapSource {
    TStrings Maps;
    std::vector<TSourceBinding> Bindings;
    /// All that were ever named. One that has lost its key must lose its own shortcut too.
    TTextSet MenuItems;
    std::map<std::string, TProgramText> Defines;
    TTextMap<TProgramText> MenuCommands;
};

/// Answers the text of a source file by its name.
using TSourceLoader = std::function<std::string(const std::string& fileName)>;

TKeyMapSource ParseKeyMap(const std::string& fileName, const TSourceLoader& load);

}  // namespace tavrin::tools
