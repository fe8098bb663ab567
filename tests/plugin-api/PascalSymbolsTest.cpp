/*
 * Checks the lookups between Pascal words and token codes in both directions. Words are found in
 * any case, anything unknown comes back as Ident, and a code leads back to a word that carries it.
 * A separate test covers which words are barred as names.
 */
#include "plugin-api/PascalSymbols.h"

#include <gmock/gmock.h>

namespace {

TEST(PascalSymbols, FindEveryReservedWordInAnyCaseAndNothingElse) {
    const struct {
        // The misses sit close to hits: "beginx" runs past a reserved word and "en" stops short of
        // "end", so matching a prefix is not enough.
        std::string_view Word;
        TToken Token;
    } cases[] = {
        {"begin", tk::Begin},
        {"BEGIN", tk::Begin},
        {"End", tk::End},
        {"implementation", tk::Implementation},
        {"resourcestring", tk::ResourceString},
        {"xor", tk::Keyword},
        {"do", tk::Keyword},
        {"threadvar", tk::ThreadVar},
        {"Private", tk::Private},
        {"operator", tk::Operator},
        {"beginx", tk::Ident},
        {"en", tk::Ident},
        {"e", tk::Ident},
        {"", tk::Ident},
        {"Größe", tk::Ident},
        {"\xC3\x84nd", tk::Ident},
        {"strict", tk::Ident},
        {"unitx", tk::Ident},
    };
    for (const auto& [word, token] : cases)
        EXPECT_EQ(FindPascalSymbol(word), token) << word;
}

TEST(PascalSymbols, EveryCodeNamesAWordThatHasIt) {
    for (TToken token : {tk::Array, tk::Of, tk::Procedure, tk::Function, tk::End, tk::Var, tk::Const, tk::String,
                         tk::Begin, tk::Class, tk::Interface, tk::Uses, tk::Object, tk::In, tk::For, tk::Until}) {
        const std::string_view name = FindSymbolName(token);
        // An empty name would look up as Ident, so the test stops here and shows the code instead.
        ASSERT_FALSE(name.empty()) << int(token);
        EXPECT_EQ(FindPascalSymbol(name), token) << name;
    }
    EXPECT_TRUE(FindSymbolName(tk::Ident).empty());
}

TEST(PascalSymbols, VisibilityWordsAndOperatorCanBeNames) {
    // Having a token of its own does not reserve a word: "private" yields tk::Private above, yet
    // may still name something.
    for (std::string_view name : {"private", "Protected", "PUBLIC", "published", "automated", "operator", "Caption"})
        EXPECT_FALSE(IsPascalReservedWord(name)) << name;
    for (std::string_view word : {"begin", "Type", "of", "nil", "inherited"})
        EXPECT_TRUE(IsPascalReservedWord(word)) << word;
}

}  // namespace
