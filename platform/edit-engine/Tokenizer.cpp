/*
 * Finds the syntax codes of keywords and keeps the tokenizers by language id. EkBuildTables turns
 * one text of headed word lists into symbol tables, which a tokenizer is given on construction and
 * FindReservedSymbol then searches in order. The sort in a table's constructor and the binary
 * search in Contains share Less, so a change of the order has to hold for both.
 */
#include "edit-engine/Tokenizer.h"

#include <algorithm>

#include "base/Text.h"

namespace qvreditu {

TEkSymbolTable::TEkSymbolTable(std::span<const std::string_view> words, bool caseSignificant, uint8_t syntaxCode)
    : FWords(words.begin(), words.end()), FCaseSignificant(caseSignificant), FSyntaxCode(syntaxCode) {
    std::ranges::sort(FWords, [this](std::string_view a, std::string_view b) { return Less(a, b); });
}

/// By length first, which settles most comparisons without a look at the letters.
bool TEkSymbolTable::Less(std::string_view a, std::string_view b) const {
    if (a.size() != b.size())
        return a.size() < b.size();
    // Without case, both sides are folded as they are compared; the stored words keep their
    // spelling.
    return FCaseSignificant ? a < b : std::ranges::lexicographical_compare(a, b, {}, AsciiLower, AsciiLower);
}

bool TEkSymbolTable::Contains(std::string_view word) const {
    return std::binary_search(FWords.begin(), FWords.end(), word,
                              [this](std::string_view a, std::string_view b) { return Less(a, b); });
}

std::vector<TEkSymbolTable> EkBuildTables(std::string_view text, const std::map<std::string, uint8_t>& names,
                                          bool caseSensitive) {
    constexpr std::string_view blanks = " \t\r\n";
    std::map<uint8_t, std::vector<std::string_view>> wordsByCode;
    std::vector<std::string_view>* words = nullptr;
    // After the last word `end` may be npos; the next search then finds nothing, which ends the
    // loop.
    for (size_t start, end = 0; (start = text.find_first_not_of(blanks, end)) != text.npos;) {
        end = text.find_first_of(blanks, start);
        std::string_view word = text.substr(start, end - start);
        if (word.starts_with('[') && word.ends_with(']')) {
            auto name = names.find(std::string(word.substr(1, word.size() - 2)));
            // Two names with one code share a list, and an unknown name clears `words` so that
            // what follows it is dropped. The pointer stays valid while std::map takes in more
            // codes.
            words = name == names.end() ? nullptr : &wordsByCode[name->second];
        } else if (words) {
            words->push_back(word);
        }
    }
    std::vector<TEkSymbolTable> tables;
    // The map runs by rising code, so FindReservedSymbol gives a word listed under both 2 and 5
    // the code 2.
    for (const auto& [code, list] : wordsByCode)
        tables.emplace_back(list, caseSensitive, code);
    return tables;
}

std::optional<TScanPoint> TTokenizer::ScanOn(std::string_view, TScanPoint, size_t, size_t, std::span<uint8_t>,
                                             std::vector<TScanPoint>&) {
    return std::nullopt;
}

uint8_t TTokenizer::FindReservedSymbol(std::string_view word) const {
    for (const TEkSymbolTable& table : FSymTables) {
        if (table.Contains(word))
            return table.SyntaxCode();
    }
    return scIdentifier;
}

TTokenizer& TTokenizers::Register(uint8_t syntaxLang, std::shared_ptr<TTokenizer> tokenizer) {
    return *(FTokenizers[syntaxLang] = std::move(tokenizer));
}

std::shared_ptr<TTokenizer> TTokenizers::Find(uint8_t syntaxLang) const {
    auto found = FTokenizers.find(syntaxLang);
    return found == FTokenizers.end() ? nullptr : found->second;
}

void TTokenizers::ForEach(const std::function<void(uint8_t, TTokenizer&)>& visit) const {
    for (const auto& [syntaxLang, tokenizer] : FTokenizers)
        visit(syntaxLang, *tokenizer);
}

}  // namespace qvreditu
