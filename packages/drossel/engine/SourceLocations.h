#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "drossel/engine/Process.h"

/// Between the kernel's positions (a file index of a link unit and a line) and the files that the IDE shows.
namespace tavrin {
struct ICustomProject;
struct IDebugParamOptions;
}  // namespace tavrin

namespace drossel {

/// The file of a position, found on disk: the kernel's name, else along the source paths, among the open buffers and
/// the projects' files, else from the user. Empty when none is found.
std::string FindSourceFile(TProcess& process, const vorn::TCodePos& pos);
/// The names of the routines that may be the main program, the first found with a source line being it.
std::span<const std::string_view> MainRoutineNames();
/// The start of the program's main routine, when it has source.
std::optional<vorn::TProcAddr> GetMainAddress(TProcess& process);
/// The position of the program's main routine; file 0 when it has none.
vorn::TCodePos GetMainSourcePos(TProcess& process);
/// The kernel's position of a file and line in the process; the link unit of the current stop is asked first. File 0
/// when it has none.
vorn::TCodePos CodePosInProcess(TProcess& process, std::string_view fileName, int line);
/// The start of a routine by its name, among the link units' routines.
std::optional<vorn::TProcAddr> FindSymbolAddress(TProcess& process, std::string_view name);

/// What the user answered when asked where a source file lies.
struct TFoundSourceFile {
    std::string Path;
    bool AddDirectory = false;
};
/// The question of where a file lies that the debugger could not find, which the dialog offers through
/// `Service<ISourceFileQuery>()`. Without the service, the file stays unfound and nobody is asked.
struct ISourceFileQuery : virtual IInterface {
    /// Nothing when the user cancelled; an empty path when the user ignores the file.
    virtual std::optional<TFoundSourceFile> AskForSourceFile(std::string_view fileName) = 0;
};
/// Adds a directory to the debug source path of a project's run parameters.
void AddProjectSourceDirectory(tavrin::ICustomProject& project, tavrin::IDebugParamOptions& options,
                               std::string_view directory);
/// Forgets the files that were chosen for a process, when it ends.
void ForgetSourceFiles(uint32_t processId);

}  // namespace drossel
