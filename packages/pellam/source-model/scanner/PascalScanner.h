#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/Errors.h"
#include "base/FlagSet.h"
#include "base/Scope.h"
#include "pellam/source-model/scanner/BlockStack.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "tavrin/projects/code/MethodRecord.h"
#include "tavrin/projects/code/Scanner.h"

namespace tavrin {
struct EParseError;
}

namespace pellam {

class TTokenSet {
public:
    constexpr TTokenSet(TToken token) : TTokenSet({token}) {}
    constexpr TTokenSet(std::initializer_list<TToken> tokens) {
        for (TToken token : tokens)
            FBits[token / 64] |= uint64_t{1} << token % 64;
    }

    constexpr bool Has(TToken token) const { return FBits[token / 64] >> token % 64 & 1; }

private:
    std::array<uint64_t, 4> FBits{};
};

/// Whether SkipTo passes over statements, where blocks nest, or declarations, where brackets do.
enum class TSkip { Body, Decl };
enum class TSkipOption {
    /// Go on to the token after the one found.
    Past,
    /// The current token opens what is being skipped, so it does not nest.
    First,
    /// Records nest in declarations too.
    RecordBodies,
};
using TSkipOptions = TFlagSet<TSkipOption>;

struct TComment {
    /// With its delimiters; a "//" comment ends after its line break.
    int Start = 0, End = 0;
    int StartText = 0, EndText = 0;
    /// It is no directive, and its text has no line break.
    bool SingleLine = false;

    enum class TRegion { None, Opens, Closes } Region = TRegion::None;
    /// The caption of a {$REGION}, without its quotes.
    std::string RegionTitle;
};

/// What holds at the cursor: the compiler ignores the code there; it lies inside a { } or (* *) comment.
enum class TCursorState { Ignoring, MultiLineComment };

/// Ends a scan that was asked to stop; the parse is done again later.
struct EParseCancelled : EAbort {
    EParseCancelled() : EAbort("Parse cancelled") {}
};

/// While it lives, every scan on this thread stops as one whose `Cancelled` answers true once `asked` does: a worker
/// that reads a large text for itself is then stopped within a few hundred tokens of being asked, in whatever part of
/// the reading scans. A scan looks at the one that was there when it started. One at a time on a thread.
class TStopScansWhen {
public:
    explicit TStopScansWhen(std::function<bool()> asked);
    ~TStopScansWhen();
    TStopScansWhen(const TStopScansWhen&) = delete;
    TStopScansWhen& operator=(const TStopScansWhen&) = delete;

private:
    std::shared_ptr<const std::function<bool()>> FAsked;
};

/// The tokens of the Pascal code that the compiler sees: what a condition leaves out is never answered.
/// Scanning throws nothing but EParseCancelled, once Cancelled answers true; the Expect functions throw an
/// EParseError.
class TPascalScanner : public TScanner {
public:
    /// Every word is tk::Ident.
    TToken NextToken() override;
    TToken NextTokenComment() override;
    /// As NextToken for a search of the word: first it passes over the names, numbers and symbols that are neither the
    /// word nor open anything, and what it stops at (the word, a comment, a literal, a dot, whatever else a plain look
    /// cannot tell) NextToken reads as it would have. Conditions and macros see the same text as without it.
    TToken NextTokenTowards(std::string_view word);
    /// ScanFindSymbol, at that speed.
    bool FindWord(std::string_view word);
    /// As NextToken where comments are returned, for a reader that lets most of them go: first it passes over the
    /// { } comments that are no directive and that `letGo` lets go, which leave Comment as it was.
    TToken NextTokenPassingComments(bool (*letGo)(std::string_view comment));
    /// A reserved word has its own code, unless it follows "&" or a name and a dot.
    TToken NextSymbol();
    /// Gives the current token the code of its reserved word, whatever it follows.
    TToken TokenToSymbol();
    /// Moves on if the current token is that one.
    bool Accept(TToken token);

    bool TokenIdentIs(std::string_view ident) const override { return TokenIdentEq(ident); }
    /// Whether the token is that word, and the word is not reserved.
    bool AtWord(std::string_view word) const { return FToken == tk::Ident && TokenIdentEq(word); }
    /// Whether the token is a name that ":", "," or "=" follows: one being declared, whatever it means elsewhere.
    bool AtDeclaredName() const;
    /// Whether the token is the word "operator" that begins an operator's heading, rather than a name.
    bool AtOperatorHeading() const;
    /// Whether the word after the token is a name rather than a reserved word or a symbol.
    bool NameFollows() const;
    /// The word or character after the token, without moving. It looks past comments but does not evaluate them.
    std::string_view PeekText() const;
    TProcedureDirective TokenDirective() const;

    /// The end of the token before this one.
    int GetSymbolPos() const { return FSymbolPos; }
    int GetSymbolCol() const { return ColumnOf(FSymbolPos); }
    /// The position of the token, or of an "&" before it.
    int GetNameStartPos() const;
    /// The end of the token or comment before this token, and the start of the one after it.
    int GetPrecedingEnd() const;
    int GetFollowingPos() const;

    /// Scans code that holds no directive, such as a span of a text scanned before, from the state that any scan
    /// starts in but for the conditional symbols, which such code never asks for: a start that costs next to nothing.
    void StartScannerPlainCode(std::string text);

    /// Goes on from the position, past the text up to it, without reading its tokens: for code that another scan of
    /// the same text has read already, of names, literals and punctuation alone (no comment, no directive, nothing
    /// that a condition leaves out), that ends with a literal or a mark. Nothing moves, and it answers false, where a
    /// macro or declared() would need those tokens read. The next token is read from there.
    bool PassCodeTo(int position);

    /// Passes the token, and answers the position after it.
    int Expect(TToken token);
    std::string ExpectIdent();
    /// An identifier or "string".
    std::string ExpectTypeParamIdent();
    /// These two read a type, and answer it as a user is shown it. The first reads no pointer and no dotted name.
    std::string ExpectTypeIdent();
    std::string ExpectType();
    [[noreturn]] void Expected(TToken token) const;
    /// For a parser that calls itself: holds one level of nesting, and throws before the stack could overflow.
    TScopedValue<int> Nest();

    /// Skips to one of the tokens, passing over nested blocks. When it meets what cannot be skipped (the end of the
    /// text or of a section, a closer that nothing opened) it stays there and answers false.
    bool SkipTo(const TTokenSet& skipTokens, TSkip skip, TSkipOptions options = {});
    /// From an opening "(" or "[" to the token after its closer.
    bool SkipBrackets();
    /// Where the token that the last SkipTo found starts and ends.
    int GetSkipTokenPos() const { return FSkipTokenPos; }
    int GetSkipSourcePos() const { return FSkipSourcePos; }

    /// The last comment of the code that the compiler sees, or the directive that left or entered such code.
    const TComment& Comment() const { return FComment; }
    std::string_view GetCommentText() const { return TextBetween(FComment.StartText, FComment.EndText); }
    /// Called for each such comment.
    std::function<void(const TComment&)> OnComment;
    /// Makes comments tokens, until the scanner is started again.
    bool ReturnComments = false;
    /// Reads the code of every branch of every condition, as the compiler's -Sd reads comments (none inside another),
    /// and acts on no directive: no symbol, macro or mode. Set before starting; it holds for the scans after.
    bool AllBranches = false;
    /// Whether {$MACRO ON} holds, so that a name may stand for any text. Then a macro that this text gives a value
    /// (`{$DEFINE Name := Text}`) is replaced by the tokens of that value, which stand where the directive has them.
    bool MacrosOn() const { return FMacros; }
    /// Where the name of the macro whose value holds the token stands (the outermost one, for a macro inside a
    /// macro's value); nothing for a token that stands where it is written.
    std::optional<std::pair<int, int>> MacroUse() const;
    /// Whether the current string literal lacks its closing quote on its line.
    bool LiteralUnterminated() const { return FLiteralUnterminated; }
    /// Given the syntax errors in statements, which are checked only where it is set.
    std::function<void(const EParseError&)> OnStatementError;
    /// How a user is told of the token: "an identifier", "';'", "END".
    std::string TokenName(TToken token) const;
    /// Asked every few hundred tokens whether to stop, as `TStopScansWhen` is.
    std::function<bool()> Cancelled;

    /// For a text scanned without its source, such as a part of it: the file that it stands for, whose project's
    /// symbols and whose neighbouring units count in conditions, and the units that the text before it names, whose
    /// declarations `declared()` knows. They hold for the scans that start after.
    void SetTextOrigin(std::string fileName, std::vector<std::string> usedUnits = {}) {
        FFileName = std::move(fileName);
        FUsedBefore = std::move(usedUnits);
    }
    /// The text of the last scan, which stays after it ends.
    std::string_view ScannedText() const { return Text(); }
    bool IsDefined(std::string_view symbol) const { return FConditionals.IsDefined(symbol); }
    /// Whether a condition of the last scan asked what a compiled unit declares while its names were being read, so
    /// that the scan may go otherwise once they are there (`IUnitNamesFinder::Arrived`).
    bool AwaitsUnitNames() const { return FAwaitsUnitNames; }
    /// What the used units that its conditions asked about declared, as the last scan was told.
    const TUnitNamesAsked& UnitNamesAsked() const { return FUnitNamesAsked; }
    /// The statements inside {$REGION 'Form section'}, as far as it has been scanned; -1 for a bound not found.
    int FormSectionStartPos() const { return FFormSectionStartPos; }
    int FormSectionEndPos() const { return FFormSectionEndPos; }

    /// A parser pushes and pops; the scanner itself pushes an unclosed literal or a "//" comment that holds the
    /// cursor, and then disables the stack. Set its CursorPos before starting.
    TBlockStack Blocks;
    /// Opens a block with the current token.
    void BlockPush(TToken token, int position);
    TFlagSet<TCursorState> CursorState() const { return FCursorState; }

protected:
    void ScannerStarted() override;
    /// All of a start but the reading of the first token.
    void ResetScan();

private:
    /// How the last tokens bear on the next word: after a name and a dot, no word is reserved.
    enum class TReservedState { Normal, Ident, IdentDot, IdentDotIdent };

    TToken ScanToken();
    void SetToken(TToken token, int start);
    void PassPlainCode(std::string_view word);
    void PassComments(bool (*letGo)(std::string_view comment));
    int WordEndFrom(int position) const;
    TToken ScanLiteral();
    TToken ScanLineComment();
    TToken ScanBlockComment(std::string_view opener, std::string_view closer);
    void PushCursorBlock(TToken token, int position);
    void CheckDirective(TComment& comment);
    void CheckRegion(TComment& comment, int captionPos);
    void CheckEndRegion(TComment& comment);
    void RecordComment(TComment comment);
    /// Notes or forgets the value of a macro that a {$DEFINE} or {$UNDEF} in force names.
    void NoteMacro(std::string_view directive, int argumentPos, int argumentEnd);
    /// Goes on in the value of the macro whose name was just scanned from `start`; false for a name that is none.
    bool ExpandMacro(int start);
    /// Notes the name that the token shows declared, for `declared()` in a condition.
    void NoteDeclaration(TToken token, int start);
    /// Notes the units that a uses clause names, whose names `declared()` knows too.
    void NoteUsedUnit(TToken token, int start);
    /// `declared(Name)`, or `declared(Unit.Name)`: declared above in this text, or by a unit in scope here.
    bool IsDeclared(std::string_view name);

    std::string ExpectNamedType();
    std::string ExpectProceduralType();
    bool SkipElement(const TTokenSet& skipTokens, TSkip skip, bool recordBodies);
    bool SkipRecord();

    int FSymbolPos = 0;
    TReservedState FReservedState = TReservedState::Normal;
    int FNesting = 0;
    int FSkipTokenPos = 0, FSkipSourcePos = 0;
    TComment FComment;
    TConditionals FConditionals;
    bool FLastRegionWasFormSection = false;
    int FFormSectionStartPos = -1, FFormSectionEndPos = -1;
    TFlagSet<TCursorState> FCursorState;
    int FTokensUnchecked = 0;
    /// What asks this scan to stop besides `Cancelled`, from the thread that started it (`TStopScansWhen`); null for
    /// nothing.
    std::shared_ptr<const std::function<bool()>> FStopsWhen;
    bool FLiteralUnterminated = false;
    bool FMacros = false;
    struct TSpan {
        int Start = 0, End = 0;
    };
    /// Where the value of each macro stands in the text.
    TTextMap<TSpan> FMacroValues;
    /// The values being scanned, the innermost last: where each ends, and where the text goes on after it.
    struct TExpansion {
        std::string Name;
        TSpan Value, Use;
    };
    std::vector<TExpansion> FExpansions;
    /// The two tokens before the current one, the older first.
    struct TRecentToken {
        TToken Kind = tk::EndOfFile;
        int Pos = 0, End = 0;
    };
    std::array<TRecentToken, 2> FRecent;
    bool FNoteDeclarations = false;
    /// The reserved words of other syntax modes that the mode in force leaves names; null for none.
    const TTextSet* FFreeWords = nullptr;
    /// Whether a comment holds comments of its kind, as in fpc's own modes, its default among them.
    bool FNestedComments = true;
    /// Set by `StartScannerPlainCode` until its scan has started.
    bool FPlainCode = false;
    TTextSet FDeclared;
    /// That of the source, else that of `SetTextOrigin`.
    std::string FileName() const;
    /// The units that the uses clauses scanned so far name, in their order, and the one being read.
    std::vector<std::string> FUsedUnits;
    std::string FFileName;
    std::vector<std::string> FUsedBefore;
    std::optional<std::string> FUsedUnit;
    bool FInUses = false;
    bool FAwaitsUnitNames = false;
    TUnitNamesAsked FUnitNamesAsked;
    /// The constants declared so far whose value a condition can read.
    TTextMap<std::string> FConstants;
};

/// A scanner for a short scan of plain code, lent from those kept for every thread and given back as this ends: a
/// scan of a few tokens, done thousands of times, then makes no scanner of its own. Kept under a lock rather than one
/// by each thread, whose first touch of its own in a loaded library waits for the loader, which a worker that maps a
/// package holds.
class TLentScanner {
public:
    TLentScanner();
    ~TLentScanner();
    TLentScanner(const TLentScanner&) = delete;
    TLentScanner& operator=(const TLentScanner&) = delete;

    TPascalScanner& operator*() const { return *FScanner; }
    TPascalScanner* operator->() const { return FScanner.get(); }

private:
    std::unique_ptr<TPascalScanner> FScanner;
};

/// For reading comments: it starts before the first token, so that the comments at the top are not passed.
class TPascalToDoScanner : public TPascalScanner {
protected:
    void ScannerStarted() override { ResetScan(); }
};

/// Between the text of a literal, in its quotes, and its value.
std::string LiteralToString(std::string_view literal);
std::string StringToLiteral(std::string_view value);

}  // namespace pellam
