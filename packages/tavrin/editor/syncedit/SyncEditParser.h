#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/SyncEdit.h"
#include "tavrin/editor-core/kernel/EK.h"

/// Reading a region of text into the words that sync edit links. No windows, no buffers: text in, symbols out.
namespace tavrin {

enum class TSyncToken : uint8_t { End, Symbol, String, Integer, Float, WideString, Other };

/// Splits UTF-8 text into symbols, strings, numbers and single characters. It knows no comments, so a word in a
/// comment is a word like any other. A quoted run that a line end interrupts simply ends there.
class TSyncEditParser {
public:
    /// `cStyleStrings`: a backslash before the quote keeps a quoted run open.
    explicit TSyncEditParser(std::string_view text, bool cStyleStrings = false);

    TSyncToken NextToken();
    TSyncToken Token() const { return FToken; }
    /// Of a symbol or a number: its bytes. Of a string, nothing.
    std::string_view TokenString() const;
    /// 1-based line of the current token.
    int SourceLine() const { return FSourceLine; }
    /// 0-based byte column of the current token in its line.
    int LinePos() const { return static_cast<int>(FTokenStart - FLineStart); }
    /// The suffix letter of a floating-point number, or 0.
    char FloatType() const { return FFloatType; }

private:
    void SkipBlanks();
    size_t IdentifierCharLength(size_t at) const;
    void ScanString();
    void ScanNumber();

    std::string_view FText;
    bool FCStyleStrings;
    size_t FPos = 0;
    size_t FTokenStart = 0;
    size_t FLineStart = 0;
    int FSourceLine = 1;
    TSyncToken FToken = TSyncToken::End;
    char FFloatType = 0;
};

/// Finds the names that a delimiter encloses on both sides, as "$name$" with the default delimiter "$", in UTF-8
/// text; the text between them is passed over. Offsets are bytes from the start of the text.
class TSyncEditTemplateParser {
public:
    /// An empty delimiter is "$".
    explicit TSyncEditTemplateParser(std::string_view text, std::string_view delimiter = {});

    /// 0 at the end of the text and for a name left open there, 1 for a name, otherwise the byte at which the
    /// delimiter stopped matching.
    int NextToken();
    int Token() const { return FToken; }
    /// Of a name: the name alone.
    std::string_view TokenString() const;
    size_t TokenStart() const { return FTokenStart; }
    size_t TokenEnd() const { return FPos; }
    /// 1-based line of the current token.
    int SourceLine() const { return FSourceLine; }
    const std::string& Delimiter() const { return FDelimiter; }
    void SetDelimiter(std::string_view delimiter) { FDelimiter = delimiter.empty() ? "$" : std::string(delimiter); }

private:
    /// Moves, a character at a time, to the next place where the delimiter may start.
    void SeekDelimiter();
    /// Nothing when it matches there, else the first byte that does not (0 at the end of the text); the position
    /// moves past what was compared.
    std::optional<int> MatchDelimiter();

    std::string_view FText;
    std::string FDelimiter;
    size_t FPos = 0;
    size_t FTokenStart = 0;
    int FSourceLine = 1;
    int FToken = 0;
};

/// One linked word of a sync run: its text and the start of each occurrence.
struct TSyncSymbol {
    std::string FSymbol;
    std::vector<TCharPos> Locations;
    /// The width of the text in screen columns.
    int DisplayWidth = 0;
    /// For each location, its entry in the run's tracker, or -1.
    std::vector<int> TrackIndecies;
    /// The start of the active occurrence kept from before an insertion at its very start; line 0 for none.
    TCharPos TempPos;
    /// The caret is in one of its occurrences.
    bool Active = false;
};

void SetSymbolText(TSyncSymbol& symbol, std::string_view text);

struct TSyncParseOptions {
    bool CaseSensitive = false;
    /// A backslash before the quote keeps a quoted run open.
    bool CStyleStrings = true;
    /// A word for which this answers true is never linked.
    std::function<bool(std::string_view)> IsExcluded;
    /// Stop at the first word seen twice.
    bool CheckOnly = false;
};

struct TSyncParseResult {
    /// In the order of their first occurrence; each with its locations in text order.
    std::vector<TSyncSymbol> Symbols;
    /// Some word occurs twice.
    bool Found = false;
};

/// How a file is read for its personality's trait, which may be null: without one, words are linked whatever their
/// case and quoted text knows backslash escapes; with one, both follow whether the language tells case apart.
TSyncParseOptions SyncParseOptionsFor(const Ref<ISyncEditIdentifierExclusionTrait>& trait, bool checkOnly);

/// The identifiers of `text`, which starts at `start` in the buffer.
TSyncParseResult ParseSyncIdentifiers(std::string_view text, TCharPos start, const TSyncParseOptions& options);

}  // namespace tavrin
