#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the files of the symbol browser share, and only they include: SymbolBrowser.cpp (the compiles for code
// insight and the units and sources that they find), SymbolBrowserReading.cpp (declarations read ahead of the first
// question and behind it) and SymbolBrowserSymbols.cpp (what the last compile's symbols tell).
namespace pellam {

namespace semantics {
struct TParsedUnit;
}

namespace browsing {

/// A source's parse, kept while the text it was read from stays the same.
struct TCachedUnit {
    size_t Hash = 0, Size = 0;
    std::shared_ptr<const semantics::TParsedUnit> Parsed;
};

/// Where a compile with these options finds compiled units, in its order: the folders that its options name, then
/// the installed class libraries' (forms, web pages, data), which every compile is given after them. Those hold no
/// sources, so that only the first are searched for them.
std::vector<std::string> CompiledUnitFolders(std::string_view options);

}  // namespace browsing

}  // namespace pellam
