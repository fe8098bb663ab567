#include <algorithm>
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

// Evaluating and changing: what an expression may do, Modify, and how a string gets a new text.
namespace vorn::gdb {

namespace {

/// What gdb says where it may run no code of the program, as the user can change it: gdb's own setting is ours.
std::string Explained(std::string error, TSideEffects sideEffects) {
    if (sideEffects == TSideEffects::None && error.starts_with("Cannot call functions in the program"))
        return "An expression that calls a function cannot be shown here unless side effects and function calls "
               "are allowed";
    return error;
}

}  // namespace

bool TThread::PrepareEvaluation(const std::string& text, TSideEffects sideEffects, std::string& error) {
    if (sideEffects == TSideEffects::None && HasAssignment(text)) {
        error = "An expression that changes the program cannot be shown here";
        return false;
    }
    // Without side effects, nothing may run inside the program either.
    const std::string calls = sideEffects == TSideEffects::None ? "off" : "on";
    // What was read before may change under a call.
    if (sideEffects != TSideEffects::None)
        FProc.BeforeCalls();
    if (FProc.FSideEffectsState != calls) {
        FProc.Send("-gdb-set may-call-functions " + calls);
        FProc.FSideEffectsState = calls;
    }
    return true;
}

TResult TThread::Evaluate(std::string_view expr, std::string_view formats, TSideEffects sideEffects,
                          const TCodePos& place, TEvalResultInfo& result) {
    result = {};
    result.Expr = std::string(expr);
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    // Refused while work goes on aside, before anything of the expression is prepared for gdb.
    if (FProc.WorkAside().Elsewhere()) {
        FProc.Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
        result.ReturnCode = 1;
        result.Result = FProc.LastErrorText();
        return Ok;
    }
    uint32_t frame = FrameAt(place);
    return EvaluateFrom(expr, formats, sideEffects, frame, result);
}

TResult TThread::EvaluateFrom(std::string_view expr, std::string_view formats, TSideEffects sideEffects,
                              uint32_t& frame, TEvalResultInfo& result) {
    const uint32_t own = frame;
    if (const auto outer = FrameHidingGlobal(expr, frame))
        frame = *outer;
    TResult outcome = EvaluateAt(expr, formats, sideEffects, frame, result);
    // A name that gdb does not find in a nested routine is read where a routine around it declares it, as the
    // compiler reads it; gdb found no name, so nothing of the expression ran.
    const std::string missing = IsOk(outcome) && result.ReturnCode ? MissingSymbolOf(result.Result) : std::string();
    std::string why;
    if (!missing.empty()) {
        if (const auto outer = FrameDeclaring(missing, frame, why)) {
            frame = *outer;
            outcome = EvaluateAt(expr, formats, sideEffects, frame, result);
        } else if (!why.empty())
            result.Result = std::move(why);
    }
    // The expression mixes names of routines around with names of its own routine's, or of several routines: each
    // is read in the frame of the routine that declares it.
    if (IsOk(outcome) && result.ReturnCode && !MissingSymbolOf(result.Result).empty())
        if (const auto text = WithOuterNames(expr, own)) {
            frame = own;
            outcome = EvaluateAt(*text, formats, sideEffects, frame, result);
            result.Expr = std::string(expr);
        }
    return outcome;
}

TResult TThread::EvaluateAt(std::string_view expr, std::string_view formats, TSideEffects sideEffects, uint32_t frame,
                            TEvalResultInfo& result) {
    result = {};
    result.Expr = std::string(expr);
    std::string text = GdbExpression(expr);
    std::string value, error;
    if (std::string unreadable = UnreadableFrame(frame); !unreadable.empty()) {
        result.ReturnCode = 1;
        result.Result = std::move(unreadable);
        return Ok;
    }
    if (!PrepareEvaluation(text, sideEffects, error)) {
        result.ReturnCode = 1;
        result.Result = error;
        return Ok;
    }
    text = IndexDynamicArrays(text, frame, &error);
    if (!error.empty()) {
        result.ReturnCode = 1;
        result.Result = error;
        return Ok;
    }
    if (const auto bound = ArrayBound(text, frame, error); bound || !error.empty()) {
        result.ReturnCode = error.empty() ? 0 : 1;
        result.Result = error.empty() ? ApplyFormats(*bound, formats) : error;
        return Ok;
    }
    // A repeat count before the letters shows that many values from the expression's place on, which gdb's C reads.
    size_t digits = 0;
    while (digits < formats.size() && IsDigit(formats[digits]))
        ++digits;
    const int count = digits ? std::stoi(std::string(formats.substr(0, digits))) : 0;
    if (formats.substr(digits).find_first_of("Mm") != std::string_view::npos) {
        result.Result = MemoryDump(text, frame, std::max(count, 1), error);
        result.ReturnCode = error.empty() ? 0 : 1;
        if (!error.empty())
            result.Result = error;
        return Ok;
    }
    if (count > 1) {
        if (!IsSafeInC(text)) {
            result.ReturnCode = 1;
            result.Result = Format("%s cannot be repeated: it reads otherwise in C", expr);
            return Ok;
        }
        FProc.Send("-gdb-set language c");
        const auto reply =
            FProc.Send(EvaluationAt(Format("(%s)@%d", InC(text, frame), count), frame), TKernelError::EvaluateFailed);
        FProc.Send("-gdb-set language auto");
        result.ReturnCode = reply ? 0 : 1;
        result.Result = reply ? ApplyFormats(Respell(PascalValue(reply->Result.Results.Get("value")), frame),
                                             formats.substr(digits))
                              : FProc.LastErrorText();
        return Ok;
    }
    if (const TResult outcome = EvaluateRaw(text, frame, value, result.Type, error); !IsOk(outcome))
        return outcome;
    if (!error.empty() && text.find("^[") != std::string::npos && IsSafeInC(text)) {
        // gdb's Pascal reads no field of an element that it reached through the pointer; its C does.
        FProc.Send("-gdb-set language c");
        const auto reply = FProc.Send(EvaluationAt(InC(text, frame), frame), TKernelError::EvaluateFailed);
        FProc.Send("-gdb-set language auto");
        if (reply && !IsBarePointer(value = reply->Result.Results.Get("value")))
            error.clear();
    }
    if (!error.empty()) {
        // gdb knows no properties: one that the class's source declares is read as that declares.
        std::string propertyError;
        if (auto shown = ReadProperty(text, frame, sideEffects, propertyError)) {
            result.ReturnCode = propertyError.empty() ? 0 : 1;
            result.Result = propertyError.empty() ? ApplyFormats(*shown, formats) : propertyError;
            return Ok;
        }
        // gdb names the type in the compiler's upper case: "Type TSQUARE has no component named Area."
        constexpr std::string_view typeWord = "Type ", noComponent = " has no component named ";
        if (const size_t at = error.find(noComponent); error.starts_with(typeWord) && at != std::string::npos)
            error =
                Concat({typeWord, Respell(std::string_view(error).substr(typeWord.size(), at - typeWord.size()), frame),
                        std::string_view(error).substr(at)});
        result.ReturnCode = 1;
        result.Result = Explained(std::move(error), sideEffects);
        return Ok;
    }
    result.Result = ApplyFormats(Respell(PascalValue(value), frame), formats);
    result.ReturnCode = 0;
    result.CanModify = true;
    return Ok;
}

std::string TThread::MemoryDump(const std::string& text, uint32_t frame, int count, std::string& error) {
    if (!IsSafeInC(text)) {
        error = Format("%s cannot be shown as memory: it reads otherwise in C", text);
        return {};
    }
    FProc.Send("-gdb-set language c");
    const TFinally restore([this] { FProc.Send("-gdb-set language auto"); });
    const std::string inC = InC(text, frame);
    const auto number = [&](const std::string& expr) -> std::optional<uint64_t> {
        const auto reply = FProc.Send(EvaluationAt(expr, frame), TKernelError::EvaluateFailed);
        return reply ? ParseNumber(reply->Result.Results.Get("value")) : std::nullopt;
    };
    const auto address = number(Format("(unsigned long long)&(%s)", inC));
    const auto size = number(Format("(unsigned long long)sizeof(%s)", inC));
    if (!address || !size || !*size) {
        error = FProc.LastErrorText();
        if (error.empty())
            error = Format("%s is not held in memory", text);
        return {};
    }
    // A dump longer than a screen's rows tells nothing more.
    constexpr uint64_t LongestDump = 1024;
    std::vector<uint8_t> bytes(std::min(*size * static_cast<uint64_t>(count), LongestDump));
    uint32_t done = 0;
    FProc.ReadMemory(GetNativeProcAddr(*address), static_cast<uint32_t>(bytes.size()), bytes.data(), done);
    if (done == 0) {
        error = Format("The memory of %s at %s cannot be read", text, AddrToString(GetNativeProcAddr(*address)));
        return {};
    }
    std::string dump;
    for (uint32_t at = 0; at < done; ++at)
        dump += (at ? " " : "") + IntToHex(bytes[at], 2);
    return dump;
}

namespace {

/// Whether the bytes from addr on lie in memory that the program allocated and may write: not its file's constants
/// nor its code. gdb writes read-only pages through ptrace all the same, so this is asked before, not found after.
bool InWritableHeap(uint32_t pid, uint64_t addr, uint64_t size) {
    std::ifstream maps(Format("/proc/%d/maps", pid));
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        const size_t dash = range.find('-');
        if (dash == std::string::npos)
            continue;
        const uint64_t from = std::stoull(range.substr(0, dash), nullptr, 16);
        const uint64_t to = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (addr >= from && addr < to)
            return addr + size <= to && perms.size() >= 2 && perms[1] == 'w' && (path.empty() || path == "[heap]");
    }
    return false;
}

/// A type's name in upper case, as it is compared here; a string of a declared size has no name of its own in gdb's
/// C, and reads "struct SHORTSTRING".
std::string StringTypeName(std::string_view type) {
    std::string name = UpperCase(type);
    if (name.starts_with("STRUCT "))
        name.erase(0, 7);
    return name;
}

bool IsStringType(std::string_view type) {
    return type == "SHORTSTRING" || type.starts_with("STRING[") || type == "ANSISTRING" || type == "RAWBYTESTRING" ||
           type == "UTF8STRING" || type == "UNICODESTRING" || type == "WIDESTRING";
}

/// An expression that ends in an index ("A.Name[i + 1]"), split into what it indexes and the index; nothing where it
/// ends otherwise or indexes more than one dimension at once.
std::optional<std::pair<std::string, std::string>> SplitLastIndex(std::string_view text) {
    const std::string_view trimmed = TrimView(text);
    if (!trimmed.ends_with(']'))
        return std::nullopt;
    int depth = 0;
    bool quoted = false;
    size_t open = std::string_view::npos;
    for (size_t i = 0; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (c == '\'')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == '[' && depth++ == 0)
            open = i;
        else if (c == ']' && --depth == 0 && i + 1 < trimmed.size())
            open = std::string_view::npos;
    }
    if (open == std::string_view::npos || open == 0 || depth != 0)
        return std::nullopt;
    std::string index(trimmed.substr(open + 1, trimmed.size() - open - 2));
    int nested = 0;
    for (const char c : index) {
        nested += c == '[' || c == '(' ? 1 : c == ']' || c == ')' ? -1 : 0;
        if (c == ',' && nested == 0)
            return std::nullopt;
    }
    return std::pair(std::string(TrimView(trimmed.substr(0, open))), std::move(index));
}

/// The code of the character that a value shows: a one-character text, or a Char as it is shown ("90 'Z'").
std::optional<uint32_t> CharacterCode(std::string_view shown, bool wide) {
    if (const auto chars = ParsePascalString(shown)) {
        if (!wide)
            return chars->size() == 1 ? std::optional<uint32_t>(static_cast<uint8_t>((*chars)[0])) : std::nullopt;
        const std::string units = Encode(*chars, TEncoding::Utf16LE);
        if (units.size() != 2)
            return std::nullopt;
        return static_cast<uint32_t>(static_cast<uint8_t>(units[0]) | static_cast<uint8_t>(units[1]) << 8);
    }
    const size_t blank = shown.find(" '");
    if (blank == std::string_view::npos || !shown.ends_with('\''))
        return std::nullopt;
    const auto code = TryStrToInt64(shown.substr(0, blank));
    if (!code || *code < 0 || *code > (wide ? 0xFFFF : 0xFF))
        return std::nullopt;
    return static_cast<uint32_t>(*code);
}

}  // namespace

TResult TThread::Modify(std::string_view expr, std::string_view value, const TCodePos& pos, std::string& result,
                        int32_t& returnCode) {
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    // Refused while work goes on aside, before anything is asked or dropped: what was read at the stop still holds.
    if (FProc.WorkAside().Elsewhere()) {
        FProc.Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
        result = FProc.LastErrorText();
        returnCode = 1;
        return Ok;
    }
    // Written where Evaluate reads it: in the frame of pos, or of a routine around it that declares the name.
    uint32_t frame = FrameAt(pos);
    {
        TEvalResultInfo read;
        uint32_t found = frame;
        if (const TResult outcome = EvaluateFrom(expr, {}, TSideEffects::None, found, read); !IsOk(outcome))
            return outcome;
        if (read.ReturnCode == 0)
            frame = found;
        // An index that cannot be read, as one out of range, is told where the indexed value is found.
        else if (const auto split = SplitLastIndex(GdbExpression(expr))) {
            found = frame;
            if (IsOk(EvaluateFrom(split->first, {}, TSideEffects::None, found, read)) && read.ReturnCode == 0)
                frame = found;
        }
    }
    // What the write refused, or else what the expression reads once written.
    const auto answer = [&](std::string refused) -> TResult {
        Invalidate();
        if (!refused.empty()) {
            result = std::move(refused);
            returnCode = 1;
            return Ok;
        }
        TEvalResultInfo info;
        if (const TResult outcome = EvaluateFrom(expr, {}, TSideEffects::None, frame, info); !IsOk(outcome))
            return outcome;
        result = info.Result;
        returnCode = info.ReturnCode;
        return Ok;
    };
    std::string error;
    if (auto written = AssignCharacter(expr, value, frame))
        return answer(*std::move(written));
    const std::string target = IndexDynamicArrays(GdbExpression(expr), frame, &error);
    if (!error.empty())
        return answer(std::move(error));
    const std::string source = GdbExpression(value);
    // gdb's Pascal takes a quoted text of more than one character for a name, and cannot make the string that a
    // variable would then hold; nor does it assign a field of an element reached through a dynamic array's pointer.
    // Both are done in C terms, which call nothing but the program's own run-time library.
    std::optional<std::string> chars = ParsePascalString(source);
    if (!chars && IsStringType(StringTypeName(TypeName(target, frame)))) {
        // Another string's text, never its pointer: gdb would copy that without counting the new holder.
        TEvalResultInfo info;
        if (const TResult outcome = EvaluateFrom(value, {}, TSideEffects::None, frame, info); !IsOk(outcome))
            return outcome;
        chars = info.ReturnCode == 0 ? ParsePascalString(info.Result) : std::nullopt;
        if (!chars) {
            result =
                info.ReturnCode == 0 ? Format("%s takes a text, and %s is %s", expr, value, info.Result) : info.Result;
            returnCode = 1;
            return Ok;
        }
    }
    if (chars)
        error = AssignString(target, *chars, frame);
    else if (target.find("^[") != std::string::npos && IsSafeInC(target) && IsSafeInC(source)) {
        FProc.Send("-gdb-set language c");
        const std::string assignment = Format("%s = %s", InC(target, frame), InC(source, frame));
        const auto reply = FProc.Send(EvaluationAt(assignment, frame), TKernelError::ModifyFailed);
        FProc.Send("-gdb-set language auto");
        if (!reply) {
            if (!FProc.LinkAlive())
                return ErrorResult(TKernelError::KernelGone);
            error = FProc.LastErrorText();
        }
    } else {
        TEvalResultInfo info;
        const std::string assignment = Format("%s := %s", target, source);
        if (const TResult outcome = EvaluateFrom(assignment, {}, TSideEffects::Allowed, frame, info); !IsOk(outcome))
            return outcome;
        Invalidate();
        result = info.Result;
        returnCode = info.ReturnCode;
        return Ok;
    }
    return answer(std::move(error));
}

std::optional<std::string> TThread::AssignCharacter(std::string_view target, std::string_view value, uint32_t frame) {
    const auto split = SplitLastIndex(GdbExpression(target));
    if (!split)
        return std::nullopt;
    const std::string operand = IndexDynamicArrays(split->first, frame);
    const std::string type = StringTypeName(TypeName(operand, frame));
    if (!IsStringType(type))
        return std::nullopt;
    const bool shortString = type == "SHORTSTRING" || type.starts_with("STRING[");
    const bool wide = type == "UNICODESTRING" || type == "WIDESTRING";
    const size_t unit = wide ? 2 : 1;

    // The index and the new character, read in the frame as the program reads them; nothing of the program runs.
    const auto at = FProc.Send(EvaluationAt(split->second, frame), TKernelError::EvaluateFailed);
    const auto index = at ? TryStrToInt64(at->Result.Results.Get("value")) : std::nullopt;
    if (!index)
        return at ? Format("The index %s is no number", split->second) : FProc.LastErrorText();
    const std::string source = GdbExpression(value);
    std::optional<uint32_t> code = CharacterCode(source, wide);
    const std::string oneCharacter = Format("%s takes a single character%s", target, wide ? "" : " of one byte");
    if (!code && ParsePascalString(source))
        return Format("%s, and %s is not one", oneCharacter, value);
    if (!code) {
        TEvalResultInfo info;
        uint32_t from = frame;
        if (!IsOk(EvaluateFrom(value, {}, TSideEffects::None, from, info)))
            return FProc.LastErrorText();
        if (info.ReturnCode != 0)
            return info.Result;
        code = CharacterCode(info.Result, wide);
        if (!code)
            return Format("%s, and %s is %s", oneCharacter, value, info.Result);
    }
    const std::string bytes(reinterpret_cast<const char*>(&*code), unit);

    FProc.Send("-gdb-set language c");
    const TFinally restore([this] { FProc.Send("-gdb-set language auto"); });
    const std::string variable = InC(operand, frame);
    const auto number = [&](const std::string& cExpr) -> std::optional<uint64_t> {
        const auto reply = FProc.Send(EvaluationAt(cExpr, frame), TKernelError::ModifyFailed);
        return reply ? ParseNumber(reply->Result.Results.Get("value")) : std::nullopt;
    };
    const auto write = [&](uint64_t addr) {
        uint32_t done = 0;
        FProc.WriteMemory(GetNativeProcAddr(addr), static_cast<uint32_t>(bytes.size()),
                          reinterpret_cast<const uint8_t*>(bytes.data()), done);
        return done == bytes.size() ? std::string() : FProc.LastErrorText();
    };
    const auto outOfRange = [&](int64_t length) {
        return Format("Index %d is out of range: the string holds %d characters", *index, length);
    };
    if (shortString) {
        // The variable's own buffer: its length byte, then as many characters as it was declared to hold. A length
        // byte that claims more (one never set) bounds nothing beyond the buffer.
        const auto addr = number(Format("(unsigned long long)&(%s)", variable));
        const auto size = number(Format("sizeof(%s)", variable));
        if (!addr || !size || *size < 1)
            return FProc.LastErrorText();
        const int64_t capacity = static_cast<int64_t>(std::min<uint64_t>(*size - 1, 255));
        uint8_t length = 0;
        uint32_t done = 0;
        FProc.ReadMemory(GetNativeProcAddr(*addr), 1, &length, done);
        if (done != 1)
            return FProc.LastErrorText();
        // Index 0 is the length byte, as the program writes it.
        if (*index == 0)
            return *code <= static_cast<uint64_t>(capacity)
                       ? write(*addr)
                       : Format("%s holds at most %d characters, and %s is no such length", split->first, capacity,
                                value);
        const int64_t held = std::min<int64_t>(length, capacity);
        return *index >= 1 && *index <= held ? write(*addr + static_cast<uint64_t>(*index)) : outOfRange(held);
    }
    constexpr uint64_t HeaderSize = 24;
    struct {
        uint16_t CodePage, ElementSize;
        uint32_t Padding;
        int64_t References, Length;
    } header{};
    const auto readHeader = [&](uint64_t data) {
        uint32_t done = 0;
        FProc.ReadMemory(GetNativeProcAddr(data - HeaderSize), HeaderSize, reinterpret_cast<uint8_t*>(&header), done);
        return done == HeaderSize && header.ElementSize == unit && header.Length >= 0;
    };
    auto data = number(Format("(unsigned long long)(%s)", variable));
    if (!data)
        return FProc.LastErrorText();
    if (!*data)
        return outOfRange(0);
    if (!readHeader(*data))
        return Format("%s holds no string that can be read", split->first);
    if (*index < 1 || *index > header.Length)
        return outOfRange(header.Length);
    uint32_t pid = 0;
    TProcAddr base;
    FProc.GetOsProcessInfo(pid, base);
    const uint64_t offset = static_cast<uint64_t>(*index - 1) * unit;
    if (header.References == 1 && InWritableHeap(pid, *data - HeaderSize, HeaderSize + (header.Length + 1) * unit))
        return write(*data + offset);
    // A constant, or a string that another variable holds too, keeps its text: as the program does before it writes
    // a character, the run-time library gives the variable a copy of its own first.
    const std::string held = header.References < 0 ? Format("%s holds a constant", split->first)
                                                   : Format("%s shares its string with another variable", split->first);
    if (const std::string why = WhyNoCalls(); !why.empty())
        return Format(
            "%s, so the character is written in a copy of its own, which only a call into the program can "
            "make, and gdb cannot call here (%s). Nothing was changed",
            held, why);
    const std::string unique = wide ? "fpc_unicodestr_unique" : "fpc_ansistr_unique";
    if (!number(Format("(unsigned long long)&%s", unique)))
        return Format(
            "%s, so the character is written in a copy of its own, which the program's run-time library "
            "makes, and the program has no %s. Nothing was changed",
            held, unique);
    FProc.Send("-gdb-set may-call-functions on");
    FProc.FSideEffectsState = "on";
    FProc.BeforeCalls();
    if (!FProc.Send(EvaluationAt(Format("((void* (*)(void*))%s)(&(%s))", unique, variable), frame),
                    TKernelError::ModifyFailed))
        return FProc.LastErrorText();
    data = number(Format("(unsigned long long)(%s)", variable));
    if (!data || !*data || !readHeader(*data) || header.References != 1 || *index > header.Length)
        return Format("%s did not get a copy of its own. Nothing was changed", split->first);
    return write(*data + offset);
}

std::string TThread::WhyNoCalls() {
    if (FProc.FCallRefusal)
        return *FProc.FCallRefusal;
    // After a call gdb puts every register back. Where it cannot write the vector registers, the call still runs but
    // is reported as failed, and leaves those registers as the called routine left them: such a call is never made.
    // Writing one lane of a register that nothing in a stopped program reads, then putting it back, tells.
    // The probe is C: the frame's Pascal reads "^" as a dereference, and would refuse it for that alone.
    const auto lane = [this](std::string_view change) {
        return FProc.Send(EvaluationAt(Format("$xmm15.v4_int32[0] = $xmm15.v4_int32[0] %s", change)),
                          TKernelError::ModifyFailed);
    };
    const auto before = FProc.Send("-gdb-show language");
    const std::string language = before ? before->Result.Results.Get("value") : std::string();
    FProc.Send("-gdb-set language c");
    if (lane("^ 1")) {
        lane("^ 1");
        FProc.FCallRefusal = std::string();
    } else
        FProc.FCallRefusal = FProc.LastErrorText();
    FProc.Send("-gdb-set language " +
               (language.starts_with("auto") || language.empty() ? std::string("auto") : language));
    return *FProc.FCallRefusal;
}

std::string TThread::AssignString(const std::string& target, const std::string& chars, uint32_t frame) {
    const std::string type = StringTypeName(TypeName(target, frame));
    FProc.Send("-gdb-set language c");
    const TFinally restore([this] { FProc.Send("-gdb-set language auto"); });
    const std::string variable = InC(target, frame);
    const auto number = [&](const std::string& cExpr) -> std::optional<uint64_t> {
        const auto reply = FProc.Send(EvaluationAt(cExpr, frame), TKernelError::ModifyFailed);
        return reply ? ParseNumber(reply->Result.Results.Get("value")) : std::nullopt;
    };
    const auto write = [&](uint64_t addr, std::string_view bytes) {
        uint32_t done = 0;
        FProc.WriteMemory(GetNativeProcAddr(addr), static_cast<uint32_t>(bytes.size()),
                          reinterpret_cast<const uint8_t*>(bytes.data()), done);
        return done == bytes.size();
    };
    if (type == "SHORTSTRING" || type.starts_with("STRING[")) {
        // A length byte, then the characters, in a buffer of fixed size that is the variable's own.
        const auto size = number(Format("(unsigned long long)sizeof(%s)", variable));
        const auto addr = number(Format("(unsigned long long)&(%s)", variable));
        if (!size || !addr)
            return FProc.LastErrorText();
        if (chars.size() + 1 > *size)
            return Format("%s holds at most %d characters", target, *size - 1);
        return write(*addr, std::string(1, static_cast<char>(chars.size())) + chars) ? std::string()
                                                                                     : FProc.LastErrorText();
    }
    // AnsiString and UnicodeString (which WideString is here) share a layout: before the characters, a code page and
    // the size of a character (4 bytes with padding), the count of references (-1 for a constant), then the length in
    // characters; after them a terminating zero character.
    const bool wide = type == "UNICODESTRING" || type == "WIDESTRING";
    if (!wide && type != "ANSISTRING" && type != "RAWBYTESTRING" && type != "UTF8STRING")
        return Format("Only string variables take a new text here, and %s is %s", target,
                      type.empty() ? "no variable" : type);
    const size_t unit = wide ? 2 : 1;
    const std::string units = wide ? Encode(chars, TEncoding::Utf16LE) : chars;
    const auto length = static_cast<int64_t>(units.size() / unit);
    const auto addr = number(Format("(unsigned long long)&(%s)", variable));
    const auto data = number(Format("(unsigned long long)(%s)", variable));
    if (!addr || !data)
        return FProc.LastErrorText();
    // The empty string is no string at all. What the variable held stays where it is: a leak, never a string freed
    // under another holder.
    if (units.empty())
        return write(*addr, std::string(sizeof(uint64_t), '\0')) ? std::string() : FProc.LastErrorText();
    constexpr uint64_t HeaderSize = 24;
    struct {
        uint16_t CodePage, ElementSize;
        uint32_t Padding;
        int64_t References, Length;
    } header{};
    if (*data) {
        uint32_t done = 0;
        FProc.ReadMemory(GetNativeProcAddr(*data - HeaderSize), HeaderSize, reinterpret_cast<uint8_t*>(&header), done);
        if (done != HeaderSize || header.ElementSize != unit || header.Length < 0)
            return Format("%s holds no string that can be read", target);
        // Its characters are written in place only where they are the variable's alone, on the heap, with room for
        // them: a constant or a string that another variable holds too must keep its text.
        uint32_t pid = 0;
        TProcAddr base;
        FProc.GetOsProcessInfo(pid, base);
        if (header.References == 1 && length <= header.Length &&
            InWritableHeap(pid, *data - HeaderSize, HeaderSize + (header.Length + 1) * unit)) {
            return write(*data, units + std::string(unit, '\0')) &&
                           write(*data - 8, {reinterpret_cast<const char*>(&length), sizeof length})
                       ? std::string()
                       : FProc.LastErrorText();
        }
    }
    // Else the run-time library gives the variable a string of its own, which needs a call into the program.
    if (const std::string why = WhyNoCalls(); !why.empty()) {
        const std::string held = !*data                  ? Format("%s holds no string yet", target)
                                 : header.References < 0 ? Format("%s holds a constant", target)
                                 : header.References > 1
                                     ? Format("%s shares its string with another variable", target)
                                     : Format("%s has room for %d characters", target, header.Length);
        return Format(
            "%s, so it needs a new string, which only a call into the program can make, and gdb cannot "
            "call here (%s). Nothing was changed",
            held, why);
    }
    const std::string resize =
        wide ? Format("((void (*)(void*, long long))fpc_unicodestr_setlength)(&(%s), %d)", variable, length)
             : Format("((void (*)(void*, long long, unsigned short))fpc_ansistr_setlength)(&(%s), %d, %d)", variable,
                      length,
                      *data                  ? header.CodePage
                      : type == "UTF8STRING" ? 65001
                                             : 0);
    FProc.Send("-gdb-set may-call-functions on");
    FProc.FSideEffectsState = "on";
    FProc.BeforeCalls();
    if (!FProc.Send(EvaluationAt(resize, frame), TKernelError::ModifyFailed))
        return FProc.LastErrorText();
    const auto fresh = number(Format("(unsigned long long)(%s)", variable));
    if (!fresh || !*fresh)
        return FProc.LastErrorText();
    return write(*fresh, units) ? std::string() : FProc.LastErrorText();
}

TResult TThread::EvaluateAside(std::string_view expr, std::string_view formats, TSideEffects sideEffects,
                               const TCodePos& place, TEvalResultInfo& result) {
    if (FProc.Running() || !FProc.LinkAlive())
        return Evaluate(expr, formats, sideEffects, place, result);
    return FProc.WorkAside().Run(
        TErrInfoKind::EvalResult, this,
        [this, expr = std::string(expr), formats = std::string(formats), sideEffects, place](TErrInfo& info) {
            const TResult outcome = Evaluate(expr, formats, sideEffects, place, info.EvalResult);
            // A failed call may not have said why: the session's last error does.
            if (!IsOk(outcome) && info.EvalResult.ReturnCode == 0) {
                info.EvalResult.ReturnCode = 1;
                if (info.EvalResult.Result.empty())
                    info.EvalResult.Result = FProc.LastErrorText();
            }
        });
}

TResult TThread::ModifyAside(std::string_view expr, std::string_view value, const TCodePos& pos, std::string& result,
                             int32_t& returnCode) {
    if (FProc.Running() || !FProc.LinkAlive())
        return Modify(expr, value, pos, result, returnCode);
    return FProc.WorkAside().Run(TErrInfoKind::ModifyResult, this,
                                 [this, expr = std::string(expr), value = std::string(value), pos](TErrInfo& info) {
                                     int32_t code = 1;
                                     const TResult outcome = Modify(expr, value, pos, info.EvalResult.Result, code);
                                     if (!IsOk(outcome) && code == 0)
                                         code = 1;
                                     if (!IsOk(outcome) && info.EvalResult.Result.empty())
                                         info.EvalResult.Result = FProc.LastErrorText();
                                     info.EvalResult.ReturnCode = code;
                                     info.EvalResult.Expr = expr;
                                 });
}

TResult TThread::EvaluateCondition(std::string_view expr, std::string& error, int32_t& returnCode) {
    // The IDE's thread goes on meanwhile: the condition is read aside and answers as a completion of its own.
    if (!IsMainThread() || FProc.Running() || !FProc.LinkAlive())
        return ConditionNow(expr, error, returnCode);
    return FProc.WorkAside().Run(TErrInfoKind::EvalConditionResult, this,
                                 [this, expr = std::string(expr)](TErrInfo& info) {
                                     std::string why;
                                     int32_t code = 1;
                                     if (!IsOk(ConditionNow(expr, why, code))) {
                                         code = 1;
                                         if (why.empty())
                                             why = FProc.LastErrorText();
                                     }
                                     info.ConditionResult = {.ReturnCode = code, .Expr = expr, .ErrStr = why};
                                 });
}

TResult TThread::ConditionNow(std::string_view expr, std::string& error, int32_t& returnCode) {
    TEvalResultInfo info;
    if (const TResult outcome = Evaluate(expr, {}, TSideEffects::None, {}, info); !IsOk(outcome))
        return outcome;
    if (info.ReturnCode != 0) {
        error = info.Result;
        returnCode = 1;
        return Ok;
    }
    const auto number = TryStrToInt64(info.Result);
    const bool holds = SameText(info.Result, "True") || (number && *number != 0);
    if (!holds && !SameText(info.Result, "False") && !number) {
        error = Format("The condition is no Boolean: %s", info.Result);
        returnCode = 1;
        return Ok;
    }
    returnCode = holds ? -1 : 0;
    return Ok;
}

}  // namespace vorn::gdb
