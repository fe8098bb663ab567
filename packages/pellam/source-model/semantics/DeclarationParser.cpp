#include "pellam/source-model/semantics/DeclarationParser.h"

#include <algorithm>
#include <array>

namespace pellam::semantics {

using namespace ormic::insight;

namespace {

/// Ends the reading at a syntax error; what was read stays.
struct ESyntax {
    std::string Message;
    int Position;
};

constexpr std::array RoutineDirectives = {
    "virtual",      "dynamic",   "override",       "abstract",         "overload",     "reintroduce",
    "static",       "inline",    "cdecl",          "stdcall",          "pascal",       "register",
    "safecall",     "message",   "external",       "forward",          "assembler",    "export",
    "far",          "near",      "deprecated",     "platform",         "experimental", "library",
    "final",        "dispid",    "varargs",        "unimplemented",    "noreturn",     "winapi",
    "nostackframe", "interrupt", "local",          "iocheck",          "alias",        "cppdecl",
    "mwpascal",     "hardfloat", "ms_abi_default", "sysv_abi_default", "vectorcall",   "enumerator",
    "compilerproc", "rtlproc",   "weakexternal",   "cblock",           "oldfpccall",   "softfloat"};
constexpr std::array CallingConventions = {"cdecl",  "stdcall", "pascal",   "register",   "safecall",
                                           "winapi", "cppdecl", "mwpascal", "vectorcall", "oldfpccall"};
constexpr std::array PropertyWords = {"read",       "write",    "stored",    "default", "nodefault", "index",
                                      "implements", "readonly", "writeonly", "dispid",  "add",       "remove"};

template <size_t N>
bool InWords(std::string_view word, const std::array<const char*, N>& words) {
    return std::ranges::any_of(words, [&](const char* w) { return WordIs(word, w); });
}

class TDeclarationParser {
public:
    TDeclarationParser(const TSourceTokens& tokens, TCodeUnit& unit)
        : F(tokens),
          T(tokens.Tokens()),
          FUnit(unit),
          FEof{tk::EndOfFile, int(tokens.Text().size()), int(tokens.Text().size())} {}

    int ImplementationPos = 0;

    void Parse() {
        ImplementationPos = int(F.Text().size());
        try {
            ParseModule();
        } catch (const ESyntax& e) {
            FUnit.Error = e.Message;
            FUnit.ErrorAt = Spot(e.Position);
        }
    }

private:
    // Tokens

    const TSourceToken& Tok(size_t ahead = 0) const { return FAt + ahead < T.size() ? T[FAt + ahead] : FEof; }
    TToken Kind(size_t ahead = 0) const { return Tok(ahead).Kind; }
    std::string_view Text(size_t ahead = 0) const { return F.TextOf(Tok(ahead)); }
    bool At(char c, size_t ahead = 0) const { return Kind(ahead) == TToken(c); }
    bool AtWord(std::string_view w, size_t ahead = 0) const {
        const TToken k = Kind(ahead);
        return (k == tk::Ident || k == tk::Keyword || k >= tk::Keyword) && k != tk::StringLiteral && k != tk::Number &&
               WordIs(Text(ahead), w);
    }
    bool AtEnd() const { return FAt >= T.size(); }
    void Next() {
        if (FAt < T.size())
            ++FAt;
    }
    bool Accept(char c) {
        if (!At(c))
            return false;
        Next();
        return true;
    }
    bool AcceptWord(std::string_view w) {
        if (!AtWord(w))
            return false;
        Next();
        return true;
    }
    [[noreturn]] void Fail(std::string_view what) const {
        throw ESyntax{std::string(what) + " expected but " +
                          (AtEnd() ? std::string("end of file") : "\"" + std::string(Text()) + "\"") + " found",
                      Tok().Pos};
    }
    void Expect(char c) {
        if (!Accept(c))
            Fail(std::string("\"") + c + "\"");
    }
    bool AtName() const { return IsNameToken(Kind()); }
    std::string Name() {
        if (!AtName())
            Fail("identifier");
        std::string name(Text());
        if (!name.empty() && name[0] == '&')
            name.erase(0, 1);
        Next();
        return name;
    }
    TSourceSpot Spot(int position) const { return {FUnit.FileName, F.LineOf(position), F.ColumnOf(position)}; }

    /// The text from one token to before another, its line breaks and runs of blanks made one blank.
    std::string TextFrom(size_t first, size_t end) const {
        if (first >= end || first >= T.size())
            return {};
        const int from = T[first].Pos, to = T[std::min(end, T.size()) - 1].End;
        std::string text;
        bool blank = false;
        for (int i = from; i < to; ++i) {
            const char c = F.Text()[size_t(i)];
            if (std::isspace(static_cast<unsigned char>(c))) {
                blank = !text.empty();
                continue;
            }
            if (blank)
                text += ' ';
            blank = false;
            text += c;
        }
        return text;
    }
    /// Passes an expression, to one of the closers at bracket depth 0.
    size_t SkipExpression(std::string_view closers) {
        int depth = 0;
        while (!AtEnd()) {
            const TToken k = Kind();
            if (depth == 0 && k < 128 && closers.find(char(k)) != std::string_view::npos)
                break;
            if (depth == 0 && (k == tk::End || k == tk::Begin || k == tk::Implementation))
                break;
            if (k == '(' || k == '[')
                ++depth;
            if (k == ')' || k == ']') {
                if (depth == 0)
                    break;
                --depth;
            }
            Next();
        }
        return FAt;
    }
    std::string Expression(std::string_view closers) {
        const size_t first = FAt;
        return TextFrom(first, SkipExpression(closers));
    }

    TCodeSymbol Declared(TSymbolKind kind, std::string name, int namePos, int declStart, TVisibility visibility) {
        TCodeSymbol s;
        s.Kind = kind;
        s.Name = std::move(name);
        s.Declared = Spot(namePos);
        s.Comment = F.CommentAbove(declStart);
        s.Visibility = visibility;
        return s;
    }

    // Module

    void ParseModule() {
        const bool isUnit = AtWord("unit");
        if (isUnit || AtWord("program") || AtWord("library") || AtWord("package")) {
            FUnit.Kind = isUnit              ? TUnitKind::Unit
                         : AtWord("program") ? TUnitKind::Program
                         : AtWord("library") ? TUnitKind::Library
                                             : TUnitKind::Package;
            const int declStart = Tok().Pos;
            Next();
            const int namePos = Tok().Pos;
            FUnit.Name = DottedName();
            FUnit.Declared = Spot(namePos);
            FUnit.Comment = F.CommentAbove(declStart);
            if (Accept('('))
                SkipExpression(")"), Accept(')');
            SkipDirectives();
            Expect(';');
        } else {
            FUnit.Kind = TUnitKind::Program;
        }
        if (FUnit.Kind != TUnitKind::Unit) {
            Section(FUnit.Interface, nullptr);
            return;
        }
        if (!Accept(char(tk::Interface)) && Kind() != tk::Interface)
            Fail("INTERFACE");
        Section(FUnit.Interface, nullptr, true);
        if (Kind() != tk::Implementation) {
            if (AtEnd())
                return;
            Fail("IMPLEMENTATION");
        }
        ImplementationPos = Tok().Pos;
        Next();
        Section(FUnit.Implementation, nullptr);
    }

    std::string DottedName() {
        std::string name = Name();
        while (At('.') && IsNameToken(Kind(1))) {
            Next();
            name += '.' + Name();
        }
        return name;
    }

    void SkipDirectives() {
        while (AtWord("deprecated") || AtWord("platform") || AtWord("experimental") || AtWord("library")) {
            Next();
            if (Kind() == tk::StringLiteral)
                Next();
        }
    }

    // Sections

    /// The declarations of a unit's section, a program or a routine, up to what ends them.
    void Section(TCodeScope& scope, TCodeRoutine* routine, bool interfacePart = false) {
        while (!AtEnd()) {
            const TToken k = Kind();
            if (k == tk::Uses) {
                Uses(scope);
            } else if (k == tk::Const || k == tk::ResourceString) {
                Next();
                Constants(scope.Symbols, TVisibility::Default, k == tk::ResourceString);
            } else if (k == tk::Type) {
                Next();
                Types(scope.Symbols, TVisibility::Default);
            } else if (k == tk::Var || k == tk::ThreadVar) {
                Next();
                Variables(scope.Symbols, TSymbolKind::Variable, TVisibility::Default, false);
            } else if (k == tk::Label || k == tk::Exports) {
                SkipExpression(";");
                Expect(';');
            } else if (AtRoutineStart()) {
                Routine(scope, interfacePart);
            } else if (k == '[') {
                SkipAttribute();
            } else if (k == tk::Begin || k == tk::Asm) {
                if (!routine) {
                    SkipBlock();
                    return;
                }
                routine->BodyBegin = size_t(Tok().Pos);
                SkipBlock();
                routine->BodyEnd = size_t(FAt > 0 ? T[FAt - 1].Pos : 0);
                if (AtEnd() && FAt > 0 && Kind(0) != tk::End)
                    routine->BodyEnd = F.Text().size();
                return;
            } else if (k == tk::Implementation || k == tk::Initialization || k == tk::Finalization || k == tk::End) {
                return;
            } else {
                Fail("declaration");
            }
        }
    }

    bool AtRoutineStart() const {
        const TToken k = Kind();
        if (k == tk::Procedure || k == tk::Function || k == tk::Constructor || k == tk::Destructor)
            return true;
        if (k == tk::Operator && !At(':', 1) && !At('=', 1))
            return true;
        if (k == tk::Class)
            return Kind(1) == tk::Procedure || Kind(1) == tk::Function || Kind(1) == tk::Operator ||
                   Kind(1) == tk::Constructor || Kind(1) == tk::Destructor;
        return AtWord("generic") && (Kind(1) == tk::Procedure || Kind(1) == tk::Function);
    }

    void SkipAttribute() {
        Next();
        SkipExpression("]");
        Accept(']');
    }

    /// From a BEGIN, ASM, CASE or TRY to after its END.
    void SkipBlock() {
        int depth = 0;
        while (!AtEnd()) {
            const TToken k = Kind();
            if (k == tk::Begin || k == tk::Case || k == tk::Try || k == tk::Asm || k == tk::Record)
                ++depth;
            else if (k == tk::End && --depth <= 0) {
                Next();
                return;
            }
            Next();
        }
    }

    void Uses(TCodeScope& scope) {
        Next();
        while (!AtEnd() && !At(';')) {
            TUsedUnit used;
            used.Declared = Spot(Tok().Pos);
            used.Name = DottedName();
            if (Kind() == tk::In) {
                Next();
                if (Kind() == tk::StringLiteral) {
                    const auto literal = Text();
                    used.InFile = std::string(literal.substr(1, literal.size() >= 2 ? literal.size() - 2 : 0));
                    Next();
                }
            }
            scope.Uses.push_back(std::move(used));
            if (!Accept(','))
                break;
        }
        Expect(';');
    }

    bool AtSectionEnd() const {
        const TToken k = Kind();
        return AtEnd() || k == tk::Const || k == tk::Type || k == tk::Var || k == tk::ThreadVar ||
               k == tk::ResourceString || k == tk::Begin || k == tk::Asm || k == tk::Implementation ||
               k == tk::Initialization || k == tk::Finalization || k == tk::End || k == tk::Label || k == tk::Uses ||
               k == tk::Exports || k == tk::Property || k == tk::Case || AtRoutineStart() || k == tk::Class ||
               IsVisibilityToken(k) || AtWord("strict");
    }

    void Constants(std::vector<TCodeSymbol>& into, TVisibility visibility, bool resourceStrings) {
        while (!AtSectionEnd()) {
            if (At('[')) {
                SkipAttribute();
                continue;
            }
            const int declStart = Tok().Pos;
            auto s = Declared(TSymbolKind::Constant, Name(), declStart, declStart, visibility);
            s.ResourceString = resourceStrings;
            if (Accept(':'))
                s.Type = TypeRef(s.Name);
            if (Accept('='))
                s.Value = Expression(";");
            SkipDirectives();
            Expect(';');
            into.push_back(std::move(s));
        }
    }

    void Types(std::vector<TCodeSymbol>& into, TVisibility visibility) {
        while (!AtSectionEnd()) {
            if (At('[')) {
                SkipAttribute();
                continue;
            }
            const int declStart = Tok().Pos;
            AcceptWord("generic");
            const int namePos = Tok().Pos;
            auto s = Declared(TSymbolKind::Type, Name(), namePos, declStart, visibility);
            std::vector<std::string> generics;
            if (At('<'))
                generics = GenericParams();
            Expect('=');
            TTypeRef ref = TypeRef(s.Name);
            if (ref.Inline) {
                s.Definition = ref.Inline;
            } else {
                s.Definition = std::make_shared<TCodeType>();
                s.Definition->Kind = TTypeKind::Alias;
                s.Definition->Target = ref;
                s.Definition->Text = ref.Name;
            }
            s.Definition->Name = s.Name;
            s.Definition->GenericParams = std::move(generics);
            SkipDirectives();
            if (!s.Definition->Forward || !At(';'))
                Expect(';');
            else
                Next();
            while (AtWord("cdecl") || AtWord("stdcall") || AtWord("safecall") || AtWord("pascal") ||
                   AtWord("register") || AtWord("winapi")) {
                Next();
                Accept(';');
            }
            AddEnumValues(into, s);
            into.push_back(std::move(s));
        }
    }

    /// An enumeration's values are names of the scope that declares it too.
    void AddEnumValues(std::vector<TCodeSymbol>& into, const TCodeSymbol& type) {
        if (!type.Definition || type.Definition->Kind != TTypeKind::Enumeration)
            return;
        for (const auto& value : type.Definition->Members) {
            TCodeSymbol copy = value;
            copy.Type.Name = type.Name;
            copy.Type.Inline.reset();
            if (type.Name.empty())
                copy.Type.Inline = type.Definition;
            into.push_back(std::move(copy));
        }
    }

    std::vector<std::string> GenericParams() {
        std::vector<std::string> names;
        Expect('<');
        while (!AtEnd() && !At('>')) {
            if (AtName())
                names.emplace_back(Name());
            else if (At(':')) {
                Next();
                while (!AtEnd() && !At(';') && !At('>'))
                    Next();
            } else
                Next();
        }
        Expect('>');
        return names;
    }

    void Variables(std::vector<TCodeSymbol>& into, TSymbolKind kind, TVisibility visibility, bool classMember) {
        while (!AtSectionEnd()) {
            if (At('[')) {
                SkipAttribute();
                continue;
            }
            FieldGroup(into, kind, visibility, classMember, ";");
        }
    }

    /// `A, B: T [= value] [directives];`
    void FieldGroup(std::vector<TCodeSymbol>& into, TSymbolKind kind, TVisibility visibility, bool classMember,
                    std::string_view closers) {
        const int declStart = Tok().Pos;
        std::vector<TCodeSymbol> group;
        do {
            const int namePos = Tok().Pos;
            group.push_back(Declared(kind, Name(), namePos, declStart, visibility));
        } while (Accept(','));
        Expect(':');
        TTypeRef type = TypeRef({});
        std::string value;
        if (AtWord("absolute"))
            Next(), SkipExpression(";)"), value.clear();
        if (Accept('='))
            value = Expression(closers);
        SkipDirectives();
        // `cvar; external;` and their like belong to the variable.
        if (Accept(';'))
            while (AtWord("cvar") || AtWord("external") || AtWord("export") || AtWord("public")) {
                if (IsVisibilityToken(Kind()) && kind == TSymbolKind::Field)
                    break;
                SkipExpression(";");
                Accept(';');
            }
        for (auto& s : group) {
            s.Type = type;
            s.Value = value;
            s.ClassMember = classMember;
            if (type.Inline && type.Inline->Kind == TTypeKind::Enumeration) {
                TCodeSymbol holder;
                holder.Definition = type.Inline;
                AddEnumValues(into, holder);
            }
            into.push_back(std::move(s));
        }
    }

    // Types

    /// A type where it is used or declared. `name` is that of the type being declared, if any.
    TTypeRef TypeRef(const std::string& name) {
        const size_t first = FAt;
        auto inlineType = [&](TTypeKind kind) {
            auto t = std::make_shared<TCodeType>();
            t->Kind = kind;
            return t;
        };
        TTypeRef ref;
        if (AcceptWord("packed") || AcceptWord("bitpacked")) {
            ref = TypeRef(name);
            if (ref.Inline)
                ref.Inline->Packed = true;
            return ref;
        }
        const TToken k = Kind();
        if (k == tk::Class || k == tk::Object || k == tk::Record || k == tk::Interface || k == tk::DispInterface ||
            (k == tk::Type && AtWord("helper", 1))) {
            ref.Inline = Structured(name);
            return ref;
        }
        if (k == tk::Type) {  // a distinct type
            Next();
            auto t = inlineType(TTypeKind::Alias);
            t->Target = TypeRef({});
            t->Text = "type " + TypeText(t->Target);
            ref.Inline = t;
            return ref;
        }
        if (k == '(') {
            auto t = inlineType(TTypeKind::Enumeration);
            Next();
            int ordinal = 0;
            while (!AtEnd() && !At(')')) {
                const int namePos = Tok().Pos;
                auto v = Declared(TSymbolKind::EnumValue, Name(), namePos, namePos, TVisibility::Default);
                if (Accept('=') || (At(':') && Kind(1) == '=' && (Next(), Next(), true)))
                    v.Value = Expression(",)");
                else
                    v.Value = std::to_string(ordinal);
                ++ordinal;
                t->Members.push_back(std::move(v));
                if (!Accept(','))
                    break;
            }
            Expect(')');
            t->Text = TextFrom(first, FAt);
            ref.Inline = t;
            return ref;
        }
        if (k == tk::Set || k == tk::File) {
            auto t = inlineType(k == tk::Set ? TTypeKind::Set : TTypeKind::File);
            Next();
            if (k == tk::Set || Kind() == tk::Of) {
                if (Kind() != tk::Of)
                    Fail("OF");
                Next();
                t->Target = TypeRef({});
            }
            t->Text = TextFrom(first, FAt);
            ref.Inline = t;
            return ref;
        }
        if (k == tk::Array) {
            auto t = inlineType(TTypeKind::Array);
            Next();
            if (Accept('[')) {
                while (!AtEnd() && !At(']')) {
                    t->Ranges.push_back(Expression(",]"));
                    if (!Accept(','))
                        break;
                }
                Expect(']');
            }
            if (Kind() != tk::Of)
                Fail("OF");
            Next();
            if (Kind() == tk::Const) {
                Next();
                t->Target.Name = "const";
            } else {
                t->Target = TypeRef({});
            }
            t->Text = TextFrom(first, FAt);
            ref.Inline = t;
            return ref;
        }
        if (k == '^') {
            auto t = inlineType(TTypeKind::Pointer);
            Next();
            t->Target = TypeRef({});
            t->Text = "^" + TypeText(t->Target);
            ref.Inline = t;
            return ref;
        }
        if (k == tk::Procedure || k == tk::Function || AtWord("reference")) {
            auto t = inlineType(TTypeKind::Procedural);
            if (AcceptWord("reference")) {
                t->Reference = true;
                if (!AcceptWord("to"))
                    Fail("TO");
            }
            t->Signature = std::make_shared<TCodeRoutine>();
            t->Signature->Kind = Kind() == tk::Function ? TRoutineKind::Function : TRoutineKind::Procedure;
            Next();
            if (At('('))
                Params(t->Signature->Params);
            if (t->Signature->Kind == TRoutineKind::Function && Accept(':'))
                t->Signature->Result = TypeRef({});
            if (Kind() == tk::Of) {
                Next();
                if (!AcceptWord("object"))
                    Fail("OBJECT");
                t->OfObject = true;
            } else if (AtWord("is") && AtWord("nested", 1)) {
                Next(), Next();
            }
            t->Text = TextFrom(first, FAt);
            ref.Inline = t;
            return ref;
        }
        if (k == tk::String) {
            Next();
            if (Accept('[')) {
                auto t = inlineType(TTypeKind::String);
                t->High = Expression("]");
                Expect(']');
                t->Text = TextFrom(first, FAt);
                ref.Inline = t;
                return ref;
            }
            ref.Name = "string";
            return ref;
        }
        if (AcceptWord("specialize"))
            return TypeRef(name);
        // A name, or the low bound of a subrange.
        if (AtName() && !(At('.', 1) && At('.', 2)) && Kind(1) != tk::DotDot) {
            std::string text = DottedName();
            if (At('<')) {
                text += '<';
                Next();
                int depth = 1;
                bool first = true;
                while (!AtEnd() && depth > 0) {
                    if (At('<'))
                        ++depth;
                    if (At('>') && --depth == 0)
                        break;
                    if (At(','))
                        text += ", ", first = true;
                    else
                        text += Text(), first = false;
                    Next();
                }
                Expect('>');
                text += '>';
            }
            if (Kind() != tk::DotDot && !At('+') && !At('-') && !At('*')) {
                ref.Name = std::move(text);
                return ref;
            }
            FAt = first;
        }
        auto t = inlineType(TTypeKind::Ordinal);
        t->Low = Expression(";),=]");
        if (t->Low.empty())
            Fail("type");
        if (Kind() == tk::DotDot) {
            Next();
            t->High = Expression(";),=]");
        } else {
            // The range came in two tokens.
            const auto dots = t->Low.find("..");
            if (dots != std::string::npos) {
                t->High = t->Low.substr(dots + 2);
                t->Low.resize(dots);
            }
        }
        t->Text = TextFrom(first, FAt);
        ref.Inline = t;
        return ref;
    }

    /// A class, object, record or interface, from its keyword.
    std::shared_ptr<TCodeType> Structured(const std::string& name) {
        const size_t first = FAt;
        auto t = std::make_shared<TCodeType>();
        const TToken k = Kind();
        Next();
        TVisibility visibility = TVisibility::Default;
        if (k == tk::Class) {
            if (Kind() == tk::Of) {
                Next();
                t->Kind = TTypeKind::ClassRef;
                t->Target = TypeRef({});
                t->Text = TextFrom(first, FAt);
                return t;
            }
            t->Kind = TTypeKind::Class;
            if (At(';')) {
                t->Forward = true;
                t->Text = "class";
                return t;
            }
            if (AcceptWord("helper"))
                t->Kind = TTypeKind::ClassHelper;
        } else if (k == tk::Record || k == tk::Type) {  // `type helper for Integer` is a record helper
            t->Kind = TTypeKind::Record;
            if (AcceptWord("helper"))
                t->Kind = TTypeKind::RecordHelper;
        } else if (k == tk::Object) {
            t->Kind = TTypeKind::Object;
        } else {
            t->Kind = TTypeKind::Interface;
            if (At(';')) {
                t->Forward = true;
                t->Text = "interface";
                return t;
            }
        }
        while (AtWord("abstract") || AtWord("sealed") || AtWord("external")) {
            if (AtWord("abstract"))
                t->Abstract = true;
            if (AtWord("sealed"))
                t->Sealed = true;
            Next();
            if (Kind() == tk::StringLiteral)
                Next();
        }
        if (Accept('(')) {
            bool firstAncestor = true;
            while (!AtEnd() && !At(')')) {
                TTypeRef ancestor = TypeRef({});
                if (firstAncestor && t->Kind != TTypeKind::Interface)
                    t->Ancestor = ancestor;
                else if (firstAncestor)
                    t->Ancestor = ancestor;
                else
                    t->Interfaces.push_back(ancestor);
                firstAncestor = false;
                if (!Accept(','))
                    break;
            }
            Expect(')');
        }
        if (t->Kind == TTypeKind::ClassHelper || t->Kind == TTypeKind::RecordHelper || AtWord("helper")) {
            AcceptWord("helper");
            if (Kind() == tk::For) {
                Next();
                t->HelperFor = TypeRef({});
            }
        }
        t->Text = TextFrom(first, FAt);
        // `TFoo = class(TBar);` has no body.
        if (t->Kind == TTypeKind::Class && At(';'))
            return t;
        if (At('['))
            SkipAttribute();  // an interface's GUID
        Members(*t, visibility, name);
        if (Kind() != tk::End)
            Fail("END");
        Next();
        return t;
    }

    void Members(TCodeType& type, TVisibility visibility, const std::string& typeName) {
        while (!AtEnd() && Kind() != tk::End) {
            const TToken k = Kind();
            if (AtWord("strict") && (Kind(1) == tk::Private || Kind(1) == tk::Protected)) {
                Next();
                visibility = Kind() == tk::Private ? TVisibility::StrictPrivate : TVisibility::StrictProtected;
                Next();
            } else if (IsVisibilityToken(k) && !At(':', 1) && !At(',', 1)) {
                visibility = k == tk::Private     ? TVisibility::Private
                             : k == tk::Protected ? TVisibility::Protected
                             : k == tk::Public    ? TVisibility::Public
                             : k == tk::Published ? TVisibility::Published
                                                  : TVisibility::Automated;
                Next();
            } else if (k == '[') {
                SkipAttribute();
            } else if (k == tk::Var || (k == tk::Class && Kind(1) == tk::Var) || k == tk::ThreadVar) {
                const bool classMember = k == tk::Class;
                if (classMember)
                    Next();
                Next();
                Variables(type.Members, TSymbolKind::Field, visibility, classMember);
            } else if (k == tk::Const) {
                Next();
                Constants(type.Members, visibility, false);
            } else if (k == tk::Type) {
                Next();
                Types(type.Members, visibility);
            } else if (k == tk::Property || (k == tk::Class && Kind(1) == tk::Property)) {
                const bool classMember = k == tk::Class;
                const int declStart = Tok().Pos;
                if (classMember)
                    Next();
                Next();
                Property(type, visibility, classMember, declStart);
            } else if (AtRoutineStart()) {
                auto s = Heading(visibility, false);
                if (s.Routine && s.Routine->Kind == TRoutineKind::Constructor && s.Name.empty())
                    s.Name = "Create";
                type.Members.push_back(std::move(s));
            } else if (k == tk::Case) {
                VariantPart(type, visibility);
            } else if (AtName()) {
                FieldGroup(type.Members, TSymbolKind::Field, visibility, false, ";");
            } else if (At(';')) {
                Next();
            } else {
                Fail("END");
            }
        }
        (void)typeName;
    }

    /// `case [Tag:] T of 1: (fields); 2, 3: (fields);` up to the record's END.
    void VariantPart(TCodeType& type, TVisibility visibility) {
        Next();
        if (AtName() && At(':', 1)) {
            const int namePos = Tok().Pos;
            auto tag = Declared(TSymbolKind::Field, Name(), namePos, namePos, visibility);
            Next();
            tag.Type = TypeRef({});
            type.Members.push_back(std::move(tag));
        } else {
            TypeRef({});
        }
        if (Kind() != tk::Of)
            Fail("OF");
        Next();
        while (!AtEnd() && Kind() != tk::End && !At(')')) {
            SkipExpression(":");
            Expect(':');
            Expect('(');
            while (!AtEnd() && !At(')')) {
                if (Kind() == tk::Case)
                    VariantPart(type, visibility);
                else
                    FieldGroup(type.Members, TSymbolKind::Field, visibility, false, ";)");
            }
            Expect(')');
            Accept(';');
        }
    }

    void Property(TCodeType& type, TVisibility visibility, bool classMember, int declStart) {
        const int namePos = Tok().Pos;
        auto s = Declared(TSymbolKind::Property, Name(), namePos, declStart, visibility);
        s.ClassMember = classMember;
        if (Accept('[')) {
            ParamList(s.Indexes, ']');
            Expect(']');
        }
        if (Accept(':'))
            s.Type = TypeRef({});
        while (!AtEnd() && !At(';') && Kind() != tk::End) {
            if (!InWords(Text(), PropertyWords))
                Fail("\";\"");
            const std::string word(Text());
            Next();
            std::string arg;
            const size_t from = FAt;
            while (!AtEnd() && !At(';') && Kind() != tk::End && !InWords(Text(), PropertyWords))
                Next();
            arg = TextFrom(from, FAt);
            if (WordIs(word, "read"))
                s.Reader = arg;
            else if (WordIs(word, "write"))
                s.Writer = arg;
            else if (WordIs(word, "stored"))
                s.Stored = arg;
            else if (WordIs(word, "default"))
                s.DefaultValue = arg;
        }
        SkipDirectives();
        Expect(';');
        if (AtWord("default") && At(';', 1)) {
            s.DefaultProperty = true;
            Next(), Next();
        }
        type.Members.push_back(std::move(s));
    }

    // Routines

    void ParamList(std::vector<TCodeParam>& params, char closer) {
        while (!AtEnd() && !At(closer)) {
            if (At('[')) {
                SkipAttribute();
                continue;
            }
            TParamMode mode = TParamMode::Value;
            if (Kind() == tk::Const)
                mode = TParamMode::Const, Next();
            else if (Kind() == tk::Var)
                mode = TParamMode::Var, Next();
            else if (AtWord("out") && IsNameToken(Kind(1)))
                mode = TParamMode::Out, Next();
            else if (AtWord("constref"))
                mode = TParamMode::ConstRef, Next();
            if (At('['))
                SkipAttribute();
            std::vector<TCodeParam> group;
            do {
                TCodeParam p;
                p.Declared = Spot(Tok().Pos);
                p.Name = Name();
                p.Mode = mode;
                group.push_back(std::move(p));
            } while (Accept(','));
            TTypeRef type;
            bool open = false;
            std::string value;
            if (Accept(':')) {
                if (Kind() == tk::Array && Kind(1) == tk::Of) {
                    Next(), Next();
                    open = true;
                    if (Kind() == tk::Const)
                        Next(), type.Name = "const";
                    else
                        type = TypeRef({});
                } else {
                    type = TypeRef({});
                }
                if (Accept('='))
                    value = Expression(std::string(";") + closer);
            }
            for (auto& p : group) {
                p.Type = type;
                p.OpenArray = open;
                p.Default = value;
                params.push_back(std::move(p));
            }
            if (!Accept(';'))
                break;
        }
    }

    void Params(std::vector<TCodeParam>& params) {
        Expect('(');
        ParamList(params, ')');
        Expect(')');
    }

    /// A routine's heading with its directives, from its first word.
    TCodeSymbol Heading(TVisibility visibility, bool implementation) {
        const int declStart = Tok().Pos;
        auto routine = std::make_shared<TCodeRoutine>();
        AcceptWord("generic");
        if (Kind() == tk::Class) {
            routine->ClassMethod = true;
            Next();
        }
        const TToken k = Kind();
        routine->Kind = k == tk::Function      ? TRoutineKind::Function
                        : k == tk::Constructor ? TRoutineKind::Constructor
                        : k == tk::Destructor  ? TRoutineKind::Destructor
                        : k == tk::Operator    ? TRoutineKind::Operator
                                               : TRoutineKind::Procedure;
        Next();
        const int namePos = Tok().Pos;
        std::string name;
        if (routine->Kind == TRoutineKind::Operator && !AtName()) {
            name = std::string(Text());
            Next();
        } else {
            name = Name();
            if (At('<'))
                GenericParams();
            while (At('.')) {
                Next();
                if (!routine->ClassPath.empty())
                    routine->ClassPath += '.';
                routine->ClassPath += name;
                name = Name();
                if (At('<'))
                    GenericParams();
            }
        }
        auto s = Declared(TSymbolKind::Routine, std::move(name), namePos, declStart, visibility);
        s.ClassMember = routine->ClassMethod;
        if (At('('))
            Params(routine->Params);
        // An operator may name its result.
        if (routine->Kind == TRoutineKind::Operator && AtName())
            Next();
        if (Accept(':')) {
            routine->Result = TypeRef({});
            if (routine->Kind == TRoutineKind::Operator || routine->Kind == TRoutineKind::Procedure)
                routine->Kind = TRoutineKind::Function;
        }
        if (!Accept(';') && !AtDirective(implementation))
            Fail("\";\"");
        while (AtDirective(implementation)) {
            const std::string word(Text());
            Next();
            const size_t from = FAt;
            SkipExpression(";");
            const std::string arg = TextFrom(from, FAt);
            if (WordIs(word, "virtual"))
                routine->Dispatch = TDispatch::Virtual;
            else if (WordIs(word, "dynamic"))
                routine->Dispatch = TDispatch::Dynamic;
            else if (WordIs(word, "override"))
                routine->Dispatch = TDispatch::Override;
            else if (WordIs(word, "message"))
                routine->Dispatch = TDispatch::Message, routine->Message = arg;
            else if (WordIs(word, "abstract"))
                routine->Abstract = true;
            else if (WordIs(word, "overload"))
                routine->Overload = true;
            else if (WordIs(word, "reintroduce"))
                routine->Reintroduce = true;
            else if (WordIs(word, "static"))
                routine->Static = true;
            else if (WordIs(word, "inline"))
                routine->Inline = true;
            else if (WordIs(word, "external"))
                routine->External = true;
            else if (WordIs(word, "forward"))
                routine->Forward = true;
            else if (InWords(word, CallingConventions))
                routine->CallingConvention = IdentKey(word);
            if (!Accept(';') && !AtDirective(implementation))
                break;
        }
        s.Routine = std::move(routine);
        return s;
    }

    bool AtDirective(bool implementation) const {
        if (!(Kind() == tk::Ident || Kind() == tk::Keyword || Kind() == '['))
            return false;
        if (Kind() == '[')
            return false;
        if (InWords(Text(), RoutineDirectives)) {
            // In a class `Message: string` is a field.
            return !At(':', 1) && !At(',', 1);
        }
        return implementation && (WordIs(Text(), "public") || WordIs(Text(), "export"));
    }

    /// A routine of a unit, program or routine: its declaration, or its implementation with what that declares.
    void Routine(TCodeScope& scope, bool interfacePart) {
        auto s = Heading(TVisibility::Default, !interfacePart);
        auto& routine = *s.Routine;
        const bool hasBody = !interfacePart && !routine.Forward && !routine.External;
        if (!hasBody) {
            scope.Symbols.push_back(std::move(s));
            return;
        }
        routine.Implementation = s.Declared;
        routine.DeclBegin = size_t(FAt < T.size() ? T[FAt].Pos : F.Text().size());
        routine.Locals = std::make_shared<TCodeScope>();
        Section(*routine.Locals, &routine);
        Accept(';');
        // The body belongs to the declaration of the heading where there is one.
        TCodeSymbol* declared = FindDeclaration(scope, s);
        AddImplicitLocals(declared ? *declared : s, routine, declared ? declared->Owner : nullptr);
        if (declared) {
            auto& d = *declared->Routine;
            d.Implementation = routine.Implementation;
            d.DeclBegin = routine.DeclBegin;
            d.BodyBegin = routine.BodyBegin;
            d.BodyEnd = routine.BodyEnd;
            d.Locals = routine.Locals;
            if (d.ClassPath.empty())
                d.ClassPath = routine.ClassPath;
            // Parameters may be left out at the implementation; those of the declaration count.
            return;
        }
        scope.Symbols.push_back(std::move(s));
    }

    /// Parameters, `Result` and `Self` are the first names of a body's scope.
    void AddImplicitLocals(const TCodeSymbol& declaration, const TCodeRoutine& body, const TCodeType* /*owner*/) {
        const TCodeRoutine& heading = *declaration.Routine;
        std::vector<TCodeSymbol> implicit;
        const auto& params = heading.Params.empty() ? body.Params : heading.Params;
        for (const auto& p : params) {
            TCodeSymbol s;
            s.Kind = TSymbolKind::Parameter;
            s.Name = p.Name;
            s.Declared = p.Declared;
            s.Mode = p.Mode;
            s.Value = p.Default;
            if (p.OpenArray) {
                auto array = std::make_shared<TCodeType>();
                array->Kind = TTypeKind::Array;
                array->Target = p.Type;
                array->Text = "array of " + TypeText(p.Type);
                s.Type.Inline = array;
            } else {
                s.Type = p.Type;
            }
            implicit.push_back(std::move(s));
        }
        const TTypeRef& result = heading.Result.Empty() ? body.Result : heading.Result;
        if (!result.Empty()) {
            TCodeSymbol s;
            s.Kind = TSymbolKind::Variable;
            s.Name = "Result";
            s.Declared = body.Implementation;
            s.Type = result;
            implicit.push_back(std::move(s));
        }
        const std::string& path = body.ClassPath.empty() ? heading.ClassPath : body.ClassPath;
        if (!path.empty()) {
            TCodeSymbol s;
            s.Kind = TSymbolKind::Parameter;
            s.Name = "Self";
            s.Declared = body.Implementation;
            s.Type.Name = path;
            implicit.push_back(std::move(s));
        }
        auto& locals = body.Locals->Symbols;
        locals.insert(locals.begin(), std::make_move_iterator(implicit.begin()),
                      std::make_move_iterator(implicit.end()));
    }

    static bool SameParams(const TCodeRoutine& a, const TCodeRoutine& b) {
        if (a.Params.size() != b.Params.size())
            return false;
        for (size_t i = 0; i < a.Params.size(); ++i)
            if (!SameIdent(TypeText(a.Params[i].Type), TypeText(b.Params[i].Type)))
                return false;
        return true;
    }

    static TCodeSymbol* Match(std::vector<TCodeSymbol>& symbols, const TCodeSymbol& body) {
        TCodeSymbol* any = nullptr;
        int candidates = 0;
        for (auto& s : symbols) {
            if (s.Kind != TSymbolKind::Routine || !s.Routine || !SameIdent(s.Name, body.Name) || s.Routine->BodyBegin)
                continue;
            if (body.Routine->Params.empty() || SameParams(*s.Routine, *body.Routine)) {
                if (SameParams(*s.Routine, *body.Routine))
                    return &s;
                any = &s;
                ++candidates;
            }
        }
        return candidates == 1 ? any : nullptr;
    }

    TCodeSymbol* FindDeclaration(TCodeScope& scope, const TCodeSymbol& body) {
        const std::string& path = body.Routine->ClassPath;
        if (path.empty()) {
            if (TCodeSymbol* found = Match(scope.Symbols, body))
                return found;
            return &scope == &FUnit.Implementation ? Match(FUnit.Interface.Symbols, body) : nullptr;
        }
        TCodeType* type = FindClass(path);
        return type ? Match(type->Members, body) : nullptr;
    }

    /// A class of the unit by its dotted path, nested classes included.
    TCodeType* FindClass(std::string_view path) {
        std::vector<TCodeSymbol>* symbols[] = {&FUnit.Interface.Symbols, &FUnit.Implementation.Symbols};
        for (auto* in : symbols) {
            std::vector<TCodeSymbol>* level = in;
            TCodeType* found = nullptr;
            std::string_view rest = path;
            while (level) {
                const size_t dot = rest.find('.');
                const std::string_view part = rest.substr(0, dot);
                found = nullptr;
                for (auto it = level->rbegin(); it != level->rend(); ++it)
                    if (it->Kind == TSymbolKind::Type && it->Definition && SameIdent(it->Name, part) &&
                        !it->Definition->Forward) {
                        found = it->Definition.get();
                        break;
                    }
                if (!found || dot == std::string_view::npos)
                    break;
                rest.remove_prefix(dot + 1);
                level = &found->Members;
            }
            if (found)
                return found;
        }
        return nullptr;
    }

    const TSourceTokens& F;
    const std::vector<TSourceToken>& T;
    TCodeUnit& FUnit;
    TSourceToken FEof;
    size_t FAt = 0;
};

void CollectBodies(const std::vector<TCodeSymbol>& symbols, std::vector<const TCodeSymbol*>& bodies) {
    for (const auto& s : symbols) {
        if (s.Routine && s.Routine->BodyBegin) {
            bodies.push_back(&s);
            if (s.Routine->Locals)
                CollectBodies(s.Routine->Locals->Symbols, bodies);
        }
        if (s.Definition && s.Kind == TSymbolKind::Type)
            CollectBodies(s.Definition->Members, bodies);
    }
}

}  // namespace

TParsedUnit ParseDeclarations(std::string text, const std::string& fileName) {
    TParsedUnit parsed;
    auto tokens = std::make_shared<TSourceTokens>(std::move(text), fileName);
    auto unit = std::make_shared<TCodeUnit>();
    unit->FileName = fileName;
    TDeclarationParser parser(*tokens, *unit);
    parser.Parse();
    if (unit->Name.empty()) {
        // Named after its file, as the compiler would take it.
        std::string_view base = fileName;
        if (const auto slash = base.rfind('/'); slash != std::string_view::npos)
            base.remove_prefix(slash + 1);
        if (const auto dot = base.rfind('.'); dot != std::string_view::npos)
            base = base.substr(0, dot);
        unit->Name = std::string(base);
    }
    unit->Link();
    CollectBodies(unit->Interface.Symbols, parsed.Bodies);
    CollectBodies(unit->Implementation.Symbols, parsed.Bodies);
    std::sort(parsed.Bodies.begin(), parsed.Bodies.end(),
              [](auto* a, auto* b) { return a->Routine->DeclBegin < b->Routine->DeclBegin; });
    parsed.ImplementationPos = parser.ImplementationPos;
    parsed.Tokens = std::move(tokens);
    parsed.Unit = std::move(unit);
    return parsed;
}

}  // namespace pellam::semantics
