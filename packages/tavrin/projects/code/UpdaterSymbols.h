#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin-api/Symbols.h"
#include "tavrin/projects/code/Access.h"
#include "tavrin/projects/code/MethodRecord.h"

/// Where units, fields and methods stand in a source. A position of 0 is one that is not known.
namespace tavrin {

struct TPositionSymbol : TBaseSymbol {
    explicit TPositionSymbol(std::string_view ident, int identPos = 0) : TBaseSymbol(ident), IdentPos(identPos) {}

    int IdentPos;
};

/// A unit named in a uses clause.
struct TUsesSymbol : TPositionSymbol {
    using TPositionSymbol::TPositionSymbol;
};

/// One declaration, which may give one type to several names.
struct TFieldDecl {
    struct TName {
        int Pos, End;
    };

    /// From the end of what precedes the declaration to just after its ";".
    int FirstPos = 0, LastPos = 0;
    int TypePos = 0;
    std::string TypeIdent;
    TAccess Access = TAccess::Default;
    /// In source order. An "&" before a name is part of it.
    std::vector<TName> Names;

    int FieldCount() const { return static_cast<int>(Names.size()); }
};

/// A field, variable or constant. A constant has no declaration.
struct TFieldSymbol : TPositionSymbol {
    TFieldSymbol(std::string_view ident, int identPos, int lastPos, std::shared_ptr<const TFieldDecl> fieldDecl)
        : TPositionSymbol(ident, identPos), LastPos(lastPos), FieldDecl(std::move(fieldDecl)) {}

    std::string GetTypeIdent() const { return FieldDecl ? FieldDecl->TypeIdent : std::string(); }
    TAccess GetAccess() const { return FieldDecl ? FieldDecl->Access : TAccess::StrictPrivate; }
    int GetFirstPos() const { return FieldDecl ? FieldDecl->FirstPos : 0; }

    int LastPos;
    std::shared_ptr<const TFieldDecl> FieldDecl;
};

/// A routine inside another.
struct TNestedProcSymbol : TBaseSymbol {
    using TBaseSymbol::TBaseSymbol;

    int ImplHeaderEnd = 0, BeginPos = 0, ImplEnd = 0;
    TSymbolTable<TNestedProcSymbol> NestedProcedures;
};

class TMethodSymbol;

/// One overload of a method.
struct TMethodSignature {
    virtual ~TMethodSignature() = default;

    bool IsDeclared() const { return HeaderPos != 0; }
    bool IsImplemented() const { return CodePos != 0; }
    bool IsImplementationComplete() const { return CodeEnd != 0; }
    bool IsFunction() const;
    virtual bool IsAbstract() const { return false; }
    virtual bool IsOverride() const { return false; }
    bool SameAs(const TMethodSignature& other) const;

    TMethodSymbol* MethodSymbol = nullptr;
    TMethodRecord TypeData;
    TAccess Access = TAccess::Default;
    bool InterfaceMethod = false;
    /// Its implementation holds nothing that a user wrote.
    bool Empty = false;

    /// The declaration, directives included.
    int HeaderPos = 0, HeaderNamePos = 0, HeaderEnd = 0, HeaderLineEnd = 0;
    int DispidPos = 0, DispidEnd = 0;

    /// The heading of the implementation: its start, the method's name, and the token after its directives.
    int CodePos = 0, CodeNamePos = 0, CodeHeaderEnd = 0;
    /// The whole implementation with the blanks after it: what to delete or copy. CodeEnd is 0 when it is in doubt.
    int CodeBegin = 0, CodeEnd = 0;
    /// Where a first statement goes, and where a last one does.
    int BeginPos = 0, CodeStatement = 0;
    /// What folds: from the ";" of the heading to the ";" of the body, each just after it.
    int ImplHeaderEnd = 0, ImplEnd = 0;
    TSymbolTable<TNestedProcSymbol> NestedProcedures;
};

/// A method or routine with all its overloads. It must be given a signature before anything else is asked of it.
class TMethodSymbol : public TBaseSymbol {
public:
    TMethodSymbol(std::string_view ident, TCompareFlags compareFlags, TCompareSymbols compareTypes)
        : TBaseSymbol(ident), CompareFlags(compareFlags), CompareTypes(compareTypes) {}

    TMethodSignature& AddSignature(std::unique_ptr<TMethodSignature> signature);
    /// The one added last comes first.
    auto Signatures() const {
        return FSignatures | std::views::reverse |
               std::views::transform([](const auto& signature) -> TMethodSignature& { return *signature; });
    }
    /// The first of them, which speaks for the method.
    TMethodSignature& Signature() const { return *FSignatures.back(); }
    bool IsOverloaded() const { return FSignatures.size() > 1; }

    TMethodSignature* FindSignature(const TMethodRecord& typeData) const;
    bool IsCompatibleWith(const TMethodRecord& typeData) const { return FindSignature(typeData); }
    /// Where the method is shown. Throws EModuleError when it has no implementation.
    int SourcePos() const;

    const TCompareFlags CompareFlags;
    const TCompareSymbols CompareTypes;

private:
    std::vector<std::unique_ptr<TMethodSignature>> FSignatures;
};

}  // namespace tavrin
