/*
 * Turns a tool's parameter line into arguments in one pass from left to right. TExpander reads a
 * token, Expand finds the text that it stands for, asking ITransferState where needed, and Add
 * joins that text to the last argument or starts a new one. A syntax error leaves as EMacroSyntax
 * and an early end as TStop; ValidateCommand turns both into a number. Without a state the same
 * pass only checks the line, and WantedSaves runs it with a state that merely records.
 */
#include "tavrin/workbench/tools/TranUtil.h"

#include <array>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

// The order has to be that of the Macros table: Expand casts an index of the table to this type,
// so an entry is added or moved in both.
enum class TMacro {
    Col,
    Row,
    CurToken,
    Path,
    Name,
    NameOnly,
    Ext,
    EdName,
    Project,
    ExeName,
    HostName,
    Params,
    Prompt,
    Save,
    SaveAll,
    Marroww
};

constexpr std::array<TTransferMacro, 16> Macros = {{
    {"$COL", false, "Cursor column in topmost editor"},
    {"$ROW", false, "Cursor row in topmost editor"},
    {"$CURTOKEN", false, "Word at cursor in topmost editor"},
    {"$PATH", true, "Directory portion of parameter"},
    {"$NAME", true, "File name of parameter"},
    {"$NAMEONLY", true, "File name of parameter without extension"},
    {"$EXT", true, "File extension of parameter"},
    {"$EDNAME", false, "Expanded file name of topmost editor file"},
    {"$PROJECT", false, "Current project name"},
    {"$EXENAME", false, "Expanded name of project target"},
    {"$HOSTNAME", false, "Expanded name of executable run for project"},
    {"$PARAMS", false, "Command line parameters of program"},
    {"$PROMPT", true, "Prompt for information"},
    {"$SAVE", false, "Save current editor module"},
    {"$SAVEALL", false, "Save all modified modules"},
    {"$MARROWW", false, "Swiftel Debugger setup macro"},
}};

constexpr int LongestLiteral = 255;
constexpr std::string_view DefaultPrompt = "Enter run parameters";

// Both blanks part tokens, but ReadToken ends a token just at a space. A tab inside one stays
// there for SplitCommandLine.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

/// What one token stands for.
struct TValue {
    std::string Text;
    /// Split into words as a shell would: the line's own text, and the values that the user gives as a line.
    bool Split = false;
};

/// Ends the expansion early without an error.
struct TStop {
    int Result;
};

/// Reads a parameter line token by token, as the tools have always written it, and gathers the arguments.
class TExpander {
public:
    TExpander(std::string_view command, ITransferState* state) : FCommand(command), FState(state) {}

    // For "-o$NAME(src/a.c)" the first token is "-o", and the "$" behind it sets the glue. $NAME
    // then reads its parentheses itself and gives "a.c", which Add joins to "-oa.c". With a blank
    // after "-o" there would be two arguments.
    void Run(TStrings& arguments) {
        while (true) {
            // ReadToken looks for a space after a closing quote, but not for a tab; that one
            // cancels the glue here.
            const bool blank = SkipBlanks();
            if (blank)
                FGlue = false;
            const auto [token, glueNext] = ReadToken();
            // ReadToken takes nothing at the end of the line or at a parenthesis that belongs to
            // no macro, and either ends the reading.
            if (token.empty())
                return;
            Add(Expand(token), arguments);
            FGlue = glueNext;
        }
    }

private:
    // Counting from 1 keeps an error at the very start of the line apart from CommandValid, which
    // is 0.
    [[noreturn]] void Fail(std::string_view message) const {
        throw EMacroSyntax(message, static_cast<int>(FPosition) + 1);
    }

    bool SkipBlanks() {
        const size_t start = FPosition;
        while (FPosition < FCommand.size() && IsBlank(FCommand[FPosition]))
            ++FPosition;
        return FPosition > start;
    }

    /// The token, and whether the next one continues the same argument.
    std::pair<std::string, bool> ReadToken() {
        const size_t start = FPosition;
        // "$$" starts a literal "$" and what follows it.
        for (int dollars = 0; dollars < 2 && FPosition < FCommand.size() && FCommand[FPosition] == '$'; ++dollars)
            ++FPosition;
        char quote = 0;
        bool glue = false;
        while (FPosition < FCommand.size()) {
            const char c = FCommand[FPosition];
            // Inside quotes a space or "$" is part of the token, while a parenthesis is an error.
            // The closing quote ends the token, so "a b"c is read as two tokens that are glued
            // together.
            if (quote) {
                if (c == '(' || c == ')')
                    Fail("Missing closing quote");
                ++FPosition;
                if (c == quote) {
                    glue = FPosition < FCommand.size() && FCommand[FPosition] != ' ';
                    break;
                }
                continue;
            }
            if (c == ' ' || c == '(' || c == ')')
                break;
            if (c == '$') {
                glue = true;
                break;
            }
            if (c == '"' || c == '\'')
                quote = c;
            ++FPosition;
        }
        return {std::string(FCommand.substr(start, FPosition - start)), glue};
    }

    static std::string WithoutSingleQuotes(std::string token) {
        if (token.size() > 2 && token.front() == '\'' && token.back() == '\'')
            return token.substr(1, token.size() - 2);
        return token;
    }

    static std::string WithoutDoubleQuotes(std::string text) {
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return text.substr(1, text.size() - 2);
        return text;
    }

    void Expect(char c, std::string_view message) {
        if (FPosition >= FCommand.size() || FCommand[FPosition] != c)
            Fail(message);
        ++FPosition;
    }

    /// One token read as the argument of a macro, as the text that it stands for.
    std::string ReadArgument() {
        // The argument is one token and may itself be a macro, as in $NAMEONLY($EDNAME), which
        // gives "my file" for "/src/my file.cpp". Such a value is returned untouched, so its
        // blanks survive; text of the line is split first to shed its quotes.
        SkipBlanks();
        const auto [token, glue] = ReadToken();
        TValue value = Expand(token);
        if (!value.Split)
            return value.Text;
        const TStrings words = SplitCommandLine(value.Text);
        return Join(words, " ");
    }

    // Plain text, and a "$" by itself, is still to be split. "$$HOME" loses one "$" and stays
    // whole as "$HOME".
    TValue Expand(const std::string& token) {
        if (token.size() < 2 || token[0] != '$')
            return {token, true};
        if (token[1] == '$')
            return {token.substr(1, LongestLiteral)};
        const auto* macro = std::ranges::find_if(Macros, [&](const auto& m) { return SameText(m.Name, token); });
        // The whole token has to be a name, so "$COLS" is not $COL with an "S" behind it. Reading
        // already stands after the token: "$FOO" alone reports position 5.
        if (macro == Macros.end())
            Fail("Unknown macro command");
        return Macro(static_cast<TMacro>(macro - Macros.begin()));
    }

    TValue FileNamePart(TMacro macro) {
        Expect('(', "Missing open parenthesis");
        const std::string argument = WithoutDoubleQuotes(ReadArgument());
        Expect(')', "Missing close parenthesis");
        switch (macro) {
            case TMacro::Path: return {ExtractFilePath(argument)};
            case TMacro::Name: return {ExtractFileName(argument)};
            case TMacro::NameOnly: return {ChangeFileExt(ExtractFileName(argument), "")};
            default: return {ExtractFileExt(argument)};
        }
    }

    // $PROMPT("8080", 'Port number') offers 8080 under the text "Port number". Without the comma
    // the default text is used.
    TValue Prompt() {
        Expect('(', "Missing open parenthesis");
        const std::string value = ReadArgument();
        SkipBlanks();
        std::string prompt(DefaultPrompt);
        if (FPosition < FCommand.size() && FCommand[FPosition] == ',') {
            ++FPosition;
            SkipBlanks();
            prompt = WithoutSingleQuotes(ReadToken().first);
        }
        Expect(')', "Missing close parenthesis");
        // The syntax has been read to the end by now, so a mere check finds its errors without
        // asking the user.
        if (!FState)
            return {};
        const std::optional<std::string> answer = FState->Prompt(prompt, value);
        if (!answer)
            throw TStop{CommandAbandoned};
        return {*answer, true};
    }

    TValue Macro(TMacro macro) {
        // These cases come before the test for a state because a check needs them too: the macros
        // with parentheses have to read past them, or the rest of the line would be misread.
        switch (macro) {
            case TMacro::Path:
            case TMacro::Name:
            case TMacro::NameOnly:
            case TMacro::Ext: return FileNamePart(macro);
            case TMacro::Prompt: return Prompt();
            // Drops the arguments gathered so far and leaves the rest of the line unread, even in
            // a check.
            case TMacro::Marroww: throw TStop{CommandDebuggerSetup};
            default: break;
        }
        if (!FState)
            return {};
        switch (macro) {
            case TMacro::Col:
            case TMacro::Row: {
                const auto caret = FState->Caret();
                return {caret ? std::to_string(macro == TMacro::Col ? caret->first : caret->second) : ""};
            }
            case TMacro::CurToken: return {FState->CurrentToken()};
            case TMacro::EdName: return {FState->EditorFileName()};
            case TMacro::Project: return {FState->ProjectName()};
            case TMacro::ExeName: return {FState->ExeName()};
            case TMacro::HostName: return {FState->HostName()};
            case TMacro::Params: return {FState->RunParams(), true};
            case TMacro::Save:
            case TMacro::SaveAll:
                if (!(macro == TMacro::Save ? FState->Save() : FState->SaveAll()))
                    throw TStop{CommandAbandoned};
                return {};
            default: return {};
        }
    }

    // An empty value that is not glued adds no argument, so $COL without an editor leaves no gap.
    // Of a split value only the first word can be glued: "-D$PARAMS" with the parameters "a b"
    // gives "-Da" and "b".
    void Add(const TValue& value, TStrings& arguments) const {
        auto append = [&](const std::string& text) {
            if (FGlue && !arguments.empty())
                arguments.back() += text;
            else
                arguments.push_back(text);
        };
        if (!value.Split) {
            if (!value.Text.empty() || FGlue)
                append(value.Text);
            return;
        }
        const TStrings words = SplitCommandLine(value.Text);
        for (size_t index = 0; index < words.size(); ++index)
            if (index == 0)
                append(words[0]);
            else
                arguments.push_back(words[index]);
    }

    std::string_view FCommand;
    ITransferState* FState;
    // The next character to read, and also the place that Fail reports.
    size_t FPosition = 0;
    bool FGlue = false;
};

/// Notes the saves that a line asks for, and stands for nothing else.
class TSaveRecorder : public ITransferState {
public:
    TWantedSaves Wanted;

    std::optional<std::pair<int, int>> Caret() override { return {}; }
    std::string CurrentToken() override { return {}; }
    std::string EditorFileName() override { return {}; }
    std::string ProjectName() override { return {}; }
    std::string ExeName() override { return {}; }
    std::string HostName() override { return {}; }
    std::string RunParams() override { return {}; }
    // Accepts the value on offer. Answering nothing would count as a cancelled prompt and end the
    // line before a later $SAVE is seen.
    std::optional<std::string> Prompt(std::string_view, std::string_view value) override { return std::string(value); }
    bool Save() override { return Wanted.Current = true; }
    bool SaveAll() override { return Wanted.All = true; }
};

}  // namespace

std::span<const TTransferMacro> TransferMacros() {
    return Macros;
}

void FillMacroList(std::vector<std::pair<std::string, std::string>>& list) {
    for (const TTransferMacro& macro : Macros)
        list.emplace_back(macro.Name, macro.Description);
}

std::string GetMacroName(int index) {
    const TTransferMacro& macro = Macros.at(index);
    return std::string(macro.Name) + (macro.TakesArgument ? "()" : "");
}

int ValidateCommand(std::string_view command, TStrings* arguments, bool execute, ITransferState* state) {
    TStrings gathered;
    try {
        // Without a place for the arguments the state is left out too, so nothing is asked or
        // saved even if the caller passes one.
        TExpander(command, arguments ? state : nullptr).Run(gathered);
    } catch (const TStop& stop) {
        return stop.Result;
    } catch (const EMacroSyntax& error) {
        if (execute)
            MessageDlg(error.Message(), TMsgDlgType::Error);
        return error.Position;
    }
    // Reached only when the whole line was read; after an error or an early end the caller's list
    // is unchanged.
    if (arguments)
        *arguments = std::move(gathered);
    return CommandValid;
}

TWantedSaves WantedSaves(std::string_view command) {
    TSaveRecorder recorder;
    // Not used afterwards, but ValidateCommand would ignore the recorder without it.
    TStrings arguments;
    return ValidateCommand(command, &arguments, false, &recorder) == CommandValid ? recorder.Wanted : TWantedSaves();
}

}  // namespace tavrin
