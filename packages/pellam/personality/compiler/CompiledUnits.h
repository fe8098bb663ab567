#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tavrin/editor-core/buffer/Source.h"

namespace ormic::insight {
class ICompiledUnitSource;
}

namespace pellam {

/// Code insight reads the units that exist only compiled (the compiler's own, those of required packages) through one
/// cache for the whole IDE, registered while the personality is loaded.
void InitCompiledUnits();
/// Where the text of a source that is open in the editor is read, in place of its file; null for one that is not open.
using TOpenSourceFinder = std::function<Ref<tavrin::ISource>(const std::string& fileName)>;
/// As InitCompiledUnits, through that source in place of the compiler's own units; the conditions of every scan ask
/// it too. The sources that they use are read from the editor's buffers where they are open, or as `openSource` finds.
void UseCompiledUnits(const std::shared_ptr<ormic::insight::ICompiledUnitSource>& source,
                      TOpenSourceFinder openSource = nullptr);
/// Unregisters either; a read in progress is stopped.
void DoneCompiledUnits();
/// Whether a program that the debugger starts holds reading ahead now, as a build's compiler does: from its launch
/// to its first stop, its end, or the time by which its window is up.
bool ProgramStartHoldsReadingAhead();

}  // namespace pellam
