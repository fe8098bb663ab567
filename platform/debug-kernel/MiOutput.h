#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::mi {

/// A value of gdb's machine interface: a text, a tuple {name=value, …} or a list […].
class TValue {
public:
    enum class TKind { Text, Tuple, List };

    TValue() = default;
    explicit TValue(std::string text) : FKind(TKind::Text), FText(std::move(text)) {}
    static TValue Tuple() { return TValue(TKind::Tuple); }
    static TValue List() { return TValue(TKind::List); }

    TKind Kind() const { return FKind; }
    const std::string& Text() const { return FText; }
    /// The members of a tuple or list in order; list items may have names too ("frame={…}").
    const std::vector<std::pair<std::string, TValue>>& Items() const { return FItems; }
    /// Adds a member and answers it in its place.
    TValue& Add(std::string name, TValue value) { return FItems.emplace_back(std::move(name), std::move(value)).second; }

    /// The first member of that name, or nothing.
    const TValue* Find(std::string_view name) const;
    /// The text of a member, or the fallback.
    std::string Get(std::string_view name, std::string_view fallback = {}) const;

private:
    explicit TValue(TKind kind) : FKind(kind) {}

    TKind FKind = TKind::Text;
    std::string FText;
    std::vector<std::pair<std::string, TValue>> FItems;
};

enum class TRecordKind {
    Result,   // ^done, ^running, ^connected, ^error, ^exit
    Exec,     // *stopped, *running
    Status,   // +download
    Notify,   // =thread-created, =library-loaded …
    Console,  // ~"text"
    Target,   // @"text": output of the program
    Log,      // &"text"
    Prompt,   // (gdb)
    Other,    // anything else gdb or the program printed
};

struct TRecord {
    TRecordKind Kind = TRecordKind::Other;
    /// The token of the command that this result answers; 0 for none.
    uint64_t Token = 0;
    /// "done", "stopped", "thread-created" …; for stream records and others, the text itself.
    std::string Class;
    /// The results after the class, as one tuple.
    TValue Results = TValue::Tuple();
};

/// Reads one line of output (without its line end). Never throws: what it cannot read is TRecordKind::Other.
TRecord ParseRecord(std::string_view line);

/// A C string that gdb reads back as exactly this text: every argument that we send is one, so that no character of
/// it (a quote, a blank, a line break) can end the argument or the command.
std::string Quote(std::string_view text);
/// An argument of the commands that gdb splits into words itself (the program, its parameters). Throws EVornError for
/// a text with a line break, which those commands cannot take.
std::string QuoteWord(std::string_view text);
/// A parameter of the program, in the single quotes of the start-up line that gdb has the system's shell run:
/// the shell only starts the program and expands nothing. Throws EVornError for a text with a line break.
std::string QuoteParameter(std::string_view text);
/// Throws EVornError when the text holds a line break; what names it comes first in the message.
void CheckSingleLine(std::string_view what, std::string_view text);

/// Where a command looks: a thread, and one of its frames counted from the innermost; without a frame, the frame
/// that gdb has selected in that thread.
struct TScope {
    uint32_t Thread = 0;
    std::optional<uint32_t> Frame;
};
/// The command that evaluates an expression as it stands, quoted, at the scope given, else in gdb's own.
std::string EvaluateCommand(std::string_view expr, std::optional<TScope> at = {});
/// The command that runs one of gdb's console commands ("whatis X"), quoted, at the scope given, else in gdb's own.
std::string ConsoleCommand(std::string_view command, std::optional<TScope> at = {});

}  // namespace vorn::mi
