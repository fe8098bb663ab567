#include "compiler/FpcOutput.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Paths.h"
#include "compiler/Stage.h"

namespace ormic {
namespace {

/// fpc's message numbers.
enum : int {
    LinesCompiled = 1008,
    CompilationAborted = 1018,
    AppTypeIgnored = 2073,
    UnknownWarningName = 2087,
    CompilingFile = 3104,
    IdentifierNotFound = 5000,
    UnitNotUsed = 5023,
    LinkerFailed = 9013,
    LinkingFile = 9015,
    CompilingResources = 9022,
    ResourceCompilerFailed = 9029,
    ErrorsInModule = 10026,
    ConfigurationStarts = 11030,
    ConfigurationEnds = 11031,
};

constexpr std::pair<std::string_view, TMessageKind> KindLabels[] = {
    {"Hint: (", TMessageKind::Hint},   {"Note: (", TMessageKind::Hint},   {"Warning: (", TMessageKind::Warning},
    {"Error: (", TMessageKind::Error}, {"Fatal: (", TMessageKind::Fatal},
};

/// Takes "1234) " off the text.
std::optional<int> TakeCode(std::string_view& text) {
    const size_t end = text.find(") ");
    const auto code = end == text.npos ? std::nullopt : TryStrToInt(text.substr(0, end));
    if (code)
        text.remove_prefix(end + 2);
    return code;
}

/// Reads "file(line,column) ", where the column or all of it may be missing.
void ReadPlace(std::string_view place, TMessage& message) {
    const size_t open = place.rfind('(');
    if (open == place.npos || !place.ends_with(") "))
        return;
    const TStrings numbers = Split(place.substr(open + 1, place.size() - open - 3), ",");
    message.FileName = place.substr(0, open);
    // fpc gives some messages a negative column.
    message.Line = std::max(0, StrToIntDef(numbers[0], 0));
    message.Column = numbers.size() > 1 ? std::max(0, StrToIntDef(numbers[1], 0)) : 0;
}

/// Our resource tool says "file(line,column) Error: text", or "file Error: text", of a damaged form.
std::optional<TMessage> ReadToolError(std::string_view line) {
    constexpr std::string_view ErrorLabel = " Error: ";
    const size_t label = line.find(ErrorLabel);
    if (label == line.npos || label == 0)
        return {};
    TMessage message{TMessageKind::Error, 0, std::string(line.substr(label + ErrorLabel.size()))};
    ReadPlace(line.substr(0, label + 1), message);
    if (message.FileName.empty())
        message.FileName = line.substr(0, label);
    return message;
}

/// The linker names the place of what it could not resolve, where the debug information has it, as "file:line: text".
std::optional<TMessage> ReadLinkerPlace(std::string_view line) {
    const size_t end = line.find(": ");
    const size_t colon = end == line.npos ? line.npos : line.rfind(':', end - 1);
    if (colon == line.npos || !line.starts_with('/'))
        return {};
    const auto number = TryStrToInt(line.substr(colon + 1, end - colon - 1));
    if (!number || *number <= 0)
        return {};
    return TMessage{
        .Text = std::string(line.substr(end + 2)), .FileName = NormalizePath(line.substr(0, colon)), .Line = *number};
}

std::optional<TMessage> ReadMessage(std::string_view line) {
    const auto& [label, kind] =
        *std::ranges::min_element(KindLabels, {}, [&](const auto& candidate) { return line.find(candidate.first); });
    const size_t start = line.find(label);
    if (start == line.npos)
        return {};
    std::string_view text = line.substr(start + label.size());
    const auto code = TakeCode(text);
    if (!code)
        return {};
    TMessage message{kind, *code, std::string(text)};
    ReadPlace(line.substr(0, start), message);
    return message;
}

}  // namespace

void TFpcOutput::ReadLine(std::string_view line) {
    if (auto message = ReadMessage(line))
        return Report(std::move(*message));
    if (std::string_view text = line; text.starts_with('(')) {
        text.remove_prefix(1);
        if (const auto code = TakeCode(text))
            return ReadInformation(*code, text);
    }
    if (TrimView(line).empty())
        return;
    std::string real = FStage.WithRealNames(line);
    // A damaged form of the set, as the resource tool reports it.
    if (auto error = ReadToolError(real); error && FSources.Files.contains(error->FileName)) {
        FFailed = true;
        return FCallbacks.Msg(WithoutLine(std::move(*error)));
    }
    FToolOutput.push_back(std::move(real));
}

void TFpcOutput::ReadInformation(int code, std::string_view text) {
    if (code == CompilingFile) {
        FProgress.FileName = FStage.RealName(text.substr(text.find(' ') + 1));
        const auto file = FSources.Files.find(FProgress.FileName);
        const bool first = FCompiled.insert(FProgress.FileName).second;
        if (file == FSources.Files.end() && first)
            FOtherSources.push_back(FProgress.FileName);
        FProgress.Kind = TProgressKind::Compiling;
        FProgress.Lines = file == FSources.Files.end() ? 0 : file->second.Lines;
        if (first)
            FProgress.TotalLines += FProgress.Lines;
    } else if (code == LinesCompiled) {
        // "1234 lines compiled, 0.5 sec". fpc counts the line ends it read, and leaves out a source's last line that
        // has none, which the progress has shown as the line it reached: the count stays at least that of the sources.
        if (const auto lines = TryStrToInt(text.substr(0, text.find(' '))))
            FProgress.TotalLines = std::max(*lines, FProgress.TotalLines);
        return;
    } else if (code == LinkingFile || (code == CompilingResources && TrimView(text).ends_with(".or"))) {
        // A form's resource is compiled with its unit, among the units; the program's own resources, gathered into
        // one object file, only on the way to the linker.
        FProgress = {TProgressKind::Linking, FSources.MainSource, 0, FProgress.TotalLines};
    } else {
        return;
    }
    FToolOutput.clear();
    Cancelled();
}

void TFpcOutput::Report(TMessage message) {
    // A place inside a compiled unit, as of a generic class, is none that the user could mend.
    if (ContainsStr(message.FileName, ".ppu:") && message.Kind < TMessageKind::Error)
        return;
    if (!message.FileName.empty())
        message.FileName = FStage.RealName(message.FileName);
    message.Text = FStage.WithRealNames(message.Text);
    switch (message.Code) {
        case AppTypeIgnored:
        case UnknownWarningName:
        case ConfigurationStarts:
        case ConfigurationEnds: return;
        case UnitNotUsed:
            // The main source lists all of the project's units.
            if (message.FileName == FSources.MainSource)
                return;
            break;
        case CompilationAborted:
        case ErrorsInModule:
            if (FFailed)
                return;
            break;
        case LinkerFailed:
        case ResourceCompilerFailed: ReportToolOutput(); break;
        case IdentifierNotFound:
            if (const TStrings parts = Split(message.Text, "\""); parts.size() == 3)
                message.Text = Format("Undeclared identifier: '%s'", parts[1]);
            break;
    }
    FFailed |= message.Kind >= TMessageKind::Error;
    FCallbacks.Msg(message);
}

void TFpcOutput::ReportToolOutput() {
    for (auto& line : std::exchange(FToolOutput, {})) {
        // A call of a routine that is nowhere leads to the line that makes it.
        if (auto place = ReadLinkerPlace(line); place && FSources.Files.contains(place->FileName))
            FCallbacks.Msg(std::move(*place));
        else
            FCallbacks.Msg({.Text = std::move(line)});
    }
}

bool TFpcOutput::Cancelled() {
    return FCancelled = FCancelled || FCallbacks.Progress(FProgress);
}

bool TFpcOutput::Finish(int exitCode) {
    if (exitCode != 0 && !FFailed && !FCancelled) {
        ReportToolOutput();
        FCallbacks.Msg({TMessageKind::Fatal, 0, Format("The compiler ended with code %d", exitCode)});
    }
    return exitCode == 0 && !FFailed && !FCancelled;
}

}  // namespace ormic
