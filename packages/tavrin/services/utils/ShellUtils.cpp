#include "tavrin/services/utils/ShellUtils.h"

#include <QDesktopServices>
#include <QUrl>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/WritesAside.h"
#include "plugin-api/Services.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

/// Tells `ended` nothing when the program cannot be started.
void Run(std::string_view commandLine, std::string_view directory, std::function<void(const TProcessResult*)> ended) {
    TProcessOptions options{.Arguments = SplitCommandLine(commandLine), .Directory = std::string(directory)};
    if (options.Arguments.empty())
        return Post(nullptr, [ended = std::move(ended)] { ended(nullptr); });
    RunProcessInBackground(nullptr, std::move(options),
                           [ended = std::move(ended)](const TProcessResult* result, int) { ended(result); });
}

}  // namespace

void ExecThen(std::string_view commandLine, std::string_view directory, std::function<void(bool)> ended) {
    Run(commandLine, directory, [ended = std::move(ended)](const TProcessResult* result) {
        if (ended)
            ended(result && result->ExitCode == 0);
    });
}

void ExecToFileThen(std::string_view commandLine, std::string_view outputFile, std::function<void(bool)> ended) {
    Run(commandLine, {},
        [ended = std::move(ended), outputFile = std::string(outputFile)](const TProcessResult* result) {
            Guarded([&] { WriteFileAside(outputFile, result ? result->Output : ""); });
            if (ended)
                ended(result && result->ExitCode == 0);
        });
}

void ShowWebPage(std::string_view url) {
    if (const auto viewer = Service<IWebPageViewer>(); viewer && viewer->ShowWebPage(url))
        return;
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(ToQt(url))))
        ShowError("No Web browser could be located.");
}

void EditWithAssociated(std::string_view fileName) {
    if (!GetFileInfo(fileName))
        ShowError(Format("File \"%s\" not found", fileName));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(ToQt(ExpandFileName(fileName)))))
        ShowError("No associated editor could be located.");
}

TDocModule* OpenWebPage(std::string_view url) {
    if (const auto viewer = Service<IWebPageViewer>())
        return viewer->OpenWebPage(url);
    ShowWebPage(url);
    return nullptr;
}

}  // namespace tavrin
