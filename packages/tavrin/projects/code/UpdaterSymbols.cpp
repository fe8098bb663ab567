/*
 * Compares method signatures and looks up the overloads of a method, whose flags and types steer
 * both SameAs and FindSignature.
 */
#include "tavrin/projects/code/UpdaterSymbols.h"

#include "base/Format.h"
#include "tavrin/projects/documents/ModuleEvents.h"

namespace tavrin {
namespace {

constexpr int MissingImplementationHelp = 5150;

}  // namespace

bool TMethodSignature::IsFunction() const {
    return TypeData.Kind == TMethodKind::Function || TypeData.Kind == TMethodKind::ClassFunction;
}

bool TMethodSignature::SameAs(const TMethodSignature& other) const {
    return SameMethods(TypeData, other.TypeData, MethodSymbol->CompareFlags, MethodSymbol->CompareTypes);
}

TMethodSignature& TMethodSymbol::AddSignature(std::unique_ptr<TMethodSignature> signature) {
    // SameAs reads the flags through this pointer, so it must be set before a signature is
    // compared.
    signature->MethodSymbol = this;
    return *FSignatures.emplace_back(std::move(signature));
}

TMethodSignature* TMethodSymbol::FindSignature(const TMethodRecord& typeData) const {
    // With A added, then B, and both compatible, B is the answer.
    for (TMethodSignature& signature : Signatures())
        if (CompatibleMethods(signature.TypeData, typeData, CompareFlags, CompareTypes))
            return &signature;
    return nullptr;
}

int TMethodSymbol::SourcePos() const {
    // Only the overload added last is asked: an earlier one with a known BeginPos does not prevent
    // the throw.
    if (Signature().BeginPos == 0)
        throw EModuleError(Format("Cannot find implementation of method %s", GetIdent()), MissingImplementationHelp);
    return Signature().BeginPos;
}

}  // namespace tavrin
