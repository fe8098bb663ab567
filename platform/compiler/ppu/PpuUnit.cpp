/*
 * Turns the JSON dump of a compiled unit into a TCodeUnit, one interface declaration at a time.
 * Read hands each entry to MapSymbol, which passes type definitions to Define, and that comes back
 * to MapSymbol for the members. So that an entry may refer to a number not yet read, types and
 * accessors are written as text marks, while Defs, Methods and Fields in the shared TState record
 * what the numbers stand for. TCallingConventions gathers calling conventions by definition number
 * from a separate, line-based text. Read ends by filling FNames, even when an error cut the dump
 * short.
 */
#include "compiler/ppu/PpuUnit.h"

#include <algorithm>
#include <charconv>

#include "base/Errors.h"
#include "base/Text.h"
#include "compiler/ppu/PpuUnitPrivate.h"

namespace ormic::ppu {

namespace {

// A reference with Unit 2 and Id 845 becomes TypeMark followed by "2:845"; without a Unit,
// ThisUnit stands in its place, so own and foreign types have marks of one form. A value that is
// no object, or has no Id, gives an empty mark, which means no type.
std::string RefMark(const TJsonValue& ref) {
    if (!ref.IsObject())
        return {};
    const std::optional<int64_t> id = ref["Id"].AsInteger();
    if (!id)
        return {};
    return TypeMark + std::to_string(ref["Unit"].AsInteger(ThisUnit)) + ":" + std::to_string(*id);
}

TTypeRef Ref(const TJsonValue& ref) {
    return {RefMark(ref), nullptr};
}

/// "TFPGList$1" is the generic TFPGList with one parameter.
std::string PascalName(std::string_view name) {
    // A name that starts with the dollar is kept whole, since cutting there would leave nothing.
    // Otherwise the first dollar counts: "TList$1$crc4BC62AFD" also becomes "TList".
    const size_t dollar = name.find('$');
    return std::string(dollar == 0 || dollar == name.npos ? name : name.substr(0, dollar));
}

/// A specialization is known to code insight by the generic it comes from, and declares no name of its own.
bool IsSpecialization(std::string_view name) {
    return name.find("$crc") != name.npos;
}

bool IsInternal(std::string_view name) {
    return name.empty() || name[0] == '$';
}

// Control bytes are written as #n outside the quotes, so `open` tracks whether a quoted run must
// be closed or begun. The bytes a, 10, b give 'a'#10'b'. An apostrophe is doubled.
std::string QuotedPascal(std::string_view text) {
    std::string quoted;
    bool open = false;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            if (open)
                quoted += '\'';
            open = false;
            quoted += '#' + std::to_string(byte);
            continue;
        }
        if (!open)
            quoted += '\'';
        open = true;
        quoted += c == '\'' ? "''" : std::string(1, c);
    }
    if (open)
        quoted += '\'';
    return quoted.empty() ? "''" : quoted;
}

TVisibility VisibilityOf(const TJsonValue& entry, TVisibility otherwise) {
    static constexpr struct {
        std::string_view Name;
        TVisibility Visibility;
    } Names[] = {
        {"private", TVisibility::Private},
        {"protected", TVisibility::Protected},
        {"public", TVisibility::Public},
        {"published", TVisibility::Published},
        {"strictprivate", TVisibility::StrictPrivate},
        {"strict private", TVisibility::StrictPrivate},
        {"strictprotected", TVisibility::StrictProtected},
        {"strict protected", TVisibility::StrictProtected},
        {"automated", TVisibility::Automated},
    };
    // An absent or unknown visibility yields `otherwise`, which FillObject and FillType choose by
    // the kind of type: Default for a record, Public for a class.
    const std::string& text = entry["Visibility"].Text();
    for (const auto& [name, visibility] : Names)
        if (SameText(text, name))
            return visibility;
    return otherwise;
}

bool HasOption(const TJsonValue& entry, std::string_view option) {
    for (const TJsonValue& item : entry["Options"].Items())
        if (item.Text() == option)
            return true;
    return false;
}

}  // namespace

/// Makes the declarations of the dump's entries, and enters in the state what their marks stand for.
class TPpuUnitReader::TDeclarations {
public:
    explicit TDeclarations(TState& state) : FState(state) {}

    /// A definition with a number; answers its type. `owner` names the enclosing type of a nested one.
    std::shared_ptr<TCodeType> Define(const TJsonValue& entry, const std::string& owner) {
        auto type = std::make_shared<TCodeType>();
        const std::string& kind = entry["Type"].Text();
        const std::string name = PascalName(entry["Name"].Text());
        if (!IsInternal(entry["Name"].Text()))
            type->Name = name;
        TDef def;
        // The caller and Defs share this one object, so what FillType adds below is seen through
        // both.
        def.Type = type;
        // A specialization that the compiler made for its own use ("TBox$1$crcE0B4E8C7" for a field of type
        // `specialize TBox<T>`) is named by the generic, wherever it stands.
        if (!type->Name.empty())
            def.Name = owner.empty() || IsSpecialization(entry["Name"].Text()) ? type->Name : owner + "." + type->Name;
        if (IsSpecialization(entry["Name"].Text()))
            def.Arguments = SpecializationArguments(entry);
        // The name must be set before this call: it is handed on as the owner of nested types, so
        // that a TNode inside TList is entered as "TList.TNode".
        FillType(*type, kind, entry, def);
        // Entered only now because FillType may still set OpenArray and def is moved away. Nested
        // definitions have entered themselves by then. Without an Id nothing can refer to the
        // type, so it is only returned; a repeated Id replaces the earlier entry.
        if (const std::optional<int64_t> id = entry["Id"].AsInteger())
            FState.Defs[*id] = std::move(def);
        return type;
    }

    /// "TList$1$crc4BC62AFD" has one argument: the dump declares what each parameter stands for as the first types
    /// among the specialization's fields, before the generic's own nested types.
    static std::vector<TTypeRef> SpecializationArguments(const TJsonValue& entry) {
        const std::string& name = entry["Name"].Text();
        // The digits after the first dollar are the count, and parsing stops at the next dollar. A
        // name with no number there has no arguments.
        const size_t dollar = name.find('$');
        size_t count = 0;
        if (dollar == name.npos ||
            std::from_chars(name.data() + dollar + 1, name.data() + name.size(), count).ec != std::errc())
            return {};
        std::vector<TTypeRef> arguments;
        for (const TJsonValue& field : entry["Fields"].Items()) {
            if (arguments.size() == count)
                break;
            if (field["Type"].Text() == "type")
                arguments.push_back(Ref(field["Ref"]));
        }
        // All or nothing: if types are missing or one reference is empty, the whole list is
        // dropped, so that no argument ends up beside the wrong parameter.
        if (arguments.size() != count || std::ranges::any_of(arguments, &TTypeRef::Empty))
            return {};
        return arguments;
    }

    // Shapes the type by the dump's own word for its kind. `def` comes along because the open
    // array flag belongs to the definition and its name is the owner for nested types. A kind that
    // no branch knows leaves Kind at its initial value.
    void FillType(TCodeType& type, const std::string& kind, const TJsonValue& entry, TDef& def) {
        if (kind == "obj")
            FillObject(type, entry, def.Name);
        else if (kind == "rec") {
            type.Kind = TTypeKind::Record;
            FillMembers(type, entry["Fields"], TVisibility::Default, def.Name);
        } else if (kind == "enum")
            FillEnumeration(type, entry);
        else if (kind == "set") {
            type.Kind = TTypeKind::Set;
            type.Target = Ref(entry["ElType"]);
        } else if (kind == "array") {
            type.Kind = TTypeKind::Array;
            type.Target = Ref(entry["ElType"]);
            const bool dynamic = HasOption(entry, "dynamic");
            // An open array is dumped as a fixed one from 0 to -1. A missing High reads as 0, so
            // only a stated -1 counts. Low 1 and High 10 give the range "1..10"; a dynamic array
            // gets no range.
            const int64_t high = entry["High"].AsInteger(0);
            if (!dynamic && high == -1 && entry["Low"].AsInteger(0) == 0)
                def.OpenArray = true;
            else if (!dynamic)
                type.Ranges.push_back(entry["Low"].Text() + ".." + entry["High"].Text());
        } else if (kind == "ptr") {
            type.Kind = TTypeKind::Pointer;
            type.Target = Ref(entry["Ptr"]);
        } else if (kind == "classref") {
            type.Kind = TTypeKind::ClassRef;
            type.Target = Ref(entry["Ref"]);
        } else if (kind == "proctype") {
            type.Kind = TTypeKind::Procedural;
            // A procedural type lists options, parameters and result in the same way as a routine,
            // so one mapping serves both.
            type.Signature = std::make_shared<TCodeRoutine>(MapRoutine(entry));
            type.OfObject = entry["MethodPtr"].AsBoolean();
        } else if (kind == "ord") {
            type.Kind = TTypeKind::Ordinal;
            type.Low = entry["Low"].Text();
            type.High = entry["High"].Text();
        } else if (kind == "float")
            type.Kind = TTypeKind::Float;
        else if (kind == "string")
            type.Kind = TTypeKind::String;
        else if (kind == "file")
            type.Kind = TTypeKind::File;
        else if (kind == "variant")
            type.Kind = TTypeKind::Variant;
        else if (kind == "undefined")
            type.Kind = TTypeKind::GenericParam;
    }

    void FillObject(TCodeType& type, const TJsonValue& entry, const std::string& qualified) {
        static constexpr struct {
            std::string_view Name;
            TTypeKind Kind;
            TVisibility Members;
        } Kinds[] = {
            {"class", TTypeKind::Class, TVisibility::Public},
            {"object", TTypeKind::Object, TVisibility::Public},
            {"interface", TTypeKind::Interface, TVisibility::Public},
            {"dispinterface", TTypeKind::Interface, TVisibility::Public},
            {"helper", TTypeKind::ClassHelper, TVisibility::Public},
            {"record", TTypeKind::Record, TVisibility::Default},
        };
        // These two values stand when ObjType is not in the table: such a type is taken for a
        // class with public members.
        TVisibility members = TVisibility::Public;
        type.Kind = TTypeKind::Class;
        for (const auto& known : Kinds)
            if (entry["ObjType"].Text() == known.Name) {
                type.Kind = known.Kind;
                members = known.Members;
            }
        type.Ancestor = Ref(entry["Ancestor"]);
        // The dump writes every kind of helper alike; Finish tells a class helper by the type it helps.
        type.HelperFor = Ref(entry["HelperParent"]);
        type.Abstract = HasOption(entry, "abstract");
        type.Sealed = HasOption(entry, "sealed");
        FillMembers(type, entry["Fields"], members, qualified);
    }

    void FillEnumeration(TCodeType& type, const TJsonValue& entry) {
        if (entry.Find("CopyFrom")) {  // a subrange of an enumeration
            type.Kind = TTypeKind::Ordinal;
            // A subrange gets no members of its own; Target leads to the enumeration that has
            // them.
            type.Target = Ref(entry["CopyFrom"]);
            type.Low = entry["Low"].Text();
            type.High = entry["High"].Text();
            return;
        }
        type.Kind = TTypeKind::Enumeration;
        for (const TJsonValue& element : entry["Elements"].Items()) {
            TCodeSymbol value;
            value.Kind = TSymbolKind::EnumValue;
            value.Name = element["Name"].Text();
            value.SetValue(element["Value"].Text());
            value.Declared = FState.Spot(element);
            type.Members.push_back(std::move(value));
        }
    }

    void FillMembers(TCodeType& type, const TJsonValue& fields, TVisibility otherwise, const std::string& qualified) {
        // Kept per type, so that a method is not taken for an overload of one in an enclosing or
        // nested type.
        int64_t lastRoutine = -1;
        for (const TJsonValue& field : fields.Items()) {
            const std::string& kind = field["Type"].Text();
            // A named type parameter goes into GenericParams instead of Members, but is still
            // defined, because the fields and methods of the generic refer to it by its Id. The
            // empty owner keeps it "T" instead of "TList.T".
            if (kind == "undefined" && !IsInternal(field["Name"].Text())) {
                type.GenericParams.push_back(field["Name"].Text());
                Define(field, {});  // named as written inside the generic
                continue;
            }
            std::optional<TCodeSymbol> member = MapSymbol(field, qualified, lastRoutine);
            if (!member)
                continue;
            // Set here and not in MapSymbol, which also serves the unit's interface, where symbols
            // have no visibility section.
            member->Visibility = VisibilityOf(field, otherwise);
            type.Members.push_back(std::move(*member));
        }
    }

    /// A declared name; nothing for a definition without one, which is only kept for references.
    std::optional<TCodeSymbol> MapSymbol(const TJsonValue& entry, const std::string& owner, int64_t& lastRoutine) {
        // `lastRoutine` carries the SymId of the previous routine from call to call within one
        // list, which is how overloads are recognised. Entries of other kinds leave it unchanged.
        const std::string& kind = entry["Type"].Text();
        const std::string& name = entry["Name"].Text();
        TCodeSymbol symbol;
        symbol.Name = PascalName(name);
        symbol.Declared = FState.Spot(entry);
        if (kind == "proc") {
            if (IsInternal(name))
                return std::nullopt;
            symbol.Kind = TSymbolKind::Routine;
            symbol.Routine = std::make_shared<TCodeRoutine>(MapRoutine(entry));
            symbol.ClassMember = symbol.Routine->ClassMethod;
            // A property may name its getter or setter by this number, so the name is kept under
            // it.
            if (const std::optional<int64_t> id = entry["Id"].AsInteger())
                FState.Methods[*id] = symbol.Name;
            // The overloads of one name share its symbol, and with it the place of the first; the parameters
            // still tell the line of each.
            const int64_t symbolId = entry["SymId"].AsInteger(-1);
            if (symbolId == lastRoutine && !symbol.Routine->OwnParams.empty() &&
                symbol.Routine->OwnParams[0].Declared.Line != symbol.Declared.Line) {
                symbol.Declared.Line = symbol.Routine->OwnParams[0].Declared.Line;
                symbol.Declared.Column = 0;
            }
            lastRoutine = symbolId;
            return symbol;
        }
        if (kind == "field" || kind == "var") {
            if (IsInternal(name))
                return std::nullopt;
            symbol.Kind = kind == "field" ? TSymbolKind::Field : TSymbolKind::Variable;
            symbol.Type = Ref(entry["VarType"]);
            // Keyed by SymId, whereas Methods is keyed by Id; Accessor makes the same distinction
            // when it writes its marks.
            if (kind == "field")
                FState.Fields[entry["SymId"].AsInteger(-1)] = symbol.Name;
            return symbol;
        }
        if (kind == "const") {
            if (IsInternal(name))
                return std::nullopt;
            symbol.Kind = TSymbolKind::Constant;
            symbol.SetValue(ConstantValue(entry));
            return symbol;
        }
        if (kind == "prop") {
            symbol.Kind = TSymbolKind::Property;
            symbol.Type = Ref(entry["PropType"]);
            TPropertyParts& parts = symbol.EditProperty();
            parts.Reader = Accessor(entry["Getter"]);
            parts.Writer = Accessor(entry["Setter"]);
            symbol.DefaultProperty = HasOption(entry, "default");
            // Other entries in the list are passed over here, while MapRoutine defines the types
            // it finds among a routine's parameters.
            for (const TJsonValue& param : entry["Params"].Items())
                if (param["Type"].Text() == "param")
                    parts.Indexes.push_back(MapParam(param));
            return symbol;
        }
        if (kind == "type") {
            // Such an entry only gives a name to a type defined elsewhere, so it becomes an alias
            // and enters nothing in Defs.
            symbol.Kind = TSymbolKind::Type;
            symbol.Definition = std::make_shared<TCodeType>();
            symbol.Definition->Kind = TTypeKind::Alias;
            symbol.Definition->Name = symbol.Name;
            symbol.Definition->Target = Ref(entry["Ref"]);
            if (IsInternal(name))
                return std::nullopt;
            return symbol;
        }
        if (!entry.Find("Id"))
            return std::nullopt;
        // A type definition; it has a name when a type symbol declares it.
        std::shared_ptr<TCodeType> type = Define(entry, owner);
        // Define has already entered the type by now, so references to it still resolve. Returning
        // nothing only keeps it out of the list of declared symbols.
        if (IsInternal(name) || !entry.Find("SymId") || kind == "undefined" || IsSpecialization(name))
            return std::nullopt;
        symbol.Kind = TSymbolKind::Type;
        symbol.Definition = std::move(type);
        return symbol;
    }

    /// A generic's parameters with a constraint ("T: TObject") are not among its fields: the dump declares them
    /// as types of the unit, just before the generic and on its line. They are taken back into the generic.
    void TakeConstrainedParams(const TJsonValue& entry, TCodeSymbol& generic, std::vector<TCodeSymbol>& before) {
        const std::string& name = entry["Name"].Text();
        const size_t dollar = name.find('$');
        if (entry["Type"].Text() != "obj" || dollar == 0 || dollar == name.npos || !generic.Definition)
            return;
        size_t count = 0;
        if (std::from_chars(name.data() + dollar + 1, name.data() + name.size(), count).ec != std::errc())
            return;
        std::vector<std::pair<int, std::string>> params;
        // Collects the unconstrained parameters with their columns, which are needed to put both
        // sorts in order later.
        for (const TJsonValue& field : entry["Fields"].Items())
            if (field["Type"].Text() == "undefined" && !IsInternal(field["Name"].Text()))
                params.emplace_back(FState.Spot(field).Column, field["Name"].Text());
        const size_t unconstrained = params.size();
        // For "TMap$2" with K at column 10 among its fields and V dumped as a type at column 13 of
        // the same line, V is taken off the end of `before`. The count keeps an unrelated type on
        // that line from being taken as well, and the walk stops at the first symbol that is no
        // type, stands elsewhere or is not left of the generic.
        while (params.size() < count && !before.empty()) {
            const TCodeSymbol& last = before.back();
            if (last.Kind != TSymbolKind::Type || last.Declared.File != generic.Declared.File ||
                last.Declared.Line != generic.Declared.Line || last.Declared.Column >= generic.Declared.Column)
                break;
            params.emplace_back(last.Declared.Column, last.Name);
            before.pop_back();
        }
        // Nothing was taken back, so the list that FillMembers made stands.
        if (params.size() == unconstrained)
            return;
        // Walking backwards gathers the constrained parameters last to first, and behind the
        // others; sorting by column restores the order of the source, here K, V.
        std::stable_sort(params.begin(), params.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        generic.Definition->GenericParams.clear();
        for (auto& [column, param] : params)
            generic.Definition->GenericParams.push_back(std::move(param));
    }

    // Writes S and the SymId of a field, or P and the Id of a method, after AccessorMark: a field
    // with SymId 12 gives "S12". The numbers are the keys of Fields and Methods, which hold only
    // entries of this dump, so an accessor that names another unit gives an empty text.
    std::string Accessor(const TJsonValue& accessor) {
        if (!accessor.IsObject() || accessor.Find("Unit"))
            return {};
        if (const std::optional<int64_t> field = accessor["SymId"].AsInteger())
            return AccessorMark + ("S" + std::to_string(*field));
        if (const std::optional<int64_t> method = accessor["Id"].AsInteger())
            return AccessorMark + ("P" + std::to_string(*method));
        return {};
    }

    TCodeRoutine MapRoutine(const TJsonValue& entry) {
        static constexpr struct {
            std::string_view Option;
            TRoutineKind Kind;
        } Kinds[] = {
            {"function", TRoutineKind::Function},
            {"constructor", TRoutineKind::Constructor},
            {"destructor", TRoutineKind::Destructor},
            {"operator", TRoutineKind::Operator},
        };
        TCodeRoutine routine;
        for (const auto& [option, kind] : Kinds)
            if (HasOption(entry, option))
                routine.Kind = kind;
        // The order of these tests matters, since a later match replaces an earlier one: a routine
        // dumped as both virtual and overriding ends up as Override.
        if (HasOption(entry, "virtual"))
            routine.Dispatch = TDispatch::Virtual;
        if (HasOption(entry, "dynamic"))
            routine.Dispatch = TDispatch::Dynamic;
        if (HasOption(entry, "overriding"))
            routine.Dispatch = TDispatch::Override;
        routine.Abstract = HasOption(entry, "abstract");
        routine.Overload = HasOption(entry, "overload");
        routine.Reintroduce = HasOption(entry, "reintroduce");
        routine.Inline = HasOption(entry, "inline");
        routine.External = HasOption(entry, "external");
        routine.ClassMethod = HasOption(entry, "classmethod");
        // The dumper names no "static" of a class method: such a one has no hidden parameter for its class, and
        // without parameters of its own the dump lists none at all, where another class method lists an empty list.
        routine.Static = HasOption(entry, "static") || (routine.ClassMethod && !entry.Find("Params"));
        // The convention is looked up by the definition's number, so an entry without an Id keeps
        // the initial one.
        if (const std::optional<int64_t> id = entry["Id"].AsInteger())
            routine.SetCallingConvention(FState.ConventionOf(*id));
        if (routine.Kind == TRoutineKind::Function || routine.Kind == TRoutineKind::Operator)
            routine.Result = Ref(entry["RetType"]);
        for (const TJsonValue& param : entry["Params"].Items()) {
            // Parameters whose name is empty or begins with a dollar are left out, so OwnParams
            // holds just those with a Pascal name.
            if (param["Type"].Text() == "param") {
                if (!IsInternal(param["Name"].Text()))
                    routine.OwnParams.push_back(MapParam(param));
            } else if (param.Find("Id")) {
                Define(param, {});  // the type of an open array parameter
            }
        }
        return routine;
    }

    TCodeParam MapParam(const TJsonValue& param) {
        static constexpr struct {
            std::string_view Spez;
            TParamMode Mode;
        } Modes[] = {{"const", TParamMode::Const},
                     {"var", TParamMode::Var},
                     {"out", TParamMode::Out},
                     {"constref", TParamMode::ConstRef}};
        TCodeParam result;
        result.Name = param["Name"].Text();
        for (const auto& [spez, mode] : Modes)
            if (param["Spez"].Text() == spez)
                result.Mode = mode;
        result.Type = Ref(param["VarType"]);
        result.Declared = FState.Spot(param);
        // Only an object counts as a default value. It is written like any constant, so it too may
        // be a mark that waits for its type.
        if (const TJsonValue* value = param.Find("Default"); value && value->IsObject())
            result.Default = ConstantValue(*value);
        return result;
    }

    /// The value as Pascal writes it, or, when that depends on the type, a mark that Finish reads.
    std::string ConstantValue(const TJsonValue& entry) {
        const std::string& kind = entry["ValType"].Text();
        const TJsonValue& value = entry["Value"];
        if (kind == "string")
            return QuotedPascal(value.Text());
        if (kind == "pointer")
            return value.IsNull() ? "nil" : value.Text();
        if (kind == "int" || kind == "set") {
            // A set is written as a bitmap in hexadecimal.
            const std::string raw = (kind == "set" ? "[" : "") + value.Text();
            // With a TypeRef to Id 31 of unit 2, the integer 5 becomes TypeMark and "2:31=5". A
            // set has "[" before its bitmap, which tells it from an integer after the "=". Without
            // a type, 5 stays "5", but a bitmap cannot be turned into element names, so the set is
            // shown as "[...]".
            const std::string mark = RefMark(entry["TypeRef"]);
            return mark.empty() ? (kind == "set" ? "[...]" : raw) : mark + "=" + raw;
        }
        return value.Text();
    }

private:
    // Held by reference, so the state must outlive this object. Define and MapSymbol add to it as
    // they go.
    TState& FState;
};

// --- reading ---

void TCallingConventions::Feed(std::string_view text) {
    // The text may arrive cut at any point: "CallOpt" waits in FPartial until "ion : CDecl" and a
    // line feed complete it. A line that lies whole in one piece is passed on without a copy. What
    // follows the last line feed stays in FPartial and is not examined until another arrives.
    for (size_t end; (end = text.find('\n')) != text.npos; text.remove_prefix(end + 1)) {
        if (FPartial.empty()) {
            Line(text.substr(0, end));
        } else {
            FPartial.append(text.substr(0, end));
            Line(FPartial);
            FPartial.clear();
        }
    }
    FPartial.append(text);
}

// Works as a small state machine: a definition's heading sets FDefinition, and the first
// CallOption after it is filed under that number and sets it back to -1. While it is negative,
// option lines are ignored.
void TCallingConventions::Line(std::string_view line) {
    // "    ** Definition Id 845 **", and among the lines after it "           CallOption : CDecl".
    const auto trimmed = [](std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        // Stars are cut at the end only: the leading ones are part of what is matched below, while
        // "845 **" must come down to "845".
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '*'))
            text.remove_suffix(1);
        return text;
    };
    line = trimmed(line);
    if (constexpr std::string_view Definition = "** Definition Id "; line.starts_with(Definition)) {
        const std::string_view number = trimmed(line.substr(Definition.size()));
        // On failure from_chars leaves its target as it was, so without the reset the next option
        // would be filed under the previous definition.
        if (std::from_chars(number.data(), number.data() + number.size(), FDefinition).ec != std::errc())
            FDefinition = -1;
        return;
    }
    constexpr std::string_view Option = "CallOption";
    if (FDefinition < 0 || !line.starts_with(Option))
        return;
    line.remove_prefix(Option.size());
    line = trimmed(line);
    // The colon rules out longer words that merely begin with the same letters.
    if (!line.starts_with(':'))
        return;
    // The names that Pascal writes as directives; the default register one and the compiler's own are left out.
    static constexpr std::string_view Stated[] = {"cdecl",          "cppdecl",          "pascal",       "safecall",
                                                  "stdcall",        "mwpascal",         "softfloat",    "vectorcall",
                                                  "sysv_abi_cdecl", "sysv_abi_default", "ms_abi_cdecl", "ms_abi_default"};
    const std::string name = LowerCase(std::string(trimmed(line.substr(1))));
    // If a number turns up twice, the first convention found for it stays.
    if (std::ranges::find(Stated, name) != std::end(Stated))
        FFound.try_emplace(FDefinition, name);
    // Reached for names outside the list as well: this definition has stated its option, and
    // further ones are ignored until the next heading.
    FDefinition = -1;
}

void TPpuUnitReader::SetCallingConventions(TConventionsOf conventions) {
    F->ConventionsOf = std::move(conventions);
    // A table obtained before belongs to the old supplier and is dropped with it.
    F->Conventions = nullptr;
}

TPpuUnitReader::TPpuUnitReader(std::string ppuFile, std::vector<std::string> sourceFolders)
    : F(std::make_unique<TState>()), FNames(std::make_shared<TPpuTypeNames>()) {
    F->PpuFile = std::move(ppuFile);
    F->SourceFolders = std::move(sourceFolders);
}

// Defined here because destroying the TState that F owns needs its complete type.
TPpuUnitReader::~TPpuUnitReader() = default;

void TPpuUnitReader::Read(TJsonReader& reader) {
    using T = TJsonReader::TToken;
    auto unit = std::make_shared<TCodeUnit>();
    TDeclarations declarations(*F);
    try {
        if (reader.Next() != T::BeginArray || reader.Next() != T::BeginObject)
            reader.Fail("the dump holds no unit");
        // F shares the unit before it is filled, so if the dump breaks off later, the declarations
        // made so far remain, with Error beside them.
        F->Unit = unit;
        for (T token = reader.Next(); token == T::Name; token = reader.Next()) {
            const std::string name = reader.Text();
            if (name != "Interface") {
                const TJsonValue value = reader.ReadValue();
                if (name == "Name")
                    unit->Name = value.Text();
                else if (name == "Uses")
                    for (const TJsonValue& used : value.Items())
                        unit->Interface.Uses.push_back({used["Name"].Text(), {}, {}});
                else if (name == "Units")
                    for (const TJsonValue& used : value.Items())
                        FReferencedUnits.push_back(used.Text());
                else if (name == "Files") {
                    for (const TJsonValue& file : value.Items())
                        F->Files.push_back(file["Name"].Text());
                    // A false answer from the callback leaves the loop over the unit's parts. The
                    // reading then ends without an Error, and the tables below are filled from
                    // whatever was defined by then.
                    if (FFilesRead && !FFilesRead(F->Files))
                        break;
                }
                continue;
            }
            if (reader.Next() != T::BeginArray)
                reader.Fail("the interface is no list");
            // One declaration at a time: a unit of generics can dump to more than a hundred megabytes.
            int64_t lastRoutine = -1;
            for (T item = reader.Next(); item != T::EndArray; item = reader.Next()) {
                // The entry lives for one turn of the loop only; what is needed later must be
                // copied into the symbol or the state.
                const TJsonValue entry = reader.ReadValue(item);
                if (std::optional<TCodeSymbol> symbol = declarations.MapSymbol(entry, {}, lastRoutine)) {
                    // Must run before the generic is appended, because it looks for the
                    // constrained parameters at the very end of Symbols and removes them there.
                    declarations.TakeConstrainedParams(entry, *symbol, unit->Interface.Symbols);
                    unit->Interface.Symbols.push_back(std::move(*symbol));
                }
            }
        }
    } catch (const EJsonError& error) {
        unit->Error = "The compiled unit could not be read whole: " + error.Message();
        // The file named is the compiled unit, but line and column are those reported by the JSON
        // reader.
        unit->ErrorAt = {F->PpuFile, static_cast<int>(error.Line()), static_cast<int>(error.Column())};
    } catch (const Exception& error) {  // from the source of the text
        unit->Error = "The compiled unit could not be read whole: " + error.Message();
        unit->ErrorAt = {F->PpuFile, 0, 0};
    }
    // Runs after an error too, so the types defined up to that point can still be named.
    FNames->Unit = unit->Name;
    for (const auto& [id, def] : F->Defs) {
        // Nameless definitions are only reachable by number and stay out of both name tables.
        // Nested types appear as "TList.TNode", and the key is made from that whole name.
        if (!def.Name.empty()) {
            FNames->Types.emplace(id, def.Name);
            FNames->Keys.insert(IdentKey(def.Name));
        }
        // Records, interfaces, old-style objects and helpers have kinds of their own and are not
        // entered; a class without a name is.
        if (def.Type->Kind == TTypeKind::Class)
            FNames->Classes.insert(id);
    }
}

}  // namespace ormic::ppu
