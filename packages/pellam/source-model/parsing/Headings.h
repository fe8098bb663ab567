#pragma once

#include <optional>

#include "pellam/source-model/scanner/PascalScanner.h"
#include "pellam/source-model/symbols/TypeSymbols.h"

/// The small constructs that all parsers meet. Each function starts on the first token of its construct and leaves the
/// scanner on the token after it, unless it says otherwise. A missing token is an EParseError.
namespace pellam {

struct TUsesClause;

/// Passes the word "specialize" before a generic type's name.
void SkipSpecialize(TPascalScanner& scanner);
/// Passes any number of [...] groups.
void SkipAttributes(TPascalScanner& scanner);
/// Nothing when the token is no name, or no name follows a dot.
std::optional<std::string> ReadDottedName(TPascalScanner& scanner);
/// "<A, B>" without constraints; empty when the token is not "<".
std::string ReadGenericArgs(TPascalScanner& scanner);
/// A dotted name with its type arguments. Its first word is taken as it is. Nothing when no word follows a dot.
std::optional<std::string> ReadTypeName(TPascalScanner& scanner);

enum class TAllowFileNames { No, Yes };
/// From the word "uses" to the ";", where it stays. False when the clause is malformed.
bool ParseUsesList(TPascalScanner& scanner, TUsesClause& clause, TAllowFileNames allowFileNames);

/// From the opening bracket to `close`, where it stays. For a list that it cannot read it answers nothing, having
/// skipped past the closer and the next ";". With `written`, it also notes there how each parameter is written.
std::optional<std::vector<tavrin::TMethodParam>> ParseParamList(TPascalScanner& scanner, TToken close,
                                                                std::vector<TWrittenParam>* written = nullptr);

/// The kind that the current word stands for; the scanner stays on it.
TMethodKind ParseMethodKind(TPascalScanner& scanner, bool isClassMethod);
/// The directives after a heading's ";", each with its arguments and its own ";".
TProcedureDirectives ParseDirectiveRun(TPascalScanner& scanner);

enum class THeadingOption {
    /// It is a type, which "of object" may follow.
    AllowOfObject,
    /// The text may end in place of the ";".
    AllowEnd,
};
struct TMethodHeading {
    TMethodRecord Method;
    /// How the parameters and the result type are written.
    std::vector<TWrittenParam> Written;
    int ResultStart = 0, ResultEnd = 0;
    /// After the ";" that precedes the directives.
    int EndPos = 0;
};
/// What follows the name, directives included. Nothing when the parameters cannot be read.
std::optional<TMethodHeading> ParseMethodHeading(TPascalScanner& scanner, TMethodKind kind,
                                                 TFlagSet<THeadingOption> options = {});

}  // namespace pellam
