#pragma once

#include <functional>
#include <string>
#include <string_view>

/// Hands work to other programs.
namespace tavrin {

class TDocModule;

/// Runs a program off the main thread and tells `ended`, on the main thread, whether it started and ended with code 0.
/// Double quotes group the words of the command line; no shell reads it.
void ExecThen(std::string_view commandLine, std::string_view directory, std::function<void(bool succeeded)> ended);
/// The same, with its output and errors written to a file before `ended` is told.
void ExecToFileThen(std::string_view commandLine, std::string_view outputFile,
                    std::function<void(bool succeeded)> ended);

/// For a package that shows web pages inside the IDE.
extern std::function<void(std::string_view url)> ShowWebPageHookProc;
extern std::function<TDocModule*(std::string_view url)> OpenWebPageHookProc;

/// These tell the user when the desktop has no program for it.
void ShowWebPage(std::string_view url);
void EditWithAssociated(std::string_view fileName);
/// The document that shows the page, or null when the desktop's browser does.
TDocModule* OpenWebPage(std::string_view url);

}  // namespace tavrin
