#pragma once

#include <string>

/// For code models outside the IDE, which find these by their plain names. Main thread only. None of them throws.
namespace pellam {

extern "C" {
/// The number of processes being debugged.
int IsDebuggerRunning();
bool IsBackgroundCompileActive();
bool IsCodeInsightActive();
void ShowFileInEditor(const char* fileName, int line, bool addToHistory);
void SetKibitzedSinceCompiled(const char* projectFileName);
/// The project's command line with the directories of its files, and its state in the compiler. Empty and -1 for a
/// file that is no open project.
void GetCompilerOptions(const char* projectFileName, std::string& options, int& compState);
}

}  // namespace pellam
