#include <algorithm>
#include "base/Format.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/GdbReplies.h"
#include "debug-kernel/PascalValues.h"

// An expression's value as gdb answers it at a thread's frame, read once a stop, and what it points at where gdb
// answers an address alone; and the texts of expressions as gdb's C reads them.
namespace vorn::gdb {

namespace {

/// What gdb answers for a name read as a field of the object of a frame that has none.
constexpr std::string_view NoThisError = "current stack frame does not contain a variable named `this'";

/// The words of Pascal's expressions that are spelt as names and name nothing of the program: its operators and
/// constants, and the functions that the compiler itself knows, which have no symbol of their own.
bool IsExpressionWord(std::string_view word) {
    static constexpr std::string_view Words[] = {
        "abs", "addr",   "and", "as",  "assigned", "chr", "div",  "false", "high",  "in",
        "is",  "length", "low", "mod", "nil",      "not", "odd",  "or",    "ord",   "pred",
        "ptr", "round",  "shl", "shr", "sizeof",   "sqr", "succ", "true",  "trunc", "xor"};
    return std::ranges::any_of(Words, [&](std::string_view known) { return SameText(word, known); });
}

}  // namespace

bool HasAssignment(std::string_view expr) {
    bool quoted = false;
    for (size_t i = 0; i + 1 < expr.size(); ++i) {
        if (expr[i] == '\'')
            quoted = !quoted;
        else if (!quoted && expr[i] == ':' && expr[i + 1] == '=')
            return true;
    }
    return false;
}

std::string UpperCaseNames(std::string_view expr) {
    std::string result(expr);
    bool quoted = false;
    for (char& c : result) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted)
            c = AsciiUpper(c);
    }
    return result;
}

size_t OperandStart(std::string_view text, size_t end) {
    size_t start = end;
    int nesting = 0;
    while (start > 0) {
        const char c = text[start - 1];
        if (c == ']' || c == ')')
            ++nesting;
        else if ((c == '[' || c == '(') && nesting > 0)
            --nesting;
        else if (nesting == 0 && c == ':' && start >= 2 && text[start - 2] == ':') {
            --start;  // a name of a routine's own: "OUTER::NAME"
        } else if (nesting == 0 && !(IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '^' || c == '*'))
            break;
        --start;
    }
    return start;
}

std::string DereferencesInC(std::string text) {
    for (size_t at = text.find("^["); at != std::string::npos; at = text.find("^[", at)) {
        const size_t start = OperandStart(text, at);
        text.replace(at, 1, ")");
        text.insert(start, "(*");
    }
    return text;
}

bool IsDynamicArrayType(std::string_view type) {
    return type.ends_with(")[]") && type.find("(*") != std::string_view::npos;
}

bool IsBarePointer(std::string_view value) {
    if (!value.starts_with("0x") || value.size() < 3)
        return false;
    return std::all_of(value.begin() + 2, value.end(), [](char c) { return IsHexDigit(c); });
}

std::string TThread::UnknownNameError(std::string_view text, uint32_t frame) {
    const auto isNameChar = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; };
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'')
            quoted = !quoted;
        if (quoted || !(IsAsciiLetter(text[i]) || text[i] == '_') || (i > 0 && isNameChar(text[i - 1])))
            continue;
        size_t end = i;
        while (end < text.size() && isNameChar(text[end]))
            ++end;
        const std::string_view name = text.substr(i, end - i);
        // Only a name that stands first in its operand can be a variable; after "." or "->" it is a field, and a
        // ">" alone compares it.
        const bool first = i == 0 || (text[i - 1] != '.' && text[i - 1] != '$' &&
                                      !(text[i - 1] == '>' && i > 1 && text[i - 2] == '-'));
        i = end - 1;
        if (!first || IsExpressionWord(name))
            continue;
        // Where the frame has an object of its own, gdb's answer is its own.
        if (SameText(name, "this") || SameText(name, "self"))
            return {};
        // gdb's C keeps no such state, and knows the program's names in upper case.
        FProc.Send("-gdb-set language c");
        const bool known = TypeAnswer("whatis " + UpperCase(name), frame).has_value();
        FProc.Send("-gdb-set language auto");
        if (!known)
            return Format("No symbol \"%s\" in current context.", name);
    }
    return {};
}

TResult TThread::EvaluateRaw(const std::string& text, uint32_t frame, std::string& value, std::string& type,
                             std::string& error) {
    value.clear();
    type.clear();
    error.clear();
    // Whoever may not ask gdb now, as another thread works aside, hears the refusal and leaves what was read alone:
    // the thread that works aside reads and keeps values meanwhile.
    if (FProc.WorkAside().Elsewhere()) {
        FProc.Send(EvaluationAt(text, frame), TKernelError::EvaluateFailed);
        error = FProc.LastErrorText();
        return Ok;
    }
    // Read once a stop, where nothing may have run in the program since: a hint, then the walk that gives it its
    // expand button, then the Watches read the same value. Nothing is kept once the program has been told to run,
    // before gdb has reported the run.
    const bool keeps = !FProc.RunSent() && FProc.FSideEffectsState == "off" && FProc.Language() == "auto";
    if (FValuesReadAt != FProc.FValuesRead || !keeps) {
        FValuesRead.clear();
        FValuesReadAt = FProc.FValuesRead;
    }
    if (const auto read = FValuesRead.find({frame, text}); keeps && read != FValuesRead.end()) {
        value = read->second.Value;
        type = read->second.Type;
        error = read->second.Error;
        return Ok;
    }
    const TResult result = ReadRaw(text, frame, value, type, error);
    if (keeps && IsOk(result) && FValuesReadAt == FProc.FValuesRead)
        FValuesRead[{frame, text}] = {value, type, error};
    return result;
}

TResult TThread::ReadRaw(const std::string& text, uint32_t frame, std::string& value, std::string& type,
                         std::string& error) {
    std::optional<TReply> reply;
    {
        // Also where a reading by posted commands is cut short here, to go on once the answer has come.
        ++FProc.FEvaluating;
        const TFinally evaluated([this] { --FProc.FEvaluating; });
        reply = FProc.Send(EvaluationAt(text, frame), TKernelError::EvaluateFailed);
    }
    if (!reply) {
        if (!FProc.LinkAlive())
            return ErrorResult(TKernelError::KernelGone);
        error = FProc.LastErrorText();
        if (error == NoThisError)
            if (std::string unknown = UnknownNameError(text, frame); !unknown.empty())
                error = std::move(unknown);
        return Ok;
    }
    value = reply->Result.Results.Get("value");
    if (auto shown = ValueAsProgram(text, frame, value)) {
        value = *std::move(shown);
        return Ok;
    }
    if (!IsBarePointer(value)) {
        value = ExpandHeldFields(ExpandArrayFields(std::move(value), text, frame), text, frame);
        return Ok;
    }
    // A string, a class reference or a dynamic array prints as an address: show what it stands for. gdb reads the
    // type of such values safely only in C terms, which know the program's names in upper case.
    type = CType(text, frame);
    const uint64_t data = ParseNumber(value).value_or(0);
    if (IsDynamicArrayType(type) && data) {
        FProc.Send("-gdb-set language c");
        value = DynamicElements("(" + InC(text, frame) + ")", type, data, frame);
    }
    FProc.Send("-gdb-set language auto");
    if (auto elements = OpenArrayElements(text, type, data, frame)) {
        value = *std::move(elements);
        return Ok;
    }
    if (!data) {
        value = type.ends_with("STRING") ? "''" : IsDynamicArrayType(type) ? "()" : "nil";
        return Ok;
    }
    // A class reference (TClass) points at its class's table, and reads as the class's name.
    if (const std::string symbol = SymbolAt(data);
        symbol.starts_with("VMT_$") && symbol.find("$$_") != std::string::npos) {
        value = symbol.substr(symbol.rfind("$$_") + 3);
        return Ok;
    }
    // An object and a typed pointer name their type without a pointer mark; a plain pointer shows as its address.
    if (!type.empty() && !type.ends_with("*") && !type.ends_with("[]")) {
        if (const auto object = FProc.Send(EvaluationAt("(" + text + ")^", frame), TKernelError::EvaluateFailed)) {
            // An interface has no fields of its own to show: the object behind it does.
            std::string fields = object->Result.Results.Get("value");
            if (fields.starts_with("{") && PascalValue(fields) == "()") {
                if (auto behind = ObjectBehindInterface(data, frame))
                    value = *std::move(behind);
            } else if (fields.starts_with("{")) {
                // What a typed pointer points at, unlike an object, has no class above it: it shows after a "^".
                const bool record = !fields.starts_with("{<") && fields.find("_vptr$") == std::string::npos;
                value = ExpandHeldFields(ExpandArrayFields(std::move(fields), text, frame), text, frame);
                if (record)
                    value.insert(0, "^");
            }
        } else if (FProc.LinkAlive() && FProc.LastErrorText().starts_with("Cannot access memory")) {
            value += " (cannot be read)";
        }
    }
    return Ok;
}

std::optional<std::string> TThread::ObjectBehindInterface(uint64_t reference, uint32_t frame) {
    const auto read = [&](uint64_t addr, uint8_t* bytes, uint32_t count) {
        uint32_t done = 0;
        return IsOk(FProc.ReadMemory(GetNativeProcAddr(addr), count, bytes, done)) && done == count;
    };
    const auto word = [&](uint64_t addr) -> std::optional<uint64_t> {
        uint64_t value = 0;
        if (!read(addr, reinterpret_cast<uint8_t*>(&value), sizeof value))
            return std::nullopt;
        return value;
    };
    // A reference points at the object's slot for the interface's method table, whose methods first step back to the
    // object's start: "sub $offset, %rdi".
    const auto table = word(reference);
    const auto method = table ? word(*table) : std::nullopt;
    uint8_t code[7] = {};
    if (!method || !read(*method, code, sizeof code) || code[0] != 0x48 || code[2] != 0xEF)
        return std::nullopt;
    uint64_t offset = 0;
    if (code[1] == 0x83)
        offset = code[3];
    else if (code[1] == 0x81)
        offset = uint64_t(code[3]) | uint64_t(code[4]) << 8 | uint64_t(code[5]) << 16 | uint64_t(code[6]) << 24;
    else
        return std::nullopt;
    const uint64_t object = reference - offset;
    // The object's class table names its class.
    constexpr uint64_t ClassNameOffset = 24;
    const auto vmt = word(object);
    if (!vmt || !SymbolAt(*vmt).starts_with("VMT_$"))
        return std::nullopt;
    const auto name = word(*vmt + ClassNameOffset);
    uint8_t chars[256] = {};
    if (!name || !read(*name, chars, 1) || chars[0] == 0 || !read(*name + 1, chars + 1, chars[0]))
        return std::nullopt;
    const std::string className(reinterpret_cast<const char*>(chars + 1), chars[0]);
    const std::string cast = Format("%s(%s)^", UpperCase(className), Hex(object));
    const auto reply = FProc.Send(EvaluationAt(cast, frame));
    if (!reply)
        return std::nullopt;
    std::string fields = reply->Result.Results.Get("value");
    if (!fields.starts_with("{"))
        return std::nullopt;
    return className + ExpandHeldFields(std::move(fields), cast, frame);
}

}  // namespace vorn::gdb
