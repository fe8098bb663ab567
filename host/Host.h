#pragma once

namespace host {

/// Starts the IDE, runs it until its main window closes, and shuts it down. Answers the process's exit code.
/// The command line must be set and the application must exist.
int RunIDE();

}  // namespace host
