/*
 * Reads Pascal types and skips nested code for parsers built on the scanner. The Expect functions
 * check the current token and move on, throwing EParseError on a mismatch; the skipping functions
 * answer false instead and leave the cursor where they got stuck. SkipTo and SkipElement call each
 * other, one level for a nested block, and the type functions lean on them to pass bounds,
 * parameters and record bodies, whose text is dropped from the answer. Both groups draw on the one
 * nesting count that Nest holds.
 */
#include "base/Format.h"
#include "base/Text.h"
#include "pellam/source-model/scanner/PascalScanner.h"
#include "tavrin/projects/code/CodeManager.h"

namespace pellam {
namespace {

/// Far more than any program needs, and far less than a thread's stack holds.
constexpr int MaxNesting = 256;

// For a block whose opener is the current token. Without First, SkipElement would meet the opener
// again and call SkipTo for it until the nesting limit.
constexpr TSkipOptions Enclosed{TSkipOption::First, TSkipOption::Past};

}  // namespace

std::string TPascalScanner::TokenName(TToken token) const {
    switch (token) {
        case tk::EndOfFile: return "the end of the file";
        case tk::Ident: return "an identifier";
        case tk::Number: return "a number";
        case tk::StringLiteral: return "a string";
        case tk::DotDot: return "'..'";
        case tk::Keyword: return GetTokenIdent();
        case tk::Invalid: {
            const char c = Text()[FTokenPos];
            const int code = static_cast<unsigned char>(c);
            return Format("invalid character %s",
                          code >= 32 && code <= 127 ? Format("'%s'", c) : Format("#%d", code));
        }
    }
    // A single-character token has its character as its code, so ";" is shown in quotes, while a
    // reserved word has a name to be found.
    const std::string_view word = FindSymbolName(token);
    return word.empty() ? Format("'%s'", static_cast<char>(token)) : std::string(word);
}

void TPascalScanner::Expected(TToken token) const {
    throw EParseError(Format("Expected %s but %s found", TokenName(token), TokenName(FToken)), FTokenPos);
}

TScopedValue<int> TPascalScanner::Nest() {
    if (FNesting >= MaxNesting)
        throw EParseError("Declarations are nested too deeply", FTokenPos);
    // The caller keeps the result in a named local, since the level is given back when that object
    // dies.
    return {FNesting, FNesting + 1};
}

int TPascalScanner::Expect(TToken token) {
    // With ReturnComments set, comments arrive as tokens. Those before the wanted token are passed
    // here; the token after it may still be a comment.
    while (FToken == tk::Comment)
        NextSymbol();
    if (FToken != token)
        Expected(token);
    NextSymbol();
    return FSymbolPos;
}

std::string TPascalScanner::ExpectIdent() {
    while (FToken == tk::Comment)
        NextSymbol();
    if (!IsNameToken(FToken))
        Expected(tk::Ident);
    std::string ident = GetTokenIdent();
    NextSymbol();
    return ident;
}

std::string TPascalScanner::ExpectTypeParamIdent() {
    // The text is read before Accept moves on, since GetTokenIdent answers for the current token.
    std::string word = GetTokenIdent();
    return Accept(tk::String) ? word : ExpectIdent();
}

std::string TPascalScanner::ExpectType() {
    auto level = Nest();
    if (Accept('^'))
        return "^" + ExpectType();
    std::string type = ExpectTypeIdent();
    while (FToken == '.') {
        // NextToken leaves a reserved word as tk::Ident, so a part after the dot that is spelled
        // like one is still read as a name.
        NextToken();
        type += "." + ExpectTypeIdent();
    }
    return type;
}

std::string TPascalScanner::ExpectTypeIdent() {
    auto level = Nest();
    const std::string word = GetTokenIdent();
    switch (FToken) {
        // A type that starts with a literal or a sign is a range, such as 1..10. The skip stops on
        // ";", "=" or END, which stays for the caller.
        case tk::Number:
        case tk::StringLiteral:
        case '-':
        case '+': SkipTo({';', '=', tk::End}, TSkip::Decl); return "<subrange>";
        case '(': SkipBrackets(); return "<enumeration>";
        case tk::Array:
            // The bounds are dropped: "array[0..9] of Byte" is answered as "array of Byte".
            if (NextSymbol() == '[')
                SkipBrackets();
            Expect(tk::Of);
            return "array of " + ExpectType();
        case tk::Set:
            NextSymbol();
            Expect(tk::Of);
            return "set of " + ExpectType();
        case tk::String:
            if (NextSymbol() != '[')
                return word;
            SkipBrackets();
            return "ShortString";
        case tk::File: NextSymbol(); return Accept(tk::Of) ? word + " of " + ExpectType() : word;
        case tk::Type: NextSymbol(); return "type " + ExpectTypeIdent();
        case tk::Packed: NextSymbol(); return "packed " + ExpectTypeIdent();
        case tk::Record: SkipRecord(); return "record";
        case tk::Object: SkipRecord(); return "object";
        case tk::Procedure:
        case tk::Function: return ExpectProceduralType();
        default: return ExpectNamedType();
    }
}

// Parameters and result type are read just to get past them, and a function is answered as a
// procedure too: "function(A: Integer): Boolean of object" gives "procedure of object".
std::string TPascalScanner::ExpectProceduralType() {
    if (NextSymbol() == '(')
        SkipBrackets();
    if (Accept(':'))
        ExpectType();
    if (!Accept(tk::Of))
        return "procedure";
    Expect(tk::Object);
    return "procedure of object";
}

std::string TPascalScanner::ExpectNamedType() {
    // The word is passed only when a name follows; otherwise it is itself the name of a type.
    if (AtWord("specialize") && NameFollows())
        NextSymbol();
    std::string name = ExpectIdent();
    if (Accept('<')) {
        name += '<' + ExpectType();
        while (Accept(','))
            name += ", " + ExpectType();
        Expect('>');
        name += '>';
    }
    // A range such as Low..High shows itself only once its first bound has been read as a name.
    if (FToken != tk::DotDot)
        return name;
    SkipTo({';', tk::End}, TSkip::Decl);
    return "<enumeration>";
}

bool TPascalScanner::SkipTo(const TTokenSet& skipTokens, TSkip skip, TSkipOptions options) {
    // Tested ahead of Nest, which would throw: here too deep a nesting is a false answer, like
    // other text that cannot be skipped.
    if (FNesting >= MaxNesting)
        return false;
    auto level = Nest();

    if (options.Has(TSkipOption::First) && !skipTokens.Has(FToken))
        NextSymbol();
    while (!skipTokens.Has(FToken))
        if (!SkipElement(skipTokens, skip, options.Has(TSkipOption::RecordBodies)))
            return false;

    // Nested calls store their finds here too. The outermost call stores last, and does so before
    // Past moves the cursor.
    FSkipTokenPos = FTokenPos;
    FSkipSourcePos = FSourcePos;
    if (options.Has(TSkipOption::Past))
        NextSymbol();
    return true;
}

/// Passes the current token, or the whole block that it opens.
bool TPascalScanner::SkipElement(const TTokenSet& skipTokens, TSkip skip, bool recordBodies) {
    const bool inBody = skip == TSkip::Body;
    switch (FToken) {
        case tk::EndOfFile:
        case tk::Initialization:
        case tk::Implementation: return false;
        // In declarations a BEGIN stops the skipping, and the cursor stays on it.
        case tk::Begin: return inBody && SkipTo(tk::End, skip, Enclosed);
        case tk::Case:
        case tk::Try:
        case tk::Object:
        case tk::Asm:
        case tk::Repeat:
            if (inBody)
                return SkipTo(FToken == tk::Repeat ? tk::Until : tk::End, skip, Enclosed);
            break;
        case tk::Record:
            if (inBody || recordBodies)
                return SkipRecord();
            break;
        case tk::Constructor:
        case tk::Destructor:
            if (inBody)
                return false;
            break;
        case tk::End:
        case tk::Until:
            // A search that accepts a name must not run out of the block it stands in; other
            // searches pass over a closer that nothing opened.
            if (skipTokens.Has(tk::Ident))
                return false;
            break;
        case '(':
        case '[':
            // Brackets nest in declarations, so the ";" inside "(A: Integer; B: Byte)" is not
            // taken for one being sought.
            if (!inBody)
                return SkipBrackets();
            break;
        case ')':
        case ']':
            if (!inBody)
                return false;
            break;
        case tk::Of:
            // "of object" is passed as a pair, because OBJECT met by itself would open a block in
            // a body.
            NextSymbol();
            Accept(tk::Object);
            return true;
        case '.':
            // A member may be named like a reserved word.
            if (NextSymbol() != tk::Ident && !skipTokens.Has(FToken) && !FindSymbolName(FToken).empty())
                NextSymbol();
            return true;
    }
    NextSymbol();
    return true;
}

bool TPascalScanner::SkipBrackets() {
    return SkipTo(FToken == '(' ? ')' : ']', TSkip::Decl, Enclosed);
}

bool TPascalScanner::SkipRecord() {
    // In a generic parameter list "T: record>" has no body, so the token after RECORD decides.
    constexpr TTokenSet AfterConstraint{'>', ',', ';'};
    // The body is skipped as declarations, where the CASE of a variant part opens nothing: it
    // shares the END of its record.
    return AfterConstraint.Has(NextSymbol()) ||
           SkipTo(tk::End, TSkip::Decl, {TSkipOption::Past, TSkipOption::RecordBodies});
}

}  // namespace pellam
