#include "compiler/ppu/PpuUnit.h"

#include <cctype>
#include <charconv>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"

namespace ormic::ppu {

using namespace insight;

namespace {

// A reference that Finish replaces: the type's unit (-1 for this one) and number, in a name that no Pascal
// identifier can have. A value that depends on its type ("'x'" or 65 for a Char) carries the raw value after "=".
constexpr char TypeMark = '\x01';
// An accessor of a property, by the number of a field ('S') or of a method ('P').
constexpr char AccessorMark = '\x02';
constexpr int64_t ThisUnit = -1;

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

struct TMark {
    int64_t Unit = ThisUnit, Id = -1;
    std::string Raw;
};

std::optional<TMark> ParseMark(std::string_view text) {
    if (text.empty() || text[0] != TypeMark)
        return std::nullopt;
    TMark mark;
    const char* p = text.data() + 1;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(p, end, mark.Unit);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != ':')
        return std::nullopt;
    r = std::from_chars(r.ptr + 1, end, mark.Id);
    if (r.ec != std::errc())
        return std::nullopt;
    if (r.ptr != end && *r.ptr == '=')
        mark.Raw.assign(r.ptr + 1, end);
    return mark;
}

/// "TFPGList$1" is the generic TFPGList with one parameter.
std::string PascalName(std::string_view name) {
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

std::string QuotedPascal(std::string_view text) {
    std::string quoted;
    bool open = false;
    for (const char c : text) {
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

struct TPpuUnitReader::TDef {
    /// Empty for a type without a name of its own, which references hold in place.
    std::string Name;
    std::shared_ptr<TCodeType> Type;
    /// A parameter's `array of T` has a type of its own, which stands for the element.
    bool OpenArray = false;
};

struct TPpuUnitReader::TState {
    std::string PpuFile;
    std::vector<std::string> SourceFolders;
    std::shared_ptr<TCodeUnit> Unit;
    std::vector<std::string> Files;
    std::unordered_map<int64_t, TDef> Defs;
    /// Fields by symbol number and methods by definition number, for the accessors of properties.
    std::unordered_map<int64_t, std::string> Fields, Methods;

    TSourceSpot Spot(const TJsonValue& entry) const {
        const TJsonValue& pos = entry["Pos"];
        const int64_t file = pos["File"].AsInteger(0);
        TSourceSpot spot;
        if (file >= 1 && static_cast<size_t>(file) <= Files.size())
            spot.File = Files[file - 1];
        spot.Line = static_cast<int>(pos["Line"].AsInteger(0));
        spot.Column = static_cast<int>(pos["Col"].AsInteger(0));
        return spot;
    }

    // --- declarations ---

    /// A definition with a number; answers its type. `owner` names the enclosing type of a nested one.
    std::shared_ptr<TCodeType> Define(const TJsonValue& entry, const std::string& owner) {
        auto type = std::make_shared<TCodeType>();
        const std::string& kind = entry["Type"].Text();
        const std::string name = PascalName(entry["Name"].Text());
        if (!IsInternal(entry["Name"].Text()))
            type->Name = name;
        TDef def;
        def.Type = type;
        // A specialization that the compiler made for its own use ("TBox$1$crcE0B4E8C7" for a field of type
        // `specialize TBox<T>`) is named by the generic, wherever it stands.
        if (!type->Name.empty())
            def.Name = owner.empty() || IsSpecialization(entry["Name"].Text()) ? type->Name : owner + "." + type->Name;
        FillType(*type, kind, entry, def);
        if (const std::optional<int64_t> id = entry["Id"].AsInteger())
            Defs[*id] = std::move(def);
        return type;
    }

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
            value.Value = element["Value"].Text();
            value.Declared = Spot(element);
            type.Members.push_back(std::move(value));
        }
    }

    void FillMembers(TCodeType& type, const TJsonValue& fields, TVisibility otherwise, const std::string& qualified) {
        int64_t lastRoutine = -1;
        for (const TJsonValue& field : fields.Items()) {
            const std::string& kind = field["Type"].Text();
            if (kind == "undefined" && !IsInternal(field["Name"].Text())) {
                type.GenericParams.push_back(field["Name"].Text());
                Define(field, {});  // named as written inside the generic
                continue;
            }
            std::optional<TCodeSymbol> member = MapSymbol(field, qualified, lastRoutine);
            if (!member)
                continue;
            member->Visibility = VisibilityOf(field, otherwise);
            type.Members.push_back(std::move(*member));
        }
    }

    /// A declared name; nothing for a definition without one, which is only kept for references.
    std::optional<TCodeSymbol> MapSymbol(const TJsonValue& entry, const std::string& owner, int64_t& lastRoutine) {
        const std::string& kind = entry["Type"].Text();
        const std::string& name = entry["Name"].Text();
        TCodeSymbol symbol;
        symbol.Name = PascalName(name);
        symbol.Declared = Spot(entry);
        if (kind == "proc") {
            if (IsInternal(name))
                return std::nullopt;
            symbol.Kind = TSymbolKind::Routine;
            symbol.Routine = std::make_shared<TCodeRoutine>(MapRoutine(entry));
            symbol.ClassMember = symbol.Routine->ClassMethod;
            if (const std::optional<int64_t> id = entry["Id"].AsInteger())
                Methods[*id] = symbol.Name;
            // The overloads of one name share its symbol, and with it the place of the first; the parameters
            // still tell the line of each.
            const int64_t symbolId = entry["SymId"].AsInteger(-1);
            if (symbolId == lastRoutine && !symbol.Routine->Params.empty() &&
                symbol.Routine->Params[0].Declared.Line != symbol.Declared.Line) {
                symbol.Declared.Line = symbol.Routine->Params[0].Declared.Line;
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
            if (kind == "field")
                Fields[entry["SymId"].AsInteger(-1)] = symbol.Name;
            return symbol;
        }
        if (kind == "const") {
            if (IsInternal(name))
                return std::nullopt;
            symbol.Kind = TSymbolKind::Constant;
            symbol.Value = ConstantValue(entry);
            return symbol;
        }
        if (kind == "prop") {
            symbol.Kind = TSymbolKind::Property;
            symbol.Type = Ref(entry["PropType"]);
            symbol.Reader = Accessor(entry["Getter"]);
            symbol.Writer = Accessor(entry["Setter"]);
            symbol.DefaultProperty = HasOption(entry, "default");
            for (const TJsonValue& param : entry["Params"].Items())
                if (param["Type"].Text() == "param")
                    symbol.Indexes.push_back(MapParam(param));
            return symbol;
        }
        if (kind == "type") {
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
        for (const TJsonValue& field : entry["Fields"].Items())
            if (field["Type"].Text() == "undefined" && !IsInternal(field["Name"].Text()))
                params.emplace_back(Spot(field).Column, field["Name"].Text());
        const size_t unconstrained = params.size();
        while (params.size() < count && !before.empty()) {
            const TCodeSymbol& last = before.back();
            if (last.Kind != TSymbolKind::Type || last.Declared.File != generic.Declared.File ||
                last.Declared.Line != generic.Declared.Line || last.Declared.Column >= generic.Declared.Column)
                break;
            params.emplace_back(last.Declared.Column, last.Name);
            before.pop_back();
        }
        if (params.size() == unconstrained)
            return;
        std::stable_sort(params.begin(), params.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        generic.Definition->GenericParams.clear();
        for (auto& [column, param] : params)
            generic.Definition->GenericParams.push_back(std::move(param));
    }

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
        if (HasOption(entry, "virtual"))
            routine.Dispatch = TDispatch::Virtual;
        if (HasOption(entry, "dynamic"))
            routine.Dispatch = TDispatch::Dynamic;
        if (HasOption(entry, "overriding"))
            routine.Dispatch = TDispatch::Override;
        routine.Abstract = HasOption(entry, "abstract");
        routine.Overload = HasOption(entry, "overload");
        routine.Reintroduce = HasOption(entry, "reintroduce");
        routine.Static = HasOption(entry, "static");
        routine.Inline = HasOption(entry, "inline");
        routine.External = HasOption(entry, "external");
        routine.ClassMethod = HasOption(entry, "classmethod");
        if (routine.Kind == TRoutineKind::Function || routine.Kind == TRoutineKind::Operator)
            routine.Result = Ref(entry["RetType"]);
        for (const TJsonValue& param : entry["Params"].Items()) {
            if (param["Type"].Text() == "param") {
                if (!IsInternal(param["Name"].Text()))
                    routine.Params.push_back(MapParam(param));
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
        result.Declared = Spot(param);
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
            const std::string mark = RefMark(entry["TypeRef"]);
            return mark.empty() ? (kind == "set" ? "[...]" : raw) : mark + "=" + raw;
        }
        return value.Text();
    }
};

// --- reading ---

TPpuUnitReader::TPpuUnitReader(std::string ppuFile, std::vector<std::string> sourceFolders)
    : F(std::make_unique<TState>()), FNames(std::make_shared<TPpuTypeNames>()) {
    F->PpuFile = std::move(ppuFile);
    F->SourceFolders = std::move(sourceFolders);
}

TPpuUnitReader::~TPpuUnitReader() = default;

void TPpuUnitReader::Read(TJsonReader& reader) {
    using T = TJsonReader::TToken;
    auto unit = std::make_shared<TCodeUnit>();
    try {
        if (reader.Next() != T::BeginArray || reader.Next() != T::BeginObject)
            reader.Fail("the dump holds no unit");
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
                else if (name == "Files")
                    for (const TJsonValue& file : value.Items())
                        F->Files.push_back(file["Name"].Text());
                continue;
            }
            if (reader.Next() != T::BeginArray)
                reader.Fail("the interface is no list");
            // One declaration at a time: a unit of generics can dump to more than a hundred megabytes.
            int64_t lastRoutine = -1;
            for (T item = reader.Next(); item != T::EndArray; item = reader.Next()) {
                const TJsonValue entry = reader.ReadValue(item);
                if (std::optional<TCodeSymbol> symbol = F->MapSymbol(entry, {}, lastRoutine)) {
                    F->TakeConstrainedParams(entry, *symbol, unit->Interface.Symbols);
                    unit->Interface.Symbols.push_back(std::move(*symbol));
                }
            }
        }
    } catch (const EJsonError& error) {
        unit->Error = "The compiled unit could not be read whole: " + error.Message();
        unit->ErrorAt = {F->PpuFile, static_cast<int>(error.Line()), static_cast<int>(error.Column())};
    } catch (const Exception& error) {  // from the source of the text
        unit->Error = "The compiled unit could not be read whole: " + error.Message();
        unit->ErrorAt = {F->PpuFile, 0, 0};
    }
    FNames->Unit = unit->Name;
    for (const auto& [id, def] : F->Defs) {
        if (!def.Name.empty()) {
            FNames->Types.emplace(id, def.Name);
            FNames->Keys.insert(IdentKey(def.Name));
        }
        if (def.Type->Kind == TTypeKind::Class)
            FNames->Classes.insert(id);
    }
}

// --- naming what the references point to ---

namespace {

bool IsCharType(std::string_view key) {
    return key == "char" || key == "ansichar" || key == "widechar" || key == "unicodechar";
}

bool IsBooleanType(std::string_view key) {
    return key == "boolean" || key == "bytebool" || key == "wordbool" || key == "longbool" || key == "qwordbool" ||
           key == "boolean8" || key == "boolean16" || key == "boolean32" || key == "boolean64";
}

std::string CharLiteral(int64_t code) {
    if (code == '\'')
        return "''''";
    if (code >= 0x20 && code < 0x7F)
        return "'" + std::string(1, static_cast<char>(code)) + "'";
    return "#" + std::to_string(code);
}

/// The members of a set bitmap, lowest first: byte i of the hexadecimal text holds elements 8i to 8i+7.
std::vector<int64_t> SetElements(std::string_view hex) {
    std::vector<int64_t> elements;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned byte = 0;
        if (std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16).ec != std::errc())
            return {};
        for (int bit = 0; bit < 8; ++bit)
            if (byte & (1u << bit))
                elements.push_back(static_cast<int64_t>(i / 2 * 8 + bit));
    }
    return elements;
}

}  // namespace

/// Names the types that the references of a unit point to, in this unit or in those it refers to, and writes the
/// values and accessors that depend on them.
class TPpuUnitReader::TResolver {
public:
    TResolver(const TState& state, const TPpuTypeNames& own, const std::vector<std::string>& units,
              const TNamesOf& namesOf)
        : FState(state), FOwn(own), FUnits(units), FNamesOf(namesOf), FForeign(units.size()), FLoaded(units.size()) {}

    std::function<void(TSourceSpot&)> SpotResolver;

    void Symbols(std::vector<TCodeSymbol>& symbols) {
        for (TCodeSymbol& symbol : symbols)
            Symbol(symbol);
    }

private:
    const TDef* Def(int64_t id) const {
        const auto found = FState.Defs.find(id);
        return found == FState.Defs.end() ? nullptr : &found->second;
    }

    void Symbol(TCodeSymbol& s) {
        SpotResolver(s.Declared);
        Ref(s.Type);
        for (TCodeParam& index : s.Indexes)
            Param(index);
        if (s.Definition)
            Type(*s.Definition);
        if (s.Routine)
            Routine(*s.Routine);
        s.Value = Value(s.Value);
        s.Reader = Accessor(s.Reader);
        s.Writer = Accessor(s.Writer);
    }

    void Type(TCodeType& type) {
        if (!FVisited.insert(&type).second)
            return;
        Ref(type.Ancestor);
        if (type.Kind == TTypeKind::ClassHelper && !HelpsClass(type.HelperFor))
            type.Kind = TTypeKind::RecordHelper;
        Ref(type.HelperFor);
        Ref(type.Target);
        if (type.Signature)
            Routine(*type.Signature);
        Symbols(type.Members);
        type.Text = Describe(type);
    }

    void Routine(TCodeRoutine& routine) {
        for (TCodeParam& param : routine.Params)
            Param(param);
        Ref(routine.Result);
    }

    void Param(TCodeParam& param) {
        SpotResolver(param.Declared);
        if (const std::optional<TMark> mark = ParseMark(param.Type.Name); mark && mark->Unit == ThisUnit)
            if (const TDef* def = Def(mark->Id); def && def->OpenArray) {
                param.OpenArray = true;
                param.Type = def->Type->Target;
            }
        Ref(param.Type);
        param.Default = Value(param.Default);
    }

    void Ref(TTypeRef& ref) {
        const std::optional<TMark> mark = ParseMark(ref.Name);
        if (!mark)
            return;
        ref.Name.clear();
        if (mark->Unit != ThisUnit) {
            ref.Name = ForeignName(*mark);
            return;
        }
        const TDef* def = Def(mark->Id);
        if (!def)
            return;
        if (!def->Name.empty()) {
            ref.Name = def->Name;
        } else if (def->Type->Kind != TTypeKind::Unknown) {
            ref.Inline = def->Type;
            Type(*ref.Inline);
        }
    }

    /// Whether a reference that is still a mark points at a class; a helper of anything else is a record helper.
    bool HelpsClass(const TTypeRef& ref) {
        const std::optional<TMark> mark = ParseMark(ref.Name);
        if (!mark)
            return false;
        if (mark->Unit == ThisUnit) {
            const TDef* def = Def(mark->Id);
            return def && def->Type->Kind == TTypeKind::Class;
        }
        const TPpuTypeNames* names = Foreign(mark->Unit);
        return names && names->Classes.contains(mark->Id);
    }

    const TPpuTypeNames* Foreign(int64_t unit) {
        if (unit < 0 || static_cast<size_t>(unit) >= FUnits.size())
            return nullptr;
        if (!FLoaded[unit]) {
            FLoaded[unit] = true;
            FForeign[unit] = FNamesOf(FUnits[unit]);
        }
        return FForeign[unit].get();
    }

    /// The name, with its unit in front when this unit or another that it refers to has a type of that name too.
    std::string ForeignName(const TMark& mark) {
        const TPpuTypeNames* names = Foreign(mark.Unit);
        if (!names)
            return {};
        const auto found = names->Types.find(mark.Id);
        if (found == names->Types.end())
            return {};
        const std::string key = IdentKey(found->second);
        bool ambiguous = FOwn.Keys.contains(key);
        for (size_t unit = 0; unit < FUnits.size() && !ambiguous; ++unit)
            if (static_cast<int64_t>(unit) != mark.Unit)
                if (const TPpuTypeNames* other = Foreign(static_cast<int64_t>(unit)))
                    ambiguous = other->Keys.contains(key);
        return ambiguous ? names->Unit + "." + found->second : found->second;
    }

    std::string Accessor(const std::string& text) const {
        if (text.size() < 2 || text[0] != AccessorMark)
            return text;
        int64_t id = 0;
        if (std::from_chars(text.data() + 2, text.data() + text.size(), id).ec != std::errc())
            return {};
        const auto& table = text[1] == 'S' ? FState.Fields : FState.Methods;
        const auto found = table.find(id);
        return found == table.end() ? std::string() : found->second;
    }

    /// A value whose text depends on its type: a character, a Boolean, an enumeration value, a set.
    std::string Value(const std::string& text) {
        const std::optional<TMark> mark = ParseMark(text);
        if (!mark)
            return text;
        const TCodeType* local = nullptr;
        std::string name;
        if (mark->Unit == ThisUnit) {
            if (const TDef* def = Def(mark->Id)) {
                local = def->Type.get();
                name = def->Name;
            }
        } else if (const TPpuTypeNames* names = Foreign(mark->Unit)) {
            if (const auto found = names->Types.find(mark->Id); found != names->Types.end())
                name = found->second;
        }
        if (mark->Raw.starts_with('['))
            return SetText(std::string_view(mark->Raw).substr(1), local);
        const std::string key = IdentKey(name);
        const int64_t number = TJsonValue::Number(mark->Raw).AsInteger(0);
        if (IsCharType(key))
            return CharLiteral(number);
        if (IsBooleanType(key))
            return number ? "True" : "False";
        if (local && local->Kind == TTypeKind::Enumeration)
            for (const TCodeSymbol& element : local->Members)
                if (element.Value == mark->Raw)
                    return element.Name;
        return mark->Raw;
    }

    std::string SetText(std::string_view hex, const TCodeType* set) const {
        const TCodeType* elements = nullptr;
        if (set && set->Kind == TTypeKind::Set)
            if (const std::optional<TMark> mark = ParseMark(set->Target.Name); mark && mark->Unit == ThisUnit)
                if (const TDef* def = Def(mark->Id))
                    elements = def->Type.get();
        std::string text;
        for (const int64_t element : SetElements(hex)) {
            std::string item = std::to_string(element);
            if (elements && elements->Kind == TTypeKind::Enumeration)
                for (const TCodeSymbol& value : elements->Members)
                    if (value.Value == item)
                        item = value.Name;
            text += (text.empty() ? "" : ", ") + item;
        }
        return "[" + text + "]";
    }

    static std::string Describe(const TCodeType& type) {
        switch (type.Kind) {
            case TTypeKind::Class:
            case TTypeKind::Object:
            case TTypeKind::Interface:
            case TTypeKind::ClassHelper:
            case TTypeKind::RecordHelper:
            case TTypeKind::Record: {
                static constexpr std::pair<TTypeKind, const char*> Words[] = {
                    {TTypeKind::Class, "class"},
                    {TTypeKind::Object, "object"},
                    {TTypeKind::Interface, "interface"},
                    {TTypeKind::ClassHelper, "class helper"},
                    {TTypeKind::RecordHelper, "record helper"},
                    {TTypeKind::Record, "record"},
                };
                std::string text;
                for (const auto& [kind, word] : Words)
                    if (kind == type.Kind)
                        text = word;
                if (!type.Ancestor.Empty())
                    text += "(" + TypeText(type.Ancestor) + ")";
                return type.HelperFor.Empty() ? text : text + " for " + TypeText(type.HelperFor);
            }
            case TTypeKind::Enumeration: {
                std::string text = "(";
                for (size_t i = 0; i < type.Members.size(); ++i) {
                    if (i == 8) {
                        text += ", ...";
                        break;
                    }
                    text += (i ? ", " : "") + type.Members[i].Name;
                }
                return text + ")";
            }
            case TTypeKind::Array:
                return "array" + (type.Ranges.empty() ? std::string() : "[" + type.Ranges[0] + "]") + " of " +
                       TypeText(type.Target);
            case TTypeKind::Set: return "set of " + TypeText(type.Target);
            case TTypeKind::Pointer: return type.Target.Empty() ? "Pointer" : "^" + TypeText(type.Target);
            case TTypeKind::ClassRef: return "class of " + TypeText(type.Target);
            case TTypeKind::Alias: return TypeText(type.Target);
            case TTypeKind::Ordinal: return type.Low + ".." + type.High;
            case TTypeKind::Procedural: {
                if (!type.Signature)
                    return "procedure";
                const bool function = type.Signature->Kind == TRoutineKind::Function;
                return std::string(function ? "function" : "procedure") + SignatureText(*type.Signature) +
                       (type.OfObject ? " of object" : "");
            }
            default: return {};
        }
    }

    const TState& FState;
    const TPpuTypeNames& FOwn;
    const std::vector<std::string>& FUnits;
    const TNamesOf& FNamesOf;
    std::vector<std::shared_ptr<const TPpuTypeNames>> FForeign;
    std::vector<bool> FLoaded;
    std::unordered_set<const TCodeType*> FVisited;
};

namespace {

/// How a line declares a structured type of that name: not at all, ahead of its body ("TList = class;"), or with
/// it ("TList = class(TObject)"). The column is where the name stands.
enum class TDeclaration { None, Forward, Body };

TDeclaration DeclarationIn(std::string_view line, std::string_view name, int& column) {
    size_t at = line.find_first_not_of(" \t");
    if (at == line.npos || line.size() - at < name.size() || !SameText(line.substr(at, name.size()), name))
        return TDeclaration::None;
    column = static_cast<int>(at) + 1;
    at += name.size();
    const auto skipBlanks = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
    };
    const auto word = [&] {
        skipBlanks();
        const size_t begin = at;
        while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_'))
            ++at;
        return line.substr(begin, at - begin);
    };
    skipBlanks();
    if (at >= line.size() || line[at] != '=')
        return TDeclaration::None;
    ++at;
    std::string_view kind = word();
    if (SameText(kind, "packed"))
        kind = word();
    if (!SameText(kind, "class") && !SameText(kind, "object") && !SameText(kind, "interface") &&
        !SameText(kind, "dispinterface"))
        return TDeclaration::None;
    skipBlanks();
    if (at < line.size() && line[at] == ';')
        return TDeclaration::Forward;
    const size_t next = at;
    if (SameText(word(), "of"))  // a class reference
        return TDeclaration::None;
    at = next;
    return TDeclaration::Body;
}

/// Moves the declarations of classes and interfaces that the unit declares ahead ("TList = class;") to their
/// bodies, which go to declaration should show. Of several bodies (one for each branch of a condition), the one that
/// holds the members is taken.
class TForwardMover {
public:
    void Symbols(std::vector<TCodeSymbol>& symbols) {
        for (TCodeSymbol& symbol : symbols)
            if (symbol.Kind == TSymbolKind::Type && symbol.Definition && symbol.Definition->IsStructured() &&
                symbol.Declared.Known() && IsAbsolutePath(symbol.Declared.File))
                Move(symbol);
    }

private:
    void Move(TCodeSymbol& symbol) {
        const TStrings& lines = Lines(symbol.Declared.File);
        const size_t forward = static_cast<size_t>(symbol.Declared.Line);
        int column = 0;
        if (forward > lines.size() || DeclarationIn(lines[forward - 1], symbol.Name, column) != TDeclaration::Forward)
            return;
        size_t limit = lines.size();
        for (const TCodeSymbol& member : symbol.Definition->Members)
            if (member.Declared.File == symbol.Declared.File && member.Declared.Line > symbol.Declared.Line)
                limit = std::min(limit, static_cast<size_t>(member.Declared.Line));
        for (size_t line = forward + 1; line <= limit; ++line)
            if (DeclarationIn(lines[line - 1], symbol.Name, column) == TDeclaration::Body) {
                symbol.Declared.Line = static_cast<int>(line);
                symbol.Declared.Column = column;
                if (limit == lines.size())
                    break;  // without members to tell, the first body
            }
    }

    const TStrings& Lines(const std::string& file) {
        auto [found, added] = FFiles.try_emplace(file);
        if (added) {
            try {
                found->second = SplitLines(ReadFile(file));
            } catch (const Exception&) {
                // Unreadable: the declarations keep the places that the unit gives.
            }
        }
        return found->second;
    }

    std::unordered_map<std::string, TStrings> FFiles;
};

/// Hands back what the containers hold beyond their contents: all compiled units stay in memory together, and the
/// lists grown one entry at a time would otherwise keep up to half as much again.
class TCompactor {
public:
    void Scope(TCodeScope& scope) {
        Shrink(scope.Uses);
        Symbols(scope.Symbols);
    }

private:
    template <typename T>
    static void Shrink(std::vector<T>& items) {
        if (items.capacity() > items.size())
            std::vector<T>(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())).swap(items);
    }
    static void Shrink(std::string& text) { text.shrink_to_fit(); }

    void Symbols(std::vector<TCodeSymbol>& symbols) {
        Shrink(symbols);
        for (TCodeSymbol& symbol : symbols) {
            Shrink(symbol.Value);
            Ref(symbol.Type);
            Params(symbol.Indexes);
            if (symbol.Definition)
                Type(*symbol.Definition);
            if (symbol.Routine)
                Routine(*symbol.Routine);
        }
    }

    void Params(std::vector<TCodeParam>& params) {
        Shrink(params);
        for (TCodeParam& param : params) {
            Ref(param.Type);
            Shrink(param.Default);
        }
    }

    void Routine(TCodeRoutine& routine) {
        Params(routine.Params);
        Ref(routine.Result);
    }

    void Ref(TTypeRef& ref) {
        Shrink(ref.Name);
        if (ref.Inline)
            Type(*ref.Inline);
    }

    void Type(TCodeType& type) {
        if (!FVisited.insert(&type).second)
            return;
        Shrink(type.Text);
        Shrink(type.GenericParams);
        Shrink(type.Ranges);
        Ref(type.Ancestor);
        Ref(type.HelperFor);
        Ref(type.Target);
        if (type.Signature)
            Routine(*type.Signature);
        Symbols(type.Members);
    }

    std::unordered_set<const TCodeType*> FVisited;
};

}  // namespace

std::shared_ptr<TCodeUnit> TPpuUnitReader::Finish(const TNamesOf& namesOf) {
    const std::shared_ptr<TCodeUnit> unit = std::move(F->Unit);
    if (!unit)
        return nullptr;
    // The dump names each source without its folder.
    std::vector<std::string> folders{ExtractFileDir(F->PpuFile)};
    folders.insert(folders.end(), F->SourceFolders.begin(), F->SourceFolders.end());
    std::unordered_map<std::string, std::string> sources;
    auto sourcePath = [&](const std::string& name) -> const std::string& {
        auto [found, added] = sources.try_emplace(name, name);
        if (!added || name.empty())
            return found->second;
        for (const std::string& folder : folders)
            if (std::string path = JoinPath(folder, name); FileExists(path)) {
                found->second = std::move(path);
                return found->second;
            }
        if (FFindSource)
            if (std::string path = FFindSource(name); !path.empty())
                found->second = std::move(path);
        return found->second;
    };
    TResolver resolver(*F, *FNames, FReferencedUnits, namesOf);
    resolver.SpotResolver = [&](TSourceSpot& spot) { spot.File = sourcePath(spot.File); };
    resolver.Symbols(unit->Interface.Symbols);
    TForwardMover().Symbols(unit->Interface.Symbols);

    unit->Kind = TUnitKind::Unit;
    unit->FileName = F->Files.empty() ? F->PpuFile : sourcePath(F->Files[0]);
    unit->Declared.File = unit->FileName;
    unit->Symbol.Kind = TSymbolKind::Unit;
    unit->Symbol.Name = unit->Name;
    unit->Symbol.Declared = unit->Declared;
    TCompactor().Scope(unit->Interface);
    unit->Link();
    F = std::make_unique<TState>();
    return unit;
}

}  // namespace ormic::ppu
