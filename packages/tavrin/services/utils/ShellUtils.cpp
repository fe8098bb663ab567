#include "tavrin/services/utils/ShellUtils.h"

#include <QDesktopServices>
#include <QUrl>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

namespace tavrin {

std::function<void(std::string_view)> ShowWebPageHookProc;
std::function<TDocModule*(std::string_view)> OpenWebPageHookProc;

namespace {

/// Nothing when the program cannot be started.
std::optional<TProcessResult> Run(std::string_view commandLine, std::string_view directory) {
    const TProcessOptions options{.Arguments = SplitCommandLine(commandLine), .Directory = std::string(directory)};
    if (options.Arguments.empty())
        return std::nullopt;
    const TWaitCursor wait;
    try {
        return RunProcess(options);
    } catch (const EOSError&) {
        return std::nullopt;
    }
}

}  // namespace

bool ExecWait(std::string_view commandLine, std::string_view directory) {
    const auto result = Run(commandLine, directory);
    return result && result->ExitCode == 0;
}

bool ExecWaitToFile(std::string_view commandLine, std::string_view outputFile) {
    const auto result = Run(commandLine, {});
    Guarded([&] { WriteFile(outputFile, result ? result->Output : ""); });
    return result && result->ExitCode == 0;
}

void ShowWebPage(std::string_view url) {
    if (ShowWebPageHookProc)
        ShowWebPageHookProc(url);
    else if (!QDesktopServices::openUrl(QUrl::fromUserInput(ToQt(url))))
        ShowError("No Web browser could be located.");
}

void EditWithAssociated(std::string_view fileName) {
    if (!GetFileInfo(fileName))
        ShowError(Format("File \"%s\" not found", fileName));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(ToQt(ExpandFileName(fileName)))))
        ShowError("No associated editor could be located.");
}

TDocModule* OpenWebPage(std::string_view url) {
    if (OpenWebPageHookProc)
        return OpenWebPageHookProc(url);
    ShowWebPage(url);
    return nullptr;
}

}  // namespace tavrin
