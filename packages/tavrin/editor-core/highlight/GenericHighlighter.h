#pragma once

#include <optional>

#include "edit-engine/Tokenizer.h"
#include "plugin-api/Highlighters.h"
#include "tavrin/editor-core/highlight/LineScanner.h"

namespace tavrin {

using namespace qvreditu;

/// The words of a language, separated by blanks. Their table is built when the first is looked up.
class TReservedWords {
public:
    enum class TCase { Ignored, Significant };

    TReservedWords(std::string_view words, TCase letterCase) : FWords(words), FCase(letterCase) {}

    /// scReservedWord or scIdentifier, for the token that was just taken.
    uint8_t CodeOf(const TLineScanner& line);

private:
    std::string_view FWords;
    TCase FCase;
    std::optional<TEkSymbolTable> FTable;
};

/// The base of the built-in highlighters. One scan gives both the codes and the class, so the two cannot disagree.
class TGenericHighlighter : public virtual IOTAHighlighter {
public:
    TGenericHighlighter(std::string_view language, std::string_view name) : FLanguage(language), FName(name) {}

    std::string GetIDString() override { return Concat({"Quorvel.Highlighter.", FLanguage}); }
    std::string GetName() override { return std::string(FName); }
    void Tokenize(uint8_t startClass, std::string_view line, std::span<uint8_t> codes) override;
    uint8_t TokenizeLineClass(uint8_t startClass, std::string_view line) override;
    /// Answers for the preview interfaces, if the language has a sample.
    bool QueryDelegates(TInterfaceQuery& query) override;
    /// As the engine's tokenizers do; nothing where the language cannot.
    std::optional<TScanPoint> ScanOn(std::string_view line, TScanPoint from, size_t until, size_t spacing,
                                     std::span<uint8_t> codes, std::vector<TScanPoint>& points);

protected:
    /// Paints the whole line, and answers the class of the next.
    virtual uint8_t Scan(uint8_t startClass, TLineScanner& line) = 0;
    /// Goes on with the scan of the line from a point of it, for a language that can.
    virtual std::optional<TScanPoint> ScanFrom(TScanPoint, size_t /*until*/, size_t /*spacing*/,
                                               std::vector<TScanPoint>& /*points*/, TLineScanner&) {
        return std::nullopt;
    }

private:
    std::string_view FLanguage;
    std::string_view FName;
};

}  // namespace tavrin
