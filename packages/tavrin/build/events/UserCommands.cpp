/*
 * Runs the user's command lines in the shell and fills macro values into them beforehand.
 * RunUserCommands takes the lines in order and stops at the first that fails; RunCommand starts
 * the shell, passes output on to the message view and reports a failure. FillInShellWords works
 * apart from this: it walks through a command with a TShellContext, which tracks the open quotes
 * and substitutions, so that each value is quoted for the place where it lands.
 */
#include "tavrin/build/events/UserCommands.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/msbuild/OutputQueue.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {
namespace {

/// The end of a failed command's output mostly says why.
constexpr size_t LinesKeptForFailure = 20;

// Usable from any thread, because the message service is called through Synchronize. A null parent
// puts the line at the top level.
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
        // A background compile must not bring up the message view while the user is working.
        if (!GetBackgroundCompileActive())
            OpenMsgView(&LineBufferList().BuildGroup());
    });
}

// Answers false for a failure even when it counts as a warning; RunUserCommands decides what that
// means for the build.
bool RunCommand(const std::string& command, const TUserCommands& commands, const TOTAMessageRef& title) {
    const TOTAMessageRef parent = title ? AddLine(command, title) : nullptr;
    TOutputQueue output([&](std::string line) { AddLine(std::move(line), parent); });
    std::deque<std::string> tail;
    auto onLine = [&](std::string_view line) {
        if (commands.Capture)
            output.Add(std::string(line));
        // Kept even without Capture, so that a failure can show its output. Of 25 lines, the last
        // 20 remain.
        tail.emplace_back(line);
        if (tail.size() > LinesKeptForFailure)
            tail.pop_front();
    };
    // Doubles as the regular occasion to show waiting output. Progress is asked only on the
    // building thread, so elsewhere this does not cancel a command.
    auto cancelled = [&] {
        output.FlushIfDue();
        return IsBuildingThread() && ProgressMonitor().CheckCancelled();
    };

    TProcessResult result;
    try {
        result =
            RunProcess({.Arguments = {"/bin/sh", "-c", command}, .Directory = commands.Directory}, onLine, cancelled);
    } catch (const EOSError& error) {
        // The shell could not be started, so there is no output to attach.
        ReportFailure(error.Message(), {}, commands.FailureIsError);
        return false;
    }
    // Comes before the checks below, so that the output is shown even after a cancel and stands
    // ahead of the failure message.
    output.Flush();
    if (result.Cancelled)
        throw EAbort();
    if (result.ExitCode != 0)
        ReportFailure(Format("The command \"%s\" exited with code %d.", command, result.ExitCode), tail,
                      commands.FailureIsError);
    return result.ExitCode == 0;
}

/// The shell's reading of a command at some point in it: the quotes and substitutions open there, innermost last.
class TShellContext {
public:
    // Plain is not put on the stack; it stands for an empty one.
    enum class TKind { Plain, Single, Double, Backticks, Command, Parameter };

    /// Takes the next piece of the command that does not hold a macro, and answers its length.
    size_t Take(std::string_view command) {
        const TKind kind = Innermost();
        const char c = command.front();
        // Tested first, because within single quotes even a backslash is an ordinary character and
        // only the closing quote counts.
        if (kind == TKind::Single) {
            if (c == '\'')
                FOpen.pop_back();
            return 1;
        }
        // Takes the escaped character along, so that it opens or closes nothing. A backslash at
        // the very end is taken alone.
        if (c == '\\')
            return std::min<size_t>(2, command.size());
        if (c == '"') {
            kind == TKind::Double ? FOpen.pop_back() : Open(TKind::Double);
            return 1;
        }
        if (c == '`') {
            kind == TKind::Backticks ? FOpen.pop_back() : Open(TKind::Backticks);
            return 1;
        }
        if (command.starts_with("$(") || command.starts_with("${")) {
            Open(c == '$' && command[1] == '(' ? TKind::Command : TKind::Parameter);
            // Takes the bracket too, or it would be counted in Depth.
            return 2;
        }
        // Has to follow the tests above, which also hold inside double quotes; single quotes and
        // brackets mean nothing there.
        if (kind == TKind::Double)
            return 1;
        // Depth counts the plain brackets inside a "$(": in "$( (a) )" the first ")" brings it
        // from 1 to 0, and the second finds 0 and ends the substitution.
        if (c == '\'')
            Open(TKind::Single);
        else if (kind == TKind::Command && c == '(')
            ++FOpen.back().Depth;
        else if ((kind == TKind::Command && c == ')') || (kind == TKind::Parameter && c == '}'))
            FOpen.back().Depth-- == 0 ? FOpen.pop_back() : void();
        return 1;
    }

    /// The value as one piece of the word that is open here.
    std::string Quote(std::string_view value) const {
        std::string quoted = QuoteFor(WordKind(), value);
        // Each backquote around this place takes away one backslash before "\", "$" and "`".
        for (const TOpen& open : FOpen)
            if (open.Kind == TKind::Backticks)
                quoted = Escaped(quoted, "\\$`");
        return quoted;
    }

private:
    struct TOpen {
        TKind Kind;
        int Depth = 0;
    };

    void Open(TKind kind) { FOpen.push_back({kind}); }
    TKind Innermost() const { return FOpen.empty() ? TKind::Plain : FOpen.back().Kind; }

    /// A substitution starts a new command; a parameter's word is read as the text around it is.
    TKind WordKind() const {
        // In "${X:-$(NAME)}" within double quotes the parameter is passed over and the answer is
        // Double. In "$(echo $(NAME))" the command comes first, so the answer is Plain, whatever
        // quotes stand outside it.
        for (auto open = FOpen.rbegin(); open != FOpen.rend(); ++open)
            if (open->Kind != TKind::Parameter)
                return open->Kind == TKind::Single || open->Kind == TKind::Double ? open->Kind : TKind::Plain;
        return TKind::Plain;
    }
    bool InParameter() const { return Innermost() == TKind::Parameter; }

    static std::string Escaped(std::string_view text, std::string_view special) {
        std::string result;
        for (char c : text) {
            if (special.find(c) != special.npos)
                result += '\\';
            result += c;
        }
        return result;
    }

    // In single quotes, it's becomes it'\''s, which closes the quotes, adds an escaped one and
    // opens them again. In double quotes inside a parameter "}" is escaped as well, since it would
    // end the parameter. An empty value outside quotes yields nothing, not an empty argument.
    std::string QuoteFor(TKind kind, std::string_view value) const {
        const std::string_view closing = InParameter() ? "}" : "";
        if (kind == TKind::Single)
            return ReplaceStr(value, "'", R"('\'')");
        if (kind == TKind::Double)
            return Escaped(value, std::string("\"\\$`").append(closing));
        // Unquoted, the whole value goes in single quotes, the quotes it holds between them.
        return value.empty() ? std::string() : "'" + ReplaceStr(value, "'", R"('\'')") + "'";
    }

    std::vector<TOpen> FOpen;
};

}  // namespace

bool RunUserCommands(const TUserCommands& commands) {
    auto isBlank = [](const std::string& line) { return TrimView(line).empty(); };
    if (std::ranges::all_of(commands.Lines, isBlank))
        return true;
    // Runs on every way out from here, EAbort included, since the commands may have changed files.
    TFinally forget(InvalidateFileCache);
    if (IsBuildingThread()) {
        ProgressMonitor().SetAction("Executing:");
        ProgressMonitor().SetFileName(commands.Title);
    }
    const TOTAMessageRef title = EnvironmentOptions().ShowCommandLine.Value() ? AddLine(commands.Title) : nullptr;
    // After a failure the remaining lines are not run, even if it is only a warning and the answer
    // is true.
    for (const std::string& line : commands.Lines)
        if (!isBlank(line) && !RunCommand(Trim(line), commands, title))
            return !commands.FailureIsError;
    return true;
}

std::string FillInShellWords(std::string_view command, const TMacroLookup& valueOf) {
    std::string result;
    TShellContext context;
    while (!command.empty()) {
        // For "$(basename $(FILE))" the first ")" gives the name "basename $(FILE", which has no
        // value, so Take steps over "$(" and the inner "$(FILE)" is found later.
        const size_t close = command.starts_with("$(") ? command.find(')') : command.npos;
        if (auto value = close == command.npos ? std::nullopt : valueOf(command.substr(2, close - 2))) {
            // The value goes straight to the result, so a "$(" in it is not filled in again. The
            // context need not see it, because quoting leaves nothing open.
            result += context.Quote(*value);
            command.remove_prefix(close + 1);
            continue;
        }
        // Since Take steps over an escaped character, "\$(NAME)" is left as it stands.
        const size_t taken = context.Take(command);
        result += command.substr(0, taken);
        command.remove_prefix(taken);
    }
    return result;
}

std::string FillInShellWords(std::string_view command, const TTextMap<std::string>& values) {
    return FillInShellWords(command, [&values](std::string_view name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    });
}

}  // namespace tavrin
