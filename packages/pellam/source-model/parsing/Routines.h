#pragma once

#include "pellam/source-model/parsing/Headings.h"
#include "pellam/source-model/symbols/TypeSymbols.h"

/// Declarations and implementations of routines and methods, as symbols.
namespace pellam {

/// What has been read of a heading when the scanner stands after the routine's name.
struct TRoutineName {
    TMethodKind Kind = TMethodKind::Procedure;
    /// With its type parameters, which are also kept apart.
    std::string Name;
    int NamePos = 0;
    std::string TypeParams;
    int TypeParamsPos = 0;
};

/// Reads an optional "class" and the word that gives the kind.
TMethodKind ReadMethodKind(TPascalScanner& scanner);
/// Reads one name with its type parameters.
TRoutineName ReadRoutineName(TPascalScanner& scanner, TMethodKind kind);

/// Adds a signature, and the method too if it is new.
TMethodSignature& AddSignature(TSymbolTable<TMethodSymbol>& methods, const TRoutineName& name, TMethodHeading heading,
                               TAccess access);
/// Reads the rest of a declaration that starts at `headerPos`. Null for one that cannot be read or is there already.
TMethodSignature* ParseMethodDecl(TPascalScanner& scanner, TSymbolTable<TMethodSymbol>& methods, int headerPos,
                                  const TRoutineName& name, TAccess access);

/// The rest of a heading that repeats an earlier one.
struct TRepeatedHeading {
    /// Null when it matches none of the overloads.
    TMethodSignature* Signature = nullptr;
    /// Its parameters are read only where they tell overloads apart, since otherwise they may be left out.
    TMethodHeading Heading;
};
/// Nothing when the parameters cannot be read where they tell overloads apart. Where they do not, parameters that are
/// written are still read, and `brokenParameters`, where given, is called for ones that cannot be, after which the
/// heading is read on as if they were not there.
std::optional<TRepeatedHeading> ParseRepeatedHeading(TPascalScanner& scanner, const TMethodSymbol& method,
                                                     TMethodKind kind,
                                                     const std::function<void()>& brokenParameters = {});

/// Records a heading that started at `start` and has just been read as that of the implementation.
void SetImplementationHeading(const TPascalScanner& scanner, TMethodSignature& signature, int start, int namePos);

/// How the declarations of a body are read where they are checked rather than passed over. `ReadSection` starts on the
/// word of a section ("type", "var", "const", "resourcestring"), reads it to the word after it and reports what it
/// cannot read; `OnError` is told of a nested routine's heading that cannot be read.
struct TLocalDeclarations {
    std::function<void()> ReadSection;
    std::function<void(const EParseError& error)> OnError;
};

enum class TBodyResult { None, Unfinished, Complete };
/// Reads the local declarations and the body after such a heading. Without `declarations` only the nested routines
/// and where each part ends are read.
TBodyResult ParseRoutineBody(TPascalScanner& scanner, TMethodSignature& signature,
                             const TLocalDeclarations* declarations = nullptr);

}  // namespace pellam
