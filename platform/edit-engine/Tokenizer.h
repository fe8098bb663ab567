#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edit-engine/Types.h"

namespace qvreditu {

/// What a byte is, as an index into the editor's colours. Highlighters may use further codes.
enum TSyntaxCode : uint8_t {
    scWhiteSpace = 0,
    scComment,
    scReservedWord,
    scIdentifier,
    scSymbol,
    scString,
    scNumber,
    scFloat,
    scOctal,
    scHex,
    scCharacter,
    scPreprocessor,
    scIllegal,
    scAssembler,
    scPlainText,
    scFoldedCode = 39,
};

/// Words that all get one syntax code.
class TEkSymbolTable {
public:
    TEkSymbolTable(std::span<const std::string_view> words, bool caseSignificant, uint8_t syntaxCode = scReservedWord);

    bool Contains(std::string_view word) const;
    uint8_t SyntaxCode() const { return FSyntaxCode; }

private:
    bool Less(std::string_view a, std::string_view b) const;

    std::vector<std::string> FWords;
    bool FCaseSignificant;
    uint8_t FSyntaxCode;
};

/// Reads words separated by blanks. A word "[Name]" starts a table with the code that `names` gives for that name;
/// words under no name, or under an unknown one, are skipped.
std::vector<TEkSymbolTable> EkBuildTables(std::string_view text, const std::map<std::string, uint8_t>& names,
                                          bool caseSensitive);

/// Colours the lines of one language. A line's class is the tokenizer's own note of what is still open at the
/// line's start, 0 for nothing. The engine keeps the classes and asks only about lines up to the last one shown.
class TTokenizer {
public:
    explicit TTokenizer(std::vector<TEkSymbolTable> symTables = {}) : FSymTables(std::move(symTables)) {}
    virtual ~TTokenizer() = default;

    /// Gives each byte of the text a code. The text has no line end, and may be only the start of a long line.
    virtual void Tokenize(uint8_t startClass, std::string_view text, std::span<uint8_t> codes) = 0;
    /// The class of the line after this one.
    virtual uint8_t CalcLineClass(uint8_t startClass, std::string_view text) = 0;
    /// Goes on with the scan of a whole line from a point that a scan of it noted, giving codes to the bytes that it
    /// passes, up to the first token that starts at or past `until`, or the line's end; on the way it notes a point
    /// about every `spacing` bytes. Answers where it stopped, or nothing if it cannot go on from inside a line.
    virtual std::optional<TScanPoint> ScanOn(std::string_view line, TScanPoint from, size_t until, size_t spacing,
                                             std::span<uint8_t> codes, std::vector<TScanPoint>& points);

    /// The code of the first table that lists the word, else scIdentifier.
    uint8_t FindReservedSymbol(std::string_view word) const;

private:
    std::vector<TEkSymbolTable> FSymTables;
};

/// The tokenizers by the syntax id of the language that each colours. A buffer finds its own here when its id is set.
class TTokenizers {
public:
    /// In the place of one registered before under that id.
    TTokenizer& Register(uint8_t syntaxLang, std::shared_ptr<TTokenizer> tokenizer);
    bool IsRegistered(uint8_t syntaxLang) const { return FTokenizers.contains(syntaxLang); }
    /// Null when none is registered.
    std::shared_ptr<TTokenizer> Find(uint8_t syntaxLang) const;
    void ForEach(const std::function<void(uint8_t syntaxLang, TTokenizer&)>& visit) const;

private:
    std::map<uint8_t, std::shared_ptr<TTokenizer>> FTokenizers;
};

}  // namespace qvreditu
