#include <filesystem>
#include <set>

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Identifiers.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "compiler/PascalProperties.h"
#include "compiler/insight/CodeSymbols.h"
#include "debug-kernel/ElfImage.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/PascalValues.h"

// Properties, which the compiler's debug information leaves out: found in the class's source, read through the field
// or the method that the declaration names.
namespace vorn::gdb {

namespace {

bool IsStringResult(std::string_view cType) {
    return cType == "CHAR *" || cType == "Char *" || cType == "WideChar *" || cType == "UnicodeChar *";
}

/// A text as a Pascal string literal: in quotes, with "#n" for control characters.
std::string PascalLiteral(std::string_view text) {
    std::string literal;
    bool open = false;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32) {
            if (open)
                literal += '\'';
            open = false;
            literal += Format("#%d", static_cast<int>(c));
            continue;
        }
        if (!open)
            literal += '\'';
        open = true;
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    }
    if (open)
        literal += '\'';
    return literal.empty() ? std::string("''") : literal;
}

/// Why a method of a class of a compiled unit is not called without brackets, as TThread::WhyNotCalled tells of one
/// declared in a source.
std::string WhyNotCalledCompiled(const ormic::insight::TCodeUnit& unit, std::string_view className,
                                 std::string_view name) {
    using ormic::insight::TRoutineKind;
    const ormic::insight::TCodeSymbol* type = unit.Interface.Find(className);
    if (type && type->IsType() && type->Definition)
        for (const ormic::insight::TCodeSymbol* method : type->Definition->FindMembers(name)) {
            // Of overloads, the one without parameters.
            const ormic::insight::TCodeRoutine* routine = method->Routine.get();
            if (!routine || !routine->OwnParams.empty())
                continue;
            if (routine->Kind == TRoutineKind::Constructor)
                return "it is a constructor";
            if (routine->ClassMethod && routine->Static)
                return "it is a static class function";
            if (routine->ClassMethod)
                return "it is a class function";
            if (routine->Kind != TRoutineKind::Function || routine->Static)
                return "it is not a method function";
            return std::string();
        }
    return "its declaration was not found";
}

}  // namespace

std::optional<uint64_t> TThread::ReadWord(uint64_t at) {
    uint64_t value = 0;
    uint32_t done = 0;
    FProc.ReadMemory(GetNativeProcAddr(at), 8, reinterpret_cast<uint8_t*>(&value), done);
    return done == 8 ? std::optional(value) : std::nullopt;
}

std::optional<std::string> TThread::ClassNameOf(uint64_t vmt) {
    constexpr uint64_t ClassNameOffset = 24;
    const auto shortString = ReadWord(vmt + ClassNameOffset);
    if (!shortString || !*shortString)
        return std::nullopt;
    uint8_t chars[256] = {};
    uint32_t done = 0;
    FProc.ReadMemory(GetNativeProcAddr(*shortString), sizeof chars, chars, done);
    if (done == 0 || chars[0] == 0 || chars[0] >= done)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(chars + 1), chars[0]);
}

std::optional<std::string> TThread::ReadClassFunction(const std::string& name, std::optional<uint64_t> vmt,
                                                      uint64_t* objectAddress) {
    // Only a class's own table answers: its symbol names it.
    if (!vmt || !*vmt || !SymbolAt(*vmt).starts_with("VMT_$"))
        return std::nullopt;
    constexpr uint64_t InstanceSizeOffset = 0, ParentOffset = 16;
    // A class reference reads as its class's name, as a variable that holds one reads.
    const auto reference = [&](uint64_t table) -> std::optional<std::string> {
        if (objectAddress)
            *objectAddress = table;
        if (!table)
            return std::string("nil");
        return ClassNameOf(table);
    };
    if (SameText(name, "ClassName")) {
        const auto className = ClassNameOf(*vmt);
        return className ? std::optional(PascalLiteral(*className)) : std::nullopt;
    }
    if (SameText(name, "ClassType"))
        return reference(*vmt);
    if (SameText(name, "ClassParent")) {
        // TObject's table has no parent: its class parent is nil.
        const auto parentRef = ReadWord(*vmt + ParentOffset);
        if (!parentRef)
            return std::nullopt;
        const auto parent = *parentRef ? ReadWord(*parentRef) : std::optional<uint64_t>(0);
        return parent ? reference(*parent) : std::nullopt;
    }
    if (SameText(name, "InstanceSize")) {
        const auto size = ReadWord(*vmt + InstanceSizeOffset);
        return size ? std::optional(std::to_string(static_cast<int64_t>(*size))) : std::nullopt;
    }
    return std::nullopt;
}

std::vector<TThread::TClassEntry> TThread::ClassChain(std::optional<uint64_t> vmt) {
    // A table names its class and points at its parent's.
    constexpr uint64_t ParentOffset = 16;
    std::vector<TClassEntry> classes;
    while (vmt && *vmt && classes.size() < TEvaluator::MaxClassDepth) {
        const std::string symbol = SymbolAt(*vmt);
        const size_t unitEnd = symbol.find("_$$_");
        if (!symbol.starts_with("VMT_$") || unitEnd == std::string::npos)
            break;
        std::string className = ClassNameOf(*vmt).value_or(symbol.substr(unitEnd + 4));
        classes.push_back({symbol.substr(5, unitEnd - 5), className});
        const auto parentRef = ReadWord(*vmt + ParentOffset);
        vmt = parentRef && *parentRef ? ReadWord(*parentRef) : std::nullopt;
    }
    return classes;
}

std::string TThread::WhyNotCalled(const TClassEntry& owner, const std::string& name) {
    std::string unit = owner.LinkerUnit;
    if (unit.starts_with("P$"))
        unit.erase(0, 2);
    const std::string& source = FProc.Sources().UnitSource(unit);
    const auto members =
        source.empty() || !ormic::HasClassMembersReader() ? std::nullopt : ormic::FindClassMembers(source, owner.Name);
    if (members) {
        for (const auto& method : members->Methods) {
            if (!SameText(method.Name, name))
                continue;
            // Of overloads, the one without parameters: "function Area: Double;" or "function Area(): Double;".
            const std::string& heading = method.Declaration;
            const size_t open = heading.find('('), colon = heading.find(':');
            if (open < colon && TrimView(std::string_view(heading).substr(open + 1)).substr(0, 1) != ")")
                continue;
            const std::string words = " " + LowerCase(heading) + " ";
            const auto has = [&](std::string_view word) {
                for (size_t at = words.find(word); at != std::string::npos; at = words.find(word, at + 1))
                    if (!IsIdentifierPartChar(static_cast<unsigned char>(words[at - 1])) &&
                        !IsIdentifierPartChar(static_cast<unsigned char>(words[at + word.size()])))
                        return true;
                return false;
            };
            const std::string_view kind = TrimView(words);
            if (kind.starts_with("constructor"))
                return "it is a constructor";
            if (kind.starts_with("class ") && has("static"))
                return "it is a static class function";
            if (kind.starts_with("class "))
                return "it is a class function";
            if (!kind.starts_with("function") || has("static"))
                return "it is not a method function";
            return std::string();
        }
    } else if (const auto compiled = FProc.Sources().UnitDeclarations(unit)) {
        // A unit whose source is not on the machine: its compiled interface tells.
        return WhyNotCalledCompiled(*compiled, owner.Name, name);
    } else if (source.empty() && !FProc.Sources().UnitInterfacesRead()) {
        return "its declaration is still being read; evaluate it again in a moment";
    }
    return "its declaration was not found";
}

std::optional<std::string> TThread::ReadProperty(const std::string& text, uint32_t frame, TSideEffects sideEffects,
                                                 std::string& error, uint64_t* objectAddress) {
    // "Object.Name": the last name after a dot outside brackets and quotes.
    const std::string whole(TrimView(text));
    size_t dot = std::string::npos;
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < whole.size(); ++i) {
        const char c = whole[i];
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == '(' || c == '['))
            ++depth;
        else if (!quoted && (c == ')' || c == ']'))
            --depth;
        else if (!quoted && depth == 0 && c == '.')
            dot = i;
    }
    if (dot == 0 || (dot == std::string::npos && SameText(whole, "Self")))
        return std::nullopt;
    // A name alone, in a method, may name a property of Self: gdb looks for it among the fields only.
    const bool ofSelf = dot == std::string::npos;
    const std::string name(ofSelf ? whole : TrimView(std::string_view(whole).substr(dot + 1)));
    const std::string object(ofSelf ? std::string_view("Self") : TrimView(std::string_view(whole).substr(0, dot)));
    if (name.empty() || IsDigit(name[0]) ||
        !std::ranges::all_of(name, [](char c) { return IsIdentifierPartChar(static_cast<unsigned char>(c)); }))
        return std::nullopt;

    // The object's address, which a property may give in turn; its class's table stands at its start.
    const auto inC = [&](const std::string& expr) -> std::optional<uint64_t> {
        FProc.Send("-gdb-set language c");
        const auto reply = FProc.Send(EvaluationAt(Format("(unsigned long long)(%s)", InC(expr, frame)), frame));
        FProc.Send("-gdb-set language auto");
        return reply ? ParseNumber(reply->Result.Results.Get("value")) : std::nullopt;
    };
    auto address = inC(object);
    // gdb's C takes a method named without brackets, "Part.GetNext", for the function itself and reads its code as
    // the object: the function is called instead, and its result is the object, as a property's is.
    if (address && *address != 0 && TypeName(object, frame).ends_with(')'))
        address.reset();
    bool known = address && *address == 0 && !TypeName(object, frame).empty();
    if (!address) {
        uint64_t held = NoObject;
        std::string heldError;
        if (ReadProperty(object, frame, sideEffects, heldError, &held) && !heldError.empty()) {
            error = heldError;
            return std::string();
        }
        if (held == NoObject)
            return std::nullopt;
        address = held;
        known = true;
    }
    const auto word = [this](uint64_t at) { return ReadWord(at); };
    if (*address == 0) {
        if (!known)
            return std::nullopt;
        error = Format("%s is nil, so it has no %s", object, name);
        return std::string();
    }
    // A class reference points at the table itself, an object at its start holds it.
    const bool classReference = SymbolAt(*address).starts_with("VMT_$");
    const auto ownTable = classReference ? std::optional(*address) : word(*address);
    if (const auto shown = ReadClassFunction(name, ownTable, objectAddress))
        return shown;
    // A property reads of an object: none is read of its class alone.
    if (classReference)
        return std::nullopt;
    const std::vector<TClassEntry> classes = ClassChain(ownTable);
    if (classes.empty())
        return std::nullopt;

    // The declaration that says how it is read: the nearest class whose source declares the property with a reader.
    std::optional<ormic::TPropertyDecl> decl;
    size_t declaring = 0;
    for (; declaring < classes.size(); ++declaring) {
        std::string unit = classes[declaring].LinkerUnit;
        if (unit.starts_with("P$"))
            unit.erase(0, 2);
        // Without a reader of sources, the unit's compiled interface may still tell.
        const std::string& source = FProc.Sources().UnitSource(unit);
        if (!source.empty() && ormic::HasPropertyDeclReader())
            decl = ormic::FindPropertyDecl(source, classes[declaring].Name, name);
        else if (const auto compiled = FProc.Sources().UnitDeclarations(unit))
            decl = ormic::FindPropertyInUnit(*compiled, classes[declaring].Name, name);
        else if (!source.empty()) {
            error = Format("%s: no reader of Pascal sources is installed, so the declaration of %s in its source "
                           "cannot be read",
                           whole, classes[declaring].Name);
            return std::string();
        } else if (!FProc.Sources().UnitInterfacesRead()) {
            error = Format("%s: the declarations of %s are still being read; evaluate it again in a moment", whole,
                           classes[declaring].Name);
            return std::string();
        }
        if (decl && !decl->Reader.empty())
            break;
        decl.reset();
    }
    if (decl && decl->HasParameters)
        return std::nullopt;
    // No property of that name: a function of the class that takes no parameters is called as Pascal calls it,
    // "Square.Area" without brackets.
    const bool isCall = !decl;

    // A reading method: the one of the object's own class, or of the nearest ancestor, which a virtual one overrides.
    const std::string reader = UpperCase(isCall ? name : decl->Reader);
    std::string routine;
    size_t owner = 0;
    for (; owner < classes.size() && routine.empty(); ++owner) {
        const std::string prefix =
            Format("%s$_$%s_$__$$_%s$", classes[owner].LinkerUnit, UpperCase(classes[owner].Name), reader);
        for (const auto& each : FProc.Sources().RoutineNames())
            if (each.starts_with(prefix) && (isCall ? each.compare(prefix.size() - 1, 2, "$$") == 0
                                                    : each.find("$$", prefix.size() - 1) != std::string::npos)) {
                routine = each;
                break;
            }
    }
    if (routine.empty() && isCall)
        return std::nullopt;
    const std::string indexText = isCall ? std::string() : decl->Index;
    if (routine.empty()) {
        // A field, which gdb knows, of the object at its address.
        const std::string field = Format("%s(%s).%s", classes.front().Name, Hex(*address), decl->Reader);
        std::string value, type, fieldError;
        if (const TResult outcome = EvaluateRaw(field, frame, value, type, fieldError);
            !IsOk(outcome) || !fieldError.empty())
            return std::nullopt;
        if (objectAddress) {
            // An object field: gdb's C sees a pointer to a structure.
            const std::string cField =
                Format("((%s)%s)->%s", UpperCase(classes.front().Name), Hex(*address), UpperCase(decl->Reader));
            FProc.Send("-gdb-set language c");
            const auto shape = FProc.Send(ConsoleAt("ptype/m " + cField, frame));
            FProc.Send("-gdb-set language auto");
            if (shape && shape->Console.starts_with("type = struct ") &&
                std::string_view(TrimView(shape->Console)).ends_with("} *"))
                if (const auto held = inC(cField))
                    *objectAddress = *held;
        }
        return Respell(PascalValue(value), frame);
    }
    const std::string method = Format("%s.%s", classes[owner - 1].Name, isCall ? name : decl->Reader);
    if (isCall) {
        // fpc names a constructor, a class function and a static one as it names a method function: only what the
        // class's source declares a plain function is called, never one of the others with an object for its first
        // argument.
        const std::string why = WhyNotCalled(classes[owner - 1], name);
        if (!why.empty()) {
            error = Format("%s cannot be called: %s", method, why);
            return std::string();
        }
    }
    const auto key = std::pair(frame, UpperCase(whole));
    const std::string reading = Format(isCall ? "%s calls %s" : "%s is read by calling %s", whole, method);
    if (sideEffects == TSideEffects::None) {
        // A property read at this stop shows again; a call is made anew each time it is asked for.
        if (const auto read = FPropertiesRead.find(key); read != FPropertiesRead.end() && !objectAddress && !isCall)
            return read->second;
        error = Format("%s, which is done only where side effects and function calls are allowed", reading);
        return std::string();
    }
    if (const std::string why = WhyNoCalls(); !why.empty()) {
        error = Format("%s, and gdb cannot call here (%s)", reading, why);
        return std::string();
    }
    const auto call = [&]() -> std::string {
        FProc.Send("-gdb-set may-call-functions on");
        FProc.FSideEffectsState = "on";
        FProc.BeforeCalls();

        // The result's type follows the routine's last "$$"; gdb's C tells what it is.
        const std::string resultType = routine.substr(routine.rfind("$$") + 2);
        FProc.Send("-gdb-set language c");
        const TFinally restore([this] { FProc.Send("-gdb-set language auto"); });
        const auto c = [&](const std::string& expr, TKernelError failure = TKernelError::EvaluateFailed) {
            return FProc.Send(EvaluationAt(expr, frame), failure);
        };
        const auto ptype = FProc.Send(ConsoleAt("ptype/m " + resultType, frame));
        const std::string shape = ptype && ptype->Console.starts_with("type = ")
                                      ? std::string(TrimView(ptype->Console.substr(7)))
                                      : std::string();
        // Self comes first; a managed result's place follows it, then the index that the declaration gives.
        const std::string self = Format("(void*)%s", Hex(*address));
        const std::string index = indexText.empty() ? std::string() : ", " + InC(indexText, frame);
        const std::string indexType = indexText.empty() ? std::string() : ", long long";
        const auto failed = [&]() {
            error = Format(isCall ? "%s failed in the call of %s: %s" : "%s could not be read by calling %s: %s", whole,
                           method, FProc.LastErrorText());
            return std::string();
        };
        ++FProc.FEvaluating;
        const TFinally evaluated([this] { --FProc.FEvaluating; });

        if (IsStringResult(shape) || shape == "struct ShortString {") {
            // The result goes into a place of the program's own heap, which starts empty; a string is then let go.
            const bool shortString = !IsStringResult(shape);
            const auto slotReply = c(Format("(unsigned long long)((void*(*)(long long))FPC_GETMEM)(%d)", shortString ? 256 : 8));
            const auto slot = slotReply ? ParseNumber(slotReply->Result.Results.Get("value")) : std::nullopt;
            if (!slot || !*slot)
                return failed();
            const TFinally freed([&] { c(Format("((void(*)(void*))FPC_FREEMEM)((void*)%s)", Hex(*slot))); });
            // Written through gdb's C, which leaves what is known of this stop as it is.
            if (!c(Format("*(void**)%s = 0", Hex(*slot))))
                return failed();
            uint32_t done = 0;
            if (!c(Format("((void (*)(void*, void*%s))%s)(%s, (void*)%s%s)", indexType, routine, self, Hex(*slot), index)))
                return failed();
            if (shortString) {
                uint8_t chars[256] = {};
                FProc.ReadMemory(GetNativeProcAddr(*slot), sizeof chars, chars, done);
                return PascalLiteral(std::string_view(reinterpret_cast<const char*>(chars + 1), chars[0]));
            }
            const bool wide = shape != "CHAR *" && shape != "Char *";
            const TFinally released([&] {
                c(Format("((void(*)(void*))%s)((void*)%s)", wide ? "FPC_UNICODESTR_DECR_REF" : "FPC_ANSISTR_DECR_REF",
                         Hex(*slot)));
            });
            const auto data = word(*slot);
            if (!data)
                return failed();
            if (!*data)
                return std::string("''");
            const auto length = CountBefore(*data);
            if (!length || *length < 0 || *length > (int64_t{1} << 24))
                return failed();
            std::string bytes(static_cast<size_t>(*length) * (wide ? 2 : 1), '\0');
            FProc.ReadMemory(GetNativeProcAddr(*data), static_cast<uint32_t>(bytes.size()),
                             reinterpret_cast<uint8_t*>(bytes.data()), done);
            if (done != bytes.size())
                return failed();
            return PascalLiteral(wide ? Decode(bytes, TEncoding::Utf16LE) : bytes);
        }
        if (shape.starts_with("struct ") && shape.ends_with("} *")) {
            // An object: read through its address, as a variable that holds it reads.
            const auto result = c(Format("(unsigned long long)((void* (*)(void*%s))%s)(%s%s)", indexType, routine, self, index));
            const auto object = result ? ParseNumber(result->Result.Results.Get("value")) : std::nullopt;
            if (!object)
                return failed();
            if (objectAddress)
                *objectAddress = *object;
            if (!*object)
                return std::string("nil");
            FProc.Send("-gdb-set language auto");
            std::string value, type, objectError;
            const std::string cast = Format("%s(%s)^", resultType, Hex(*object));
            if (!IsOk(EvaluateRaw(cast, frame, value, type, objectError)) || !objectError.empty())
                return failed();
            FProc.Send("-gdb-set language c");
            return Respell(PascalValue(value), frame);
        }
        if (shape.starts_with("struct ") || shape.empty()) {
            error = Format("%s, whose result of type %s is not read here", reading, StandardCase(resultType));
            return std::string();
        }
        // A number, an enumeration, a Boolean: gdb's C returns it in its type and prints it.
        const auto result = c(Format("((%s (*)(void*%s))%s)(%s%s)", resultType, indexType, routine, self, index));
        if (!result)
            return failed();
        std::string value = result->Result.Results.Get("value");
        if (value == "true" || value == "false")
            value = value == "true" ? "True" : "False";
        return Respell(PascalValue(value), frame);
    };
    std::string shown = call();
    if (error.empty())
        FPropertiesRead[key] = shown;
    return shown;
}

}  // namespace vorn::gdb
