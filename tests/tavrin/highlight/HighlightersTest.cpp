/*
 * Runs the highlighters registered with the manager over short texts and compares the colour code
 * of every byte with an expected picture. Coloured feeds a text line by line and carries the line
 * class from one line to the next, which is how comments, strings and directives go on across line
 * ends. Further tests feed random bytes and check how highlighters are registered and removed with
 * their package group. The tests share one manager, so a highlighter that a test adds has to be
 * taken out again.
 */
#include <gmock/gmock.h>

#include <random>

#include "base/Scope.h"
#include "edit-engine/Engine.h"
#include "plugin-api/PackageGroups.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/highlight/Highlighters.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/services/IDEServices.h"

using namespace tavrin;

namespace {

/// The IDE's highlighters, offered as at start-up, for the whole program.
THighlightManager& Highlighters() {
    // The static is filled on the first call and keeps a reference for the rest of the run. The
    // personality services are set up before the highlight manager, and the manager is asked for
    // after both.
    static const Ref<THighlightManager> manager = [] {
        InitPersonalityServices();
        InitHighlightMgr();
        return Service<THighlightManager>();
    }();
    return *manager;
}

/// One letter for each byte: blank, comment, reserved, identifier, symbol, string, number, float, octal, hex,
/// character, preprocessor, illegal, assembler, plain text; then tag, attribute name, value, script.
std::string Coloured(std::string_view language, std::string_view text) {
    // A code is an index into this table: 0 is a blank, 1 a comment, 14 plain text and 20 to 23
    // the markup letters. Codes 15 to 19 have no letter of their own and show as question marks.
    constexpr std::string_view Letters = " cRi.snfohCP!a_?????TNVS";
    auto& manager = Highlighters();
    const auto highlighter =
        manager.GetHighlighter(manager.LookupHighlighter(Concat({"Quorvel.Highlighter.", language})));
    TStrings lines;
    uint8_t lineClass = 0;
    for (const auto& line : Split(text, "\n")) {
        // Each byte starts as 15, which prints as a question mark. No expected picture has one, so
        // a byte that the highlighter leaves out fails the comparison.
        std::vector<uint8_t> codes(line.size(), 15);
        highlighter->Tokenize(lineClass, line, codes);
        // Tokenize needs the class with which the line starts, so the class for the next line is
        // worked out afterwards. Empty lines go through this step too: in "(* a", an empty line,
        // "b *)" the comment reaches the third line because the empty one passes the class on.
        lineClass = highlighter->TokenizeLineClass(lineClass, line);
        std::ranges::transform(codes, std::back_inserter(lines.emplace_back()),
                               [&](uint8_t code) { return Letters[code]; });
    }
    return Join(lines, "\n");
}

TEST(Highlighters, ColourEachLanguageAcrossLines) {
    // Text and picture match byte for byte, not character for character: "é" is two bytes in UTF-8
    // and takes two letters. For C++ "0 07 09 0xF" gives "n oo !! hhh", since 9 is no octal digit.
    // The same word may differ by language: TRUE is an identifier in C++ and C#, but reserved in
    // IDL and PHP.
    const struct {
        const char *language, *text, *expected;
    } cases[] = {
        // clang-format off
        {"Pascal", "x.type &begin 1..end 1.5 $F #13'a' é\xFF",
                   "i.iiii .iiiii n..RRR fff hh ssssss ii!"},
        {"Pascal", "{$R+} (* a\n\nb *) {c\n} // d",
                   "PPPPP cccc\n\ncccc cc\nc cccc"},
        {"Pascal", "property P\n read F; default;\nread",
                   "RRRRRRRR i\n RRRR i. RRRRRRR.\niiii"},
        {"Pascal", "asm mov 1\n@end: end x",
                   "RRR aaa a\naaaaa RRR i"},
        {"Pascal", "package P;\nrequires",
                   "RRRRRRR i.\nRRRRRRRR"},
        {"Cpp", "0 07 09 0xF 10i64 10i7 1.5f u8R\"a\\\"\" 'c' int # 0x",
                "n oo !! hhh nnnnn !!!! ffff ssssssss CCC RRR ! !!"},
        {"Cpp", " #if /*a*/ \\\nb // c\nd \"e\\\nf\" g",
                " PPPPcccccPP\nPPcccc\ni sss\nss i"},
        {"IDL", "in u\"a\" L\"a\"",
                "RR isss ssss"},
        {"C#", "@if @1 é 2m @\"a\"\"\nb\" c",
               "iii !n ii ff sssss\nss i"},
        // The C family: each dialect by its own reserved words, literal prefixes, numbers, continued lines and
        // characters past ASCII.
        {"Cpp", "class coclass foreach nullptr __int64 _Bool restrict TRUE null string",
                "RRRRR iiiiiii iiiiiii RRRRRRR RRRRRRR RRRRR RRRRRRRR iiii iiii iiiiii"},
        {"Cpp", "L\"a\" u\"b\" U'c' R\"d\" LR\"e\" u8\"f\" u8R\"g\" Lx\"h\" @\"i\" x\"j\"",
                "ssss ssss CCCC ssss sssss sssss ssssss iisss !sss isss"},
        {"Cpp", "0 0x 0xG 0x1Fu 017 018 1e 1e+5 1.5L .5f 5m 5d 10ul 10LLU 10u64 10i16 1_0",
                "n !!!!!! hhhhh ooo !!! !! ffff ffff fff !! !! nnnn nnnnn !!!!! nnnnn !!!"},
        {"Cpp", "a\\\nb \"s\\\nt\" 's\\\nu' /* c\n */ @ $ ` \x7F é \xC3 \xE2\x80\x83 x",
                "i!\ni sss\nss CCC\nCC cccc\nccc ! ! ! ! ii ! iii i"},
        {"Cpp", "  # define X /* a */ y \\\nz\n#include <a> // c\nw # v",
                "  PPPPPPPPPPPcccccccPPPP\nP\nPPPPPPPPPPPPPcccc\ni ! i"},
        {"Cpp", "a /* b\nc */ d // e\n\"f",
                "i cccc\ncccc i cccc\nss"},
        {"IDL", "class coclass foreach nullptr dispinterface FALSE false TRUE wstring longlong",
                "iiiii RRRRRRR iiiiiii iiiiiii RRRRRRRRRRRRR RRRRR iiiii RRRR RRRRRRR RRRRRRRR"},
        {"IDL", "L\"a\" u\"b\" U'c' R\"d\" u8\"e\" @\"f\" L'g'",
                "ssss isss iCCC isss iisss !sss CCCC"},
        {"IDL", "0 0x1F 017 018 1.5f 5m 5d 10ul 1e-2 .5",
                "n hhhh ooo !!! ffff !! !! nnnn ffff ff"},
        {"IDL", "\"a\\\nb\" é \xE2\x80\x83 \xC3 @x #a\n #b\nc # d",
                "sss\nss ii iii ! !i !i\n PP\ni ! i"},
        {"C#", "class coclass foreach nullptr null string stackalloc ushort TRUE __int64",
               "RRRRR iiiiiii RRRRRRR iiiiiii RRRR RRRRRR RRRRRRRRRR RRRRRR iiii iiiiiii"},
        {"C#", "L\"a\" u\"b\" @\"c\"\"d\" @\"e\nf\"\"\ng\" @class @1 a@b @ $ é \xE2\x80\x83 \xC3 x\xC3\xA9y",
               "ssss isss sssssss sss\nsss\nss iiiiii !n i!i ! ! ii     ! iiii"},
        {"C#", "0 0x1F 017 018 1.5f 5m 5M 5d 1.5m 10ul 10UL 1e5 .5d 1.5L",
               "n hhhh ooo !!! ffff ff ff ff ffff nnnn nnnn fff fff ffff"},
        {"C#", "\"a\\\nb\" 'c\\\nd' /* e\n*/ #region x\n  #endregion\\\ny",
               "sss\nisssss\niCCCCCC\n.. !iiiiii i\n  PPPPPPPPPPP\ni"},
        {"SQL", "select a--b 1.5e-3 '/*' /*\n*/ é",
                "RRRRRR i..i nnnnnn ssss cc\ncc ii"},
        {"JavaScript", "var a && & \"/*\"\nb /*\n*/",
                       "RRR i .. ! ssss\ni cc\ncc"},
        {"PHP", "TRUE true $a 'b\\'\nc' |",
                "RRRR iiii ii ssss\nss !"},
        {"INI", "[a b]\nk=v ; c",
                ".RRR.\ni.s ccc"},
        {"StyleSheet", "#a{color:#F0 url(a:b;c)}top @x",
                       "ii.RRRRR.hhh iii.sssss..RRR RR"},
        {"HTML", "<a b=\"c\nd\" e=1>x<!-- -- --><% y %>",
                 ".T N..V\nV. N.V._cccc cc cccSS S SS"},
        {"HTML", "<style a>p{\ntop:\"a\nb\"}</STYLE>top\ntop",
                 ".TTTTT N.i.\nRRR.ss\nss...TTTTT.___\n___"},
        // clang-format on
    };
    // Some words depend on what came before them. In the Pascal property case "read" is reserved
    // on the second line, inside the declaration, and a plain identifier on the third, after the
    // declaration has ended. The language and text are printed on a failure because the pictures
    // alone do not tell which case it was.
    for (const auto& [language, text, expected] : cases)
        EXPECT_EQ(Coloured(language, text), expected) << language << ": " << text;
}

TEST(Highlighters, GiveEveryByteOfAnyTextACode) {
    // Quotes, comment marks, brackets and broken UTF-8 are in the set because they switch a
    // highlighter's state.
    constexpr std::string_view Alphabet = "ae0x1 \t\"'\\/*(){}<>!-%#$@&.:;=[]\x80\xC3\xA9\x7F";
    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 random(1);
    for (int round = 0; round < 3000; ++round) {
        // The length runs from 0 to 11, so empty lines are tried as well.
        std::string line(random() % 12, '\0');
        // The range is one larger than the alphabet, so the literal's closing null is drawn too
        // and lines may hold null bytes. Reading it through data() is what makes that last index
        // valid.
        std::ranges::generate(line, [&] { return Alphabet.data()[random() % (Alphabet.size() + 1)]; });
        for (int index = 0; index < Highlighters().GetHighlighterCount(); ++index) {
            std::vector<uint8_t> codes(line.size(), 255);
            // The line class is any byte, including values that the highlighter may never hand out
            // itself. Tokenize has to cope with each of them.
            Highlighters().GetHighlighter(index)->Tokenize(random() % 256, line, codes);
            ASSERT_THAT(codes, testing::Each(testing::Ne(255))) << index << ": " << line;
        }
    }
}

TEST(HighlightManager, PlugInsReachTheOfferedManagerByItsGlobalName) {
    THighlightManager& offered = Highlighters();
    // The addresses are compared, for a plug-in must get the very same manager and not a second
    // one with its own registrations.
    EXPECT_EQ(HighlightManager(), &offered);
}

TEST(HighlightManager, APlugInsHighlighterGoesWithItsPackageAndReturnsUnderTheSameId) {
    // Its scan always throws. The editor's tokenizer has to catch that and colour the line as
    // plain text, so that a faulty plug-in does not stop the drawing.
    struct TFailing : TGenericHighlighter {
        TFailing() : TGenericHighlighter("Failing", "Failing") {}
        uint8_t Scan(uint8_t, TLineScanner&) override { throw std::runtime_error("fault"); }
    };
    auto& manager = Highlighters();
    // What is registered while this value is set belongs to package group 7. The old group returns
    // at the end of the test.
    const TScopedValue group(CurrentGroup, 7);
    manager.AddHighlighter(New<TFailing>());
    // The id is found although its letters differ in case from the registered ones.
    const uint8_t id = manager.GetSyntaxLangFromID("quorvel.highlighter.FAILING");
    // The single code starts at 0, a blank, so the plain text code below must have been written by
    // the call.
    std::vector<uint8_t> codes(1);
    EditKernel().FindTokenizer(id)->Tokenize(0, "a", codes);
    EXPECT_THAT(codes, testing::ElementsAre(scPlainText));

    // The notice for group 7 is what removes the highlighter; nothing here removes it directly.
    NotifyGroupChange().Send(7);
    EXPECT_EQ(manager.LookupHighlighter(id), -1);
    const int index = manager.AddHighlighter(New<TFailing>());
    // The index may change on a second registration, but the language id must not, since the id
    // taken before the removal is used here to find the new highlighter.
    EXPECT_EQ(manager.LookupHighlighter(id), index);
    // It goes with its package again: no later test meets it.
    NotifyGroupChange().Send(7);
    EXPECT_EQ(manager.LookupHighlighter(id), -1);
}

TEST(HighlightManager, SamplesShowTheirMarksOnTheRightLines) {
    for (uint8_t language : {slPascal, slCpp, slCSharp}) {
        const auto preview =
            As<IOTAHighlighterPreview>(Highlighters().GetHighlighter(Highlighters().LookupHighlighter(language)));
        // The marked line counts from 1 and the split lines from 0, hence the subtraction.
        EXPECT_THAT(SplitLines(preview->GetSampleText())[preview->GetMarkedLines().Error - 1],
                    testing::HasSubstr("Error line"));
    }
}

}  // namespace
