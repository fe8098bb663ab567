#include <fstream>
#include <sstream>

#include "base/Encodings.h"
#include "base/Format.h"
#include "base/Identifiers.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "debug-kernel/Decoder.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/PascalNames.h"
#include "debug-kernel/PascalValues.h"


// Reading values as the program holds them: fields held by address, dynamic arrays, types and their names.
namespace vorn::gdb {

namespace {

bool IsDecimal(std::string_view text) {
    const std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
    return !digits.empty() && std::ranges::all_of(digits, [](char c) { return IsDigit(c); });
}

/// A whole number of the type that the program writes otherwise: a Boolean of another size than one byte's, and a
/// Currency, which holds ten thousand times its value.
std::optional<std::string> NumberAsProgram(std::string_view typeName, const std::string& value) {
    const std::string type = UpperCase(typeName);
    if (type == "BYTEBOOL" || type == "WORDBOOL" || type == "LONGBOOL" || type == "QWORDBOOL" ||
        type == "BOOLEAN16" || type == "BOOLEAN32" || type == "BOOLEAN64")
        return std::string(value == "0" ? "False" : "True");
    if (type == "CURRENCY")
        if (const auto number = TryStrToInt64(value))
            return CurrencyText(*number);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> TThread::ValueAsProgram(const std::string& text, uint32_t frame, const std::string& value) {
    const auto evaluate = [&](const std::string& expr, bool inC) -> std::optional<std::string> {
        if (inC)
            FProc.Send("-gdb-set language c");
        const auto reply = FProc.Send(EvaluationAt(expr, frame));
        if (inC)
            FProc.Send("-gdb-set language auto");
        return reply ? std::optional(reply->Result.Results.Get("value")) : std::nullopt;
    };
    // A routine's address as the program holds it: gdb's Pascal prints the procedure variable's own address.
    const auto routine = [&](const std::string& holder) -> std::optional<std::string> {
        const auto code = evaluate(Format("*(void**)&(%s)", InC(holder, frame)), true);
        if (!code)
            return std::nullopt;
        const uint64_t addr = ParseNumber(code->substr(code->find("0x"))).value_or(0);
        if (!addr)
            return std::string("nil");
        if (auto name = RoutineAt(addr, frame))
            return name;
        return AddrToString(GetNativeProcAddr(addr));
    };
    if (value.starts_with("{procedure ") || value.starts_with("{function "))
        return routine(text);
    // A method pointer: the routine and the object that it is called for.
    if (value.starts_with("{Proc = {procedure ") || value.starts_with("{Proc = {function ")) {
        const auto code = routine(text);
        const auto items = OutermostItems(value);
        const auto self = std::ranges::find(items, "Self", &TGdbItem::Name);
        if (!code || self == items.end())
            return std::nullopt;
        if (*code == "nil")
            return code;
        return Format("{Proc = %s, Self = %s}", *code, value.substr(self->From, self->To - self->From));
    }
    // A Variant that holds a string holds the string's address.
    for (const auto& [kind, field, type] : {std::tuple("{VTYPE = 256,", "VSTRING", "ANSISTRING"),
                                            std::tuple("{VTYPE = 258,", "VUSTRING", "UNICODESTRING")})
        if (value.starts_with(kind)) {
            auto chars = evaluate(Format("%s((%s).%s)", type, text, field), false);
            return chars && IsBarePointer(*chars) ? std::string("''") : chars;
        }
    // An element of an array of const, read by its kind as the elements of a whole array are: a string or a number
    // that it holds by its address is read there.
    if (value.starts_with("{VTYPE = ") && value.find("VPCHAR = ") != std::string::npos) {
        FProc.Send("-gdb-set language c");
        auto element = ConstElement("(" + InC(text, frame) + ")", frame);
        FProc.Send("-gdb-set language auto");
        return element;
    }
    // Asked only of a decimal number: gdb's Pascal may die naming an unnamed array's type.
    if (IsDecimal(value)) {
        const auto type = TypeAnswer("whatis " + text, frame);
        return type ? NumberAsProgram(*type, value) : std::nullopt;
    }
    return std::nullopt;
}

std::string TThread::SymbolAt(uint64_t addr, bool* inside) {
    // "P$BOOKS$_$TLEDGER_$__$$_ADD$DOUBLE$ANSISTRING + 33 in section .text", which stays while the libraries do.
    auto known = FProc.FSymbolAnswers.find(addr);
    if (known == FProc.FSymbolAnswers.end()) {
        const auto reply = FProc.Send(Format("-interpreter-exec console %s", mi::Quote("info symbol " + Hex(addr))));
        if (!reply)
            return {};
        const std::string& answer = reply->Console.starts_with("No symbol") ? std::string() : reply->Console;
        known = FProc.FSymbolAnswers.emplace(addr, answer.substr(0, answer.find('\n'))).first;
    }
    const std::string& answer = known->second;
    if (answer.empty())
        return {};
    const size_t end = answer.find(' ');
    if (inside)
        *inside = answer.compare(end, 3, " + ") == 0;
    return answer.substr(0, end);
}

std::string TThread::ScopeOf(uint32_t frame) {
    // A library loaded or unloaded may bring or take names that a routine's frame reads.
    if (FScopesAt != FProc.FLibrariesChanged) {
        FScopesAt = FProc.FLibrariesChanged;
        FScopeTypeAnswers.clear();
        FUnnestedScopes.clear();
    }
    // The innermost frame's routine and file come with the stop: its stack need not be read for them.
    if (frame == 0 && !FFrames && FStopAddr && !FStopFile.empty()) {
        const std::string routine = SymbolAt(GetFlatAddr(*FStopAddr));
        return routine.empty() ? std::string() : routine + "\n" + FStopFile;
    }
    const auto& frames = Frames();
    if (frame >= frames.size() || !UnreadableFrame(frame).empty())
        return {};
    const TFrame& at = frames[frame];
    const std::string routine = at.Symbol ? *at.Symbol : SymbolAt(GetFlatAddr(at.Addr));
    return routine.empty() ? std::string() : routine + "\n" + at.FullName;
}

std::string TThread::FileOf(uint32_t frame) {
    if (frame == 0 && !FFrames && FStopAddr && !FStopFile.empty())
        return FStopFile;
    const auto& frames = Frames();
    return frame < frames.size() ? frames[frame].FullName : std::string();
}

std::optional<std::string> TThread::KeptInScope(uint32_t frame, const std::string& question) {
    // No language is named: gdb's is not asked.
    const std::string scope = ScopeOf(frame);
    const auto kept = scope.empty() ? FScopeTypeAnswers.end() : FScopeTypeAnswers.find({scope, {}, question});
    return kept != FScopeTypeAnswers.end() ? kept->second : std::nullopt;
}

void TThread::KeepInScope(uint32_t frame, const std::string& question, std::string answer) {
    if (const std::string scope = ScopeOf(frame); !scope.empty())
        FScopeTypeAnswers.insert_or_assign({scope, {}, question}, std::move(answer));
}

std::optional<std::string> TThread::RoutineAt(uint64_t addr, uint32_t frame) {
    bool inside = false;
    const std::string symbol = SymbolAt(addr, &inside);
    // Only where a routine starts.
    if (symbol.empty() || inside)
        return std::nullopt;
    const auto linker = ParseLinkerName(symbol);
    if (!linker)
        return symbol.empty() || IsDataSymbol(symbol) ? std::nullopt : std::optional(symbol);
    const std::string file = FileOf(frame);
    const auto spell = [&](std::string_view upper) {
        const std::string standard = StandardCase(upper);
        return standard != upper ? standard : FProc.Sources().SpellingNear(file, upper);
    };
    TStrings parts{spell(linker->Unit)};
    for (const auto& each : Split(linker->Class, "."))
        if (!each.empty())
            parts.push_back(spell(each));
    parts.push_back(spell(linker->Routine));
    return Join(parts, ".");
}

namespace {

/// A field of a record or object of the value's own, not an ancestor's part nor a hidden field.
bool IsOwnField(std::string_view name) {
    return !name.empty() &&
           std::ranges::all_of(name, [](char c) { return IsIdentifierPartChar(static_cast<unsigned char>(c)); });
}

/// A text put in place of a part of a value.
struct TReplacement {
    size_t From, To;
    std::string Text;
};

/// A type of gdb's C that holds a string by the address of its characters, nil where the string is empty; not a
/// pointer to a string ("PANSISTRING"), nor a class whose name ends so.
bool IsHeldStringType(std::string_view type) {
    return type == "ANSISTRING" || type == "RAWBYTESTRING" || type == "UTF8STRING" || type == "UNICODESTRING" ||
           type == "WIDESTRING";
}

/// The value with the replacements made, which stand in order and apart.
std::string Replaced(std::string value, const std::vector<TReplacement>& replacements) {
    for (auto each = replacements.rbegin(); each != replacements.rend(); ++each)
        value.replace(each->From, each->To - each->From, each->Text);
    return value;
}

}  // namespace

std::string TThread::ExpandHeldFields(std::string value, const std::string& text, uint32_t frame) {
    if (!value.starts_with("{"))
        return value;
    // The fields' types, from one look at the declaration of the value's type or of the class above it that is
    // named: "    CURRENCY PRICE;". The value's own is asked of its text in C, which gdb's Pascal may die naming.
    const auto fieldTypes = [&](const std::string& ancestor) {
        FProc.Send("-gdb-set language c");
        const auto reply = TypeAnswer(
            ancestor.empty() ? "ptype/m " + InC(text, frame) : "ptype/m struct " + UpperCase(ancestor), frame);
        FProc.Send("-gdb-set language auto");
        TTextMap<std::string> types;
        for (const auto& line : reply ? Split(*reply, "\n") : TStrings()) {
            const std::string_view field = TrimView(line);
            const size_t blank = field.rfind(' ');
            if (blank != std::string_view::npos && field.ends_with(';'))
                types.emplace(field.substr(blank + 1, field.size() - blank - 2), field.substr(0, blank));
        }
        return types;
    };
    // The value's own fields, then those of each class above it, which gdb writes as a part "<TBASE> = {...}": each
    // level's declaration is asked only where one of its fields needs its type.
    std::vector<TReplacement> replacements;
    const std::function<void(size_t, size_t, const std::string&)> expand = [&](size_t from, size_t to,
                                                                               const std::string& ancestor) {
        const std::string_view part = std::string_view(value).substr(from, to - from);
        // Whole numbers, which their types may show otherwise, and nil, which is the empty string of a string type.
        std::vector<TGdbItem> typed;
        for (const auto& field : OutermostItems(part)) {
            const std::string_view shown = part.substr(field.From, field.To - field.From);
            if (field.Name.size() > 2 && field.Name.starts_with('<') && field.Name.ends_with('>')) {
                expand(from + field.From, from + field.To, field.Name.substr(1, field.Name.size() - 2));
                continue;
            }
            if (!IsOwnField(field.Name))
                continue;
            if (IsDecimal(shown) || shown == "0x0") {
                typed.push_back(field);
                continue;
            }
            // A routine's text goes on past its type's braces, to the address that gdb gives.
            const bool method = shown.starts_with("{Proc = {procedure") || shown.starts_with("{Proc = {function");
            const bool routine = shown.starts_with("{procedure ") || shown.starts_with("{function ");
            if (!method && !routine)
                continue;
            if (auto held = ValueAsProgram(Format("(%s).%s", text, field.Name), frame, std::string(shown)))
                replacements.push_back({from + field.From, from + field.To, *std::move(held)});
        }
        if (typed.empty())
            return;
        const TTextMap<std::string> types = fieldTypes(ancestor);
        for (const auto& field : typed) {
            const auto type = types.find(field.Name);
            if (type == types.end())
                continue;
            const std::string shown = value.substr(from + field.From, field.To - field.From);
            // gdb's C shows an empty string as the null pointer that it is: write it as the program would.
            if (shown == "0x0" && IsHeldStringType(type->second))
                replacements.push_back({from + field.From, from + field.To, "''"});
            else if (auto number = IsDecimal(shown) ? NumberAsProgram(type->second, shown) : std::nullopt)
                replacements.push_back({from + field.From, from + field.To, *std::move(number)});
        }
    };
    expand(0, value.size(), {});
    std::ranges::sort(replacements, {}, &TReplacement::From);
    return Replaced(std::move(value), replacements);
}

std::string TThread::ExpandArrayFields(std::string value, const std::string& text, uint32_t frame) {
    if (!value.starts_with("{"))
        return value;
    // Each dynamic array among the fields whose value is an address alone ("{NAME = 0x1234, ...}") shows its
    // elements, as it does alone.
    std::vector<TReplacement> replacements;
    for (const auto& field : OutermostItems(value)) {
        const std::string_view shown = std::string_view(value).substr(field.From, field.To - field.From);
        if (!IsOwnField(field.Name) || !shown.starts_with("0x") || shown.size() == 2 ||
            shown.find_first_not_of("0123456789abcdef", 2) != std::string_view::npos)
            continue;
        const std::string expr = Format("(%s).%s", text, field.Name);
        const std::string type = CType(expr, frame);
        // An empty string field is nil too: ExpandHeldFields writes it as ''.
        if (!IsDynamicArrayType(type))
            continue;
        FProc.Send("-gdb-set language c");
        replacements.push_back({field.From, field.To,
                                DynamicElements("(" + InC(expr, frame) + ")", type,
                                                std::stoull(std::string(shown.substr(2)), nullptr, 16), frame)});
        FProc.Send("-gdb-set language auto");
    }
    return Replaced(std::move(value), replacements);
}

bool IsSafeInC(std::string_view text) {
    return text.find_first_of("=<>:'\"") == std::string_view::npos && text.find("--") == std::string_view::npos &&
           text.find("++") == std::string_view::npos;
}

namespace {

/// The element type of a dynamic array's C type: "T (*)[]" gives "T", "T (*(*)[])[]" gives "T (*)[]".
std::string ElementType(const std::string& type) {
    if (!IsDynamicArrayType(type))
        return type;
    const size_t inner = type.rfind("(*)[]");
    std::string element = type.substr(0, inner) + type.substr(inner + 5);
    return std::string(TrimView(element));
}

}  // namespace

std::optional<std::string> TThread::TypeAnswer(const std::string& question, uint32_t frame) {
    // Whoever may not ask gdb now, as another thread works aside, hears the refusal.
    if (FProc.WorkAside().Elsewhere()) {
        FProc.Send(ConsoleAt(question, frame));
        return std::nullopt;
    }
    // A type is the same wherever the frame's routine stands, until the process ends; a variable of gdb's own may
    // change its type from one stop to the next.
    const std::string scope = question.find('$') == std::string::npos ? ScopeOf(frame) : std::string();
    const auto key = std::tuple(frame, FProc.Language(), question);
    const auto scopeKey = std::tuple(scope, FProc.Language(), question);
    if (const auto known = FTypeAnswers.find(key); scope.empty() && known != FTypeAnswers.end())
        return known->second;
    if (const auto known = FScopeTypeAnswers.find(scopeKey); !scope.empty() && known != FScopeTypeAnswers.end())
        return known->second;
    TResult result;
    const auto reply = FProc.Send(ConsoleAt(question, frame), TKernelError::EvaluateFailed, &result);
    std::optional<std::string> answer;
    if (reply && reply->Console.starts_with("type = "))
        answer = std::string(TrimView(reply->Console.substr(7)));
    // Only what gdb answered is kept: not that the process was busy or gdb gone.
    if (reply || result == ErrorResult(TKernelError::EvaluateFailed)) {
        if (scope.empty())
            FTypeAnswers.emplace(key, answer);
        else
            FScopeTypeAnswers.emplace(scopeKey, answer);
    }
    return answer;
}

std::string TThread::CType(const std::string& text, uint32_t frame) {
    const auto ask = [&](std::string_view command) -> std::string {
        return TypeAnswer(Format("%s %s", command, InC(text, frame)), frame).value_or(std::string());
    };
    FProc.Send("-gdb-set language c");
    std::string type = ask("whatis");
    // A named array type hides what it is behind its name: look through it. gdb's C cannot print the methods of a
    // Pascal class and aborts on them, so they are left out.
    if (!type.empty() && !IsDynamicArrayType(type))
        if (const std::string resolved = ask("ptype/m"); !resolved.empty()) {
            const TStrings lines = Split(resolved, "\n");
            std::string name(TrimView(lines.front()));
            if (lines.size() > 1) {
                // A record prints its fields between braces: keep its name and what follows them.
                if (name.ends_with(" {"))
                    name.resize(name.size() - 2);
                if (const size_t blank = name.find(' '); blank != std::string::npos)
                    name = name.substr(blank + 1);  // "struct TITEM"
                name += std::string(TrimView(lines.back())).substr(1);
            }
            if (IsDynamicArrayType(name))
                type = name;
        }
    FProc.Send("-gdb-set language auto");
    return type;
}

std::string TThread::TypeName(const std::string& text, uint32_t frame) {
    const auto whatis = [&](const std::string& expr) -> std::string {
        return TypeAnswer("whatis " + expr, frame).value_or(std::string());
    };
    // gdb's C names the type one step down, as declared, and prints no unnamed Pascal type, which gdb's Pascal
    // may die on (an element of an array of arrays). What C cannot read, such as a cast "TFoo(P)", goes to Pascal,
    // whose casts name their type.
    FProc.Send("-gdb-set language c");
    std::string type = whatis(InC(text, frame));
    FProc.Send("-gdb-set language auto");
    return type.empty() ? whatis(text) : type;
}

std::string TThread::Respell(std::string_view value, uint32_t frame) {
    const std::string file = FileOf(frame);
    // A name that no source of the program holds, such as a field of a class of the libraries, as they declare it.
    // The program's own spelling wins, even where it is the compiler's upper case: "X" of a record of the program is
    // not "x" of TPoint in types.pp.
    return RespellNames(value, [&](std::string_view word) {
        const std::string standard = StandardCase(word);
        if (standard != word)
            return standard;
        if (std::optional<std::string> own = FProc.Sources().ProgramSpelling(file, word))
            return *std::move(own);
        std::string declared = FProc.Sources().DeclaredSpelling(word);
        return declared.empty() ? std::string(word) : declared;
    });
}

std::string TThread::InC(std::string_view text, uint32_t frame) {
    std::string result = UpperCaseNames(DereferencesInC(std::string(text)));
    const auto isNameChar = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; };
    bool quoted = false;
    for (size_t i = 0; i < result.size(); ++i) {
        if (result[i] == '\'')
            quoted = !quoted;
        if (quoted || !(IsAsciiLetter(result[i]) || result[i] == '_') || (i > 0 && isNameChar(result[i - 1])))
            continue;
        size_t end = i;
        while (end < result.size() && isNameChar(result[end]))
            ++end;
        // Only a name that stands first in its operand can be a variable; after "." it is a field.
        const bool first = i == 0 || (result[i - 1] != '.' && result[i - 1] != '$' && result[i - 1] != '>');
        const std::string name = result.substr(i, end - i);
        if (first && name == "SELF") {
            result.replace(i, end - i, "this");
            end = i + 4;
        } else if (first && name != "this" && !IsDigit(name[0])) {
            auto known = FFieldsOfSelf.find({frame, name});
            if (known == FFieldsOfSelf.end()) {
                // Kept once both answers have come: a reading by posted commands asks them one at a time.
                const auto whatis = [&](const std::string& expr) {
                    return TypeAnswer("whatis " + expr, frame).has_value();
                };
                const bool field = !whatis(name) && whatis("this." + name);
                known = FFieldsOfSelf.emplace(std::pair(frame, name), field).first;
            }
            if (known->second) {
                result.insert(i, "this.");
                end += 5;
            }
        }
        i = end - 1;
    }
    return result;
}

std::optional<int64_t> TThread::CountBefore(uint64_t data) {
    int64_t count = 0;
    uint32_t done = 0;
    FProc.ReadMemory(GetNativeProcAddr(data - 8), 8, reinterpret_cast<uint8_t*>(&count), done);
    return done == 8 ? std::optional(count) : std::nullopt;
}

std::optional<std::string> TThread::OpenArrayElements(const std::string& text, const std::string& type, uint64_t data,
                                                      uint32_t frame) {
    if (!type.ends_with(" []") || type.find('(') != std::string::npos)
        return std::nullopt;
    // The compiler passes an open array as the address of its first element and its highest index, in a hidden
    // parameter named after it.
    std::string high, highType, error;
    if (!IsOk(EvaluateRaw("high" + UpperCaseNames(text), frame, high, highType, error)) || !error.empty())
        return std::nullopt;
    const auto last = TryStrToInt64(high);
    if (!last || *last < -1 || *last >= (int64_t{1} << 40))
        return std::nullopt;
    if (*last < 0)
        return std::string("{}");
    FProc.Send("-gdb-set language c");
    // Its address has the C type of a dynamic array's pointer: "T (*)[]".
    const std::string address = "(&(" + InC(text, frame) + "))";
    std::optional<std::string> elements =
        Elements(address, type.substr(0, type.size() - 3) + " (*)[]", data, static_cast<uint64_t>(*last), frame, 0);
    FProc.Send("-gdb-set language auto");
    return elements;
}

std::string TThread::DynamicElements(const std::string& cExpr, const std::string& type, uint64_t data, uint32_t frame,
                                     int depth) {
    if (!data)
        return "{}";
    // A dynamic array keeps its highest index just before its first element.
    const auto high = CountBefore(data);
    if (!high || *high < 0 || *high >= (int64_t{1} << 40))
        return Hex(data);
    return Elements(cExpr, type, data, static_cast<uint64_t>(*high), frame, depth).value_or(Hex(data));
}

std::optional<std::string> TThread::Elements(const std::string& cExpr, const std::string& type, uint64_t data,
                                             uint64_t high, uint32_t frame, int depth) {
    const uint64_t count = std::min(high + 1, MaxArrayElements);
    uint32_t done = 0;
    const std::string element = ElementType(type);
    if (IsDynamicArrayType(element) && depth < 8) {
        // An array of arrays: each element is an array of its own.
        std::vector<uint64_t> pointers(count);
        FProc.ReadMemory(GetNativeProcAddr(data), static_cast<uint32_t>(count * 8),
                         reinterpret_cast<uint8_t*>(pointers.data()), done);
        if (done != count * 8)
            return std::nullopt;
        std::vector<std::string> parts;
        for (uint64_t i = 0; i < count; ++i)
            parts.push_back(DynamicElements(Format("(*%s)[%d]", cExpr, i), element, pointers[i], frame, depth + 1));
        return "{" + Join(parts, ", ") + "}";
    }
    // gdb dies printing a whole element of an array of const whose character pointers point at its strings: each
    // element is read by its kind alone.
    if (element == "TVARREC")
        return ConstElements(cExpr, count, frame);
    const auto elements = FProc.Send(EvaluationAt(Format("(*%s)[0]@%d", cExpr, count), frame));
    if (!elements)
        return std::nullopt;
    // gdb's C shows an empty string as the null pointer that it is: write it as the program would.
    TStrings strings;
    if (element.ends_with("STRING"))
        strings.push_back({});
    else if (const auto fields = TypeAnswer("ptype/m " + element, frame)) {
        for (const auto& line : Split(*fields, "\n")) {
            const std::string_view field = TrimView(line);
            const size_t blank = field.rfind(' ');
            if (blank != std::string_view::npos && field.ends_with(';') && field.substr(0, blank).ends_with("STRING"))
                strings.emplace_back(field.substr(blank + 1, field.size() - blank - 2));
        }
    }
    return NullStringsAsEmpty(elements->Result.Results.Get("value"), strings);
}

std::optional<std::string> TThread::ConstElements(const std::string& cExpr, uint64_t count, uint32_t frame) {
    TStrings parts;
    for (uint64_t i = 0; i < count; ++i) {
        auto part = ConstElement(Format("(*%s)[%d]", cExpr, i), frame);
        if (!part)
            return std::nullopt;
        parts.push_back(*std::move(part));
    }
    return "{" + Join(parts, ", ") + "}";
}

std::optional<std::string> TThread::ConstElement(const std::string& item, uint32_t frame) {
    // The field that holds each kind's value, and how the value is read from it: a string or a number that the
    // element holds by its address is read there.
    static constexpr std::pair<std::string_view, std::string_view> fields[] = {
        {"VINTEGER", ""},
        {"VBOOLEAN", ""},
        {"VCHAR", ""},
        {"VEXTENDED", "*"},
        {"VSTRING", ""},
        {"VPOINTER", ""},
        {"VPCHAR", ""},
        {"VOBJECT", ""},
        {"VCLASS", ""},
        {"VWIDECHAR", ""},
        {"VPWIDECHAR", ""},
        {"VANSISTRING", "(ANSISTRING)"},
        {"VCURRENCY", "*"},
        {"VVARIANT", ""},
        {"VINTERFACE", ""},
        {"VWIDESTRING", "(WIDESTRING)"},
        {"VINT64", "*"},
        {"VQWORD", "*"},
        {"VUNICODESTRING", "(UNICODESTRING)"},
    };
    constexpr int64_t shortString = 4, currency = 12, variant = 13;
    const auto kindReply = FProc.Send(EvaluationAt(item + ".VTYPE", frame));
    if (!kindReply)
        return std::nullopt;
    const auto kind = TryStrToInt64(kindReply->Result.Results.Get("value"));
    if (!kind || *kind < 0 || *kind >= static_cast<int64_t>(std::size(fields)))
        return Format("{VTYPE = %s}", kindReply->Result.Results.Get("value"));
    const auto& [field, read] = fields[*kind];
    const auto reply = FProc.Send(EvaluationAt(Format("%s(%s.%s)", read, item, field), frame));
    std::string value = reply ? reply->Result.Results.Get("value") : std::string("0x0");
    if (*kind == currency) {
        if (const auto scaled = TryStrToInt64(value))
            value = CurrencyText(*scaled);
    } else if ((*kind == shortString || *kind == variant) && reply) {
        // A ShortString and a Variant are read where they lie as gdb's Pascal reads them, which C does not: a
        // ShortString is a record there, a Variant's small numbers characters.
        const size_t number = value.find("0x");
        const uint64_t at = number == std::string::npos ? 0 : ParseNumber(value.substr(number)).value_or(0);
        if (at) {
            const std::string held = Format("%s(%d)^", *kind == variant ? "PVARIANT" : "PSHORTSTRING", at);
            FProc.Send("-gdb-set language auto");
            if (const auto whole = FProc.Send(EvaluationAt(held, frame))) {
                value = whole->Result.Results.Get("value");
                if (*kind == variant)
                    value = ValueAsProgram(held, frame, value).value_or(value);
            }
            FProc.Send("-gdb-set language c");
        }
    }
    return Format("{VTYPE = %d, VPCHAR = 0x0, %s = %s}", *kind, field, value);
}

std::string TThread::StringIndexOutOfRange(const std::string& operand, const std::string& index, uint32_t frame) {
    // What gdb cannot read here it says itself once it reads the whole.
    const auto at = FProc.Send(EvaluationAt(index, frame));
    const auto position = at ? ParseNumber(at->Result.Results.Get("value")) : std::nullopt;
    const auto reply = position ? FProc.Send(EvaluationAt(operand, frame)) : std::nullopt;
    if (!reply)
        return {};
    // gdb's Pascal shows a string as its address and its text.
    std::string value = reply->Result.Results.Get("value");
    if (const size_t quote = value.find(" '"); quote != std::string::npos)
        value.resize(quote);
    const auto data = ParseNumber(value);
    if (!data)
        return {};
    const auto length = *data ? CountBefore(*data) : std::optional<int64_t>(0);
    if (!length)
        return Format("The length of %s cannot be read", operand);
    const auto wanted = static_cast<int64_t>(*position);
    if (wanted >= 1 && wanted <= *length)
        return {};
    return Format("Index %d is out of range: the string holds %d characters", wanted, *length);
}

void TThread::SplitIndexes(std::string& text, size_t open) {
    // "A[i, j]" is the program's "A[i][j]", which gdb would read as A indexed by j alone.
    int depth = 0, inCall = 0;
    bool inText = false;
    for (size_t end = open; end < text.size(); ++end) {
        if (text[end] == '\'')
            inText = !inText;
        if (inText)
            continue;
        inCall += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
        if (depth == 1 && inCall == 0 && text[end] == ',')
            text.replace(end, 1, "][");
        depth += text[end] == '[' ? 1 : text[end] == ']' ? -1 : 0;
        if (depth == 0)
            return;
    }
}

std::string TThread::IndexDynamicArrays(const std::string& text, uint32_t frame, std::string* outOfRange) {
    std::string result = text;
    bool quoted = false;
    // The element type of the last index taken through its pointer, and where that index ends: "A[i][j]" indexes
    // an element of A next.
    std::string elementType;
    size_t elementEnd = std::string::npos;
    for (size_t i = 0; i < result.size(); ++i) {
        if (result[i] == '\'')
            quoted = !quoted;
        if (quoted || result[i] != '[' || i == 0 || result[i - 1] == '^')
            continue;
        const size_t start = OperandStart(result, i);
        if (start == i)
            continue;
        // gdb cannot index what it knows only as a pointer to elements of unknown size. Its C names the type of a
        // plain operand; an element of an array of arrays is known from the array's type.
        const std::string operand = result.substr(start, i - start);
        const std::string type = elementEnd + 1 == i ? elementType : CType(operand, frame);
        elementEnd = std::string::npos;
        // A long string's characters count from 1 where gdb reads them from its pointer, from 0; a ShortString's
        // record gdb indexes as the program does.
        if (type == "ANSISTRING" || type == "UNICODESTRING" || type == "WIDESTRING") {
            int depth = 0;
            for (size_t end = i; end < result.size(); ++end) {
                depth += result[end] == '[' ? 1 : result[end] == ']' ? -1 : 0;
                if (depth == 0) {
                    const std::string index = result.substr(i + 1, end - i - 1);
                    if (outOfRange && outOfRange->empty())
                        *outOfRange = StringIndexOutOfRange(operand, index, frame);
                    result.replace(i + 1, end - i - 1, "(" + index + ")-1");
                    break;
                }
            }
            continue;
        }
        // A ShortString gdb knows as a record of its length and characters, which count from 1 as in the program.
        if (type == "SHORTSTRING" || type == "struct SHORTSTRING") {
            result.insert(i, ".st");
            i += 3;
            continue;
        }
        const bool dynamic = IsDynamicArrayType(type);
        const bool open = type.ends_with(" []") && type.find('(') == std::string::npos;
        // gdb's C names an array of fixed bounds with its lengths, "unsigned char [2][2]"; it indexes it as the
        // program does, once the indexes stand in brackets of their own.
        if (!dynamic && !open) {
            if (type.ends_with(']'))
                SplitIndexes(result, i);
            continue;
        }
        if (dynamic) {
            result.insert(i, "^");
            ++i;
        }
        SplitIndexes(result, i);
        int depth = 0;
        bool inText = false;
        for (size_t end = i; end < result.size(); ++end) {
            if (result[end] == '\'')
                inText = !inText;
            if (inText)
                continue;
            depth += result[end] == '[' ? 1 : result[end] == ']' ? -1 : 0;
            if (depth == 0) {
                if (outOfRange && outOfRange->empty())
                    *outOfRange = ArrayIndexOutOfRange(operand, result.substr(i + 1, end - i - 1), frame);
                if (dynamic) {
                    elementType = ElementType(type);
                    elementEnd = end;
                }
                break;
            }
        }
    }
    return result;
}

std::string TThread::ArrayIndexOutOfRange(const std::string& operand, const std::string& index, uint32_t frame) {
    // What gdb cannot read here it says itself once it reads the whole.
    std::string error;
    const auto high = ArrayBound("High(" + operand + ")", frame, error);
    const auto last = high ? TryStrToInt64(*high) : std::nullopt;
    const auto at = last ? FProc.Send(EvaluationAt(index, frame)) : std::nullopt;
    const auto position = at ? TryStrToInt64(at->Result.Results.Get("value")) : std::nullopt;
    if (!position || (*position >= 0 && *position <= *last))
        return {};
    if (*last < 0)
        return Format("Index %d is out of range: the array holds no elements", *position);
    return Format("Index %d is out of range: the array holds %d elements, from 0 to %d", *position, *last + 1, *last);
}

std::optional<std::string> TThread::ArrayBound(const std::string& text, uint32_t frame, std::string& error) {
    const std::string_view whole = TrimView(text);
    const size_t open = whole.find('(');
    if (open == std::string_view::npos || !whole.ends_with(")"))
        return std::nullopt;
    const std::string function = UpperCase(std::string(TrimView(whole.substr(0, open))));
    if (function != "LENGTH" && function != "HIGH" && function != "LOW")
        return std::nullopt;
    const std::string operand(TrimView(whole.substr(open + 1, whole.size() - open - 2)));
    // The call's own parentheses must enclose the whole operand.
    int nesting = 0;
    for (const char c : operand)
        if ((nesting += c == '(' ? 1 : c == ')' ? -1 : 0) < 0)
            return std::nullopt;
    if (operand.empty() || nesting != 0)
        return std::nullopt;
    // An open array parameter comes with its highest index.
    std::string high, type;
    if (IsOk(EvaluateRaw("high" + UpperCaseNames(operand), frame, high, type, error)) && error.empty() &&
        TryStrToInt64(high)) {
        const int64_t last = *TryStrToInt64(high);
        return std::to_string(function == "LOW" ? 0 : function == "HIGH" ? last : last + 1);
    }
    error.clear();
    const auto reply = FProc.Send(EvaluationAt(operand, frame), TKernelError::EvaluateFailed);
    if (!reply)
        return std::nullopt;  // gdb says why when it evaluates the whole
    // gdb's Pascal shows a string as its address and text, an element of an array of arrays as a typed address.
    std::string value = reply->Result.Results.Get("value");
    bool dynamic = false, string = false;
    if (constexpr std::string_view element = "(^(array of "; value.starts_with(element)) {
        dynamic = true;
        value = value.substr(value.find(") ") + 2);
    } else if (const size_t quote = value.find(" '"); value.starts_with("0x") && quote != std::string::npos) {
        string = true;
        value.resize(quote);
    } else if (IsBarePointer(value)) {
        type = CType(operand, frame);
        dynamic = IsDynamicArrayType(type);
        string = type.ends_with("STRING");
    }
    if (!dynamic && !string) {
        error = Format("%s needs a dynamic array, an open array or a string", function);
        return std::nullopt;
    }
    // Both keep a count just before their first element: the highest index of an array, the length of a string.
    int64_t count = 0;
    if (const auto pointer = ParseNumber(value); pointer && *pointer) {
        const auto stored = CountBefore(*pointer);
        if (!stored) {
            error = Format("The count of %s cannot be read", operand);
            return std::nullopt;
        }
        count = dynamic ? *stored + 1 : *stored;
    }
    if (function == "LENGTH")
        return std::to_string(count);
    if (string)
        return std::to_string(function == "LOW" ? 1 : count);
    return std::to_string(function == "LOW" ? 0 : count - 1);
}

}  // namespace vorn::gdb
