#include <thread>

#include "MarkedSource.h"
#include "base/Format.h"
#include "compiler/CompilerModes.h"
#include "pellam/source-model/parsing/MethodText.h"
#include "pellam/source-model/parsing/Routines.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/code/CodeManager.h"
#include "tavrin/services/IDEServices.h"

namespace pellam {
namespace {

using namespace std::string_literals;

struct TStarted : TPascalScanner {
    explicit TStarted(std::string text) {
        StartScannerString(std::move(text));
        TokenToSymbol();
    }
};

/// The tokens with a blank between them, reserved words in brackets.
std::string Tokens(TPascalScanner&& scanner) {
    TStrings tokens;
    for (; scanner.Token() != tk::EndOfFile; scanner.NextSymbol()) {
        const std::string text = scanner.GetTokenIdent();
        tokens.push_back(FindSymbolName(scanner.Token()).empty() ? text : "[" + text + "]");
    }
    return Join(tokens, " ");
}

struct TCase {
    std::string Text, Expected;
};

TEST(PascalScanner, SplitsTokens) {
    const TCase cases[] = {
        {"Self.Type &begin END.", "Self . Type begin [END] ."},
        {"1.5 a..b $FF#13", "1 . 5 a .. b $FF #13"},
        {"'It''s' 'open\nx", "'It''s' 'open x"},
        {"a{b}c(*d*)e(*)*)f/g//h\ni//j", "a c e f / g i"},
        {"a { never closed", "a"},
        {"\xEF\xBB\xBFunit Größe;", "[unit] Größe ;"},
        {"'caf\xE9' {\xE9} x\xE9;\xF0", "'caf\xE9' x\xE9 ; \xF0"},  // Not UTF-8: no closer may be swallowed.
        {"a\0b"s, "a b"},
        {std::string(40000, 'a') + " b", std::string(40000, 'a') + " b"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Tokens(TStarted(text)), expected);
}

TEST(PascalScanner, SeesWhatTheCompilerSees) {
    const TCase cases[] = {
        {"{$IFDEF LINUX}a{$ELSE}b{$ENDIF} {$ifdef MSWINDOWS}c{$endif} (*$IFNDEF CLR*)d(*$ENDIF*)", "a d"},
        {"{$IFDEF X}{$DEFINE Y}{$ENDIF}{$IFDEF Y}a{$ENDIF}b", "b"},
        {"{$DEFINE x}{$IF defined(X)}a{$IFEND}{$UNDEF X}{$IFDEF X}b{$ENDIF}", "a"},
        {"{$IFDEF X}{$IFDEF A}a{$ELSE}b{$ENDIF}c{$ELSE}d{$ENDIF}", "d"},
        {"{$IFDEF X}{$IFOPT R+}a{$ELSE}b{$ENDIF}c{$ENDIF}d", "d"},
        {"{$ENDIF}a{$IFDEF X}'{$ENDIF}' b", "a"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Tokens(TStarted(text)), expected) << text;
}

/// The row with the compiler's own names of its modes put in, as its help gives them: %Sd% and %So% for the modes
/// that its -Sd and -So switches select, %SdSymbol% and %SoSymbol% for the symbols that those define, %Plain% for
/// the mode that leaves the long strings as they were.
std::string InCompilerModes(std::string text) {
    const ormic::TCompilerModes& modes = ormic::CompilerModes();
    const ormic::TCompilerMode* sd = modes.SelectedBy('d');
    const ormic::TCompilerMode* so = modes.SelectedBy('o');
    const auto plain = std::ranges::find_if(modes.Modes(), [](const auto& mode) { return !mode.LongStrings; });
    if (!sd || !so || plain == modes.Modes().end() || sd->Symbols.empty() || so->Symbols.empty())
        throw Exception("The compiler's help lists no modes");
    for (const auto& [placeholder, name] :
         {std::pair{"%SdSymbol%", sd->Symbols.front()}, std::pair{"%SoSymbol%", so->Symbols.front()},
          std::pair{"%Sd%", sd->Name}, std::pair{"%So%", so->Name}, std::pair{"%Plain%", plain->Name}})
        text = ReplaceStr(text, placeholder, name);
    return text;
}

/// Each row was compiled by fpc 3.2.2 for Linux on x86-64, which compiled the branches that the row expects.
TEST(PascalScanner, EvaluatesConditionsAsTheCompilerDoes) {
    const TCase cases[] = {
        {"{$IF defined(LINUX)}a{$ELSE}b{$ENDIF}", "a"},
        {"{$IF FPC_FULLVERSION>=30200}a{$ENDIF}{$IF NOT DEFINED(NOPE)}b{$ENDIF}", "a b"},
        {"{$IF defined(UNIX) and not defined(DARWIN)}a{$ENDIF}{$IF defined(cpux86_64)}b{$ENDIF}", "a b"},
        // The mode that fpc -Sd starts in, and those that a file names, by their symbols and their Integer and Char.
        {"{$IFDEF %SdSymbol%}a{$ENDIF}{$IF SizeOf(Integer) = 4}b{$ENDIF}{$IF SizeOf(Char) = 1}c{$ENDIF}", "a b c"},
        {"{$mode objfpc}{$IFDEF %SdSymbol%}a{$ENDIF}{$IFDEF FPC_OBJFPC}b{$ENDIF}{$IF SizeOf(Integer) = 4}c{$ENDIF}",
         "b c"},
        {"{$mode fpc}{$IFDEF %SdSymbol%}a{$ENDIF}{$IF SizeOf(Integer) = 2}b{$ELSE}c{$ENDIF}", "b"},
        {"{$mode %So%}{$IFDEF %SoSymbol%}a{$ENDIF}{$IF SizeOf(Integer) = 2}b{$ENDIF}", "a b"},
        {"{$mode iso}{$IFDEF FPC_ISO}a{$ENDIF}{$IF SizeOf(Integer) = 4}b{$ENDIF}", "a b"},
        {"{$mode %Sd%unicode}{$IFDEF %SdSymbol%}a{$ENDIF}{$IFDEF FPC_UNICODESTRINGS}b{$ENDIF}"
         "{$IF SizeOf(Char) = 2}c{$ENDIF}",
         "a b c"},
        {"{$mode objfpc}{$modeswitch unicodestrings}{$IF SizeOf(Char) = 2}a{$ENDIF}{$modeswitch unicodestrings-}"
         "{$IFDEF FPC_UNICODESTRINGS}b{$ENDIF}",
         "a"},
        {"{$IF SizeOf(ShortString) = 256}a{$ENDIF}{$IF SizeOf(Real) = 8}b{$ENDIF}{$IF SizeOf(PChar) = 8}c{$ENDIF}",
         "a b c"},
        {"{$if Defined(MSWINDOWS)}a{$else}b{$endif}", "b"},
        {"{$mode %Plain%}{$IF undefined MSWINDOWS and not defined CPU386}a{$ENDIF}", "a"},
        {"{$IF defined(FPC) and (FPC_FULLVERSION < 30000)}a{$ELSEIF FPC_FULLVERSION >= 30200}b{$ELSE}c{$ENDIF}", "b"},
        {"{$IF FPC_VERSION = 3}a{$IFEND}{$IF FPC_RELEASE > 2}b{$IFEND}{$IF FPC_PATCH >= 2}c{$IFEND}", "a c"},
        {"{$IF FPC_VERSION >= 3.0}a{$ENDIF}{$IF FPC_FULLVERSION >= 030202}b{$ENDIF}", "a b"},
        {"{$IF 1 = 2}a{$ELSEIF 2 = 2}b{$ELSEIF 3 = 3}c{$ELSE}d{$IFEND}", "b"},
        {"{$IF 1 = 2}a{$ELSEIF 2 = 3}b{$ELSE}c{$ENDIF}", "c"},
        // Precedence as in Pascal: NOT binds tightest, then AND, then OR and XOR, then comparisons.
        {"{$IF not defined(X) xor true}a{$ELSE}b{$ENDIF}", "b"},
        {"{$IF 2 + 3 * 4 = 14}a{$ENDIF}{$IF 10 div 3 = 3}b{$ENDIF}{$IF 5 mod 3 = 2}c{$ENDIF}", "a b c"},
        {"{$IF (1 shl 4) = $10}a{$ENDIF}{$IF (1 xor 1) = 0}b{$ENDIF}{$IF 2 in [1, 2]}c{$ENDIF}", "a b c"},
        {"{$IF FPC_FULLVERSION > 30000 = true}a{$ENDIF}", "a"},
        {"const C = 1; {$IF sizeof(Pointer) = 8}a{$ENDIF}", "[const] C = 1 ; a"},
        {"{$IF 'abc' = 'abc'}a{$ENDIF}{$IF 'b' >= 'a'}b{$ENDIF}", "a b"},
        // What the compiler rejects (a symbol without a value, a type mismatch, a unary minus) takes no branch.
        {"{$DEFINE X}{$IF X}a{$ELSE}b{$ENDIF}", "b"},
        {"{$IF Unknown}a{$ELSEIF FPC_VERSION = '3'}b{$ELSE}c{$ENDIF}", "c"},
        {"{$IF -1 < 0}a{$ELSE}b{$ENDIF}", "b"},
        {"{$MACRO ON}{$DEFINE M := 7}{$IF M = 7}a{$ENDIF}{$UNDEF M}{$IF M = 7}b{$ENDIF}", "a"},
        {"type TFoo = Integer; {$IF declared(TFoo)}a{$ENDIF} {$IF declared(Bar)}b{$ENDIF} procedure Bar; "
         "{$IF declared(Bar) and not declared(Nothing)}c{$ENDIF}",
         "[type] TFoo = Integer ; a [procedure] Bar ; c"},
        {"const C = 5; S = 'lin'; B = True; {$IF C > 3}a{$ENDIF}{$IF C = 6}b{$ENDIF}{$IF S = 'lin'}c{$ENDIF}"
         "{$IF B}d{$ENDIF}",
         "[const] C = 5 ; S = 'lin' ; B = True ; a c d"},
        // The switches, as fpc starts them under -Sd, as the unit sets them, and as its mode sets them.
        {"{$IFOPT R+}a{$ELSE}b{$ENDIF}{$IFOPT I+}c{$ENDIF}{$IFOPT H+}d{$ENDIF}{$IFOPT X-}e{$ENDIF}", "b c d"},
        {"{$R+,Q+}{$IFOPT R+}a{$ENDIF}{$IFOPT Q+}b{$ENDIF}"
         "{$RANGECHECKS OFF}{$IFOPT R-}c{$ENDIF}{$q-}{$IFOPT Q-}d{$ENDIF}",
         "a b c d"},
        {"{$H+}{$mode extendedpascal}{$IFOPT H-}a{$ENDIF}{$H+}{$mode %Plain%}{$IFOPT H+}b{$ENDIF}", "a b"},
        {"{$mode objfpc}{$IFOPT H-}a{$ENDIF}{$H+}{$IFOPT H+}b{$ENDIF}{$IFOPT V-}c{$ENDIF}{$IFOPT I+}d{$ENDIF}",
         "a b d"},
        // Switches set in skipped code stay as they were; a switch without its state is no condition.
        {"{$IFDEF X}{$R+}{$ENDIF}{$IFOPT R-}a{$ENDIF}{$IFOPT R}b{$ENDIF}", "a"},
        // Nesting: a branch inside skipped code is never taken, and ELSEIF after a taken branch is skipped.
        {"{$IFDEF X}{$IF true}a{$ELSEIF true}b{$ELSE}c{$ENDIF}d{$ELSE}e{$ENDIF}", "e"},
        {"{$IF true}{$IF false}a{$ELSEIF true}b{$IFEND}c{$ELSEIF true}d{$ELSE}e{$IFEND}f", "b c f"},
        {"{$mode %Plain%}{$IFC defined(FPC)}a{$ELIFC true}b{$ELSEC}c{$ENDC}", "a"},
    };
    for (const auto& [row, expected] : cases) {
        const std::string text = InCompilerModes(row);
        EXPECT_EQ(Tokens(TStarted(text)), expected) << text;
    }
}

/// Compiled units as a finder of their names tells them: Later's are still being read.
struct TFakeUnitNames {
    TFakeUnitNames() {
        SetUnitNamesFinder(New<TUnitNamesFunction>([](std::string_view unit,
                                                      std::string_view) -> std::shared_ptr<const TTextSet> {
            if (SameText(unit, "Later"))
                return nullptr;
            const TTextMap<TTextSet> known{
                {"System", {"TObject", "Integer"}}, {"objpas", {"TEndian"}}, {"SysUtils", {"Exception", "FreeAndNil"}}};
            const auto found = known.find(unit);
            return std::make_shared<const TTextSet>(found == known.end() ? TTextSet{} : found->second);
        }));
    }
    ~TFakeUnitNames() { SetUnitNamesFinder(nullptr); }
};

/// fpc 3.2.2 took these branches, under -Sd and in the units that the rows name.
TEST(PascalScanner, KnowsWhatSystemAndTheUsedUnitsDeclare) {
    const TFakeUnitNames names;
    const struct {
        std::string_view Text, Expected;
        bool Awaits = false;
    } cases[] = {
        {"{$IF declared(TObject)}a{$ELSE}b{$ENDIF}{$IF declared(System.TObject)}c{$ENDIF}", "a c"},
        // objpas only in the modes that use it.
        {"{$IF declared(TEndian)}a{$ENDIF}{$mode tp}{$IF declared(TEndian)}b{$ENDIF}", "a"},
        {"{$IF declared(Exception)}a{$ENDIF} uses Classes in 'c.pas', SysUtils; {$IF declared(Exception)}b{$ENDIF}"
         "{$IF declared(SysUtils.FreeAndNil) and not declared(Classes.FreeAndNil)}c{$ENDIF}",
         "[uses] Classes [in] 'c.pas' , SysUtils ; b c"},
        {"{$IF declared(Nothing)}a{$ELSE}b{$ENDIF}", "b"},
        // A unit that is still being read declares nothing yet, and the scan says that it may go otherwise later.
        {"uses Later; {$IF declared(Soon)}a{$ELSE}b{$ENDIF}", "[uses] Later ; b", true},
        {"uses Later; {$IF declared(TObject)}a{$ENDIF}", "[uses] Later ; a", true},
    };
    for (const auto& [text, expected, awaits] : cases) {
        TStarted scanner{std::string(text)};
        EXPECT_EQ(Tokens(std::move(scanner)), expected) << text;
        EXPECT_EQ(scanner.AwaitsUnitNames(), awaits) << text;
    }
}

/// Each row was compiled by fpc 3.2.2, which read the macros so.
TEST(PascalScanner, ExpandsMacrosAsTheCompilerDoes) {
    const TCase cases[] = {
        {"{$MACRO ON}{$DEFINE extdecl := cdecl}procedure P; extdecl;", "[procedure] P ; cdecl ;"},
        {"{$DEFINE extdecl := cdecl}procedure P; extdecl;", "[procedure] P ; extdecl ;"},  // without MACRO ON
        {"{$MACRO ON}{$DEFINE maybe_packed := (**)}T = maybe_packed record", "T = [record]"},
        // A value holds directives, which count where it is used; and macros, known or not yet.
        {"{$MACRO ON}{$DEFINE Int := {$IFDEF LINUX}LongInt{$ELSE}Int64{$ENDIF}}V: Int;", "V : LongInt ;"},
        {"{$MACRO ON}{$DEFINE Two := One + One}{$DEFINE One := 1}x = Two;", "x = 1 + 1 ;"},
        // Not inside its own value, and not after it is undefined.
        {"{$MACRO ON}{$DEFINE N := N + 1}N: Integer", "N + 1 : Integer"},
        {"{$MACRO ON}{$DEFINE M := x}M := 5;{$UNDEF M} M", "x : = 5 ; M"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Tokens(TStarted(text)), expected) << text;
}

TEST(PascalScanner, TakesTheProjectsDefinesAtEachStartOnAnyThread) {
    TStrings defines{"DEBUG"};
    SetProjectDefinesFinder([&](std::string_view) { return TProjectDefines{.Defines = defines}; });
    auto source = New<TTextModule>("{$IFDEF DEBUG}debug{$ELSE}release{$ENDIF}");
    auto firstToken = [&] {
        TPascalScanner scanner;
        scanner.StartScanner(source);
        return scanner.GetTokenIdent();
    };
    EXPECT_EQ(firstToken(), "debug");
    defines.clear();
    std::thread([&] { EXPECT_EQ(firstToken(), "debug"); }).join();
    EXPECT_EQ(firstToken(), "release");
    SetProjectDefinesFinder({});
}

// Scans that start alike share their first symbols: what one source defines, undefines or selects by its mode is its
// own, and the next scan starts from the defaults again.
TEST(PascalScanner, ASourcesOwnSymbolsStayWithItsScan) {
    const TCase cases[] = {
        {"{$UNDEF LINUX}{$IFDEF LINUX}a{$ENDIF}{$DEFINE LINUX}{$IFDEF LINUX}b{$ENDIF}", "b"},
        {"{$DEFINE OWN}{$UNDEF OWN}{$IFDEF OWN}a{$ENDIF}{$IFDEF CPUX86_64}b{$ENDIF}", "b"},
        {"{$MODE %So%}{$IFDEF %SdSymbol%}a{$ENDIF}{$IFDEF %SoSymbol%}b{$ENDIF}", "b"},
        {"{$MODESWITCH UNICODESTRINGS}{$IFDEF FPC_UNICODESTRINGS}a{$ENDIF}", "a"},
    };
    const std::string fresh =
        InCompilerModes("{$IFDEF LINUX}a{$ENDIF}{$IFDEF OWN}b{$ENDIF}{$IFDEF %SdSymbol%}c{$ENDIF}"
                        "{$IFDEF %SoSymbol%}d{$ENDIF}{$IFDEF FPC_UNICODESTRINGS}e{$ENDIF}");
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Tokens(TStarted(InCompilerModes(text))), expected) << text;
        EXPECT_EQ(Tokens(TStarted(fresh)), "a c") << "after " << text;
    }
}

// A worker scans with the personality that the main thread found last: the personalities are the main thread's,
// and may be gone while the worker still reads the installed sources.
TEST(PascalScanner, TakesThePersonalityThatTheMainThreadKnowsOnAWorker) {
    tavrin::InitPersonalityServices();
    PersonalityServices()->AddPersonality("SarvikDotNet.Personality");
    PersonalityServices()->SetCurrentPersonality("SarvikDotNet.Personality");
    const std::string text = "{$IFDEF CLR}managed{$ELSE}native{$ENDIF}";
    EXPECT_EQ(Tokens(TStarted(text)), "managed");
    tavrin::DonePersonalityServices();
    std::string onWorker;
    std::thread([&] { onWorker = Tokens(TStarted(text)); }).join();
    EXPECT_EQ(onWorker, "managed");
    EXPECT_EQ(Tokens(TStarted(text)), "native");
}

TEST(PascalScanner, KnowsWhatHoldsTheCursor) {
    const struct {
        std::string_view text;
        TToken block;
        TFlagSet<TCursorState> state;
    } cases[] = {
        {"a := 'open‹›\n", tk::StringLiteral},
        {"a := 'clo‹›sed'", tk::EndOfFile},
        {"a // note‹›\nb", tk::LineComment},
        {"a ///‹›", tk::DocComment},
        {"a // note\n‹›b", tk::EndOfFile},
        {"a { ‹› } b", tk::EndOfFile, TCursorState::MultiLineComment},
        {"a {$IFDEF X} ‹› {$ENDIF}", tk::EndOfFile, TCursorState::Ignoring},
    };
    for (const auto& [text, block, state] : cases) {
        const TMarkedSource source(text);
        TPascalScanner scanner;
        scanner.Blocks.CursorPos = source[""];
        scanner.StartScanner(source.Module);
        scanner.ScanFindSymbol("missing");
        EXPECT_EQ(scanner.Blocks.ActiveBlock.Token, block) << text;
        EXPECT_EQ(scanner.CursorState().Bits(), state.Bits()) << text;
    }
}

TEST(PascalScanner, FindsANameThatStartsOutsideAscii) {
    const std::string text = "type Ärger = class; Öl = Ärger; Ölig = Öl;";
    TPascalScanner scanner;
    scanner.StartScannerString(text);
    EXPECT_EQ(scanner.ScanFindSymbols({"Ölig", "Öl"}), 1);
    EXPECT_EQ(scanner.GetTokenPos(), text.find("Öl"));
    scanner.NextToken();
    EXPECT_TRUE(scanner.ScanFindSymbol("ärger"));
    EXPECT_EQ(scanner.GetTokenPos(), text.find("Ärger;"));
}

/// Where each use of the word stands, with the two symbols after it, and where the search ends.
TStrings UsesOfWord(const std::string& text, std::string_view word, bool (*find)(TPascalScanner&, std::string_view)) {
    TPascalScanner scanner;
    scanner.StartScannerString(text);
    TStrings found;
    while (find(scanner, word)) {
        std::string use = Format("%d:%s", scanner.GetTokenPos(), scanner.TokenText());
        for (int symbol = 0; symbol < 2; ++symbol)
            use += Format(" %d", scanner.NextSymbol());
        found.push_back(use);
    }
    found.push_back(Format("end %d %d", scanner.GetTokenPos(), scanner.GetSymbolPos()));
    return found;
}

TEST(PascalScanner, FindsAWordFastWhereATokenByTokenSearchDoes) {
    const std::string cases[] = {
        "begin Apple Applications Application.Run; APPLICATION.Title := 'x'; end.",
        "x := 'Application'; { Application } (* Application *) // Application\n Application",
        "a:=b*(c+d)/e-[f]^;@Application &Application Application1 1Application $Application #13Application",
        "{$IFDEF NEVER} Application {$ELSE} Other.Application.Type {$ENDIF} x..Application a.(*c*)Application",
        "{$MACRO ON}{$DEFINE App := Application} App.Run; Application",
        "var Foo: Integer; {$IF declared(Foo)} Application.Title {$ENDIF} Application",
        "Größe Application xÄ Application Äpplication Application",
        std::string(3000, ';') + " x Application" + std::string(3000, ' '),
        "Application",
        "",
    };
    const auto tokenByToken = [](TPascalScanner& scanner, std::string_view word) {
        return scanner.ScanFindSymbol(word);
    };
    const auto fast = [](TPascalScanner& scanner, std::string_view word) { return scanner.FindWord(word); };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 100));
        const TStrings expected = UsesOfWord(text, "application", tokenByToken);
        EXPECT_EQ(UsesOfWord(text, "application", fast), expected);
        EXPECT_EQ(UsesOfWord(text, "Ärger", fast), UsesOfWord(text, "Ärger", tokenByToken));
    }
    EXPECT_THAT(UsesOfWord(cases[0], "Application", tokenByToken), testing::SizeIs(3));
}

/// The tokens, comments included, but for those that a reader lets go: a comment that says "skip".
TStrings TokensKept(const std::string& text, bool passing) {
    constexpr auto letGo = [](std::string_view comment) { return comment.find("skip") != comment.npos; };
    TPascalScanner scanner;
    scanner.StartScannerString(text);
    scanner.ReturnComments = true;
    TStrings kept;
    for (; scanner.Token() != tk::EndOfFile; passing ? scanner.NextTokenPassingComments(letGo) : scanner.NextToken())
        if (scanner.Token() != tk::Comment || !letGo(scanner.TokenText()))
            kept.push_back(Format("%d:%s", scanner.GetTokenPos(), scanner.TokenText()));
    kept.push_back(Format("end %d", scanner.GetSymbolPos()));
    return kept;
}

TEST(PascalScanner, PassesTheCommentsThatAReaderLetsGoAsIfItHadReadThem) {
    const std::string cases[] = {
        "a { skip } {skip} { keep } b",
        "{ skip }{$IFDEF NEVER} { skip } c {$ELSE} { skip } d {$ENDIF} { skip {$skip} } e",
        "{ skip { nested skip } } f (* skip *) // skip\n g { skip",
        "{$DEFINE X}{ skip }{$IFDEF X} { skip } h {$ENDIF}{$MACRO ON}{$DEFINE i := { skip } j} i",
        "{ skip }",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TokensKept(text, true), TokensKept(text, false));
    }
}

WITH_BOTH_LINE_ENDS(ScannerLines);

TEST_P(ScannerLines, FindsTheFormSection) {
    for (const char* text : {"begin\n  {$REGION 'Form section'}\n  ‹start›A;\n‹end›  {$ENDREGION}\n{$ENDREGION} end.",
                             "begin\n  {$REGION 'Form section'}\n  ‹start›‹end›{$ENDREGION}\nend."}) {
        const auto source = Marked(text);
        TPascalScanner scanner;
        scanner.StartScanner(source.Module);
        scanner.ScanFindSymbol("end");
        EXPECT_EQ(scanner.FormSectionStartPos(), source["start"]);
        EXPECT_EQ(scanner.FormSectionEndPos(), source["end"]);
        scanner.StartScannerString("{$REGION 'form section'}{$ENDREGION}");
        EXPECT_EQ(scanner.FormSectionStartPos(), -1);
    }
}

TEST_P(ScannerLines, ReadsByLines) {
    const auto source = Marked("a = one \\\n   two\n\n‹third›b rest\n\n‹last›c");
    TPascalScanner scanner;
    scanner.StartScanner(source.Module);
    scanner.NextToken();
    EXPECT_EQ(scanner.SkipToEOL(), "one two");
    scanner.NextToken();
    scanner.NextToken();
    scanner.RewindToLineStart();
    EXPECT_EQ(scanner.SkipToNextLine(), AdjustLineBreaks("b rest\n\n", GetParam()));
    EXPECT_EQ(scanner.GetSourcePos(), source["last"]);
    scanner.StopScanner();
    EXPECT_EQ(scanner.SourcePosToLineCol(source["third"] + 2), (TOTACharPos{4, 2}));
    EXPECT_FALSE(scanner.SourcePosToLineCol(source["last"] + 2));
}

TEST(PascalScanner, CountsLinesEndedByLfCrLfOrALoneCrMixed) {
    TPascalScanner scanner;
    scanner.StartScannerString("a\nb\r\nc\rd\r\r\ne\r");
    const std::pair<int, TOTACharPos> places[] = {{0, {1, 0}}, {2, {2, 0}},  {4, {2, 2}},  {5, {3, 0}},  {7, {4, 0}},
                                                  {9, {5, 0}}, {10, {5, 1}}, {11, {6, 0}}, {12, {6, 1}}, {13, {7, 0}}};
    for (const auto& [position, place] : places)
        EXPECT_EQ(scanner.SourcePosToLineCol(position), place) << position;
    EXPECT_FALSE(scanner.SourcePosToLineCol(14));
}

/// A text scanned in place is the caller's own; one that is let go still places the positions of the lines found
/// before, places none beyond them, and is still known as the text that was scanned, though its tokens read as empty.
TEST(PascalScanner, ScansInPlaceAndLetsALargeTextGoKeepingItsLines) {
    const std::string text = "unit A;\r\ninterface\n\nimplementation\rend.";
    TPascalScanner scanner;
    scanner.StartScannerText(text);
    EXPECT_EQ(scanner.ScannedText().data(), text.data());
    scanner.StartScannerString(text);
    scanner.TokenToSymbol();
    EXPECT_EQ(scanner.TokenText(), "unit");
    std::vector<std::optional<TOTACharPos>> places;
    for (int position = 0; position <= int(text.size()) + 1; ++position)
        places.push_back(scanner.SourcePosToLineCol(position));
    scanner.StopScanner();

    scanner.LetLargeTextGo(text.size());
    EXPECT_EQ(scanner.ScannedText(), text);
    scanner.LetLargeTextGo(text.size() - 1);
    EXPECT_EQ(scanner.ScannedText(), "");
    EXPECT_EQ(scanner.TokenText(), "");
    for (int position = 0; position <= int(text.size()) + 1; ++position)
        EXPECT_EQ(scanner.SourcePosToLineCol(position), places[size_t(position)]) << position;
    EXPECT_TRUE(scanner.IsScannedText(text));
    EXPECT_FALSE(scanner.IsScannedText(text + " "));
    EXPECT_FALSE(scanner.IsScannedText("unit B;\r\ninterface\n\nimplementation\rend."));

    scanner.StartScannerString(text);
    EXPECT_EQ(scanner.SourcePosToLineCol(3), (TOTACharPos{1, 3}));
    scanner.StopScanner();
    scanner.LetLargeTextGo(0);
    EXPECT_EQ(scanner.SourcePosToLineCol(3), (TOTACharPos{1, 3}));
    EXPECT_FALSE(scanner.SourcePosToLineCol(int(text.find("end"))));

    scanner.StartScannerString("x");
    EXPECT_TRUE(scanner.IsScannedText("x"));
    EXPECT_FALSE(scanner.IsScannedText(text));
}

/// A source that shares its text as one block is scanned in that block, not in a copy; a large one is let go as the
/// scanner's own copy would be, and is still known as the text that was scanned.
TEST(PascalScanner, ScansASharedTextInPlaceAndLetsALargeOneGo) {
    struct TSharingModule : TTextModule {
        using TTextModule::TTextModule;
        std::shared_ptr<const std::string> SharedText() override { return Block; }
        std::shared_ptr<const std::string> Block = std::make_shared<const std::string>("unit A;\ninterface\nend.");
    };
    const auto module = New<TSharingModule>("unit A;\ninterface\nend.");
    TPascalScanner scanner;
    scanner.StartScanner(module);
    EXPECT_EQ(scanner.ScannedText().data(), module->Block->data());
    scanner.TokenToSymbol();
    EXPECT_EQ(scanner.TokenText(), "unit");
    scanner.StopScanner();

    scanner.LetLargeTextGo(module->Block->size());
    EXPECT_EQ(module->Block.use_count(), 2) << "A small block stays held";
    scanner.LetLargeTextGo(0);
    EXPECT_EQ(module->Block.use_count(), 1);
    EXPECT_EQ(scanner.ScannedText(), "");
    EXPECT_TRUE(scanner.IsScannedText(*module->Block));
    EXPECT_FALSE(scanner.IsScannedText("unit B;\ninterface\nend."));
}

/// A scan that hands its text over goes on where it stood, in the keeper's text, and reads the next source anew. A
/// block shared with the source is handed over as it is, not copied, and stays with the keeper after the source lets
/// it go.
TEST(PascalScanner, HandsItsTextOverAndGoesOnThere) {
    struct TSharingModule : TTextModule {
        using TTextModule::TTextModule;
        std::shared_ptr<const std::string> SharedText() override { return Block; }
        std::shared_ptr<const std::string> Block;
    };
    const std::string text = "program P;\n{ one }\nbegin\nend.";
    enum class TFrom { String, InPlace, SharedBlock };
    for (const TFrom from : {TFrom::String, TFrom::InPlace, TFrom::SharedBlock}) {
        const auto module = New<TSharingModule>(text);
        module->Block = std::make_shared<const std::string>(text);
        const char* const block = module->Block->data();
        TPascalScanner scanner;
        TKeptText keeper;
        if (from == TFrom::SharedBlock)
            scanner.StartScanner(module);
        else
            from == TFrom::InPlace ? scanner.StartScannerText(text) : scanner.StartScannerString(text);
        scanner.TokenToSymbol();
        scanner.HandTextTo(keeper);
        EXPECT_EQ(keeper.Text(), text) << int(from);
        EXPECT_EQ(scanner.ScannedText().data(), keeper.Text().data()) << int(from);
        EXPECT_EQ(keeper.Text().data() == block, from == TFrom::SharedBlock) << int(from);
        EXPECT_EQ(scanner.TokenText(), "program");
        scanner.NextToken();
        EXPECT_EQ(scanner.TokenText(), "P");
        scanner.StopScanner();
        scanner.LetLargeTextGo(0);
        module->Block = nullptr;
        EXPECT_EQ(keeper.Text(), text) << "The keeper's text is its own";

        scanner.StartScannerString("unit U;");
        scanner.TokenToSymbol();
        EXPECT_EQ(scanner.TokenText(), "unit");
        EXPECT_EQ(keeper.Text(), text);
    }
}

TEST(PascalScanner, LiteralsKeepTheirQuotes) {
    EXPECT_EQ(LiteralToString("'Bob''s'"), "Bob's");
    EXPECT_EQ(StringToLiteral("Bob's"), "'Bob''s'");
}

TEST(PascalScanner, NamesWhatItExpectedAndFound) {
    const TCase cases[] = {
        {")", "')'"},     {"", "the end of the file"}, {"x", "an identifier"}, {"begin", "BEGIN"},
        {"Then", "Then"}, {"until", "UNTIL"},          {"'s'", "a string"},    {"\x80", "invalid character #128"},
    };
    for (const auto& [text, found] : cases)
        EXPECT_THAT([&] { TStarted(text).Expect(';'); },
                    testing::ThrowsMessage<EParseError>("Expected ';' but " + found + " found"));
}

TEST(PascalScanner, SkipsNestedBlocks) {
    const struct {
        TSkip skip;
        std::string_view text;
        bool found;
    } cases[] = {
        {TSkip::Body, "begin case a of 1: try b; finally end; end; repeat c; until d; asm e; end end‹›; f;", true},
        {TSkip::Body, "a[1].Begin‹›; b", true},
        {TSkip::Body, "begin a; ‹›constructor", false},
        {TSkip::Decl, "procedure(A: Integer; B: array[0..1] of C) of object‹›; d", true},
        {TSkip::Decl, "record a: b; case c of 1: (d: record e: f; end); end‹›; g", true},
        {TSkip::Decl, "= 1‹›); a", false},
        {TSkip::Decl, "a ‹›begin;", false},
    };
    for (const auto& [skip, text, found] : cases) {
        const TMarkedSource source(text);
        TStarted scanner(source.Module->Text);
        EXPECT_EQ(scanner.SkipTo(';', skip, TSkipOption::RecordBodies), found) << text;
        EXPECT_EQ(scanner.GetTokenPos(), source[""]) << text;
    }
}

TEST(PascalScanner, DescribesTypes) {
    const TCase cases[] = {
        {"System.Lists.TMap<string, TList<A.B>>", "System.Lists.TMap<string, TList<A.B>>"},
        {"^PChar", "^PChar"},
        {"string[20]", "ShortString"},
        {"packed array[0..1] of set of Char", "packed array of set of Char"},
        {"file of record a: record end; end", "file of record"},
        {"function(A: B): C of object", "procedure of object"},
        {"-1..1", "<subrange>"},
        {"(a, b)", "<enumeration>"},
    };
    for (const auto& [text, expected] : cases) {
        TStarted scanner(text + ";");
        EXPECT_EQ(scanner.ExpectType(), expected);
        EXPECT_EQ(scanner.Token(), ';') << text;
    }
}

TEST(MethodHeadings, AreWrittenAsTheyWereMeant) {
    const TCase cases[] = {
        {"procedure P;", "procedure;"},
        {"procedure P(var A, B: Integer; const S: string; out X);",
         "procedure(|var A,| B: Integer;| const S: string;| out X);"},
        {"procedure P(&type: LongInt = (1); [Ref] out: array of const; var F: file);",
         "procedure(|&type: Integer;| out: array of const;| var F: file);"},
        {"class function F<T: class, constructor>(A: TList<T>): System.Object;",
         "class function(|A: TList<T>): TObject;"},
        {"class operator In(A, B: TVec): Boolean; inline;", "class operator(|A,| B: TVec): Boolean;| inline;"},
        {"procedure P stdcall; abstract; virtual; deprecated 'Use Q'; Name: string;",
         "procedure;| virtual;| abstract;| stdcall;| deprecated;"},
    };
    for (const auto& [text, expected] : cases) {
        TStarted scanner(text);
        const auto heading = ParseMethodHeading(scanner, ReadRoutineName(scanner, ReadMethodKind(scanner)).Kind);
        ASSERT_TRUE(heading) << text;
        EXPECT_EQ(Concat({MethodPrefix(heading->Method), MethodHeader(heading->Method, TUseDirectives::Yes)}),
                  expected);
    }
}

}  // namespace
}  // namespace pellam
