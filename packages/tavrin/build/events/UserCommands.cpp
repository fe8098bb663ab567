#include "tavrin/build/events/UserCommands.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/compiling/BackgroundCompile.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/msbuild/OutputQueue.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/workbench/messages/MsgLines.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"

namespace tavrin {
namespace {

/// The end of a failed command's output mostly says why.
constexpr size_t LinesKeptForFailure = 20;

TOTAMessageRef AddLine(std::string text, const TOTAMessageRef& parent = {}) {
    TOTAMessageRef line;
    Synchronize([&] {
        line = Service<IOTAMessageServices>()->AddToolMessage({.MessageStr = std::move(text), .Parent = parent});
    });
    return line;
}

void ReportFailure(const std::string& text, const std::deque<std::string>& output, bool isError) {
    const TMsgKind kind = isError ? TMsgKind::Fatal : TMsgKind::Warn;
    ProgressMonitor().IncErrorCount(kind);
    Synchronize([&] {
        const TOTAMessageRef failure = Service<IOTAMessageServices>()->AddCompilerMessage({.MessageStr = text}, kind);
        for (const std::string& line : output)
            AddLine(line, failure);
        if (!GetBackgroundCompileActive())
            OpenMsgView(&LineBufferList().BuildGroup());
    });
}

bool RunCommand(const std::string& command, const TUserCommands& commands, const TOTAMessageRef& title) {
    const TOTAMessageRef parent = title ? AddLine(command, title) : nullptr;
    TOutputQueue output([&](std::string line) { AddLine(std::move(line), parent); });
    std::deque<std::string> tail;
    auto onLine = [&](std::string_view line) {
        if (commands.Capture)
            output.Add(std::string(line));
        tail.emplace_back(line);
        if (tail.size() > LinesKeptForFailure)
            tail.pop_front();
    };
    auto cancelled = [&] {
        output.FlushIfDue();
        return IsBuildingThread() && ProgressMonitor().CheckCancelled();
    };

    TProcessResult result;
    try {
        result =
            RunProcess({.Arguments = {"/bin/sh", "-c", command}, .Directory = commands.Directory}, onLine, cancelled);
    } catch (const EOSError& error) {
        ReportFailure(error.Message(), {}, commands.FailureIsError);
        return false;
    }
    output.Flush();
    if (result.Cancelled)
        throw EAbort();
    if (result.ExitCode != 0)
        ReportFailure(Format("The command \"%s\" exited with code %d.", command, result.ExitCode), tail,
                      commands.FailureIsError);
    return result.ExitCode == 0;
}

/// `quote` is the one that is open at that place, or 0.
std::string Quoted(std::string_view value, char quote) {
    if (quote == '\'')
        return ReplaceStr(value, "'", R"('\'')");
    const std::string_view special = quote == '"' ? "\"\\$`" : " \t\"'\\$`&|;<>()*?[]{}#~!";
    std::string result;
    for (char c : value) {
        if (special.find(c) != special.npos)
            result += '\\';
        result += c == '\n' && !quote ? "'\n'" : std::string(1, c);
    }
    return result;
}

}  // namespace

bool RunUserCommands(const TUserCommands& commands) {
    auto isBlank = [](const std::string& line) { return TrimView(line).empty(); };
    if (std::ranges::all_of(commands.Lines, isBlank))
        return true;
    TFinally forget(InvalidateFileCache);
    if (IsBuildingThread()) {
        ProgressMonitor().SetAction("Executing:");
        ProgressMonitor().SetFileName(commands.Title);
    }
    const TOTAMessageRef title = EnvironmentOptions().ShowCommandLine.Value() ? AddLine(commands.Title) : nullptr;
    for (const std::string& line : commands.Lines)
        if (!isBlank(line) && !RunCommand(Trim(line), commands, title))
            return !commands.FailureIsError;
    return true;
}

std::string FillInShellWords(std::string_view command, const TTextMap<std::string>& values) {
    std::string result;
    char quote = 0;
    while (!command.empty()) {
        const size_t close = command.starts_with("$(") ? command.find(')') : command.npos;
        if (auto found = close == command.npos ? values.end() : values.find(command.substr(2, close - 2));
            found != values.end()) {
            result += Quoted(found->second, quote);
            command.remove_prefix(close + 1);
            continue;
        }
        const char c = command.front();
        if (c == quote)
            quote = 0;
        else if (!quote && (c == '\'' || c == '"'))
            quote = c;
        const std::string_view taken = command.substr(0, c == '\\' && quote != '\'' ? 2 : 1);
        result += taken;
        command.remove_prefix(taken.size());
    }
    return result;
}

}  // namespace tavrin
