#pragma once

#include "pellam/Pellam.h"
#include "tavrin/projects/code/UpdaterSymbols.h"

/// The types of a Pascal unit and their members. A position of 0 is one that was not found.
namespace pellam {

/// From the first token of something written to the end of its last; 0 for nothing written.
struct TWrittenSpan {
    int Start = 0, End = 0;
    bool Empty() const { return End <= Start; }
};

struct TWrittenType;

/// A parameter of a heading as the text writes it: where its name stands, from where to where its type is written
/// (after "array of" for an open array) and its default value; the type's ends are 0 for an untyped parameter, the
/// default's for none.
struct TWrittenParam {
    int NamePos = 0, TypeStart = 0, TypeEnd = 0;
    int DefaultStart = 0, DefaultEnd = 0;
};

struct TPascalMethodSignature : TMethodSignature {
    bool IsAbstract() const override {
        return InterfaceMethod || TypeData.Directives.Has(TProcedureDirective::Abstract);
    }
    bool IsOverride() const override { return TypeData.Directives.Has(TProcedureDirective::Override); }

    std::string TypeParams;
    int TypeParamsPos = 0;
    /// The parameters of the declaration as written, one for each of `TypeData.Params`, and where its result type is.
    std::vector<TWrittenParam> WrittenParams;
    int ResultStart = 0, ResultEnd = 0;
    /// Of the implementation's BEGIN (or ASM) and of the END that closes it; 0 for one not found.
    int BodyBeginPos = 0, BodyEndPos = 0;
};

struct TPropertySymbol : TPositionSymbol {
    using TPositionSymbol::TPositionSymbol;

    TAccess Access = TAccess::Default;
    std::string TypeIdent;
    /// Those of an array property, and how they are written.
    std::vector<tavrin::TMethodParam> Params;
    std::vector<TWrittenParam> WrittenParams;
    bool Indexed = false, IsClassProperty = false;
    /// `default;` after the ";": the array property that `Object[Index]` reads.
    bool IsDefault = false;
    /// The value after the word "default" among the specifiers.
    TWrittenSpan DefaultValue;
    /// Of the word "property", of the ";" after the specifiers, and of the token after the declaration.
    int FirstPos = 0, DirectivePos = 0, LastPos = 0;

    std::string ReadIdent, WriteIdent, StoredIdent, AddIdent, RemoveIdent;
    int ReadPos = 0, WritePos = 0, StoredPos = 0, AddPos = 0, RemovePos = 0;
    /// The accessors as written, up to the next specifier.
    TWrittenSpan ReadWritten, WriteWritten, StoredWritten;
    /// The constant after "index", up to the next specifier.
    TWrittenSpan IndexWritten;
};

/// `procedure IFoo.Bar = Baz;`, under the name of the interface's method.
struct TMethodAliasSymbol : TBaseSymbol {
    using TBaseSymbol::TBaseSymbol;

    std::string InterfaceName, MethodAliasName;
    int BeginPos = 0, EndPos = 0;
    /// For whoever resolves it.
    bool Used = false;
};

/// An interface that a class implements.
struct TInterfaceSymbol : TPositionSymbol {
    using TPositionSymbol::TPositionSymbol;

    TSymbolTable<TMethodAliasSymbol> Aliases;
    /// Where the registration of a factory names it.
    int FactoryPos = 0;
};

/// A declared type. A generic one is named with its parameters: "TPair<K, V>".
struct TTypeSymbol : TPositionSymbol {
    TTypeSymbol(std::string_view ident, int identPos, TAccess access)
        : TPositionSymbol(ident, identPos), Access(access) {}

    TAccess Access;
    /// How the definition is written, for one that is not a class, record, object or interface; null when it could
    /// not be read.
    std::shared_ptr<const TWrittenType> Written;
};

/// What classes and interfaces have in common.
struct TStructuredTypeSymbol : TTypeSymbol {
    using TTypeSymbol::TTypeSymbol;

    std::string TypeParams;
    int TypeParamsPos = 0;
    /// Without the name of its unit.
    std::string Ancestor;
    int AncestorPos = 0;

    TSymbolTable<TMethodSymbol> Methods;
    TSymbolTable<TPropertySymbol> Properties;
    /// The ancestor and the implemented interfaces, dotted names and type arguments included.
    std::vector<std::string> Heritage;

    /// From the end of the header to just after the final ";".
    int TopPos = 0, BottomPos = 0;
    /// Of its "end", and the end of the token or comment before that: where a last section goes.
    int EndPos = 0, AddPos = 0;
};

struct TInterfaceDeclSymbol : TStructuredTypeSymbol {
    using TStructuredTypeSymbol::TStructuredTypeSymbol;

    /// The literal, in its quotes.
    std::string GUID;
};

struct TClassSymbol;

/// What the type sections of a unit or class declare.
struct TDeclaredTypes {
    /// The name of a nested class is dotted.
    TClassSymbol* FindClass(std::string_view className) const;

    TSymbolTable<TClassSymbol> Classes;
    TSymbolTable<TInterfaceDeclSymbol> Interfaces;
    /// All the others.
    TSymbolTable<TTypeSymbol> Types;
    /// `TName = class;` and `TName = interface;`, whose bodies follow later.
    TSymbolTable<TTypeSymbol> Forwards;
};

/// One declaration of fields, class variables or constants in the body of a class, record or object, as written.
struct TDataDecl {
    enum class TKind : uint8_t { Field, ClassVar, Constant };
    struct TName {
        std::string Ident;
        int Pos = 0;
    };

    TKind Kind = TKind::Field;
    TAccess Access = TAccess::Default;
    std::vector<TName> Names;
    TWrittenSpan Type, Value;
    /// The type when it is not only named; null for a named one.
    std::shared_ptr<const TWrittenType> InPlace;
};

/// A class, record or object.
struct TClassSymbol : TStructuredTypeSymbol {
    TClassSymbol(std::string_view ident, int identPos, TAccess access);

    /// With the names of the classes around it: "TOuter.TInner".
    std::string FullName() const;
    /// Notes a place where the whole name stands.
    void AddNamePosition(int position);
    /// To be told of each method's implementation, in source order.
    void Implementing(const TMethodSymbol& method);
    /// Where the implementation of a new method goes: in alphabetical order if the others are, else beside the one
    /// whose name is most like it. Throws EParseError when there is no such place.
    int MethodAddPos(std::string_view name) const;

    TClassSymbol* Owner = nullptr;
    bool IsRecord = false, IsObject = false, IsHelper = false, IsAbstract = false, IsSealed = false, IsPacked = false;
    /// What a helper helps, as written.
    TWrittenSpan HelperFor;
    /// Every declaration of fields, class variables and constants in its body, variant parts included, in source
    /// order. `Fields` holds those of them that the designer reads and writes.
    std::vector<TDataDecl> Data;
    TSymbolTable<TInterfaceSymbol> Interfaces;
    /// Of the ")" that closes the list of ancestor and interfaces.
    int InterfacePos = 0;
    TSymbolTable<TFieldSymbol> Fields;
    TDeclaredTypes Nested;

    /// For the last section of each visibility: the end of what precedes it, and where new fields and methods go.
    TAccessPositions SectionPos, FieldPos, MethodPos;
    /// The end of what precedes the first visibility word.
    int FirstDirectivePos = 0;
    /// Where the body starts. Only for a class that was read as part of a type section.
    int InitialSection = 0;

    bool Implemented = false;
    /// Its methods that have an implementation, in source order, and whether that order is alphabetical.
    std::vector<const TMethodSymbol*> MethodsOrdered;
    bool MethodsSorted = true;
    /// Where an implementation goes that has no neighbour.
    int MethodCodePos = 0;

    /// Where the name stands less its leading "T", and where the whole of it does.
    std::vector<int> ClassNamePositions, ClassTypeNamePos;
    /// A variable is named like it less the "T", as that of a form is.
    bool HasGlobalVar = false;
    /// Of such a variable that still has the name from before a rename.
    int OldNamePosition = 0;

    bool HasCorbaFactory = false;
    std::string FactoryModule;
    int FactoryModulePos = 0;

    /// The first error in its body, as TPascalClassManager records it.
    int ErrorPos = 0;
    std::string ErrorMessage;
};

/// A heading of a procedural type as the text writes it.
struct TWrittenHeading {
    tavrin::TMethodRecord Method;
    std::vector<TWrittenParam> Params;
    TWrittenSpan Result;
};

/// A type as a declaration writes it where it is not only named: its form and where its parts stand.
struct TWrittenType {
    enum class TForm : uint8_t {
        Named,        ///< `Span` is the name
        Distinct,     ///< `type Element`
        Enumeration,  ///< `Values`
        Subrange,     ///< `Bounds` are the low and the high bound
        Set,
        Array,  ///< `Bounds` are the index ranges, none for a dynamic array
        Pointer,
        ClassOf,
        Procedural,   ///< `Heading`
        File,         ///< an untyped file has no `Element`
        ShortString,  ///< `Bounds` holds the length
        Structured,   ///< a record or object written in place: `Body`
    };
    struct TEnumValue {
        TWrittenSpan Name, Value;
    };

    TForm Form = TForm::Named;
    bool Packed = false, OfObject = false, Reference = false;
    TWrittenSpan Span;
    /// A named type's name as its tokens spell it, where the parse kept it.
    std::string Name;
    std::vector<TEnumValue> Values;
    std::vector<TWrittenSpan> Bounds;
    /// The element, target or ancestor type of a set, file, array, pointer, class reference or distinct type.
    std::unique_ptr<const TWrittenType> Element;
    std::unique_ptr<const TWrittenHeading> Heading;
    std::unique_ptr<const TClassSymbol> Body;
};

}  // namespace pellam
