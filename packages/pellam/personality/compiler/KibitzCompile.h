#pragma once

#include <string>

#include "base/Interfaces.h"
#include "pellam/personality/compiler/SymbolBrowser.h"

namespace tavrin {
struct ICustomProject;
}

namespace pellam {

struct IPascalCompiler;

/// Asks the compiler what is valid at a 1-based line and byte column of a file, as the project would compile it:
/// with the project's command line and the files of its units (their editors' text where they are open). Without a
/// project the file is asked about alone. The compile's symbols are then read from `Compiler.Browser()` with the
/// result (`GetValidSymbols`, `KibitzGetOverloads`, ...), under the compiler's lock, which the caller holds around
/// both. Tells the compile's listeners before and after; when one of them cancels, nothing is compiled and the kind is
/// `TKibitzKind::None`. A project whose source cannot be read gives the same.
TKibitzResult DoKibitzCompile(const std::string& fileName, int col, int line, const Ref<ICustomProject>& project,
                              IPascalCompiler& compiler);

/// Starts reading, behind, the compiled units of the compiler's own folders that code insight in the file will need;
/// never waits.
void ReadCompiledUnitsAhead(const std::string& fileName, IPascalCompiler& compiler);

}  // namespace pellam
