#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"

/// Hands work to other programs.
namespace tavrin {

class TDocModule;

/// Runs a program off the main thread and tells `ended`, on the main thread, whether it started and ended with code 0.
/// Double quotes group the words of the command line; no shell reads it.
void ExecThen(std::string_view commandLine, std::string_view directory, std::function<void(bool succeeded)> ended);
/// The same, with its output and errors written to a file before `ended` is told.
void ExecToFileThen(std::string_view commandLine, std::string_view outputFile,
                    std::function<void(bool succeeded)> ended);

/// What a package that shows web pages inside the IDE offers, as `Service<IWebPageViewer>()`.
struct IWebPageViewer : virtual IInterface {
    /// Whether it showed the page; the desktop's browser shows one that it did not.
    virtual bool ShowWebPage(std::string_view url) = 0;
    /// The document that shows the page.
    virtual TDocModule* OpenWebPage(std::string_view url) = 0;
};

/// These tell the user when the desktop has no program for it.
void ShowWebPage(std::string_view url);
void EditWithAssociated(std::string_view fileName);
/// The document that shows the page; without a viewer the desktop's browser shows it, and this is null.
TDocModule* OpenWebPage(std::string_view url);

}  // namespace tavrin
