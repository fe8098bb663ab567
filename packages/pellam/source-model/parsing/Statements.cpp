#include "pellam/source-model/parsing/Statements.h"

#include <utility>
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "tavrin/projects/code/CodeManager.h"

namespace pellam {
namespace {

/// The reserved words that statements turn on, which share one token code.
enum class TWord { Other, If, Then, Else, While, Do, With, Raise, Goto, Except, Finally, Otherwise };

TWord WordOf(const TPascalScanner& scanner) {
    if (scanner.Token() != tk::Keyword)
        return TWord::Other;
    static constexpr std::pair<std::string_view, TWord> Words[] = {
        {"if", TWord::If},         {"then", TWord::Then},       {"else", TWord::Else},   {"while", TWord::While},
        {"do", TWord::Do},         {"with", TWord::With},       {"raise", TWord::Raise}, {"goto", TWord::Goto},
        {"except", TWord::Except}, {"finally", TWord::Finally},
    };
    for (const auto& [text, word] : Words)
        if (scanner.TokenIdentIs(text))
            return word;
    return TWord::Other;
}

/// Characters that no statement or expression holds.
constexpr TTokenSet StrayCharacters{tk::Invalid, '!', '?', '"', '|', '\\', '`', '~'};

/// "%" starts a binary number, and a "}" may close a comment that a condition opened.
bool AtStrayCharacter(const TPascalScanner& scanner) {
    return StrayCharacters.Has(scanner.Token()) &&
           !(scanner.Token() == tk::Invalid && (scanner.TokenText() == "%" || scanner.TokenText() == "}"));
}

/// The word that a number is scanned with when no blank parts them, as in "1to" or "0then".
std::string_view TrailingWord(std::string_view number) {
    if (number.starts_with('$') || number.starts_with('#') || number.starts_with('%') || number.starts_with('&'))
        return {};
    size_t start = number.size();
    while (start > 0 && IsAsciiLetter(number[start - 1]))
        --start;
    const std::string_view word = number.substr(start);
    for (std::string_view each : {"to", "downto", "then", "do", "of"})
        if (SameText(word, each))
            return each;
    return {};
}

/// Whether the token is an operator, after which an operand must come: "A + ", "A := ", "A <> ", "not ".
bool AtOperator(const TPascalScanner& scanner) {
    // ">" also closes a generic's parameters, as in "TList<Integer>.Create".
    constexpr TTokenSet Operators{'+', '-', '*', '/', '=', '<', tk::In};
    if (Operators.Has(scanner.Token()))
        return true;
    if (scanner.Token() != tk::Keyword)
        return false;
    for (std::string_view word : {"div", "mod", "and", "or", "xor", "shl", "shr", "not", "is", "as"})
        if (scanner.TokenIdentIs(word))
            return true;
    return false;
}

/// An open block, and whether a "try" has had its "except" or "finally".
struct TOpenBlock {
    TToken Opener;
    bool Divided = false;
};

class TStatementCheck {
public:
    TStatementCheck(TPascalScanner& scanner, const TTokenSet& closers) : FScanner(scanner), FClosers(closers) {}

    bool Run();

private:
    void Report(std::string message, int position);
    void ReportHere(std::string_view expected);
    bool Checking() const { return !FReported; }
    /// Handles the current token; false to stop where SkipTo stops.
    bool Step();
    bool CloseBlock();
    bool SkipAsm();
    void CheckAdjacent(bool startsOperand, TWord word);
    void CheckPending(bool endsCondition, TWord word);
    void CheckOperand(TWord word);
    void CheckAssignment(TToken token, TWord word);
    /// "#13", which strings join without an operator.
    bool IsCharacterCode() const { return FScanner.Token() == tk::Number && FScanner.TokenText().starts_with('#'); }

    TPascalScanner& FScanner;
    const TTokenSet FClosers;
    std::vector<TOpenBlock> FBlocks;
    bool FReported = false;
    /// The token before ends an operand: a name, a number, a string, a closing bracket or a block's END.
    bool FAfterOperand = false;
    bool FAfterString = false;
    bool FAfterNumber = false;
    bool FAfterCaret = false;
    /// The token before is an operator, so that an operand must follow.
    bool FAfterOperator = false;
    /// The word that passes over to the statement after a condition; "on E: Exception do" needs none.
    std::string_view FPending;
    std::string FPreviousIdent;
    /// Where the ":" before the current token stands, which may begin a ":="; -1 after any other token.
    int FColonPos = -1;
    /// The statement under way has had its ":=", so that a second one cannot follow: "A := B := 1".
    bool FAssigned = false;
};

void TStatementCheck::Report(std::string message, int position) {
    FReported = true;
    FScanner.OnStatementError(EParseError(std::move(message), position));
}

void TStatementCheck::ReportHere(std::string_view expected) {
    Report(Format("Expected %s but %s found", expected, FScanner.TokenName(FScanner.Token())), FScanner.GetTokenPos());
}

bool TStatementCheck::Run() {
    while (!(FBlocks.empty() && FClosers.Has(FScanner.Token())))
        if (!Step())
            return false;
    CheckOperand(WordOf(FScanner));
    if (Checking() && !FPending.empty())
        ReportHere(FPending);
    // Records where the closer stands, as SkipTo does.
    return FScanner.SkipTo(FClosers, TSkip::Body);
}

bool TStatementCheck::SkipAsm() {
    // Assembler has a syntax of its own; only its END matters.
    if (!FScanner.SkipTo(tk::End, TSkip::Body, {TSkipOption::First, TSkipOption::Past}))
        return false;
    FAfterOperand = true;
    return true;
}

bool TStatementCheck::CloseBlock() {
    const TOpenBlock block = FBlocks.back();
    if (Checking() && block.Opener == tk::Repeat)
        ReportHere("UNTIL");
    FBlocks.pop_back();
    FScanner.NextSymbol();
    FAfterOperand = true;
    FAfterString = false;
    // A block inside another one is never the last of the module.
    if (Checking() && FScanner.Token() == '.')
        ReportHere("';'");
    return true;
}

void TStatementCheck::CheckPending(bool endsCondition, TWord word) {
    if (FPending.empty())
        return;
    const bool passes = (FPending == "THEN" && word == TWord::Then) || (FPending == "DO" && word == TWord::Do) ||
                        (FPending == "OF" && FScanner.Token() == tk::Of);
    if (passes)
        FPending = {};
    else if (endsCondition && Checking())
        ReportHere(FPending);
}

void TStatementCheck::CheckAdjacent(bool startsOperand, TWord word) {
    // A macro may stand for an operator, or for a whole statement.
    if (!Checking() || !FAfterOperand || FScanner.MacrosOn())
        return;
    const TToken token = FScanner.Token();
    const bool startsStatement = token == tk::Begin || token == tk::Case || token == tk::Try || token == tk::Repeat ||
                                 token == tk::For || token == tk::Inherited || token == tk::Asm || word == TWord::If ||
                                 word == TWord::While || word == TWord::With || word == TWord::Raise ||
                                 word == TWord::Goto;
    const std::string_view expected = FPending.empty() ? "';'" : FPending;
    // The last branch of a case, as "else" is: "otherwise begin ... end".
    if (SameText(FPreviousIdent, "otherwise"))
        return;
    if (startsStatement) {
        ReportHere(expected);
        return;
    }
    // "1to", "#$1F" and "%101" are scanned as more than one token.
    const bool glued = FScanner.GetSymbolPos() == FScanner.GetTokenPos();
    // A condition may leave out the operator between them.
    const bool afterDirective = FScanner.GetPrecedingEnd() != FScanner.GetSymbolPos();
    if (!startsOperand || afterDirective || (glued && FAfterNumber) ||
        (FAfterString && (token == tk::StringLiteral || IsCharacterCode())))
        return;
    // Names that may stand before another name: "specialize TList<T>", "on E: Exception", "raise E at Address".
    for (std::string_view word : {"specialize", "on", "at", "generic", "to", "downto"})
        if (SameText(FPreviousIdent, word))
            return;
    if (FScanner.AtWord("at") || FScanner.AtWord("to") || FScanner.AtWord("downto"))
        return;
    ReportHere(expected);
}

void TStatementCheck::CheckOperand(TWord word) {
    if (!Checking() || !FAfterOperator || FScanner.MacrosOn())
        return;
    // What ends an expression cannot stand where its operand should: "Total := Total + ;".
    constexpr TTokenSet EndsExpression{';', ')', ']', ',', tk::End, tk::Until, tk::Of};
    const bool afterDirective = FScanner.GetPrecedingEnd() != FScanner.GetSymbolPos();
    // A number may carry the word, as in "<>0then".
    const bool endingWord =
        FScanner.Token() == tk::Keyword && (word == TWord::Then || word == TWord::Do || word == TWord::Else ||
                                            word == TWord::Except || word == TWord::Finally);
    if (!afterDirective && (EndsExpression.Has(FScanner.Token()) || endingWord))
        ReportHere("an expression");
}

void TStatementCheck::CheckAssignment(TToken token, TWord word) {
    const bool glued = FScanner.GetSymbolPos() == FScanner.GetTokenPos();
    const bool assignment = FColonPos >= 0 && token == '=' && glued;
    const int colon = std::exchange(FColonPos, token == ':' ? FScanner.GetTokenPos() : -1);
    if (assignment) {
        if (FAssigned && Checking() && !FScanner.MacrosOn())
            Report("Expected ';' but ':=' found", colon);
        FAssigned = true;
        return;
    }
    // A label's, a case branch's or an exception handler's ":" begins a statement, as these tokens and words do.
    constexpr TTokenSet StartsStatement{';', tk::Begin, tk::End, tk::Try, tk::Repeat, tk::Until, tk::Of, tk::Asm};
    if (colon >= 0 || StartsStatement.Has(token) || word == TWord::Then || word == TWord::Else || word == TWord::Do ||
        word == TWord::Except || word == TWord::Finally || FScanner.AtWord("otherwise"))
        FAssigned = false;
}

bool TStatementCheck::Step() {
    // In "0then" the word is reserved all the same.
    if (FAfterNumber && FScanner.Token() == tk::Ident && FScanner.GetSymbolPos() == FScanner.GetTokenPos())
        FScanner.TokenToSymbol();
    const TToken token = FScanner.Token();
    const std::string_view trailing = token == tk::Number ? TrailingWord(FScanner.TokenText()) : std::string_view();
    const TWord word = trailing == "then" ? TWord::Then : trailing == "do" ? TWord::Do : WordOf(FScanner);
    // "@ Name" is scanned as two words.
    const bool name = IsNameToken(token) && FScanner.TokenText() != "@";
    const bool operand = name || token == tk::Number || token == tk::StringLiteral;
    constexpr TTokenSet EndsCondition{';', tk::End, tk::Begin, tk::Until, tk::Case, tk::Try, tk::Repeat, tk::For};
    CheckPending(EndsCondition.Has(token) || word == TWord::Else || word == TWord::Except || word == TWord::Finally ||
                     word == TWord::If || word == TWord::While || word == TWord::With ||
                     (word == TWord::Do && FPending != "DO") || (word == TWord::Then && FPending != "THEN") ||
                     (token == tk::Of && FPending != "OF"),
                 word);
    CheckAdjacent(operand, word);
    CheckOperand(word);
    if (Checking() && AtStrayCharacter(FScanner))
        ReportHere(FAfterOperand ? "';'" : "a statement");
    if (Checking() && token == tk::StringLiteral && FScanner.LiteralUnterminated())
        Report("Unterminated string", FScanner.GetTokenPos());
    CheckAssignment(token, word);

    FPreviousIdent = token == tk::Ident ? FScanner.GetTokenIdent() : std::string();
    FAfterOperand = (operand && trailing.empty()) || token == ')' || token == ']';
    if (trailing == "of" && FPending == "OF")
        FPending = {};
    const bool gluedNumber = FAfterNumber && token == tk::Number && FScanner.GetSymbolPos() == FScanner.GetTokenPos();
    // "^M" is a character.
    const bool controlCharacter =
        FAfterCaret && token == tk::Ident && FScanner.GetSymbolPos() == FScanner.GetTokenPos();
    FAfterString = token == tk::StringLiteral || IsCharacterCode() || (gluedNumber && FAfterString) || controlCharacter;
    FAfterCaret = token == '^';
    // The second character of ":=", "<>" and ">=" keeps waiting for the operand, as the next item of a list does.
    const bool glued = FScanner.GetSymbolPos() == FScanner.GetTokenPos();
    FAfterOperator = AtOperator(FScanner) || token == ',' || (token == '>' && glued && FAfterOperator);
    FAfterNumber = token == tk::Number || (token == tk::Invalid && FScanner.TokenText() == "%");
    switch (token) {
        case tk::EndOfFile:
        case tk::Initialization:
        case tk::Implementation:
        case tk::Constructor:
        case tk::Destructor:
            if (Checking())
                ReportHere(FBlocks.empty() || FBlocks.back().Opener != tk::Repeat ? "END" : "UNTIL");
            return false;
        case tk::Procedure:
        case tk::Function:
        case tk::Finalization:
            if (Checking())
                ReportHere("END");
            break;
        case tk::Asm: return SkipAsm();
        case tk::Begin:
        case tk::Try:
        case tk::Repeat: FBlocks.push_back({token}); break;
        case tk::Case:
            FBlocks.push_back({token});
            FPending = "OF";
            break;
        case tk::Object: FBlocks.push_back({token}); break;
        case tk::Record:
            // Only a constraint names "record" without declaring one.
            if (constexpr TTokenSet AfterConstraint{'>', ',', ';'}; AfterConstraint.Has(FScanner.NextSymbol()))
                return true;
            return FScanner.SkipTo(tk::End, TSkip::Decl, {TSkipOption::Past, TSkipOption::RecordBodies});
        case tk::End:
            if (FBlocks.empty())
                break;
            return CloseBlock();
        case tk::Until:
            if (!FBlocks.empty() && FBlocks.back().Opener == tk::Repeat) {
                FBlocks.pop_back();
            } else if (Checking()) {
                ReportHere("END");
            }
            break;
        case tk::For: FPending = "DO"; break;
        case tk::Of:
            FScanner.NextSymbol();
            FScanner.Accept(tk::Object);
            return true;
        case '.':
            // A member may be named like a reserved word.
            if (FScanner.NextSymbol() != tk::Ident && !FClosers.Has(FScanner.Token()) &&
                !FindSymbolName(FScanner.Token()).empty()) {
                FScanner.NextSymbol();
                FAfterOperand = true;
            }
            return true;
        default:
            if (word == TWord::If)
                FPending = "THEN";
            else if (word == TWord::While || word == TWord::With)
                FPending = "DO";
            else if ((word == TWord::Except || word == TWord::Finally) && Checking() &&
                     (FBlocks.empty() || FBlocks.back().Opener != tk::Try || FBlocks.back().Divided))
                ReportHere("END");
            else if (word == TWord::Except || word == TWord::Finally)
                FBlocks.back().Divided = true;
            break;
    }
    FScanner.NextSymbol();
    return true;
}

}  // namespace

bool PassStatements(TPascalScanner& scanner, const TTokenSet& closers) {
    if (!scanner.OnStatementError)
        return scanner.SkipTo(closers, TSkip::Body);
    return TStatementCheck(scanner, closers).Run();
}

bool PassStrayCharacters(TPascalScanner& scanner) {
    if (!AtStrayCharacter(scanner))
        return false;
    if (scanner.OnStatementError) {
        const std::string_view text = scanner.TokenText();
        const int code = text.empty() ? 0 : static_cast<unsigned char>(text.front());
        const std::string shown = code > 32 && code < 127 ? Format("'%s'", text.front()) : Format("#%d", code);
        scanner.OnStatementError(EParseError(Format("Illegal character %s", shown), scanner.GetTokenPos()));
    }
    while (AtStrayCharacter(scanner))
        scanner.NextSymbol();
    return true;
}

}  // namespace pellam
