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

namespace vorn::gdb {
namespace {

/// Formats that gdb's register list takes, and how it names the registers that we keep.
constexpr std::string_view GdbRegisterNames[] = {"rax", "rbx",    "rcx", "rdx", "rsi", "rdi", "rbp", "rsp",
                                                 "r8",  "r9",     "r10", "r11", "r12", "r13", "r14", "r15",
                                                 "rip", "eflags", "cs",  "ss",  "ds",  "es",  "fs",  "gs"};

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

}  // namespace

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

namespace {

/// Where the operand ends before this position begins: names, fields, dereferences and whole brackets or parentheses.
size_t OperandStart(std::string_view text, size_t end) {
    size_t start = end;
    int nesting = 0;
    while (start > 0) {
        const char c = text[start - 1];
        if (c == ']' || c == ')')
            ++nesting;
        else if ((c == '[' || c == '(') && nesting > 0)
            --nesting;
        else if (nesting == 0 && !(IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '^' || c == '*'))
            break;
        --start;
    }
    return start;
}

}  // namespace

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

namespace {

/// The most elements of a dynamic array that a value shows.
constexpr uint64_t MaxArrayElements = 200;

bool IsBarePointer(std::string_view value) {
    if (!value.starts_with("0x") || value.size() < 3)
        return false;
    return std::all_of(value.begin() + 2, value.end(), [](char c) { return IsHexDigit(c); });
}

}  // namespace

std::string TThread::Select(uint32_t frame) const {
    return Format("--thread %d --frame %d", FId, frame);
}

uint32_t TThread::FrameAt(const TCodePos& place) {
    if (place.FileIndex == 0)
        return 0;
    std::optional<uint32_t> inFile;
    const auto& frames = Frames();
    for (uint32_t index = 0; index < frames.size(); ++index) {
        if (frames[index].FullName.empty())
            continue;
        const TCodePos pos = FProc.PosOf(frames[index].FullName, frames[index].Line);
        if (pos.FileIndex != place.FileIndex || (place.SymtabNo && pos.SymtabNo != place.SymtabNo))
            continue;
        if (pos.LineNo == place.LineNo)
            return index;
        if (!inFile)
            inFile = index;
    }
    return inFile.value_or(0);
}

TThreadState TThread::GetState() {
    return FProc.Running() ? TThreadState::Running : TThreadState::Stopped;
}

void TThread::Invalidate() {
    FFrames.reset();
    FFieldsOfSelf.clear();
    FContext.reset();
    FException.reset();
    FStopAddr.reset();
}

TResult TThread::GetCurrentAddress(TProcAddr& addr) {
    if (FStopAddr) {
        addr = *FStopAddr;
        return Ok;
    }
    // Reading every register, the vector ones among them, costs gdb several times a step.
    TContext context;
    if (const TResult result = GetContext(context); !IsOk(result))
        return result;
    addr = context.CurrAddr;
    return Ok;
}

TResult TThread::GetOsInfo(TThreadOsInfo& info) {
    info.ThreadId = FOsId;
    info.Name = FName;
    return Ok;
}

TResult TThread::GetEvaluator(Ref<IVornEvaluator>& evaluator) {
    return FProc.GetEvaluator(1, evaluator);
}

TResult TThread::GetContext(TContext& context) {
    if (FContext) {
        context = *FContext;
        return Ok;
    }
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    static std::map<std::string, int, std::less<>> numbers;
    TResult result;
    if (numbers.empty()) {
        const auto names = FProc.Send("-data-list-register-names", TKernelError::InvalidRequest, &result);
        if (!names)
            return result;
        int index = 0;
        for (const auto& [name, value] : names->Result.Results.Find("register-names")->Items())
            numbers[value.Text()] = index++;
    }
    std::string wanted;
    for (const auto name : GdbRegisterNames)
        if (auto found = numbers.find(name); found != numbers.end())
            wanted += Format(" %d", found->second);
    for (int i = 0; i < 16; ++i)
        if (auto found = numbers.find(Format("xmm%d", i)); found != numbers.end())
            wanted += Format(" %d", found->second);
    if (auto found = numbers.find("mxcsr"); found != numbers.end())
        wanted += Format(" %d", found->second);
    const auto reply = FProc.Send(Format("-data-list-register-values %s x%s", Select(), wanted),
                                  TKernelError::InvalidRequest, &result);
    if (!reply)
        return result;
    std::map<int, std::string> values;
    for (const auto& [name, item] : reply->Result.Results.Find("register-values")->Items())
        values[static_cast<int>(ParseNumber(item.Get("number")).value_or(-1))] = item.Get("value");
    TContext read;
    for (size_t i = 0; i < std::size(GdbRegisterNames); ++i)
        if (auto found = numbers.find(GdbRegisterNames[i]); found != numbers.end())
            read.Regs[i] = ParseNumber(values[found->second]).value_or(0);
    for (int i = 0; i < 16; ++i) {
        const auto found = numbers.find(Format("xmm%d", i));
        if (found == numbers.end())
            continue;
        // A vector register reads as "{v8_bfloat16 = {…}, …, uint128 = 0x…}".
        const std::string& text = values[found->second];
        const size_t at = text.find("uint128 = 0x");
        if (at == std::string::npos)
            continue;
        std::string digits = text.substr(at + 12, 32);
        digits.insert(0,
                      32 - std::min<size_t>(32, digits.find_first_not_of("0123456789abcdef") == std::string::npos
                                                    ? digits.size()
                                                    : digits.find_first_not_of("0123456789abcdef")),
                      '0');
        for (size_t byte = 0; byte < 16; ++byte)
            read.Xmm[i][byte] = static_cast<uint8_t>(std::stoul(digits.substr(30 - 2 * byte, 2), nullptr, 16));
    }
    if (auto found = numbers.find("mxcsr"); found != numbers.end())
        read.Mxcsr = static_cast<uint32_t>(ParseNumber(values[found->second]).value_or(0));
    read.CurrAddr = GetNativeProcAddr(read[TRegister::RIP]);
    FContext = read;
    context = read;
    return Ok;
}

TResult TThread::SetContext(const TContext& context) {
    TContext current;
    if (const TResult result = GetContext(current); !IsOk(result))
        return result;
    for (size_t i = 0; i < std::size(GdbRegisterNames); ++i) {
        if (context.Regs[i] == current.Regs[i])
            continue;
        // An assignment in C terms: the frame's own language may spell it otherwise.
        FProc.Send("-gdb-set language c");
        TResult result;
        FProc.Send(
            Format("-data-evaluate-expression %s \"$%s=%s\"", Select(), GdbRegisterNames[i], Hex(context.Regs[i])),
            TKernelError::ModifyFailed, &result);
        FProc.Send("-gdb-set language auto");
        if (!IsOk(result))
            return result;
    }
    std::vector<std::string> assignments;
    for (size_t i = 0; i < context.Xmm.size(); ++i) {
        if (context.Xmm[i] == current.Xmm[i])
            continue;
        std::string digits;
        for (size_t byte = context.Xmm[i].size(); byte-- > 0;)
            digits += Format("%.2x", context.Xmm[i][byte]);
        assignments.push_back(Format("$xmm%d.uint128=0x%s", i, digits));
    }
    if (context.Mxcsr != current.Mxcsr)
        assignments.push_back(Format("$mxcsr=%u", context.Mxcsr));
    for (const auto& assignment : assignments) {
        FProc.Send("-gdb-set language c");
        TResult result;
        FProc.Send(Format("-data-evaluate-expression %s %s", Select(), mi::Quote(assignment)),
                   TKernelError::ModifyFailed, &result);
        FProc.Send("-gdb-set language auto");
        if (!IsOk(result))
            return result;
    }
    Invalidate();
    return Ok;
}

const std::vector<TThread::TFrame>& TThread::Frames() {
    if (FFrames)
        return *FFrames;
    FFrames.emplace();
    if (FProc.Running())
        return *FFrames;
    if (const auto reply = FProc.Send(Format("-stack-list-frames --thread %d", FId)))
        for (const auto& [name, frame] : reply->Result.Results.Find("stack")->Items()) {
            const uint64_t addr = ParseNumber(frame.Get("addr")).value_or(0);
            // Where the run-time library keeps no frame information, gdb's walk ends in calls at address 0.
            if (addr == 0 && !FFrames->empty())
                break;
            FFrames->push_back({GetNativeProcAddr(addr), frame.Get("func"), FProc.SourceName(frame.Get("fullname")),
                                static_cast<uint32_t>(ParseNumber(frame.Get("line")).value_or(0))});
        }
    return *FFrames;
}

uint32_t TThread::GetCallCount() {
    return static_cast<uint32_t>(Frames().size());
}

TResult TThread::GetCallHeader(uint32_t frame, std::string& text) {
    const auto& frames = Frames();
    if (frame < 1 || frame > frames.size())
        return FProc.Fail(TKernelError::InvalidRequest, Format("There is no call frame %d", frame));
    TFrame& call = (*FFrames)[frame - 1];
    bool withTypes = false;
    const std::string name = CallName(call, withTypes);
    if (withTypes) {
        text = name;
        return Ok;
    }
    TStrings arguments;
    if (const auto reply = FProc.Send(Format("-stack-list-arguments --thread %d 1 %d %d", FId, frame - 1, frame - 1)))
        if (const mi::TValue* stack = reply->Result.Results.Find("stack-args"); stack && !stack->Items().empty())
            if (const mi::TValue* args = stack->Items().front().second.Find("args"))
                for (const auto& [key, arg] : args->Items())
                    // The method's own object is not one of the arguments that the source shows.
                    if (!SameText(arg.Get("name"), "this") && !SameText(arg.Get("name"), "self"))
                        arguments.push_back(Respell(PascalValue(arg.Get("value")), frame - 1));
    text = arguments.empty() ? name : Format("%s(%s)", name, Join(arguments, ", "));
    if (!call.FullName.empty() && call.Line > 0)
        text += Format(", line %u", call.Line);
    return Ok;
}

std::string TThread::CallName(TFrame& call, bool& withTypes) {
    withTypes = false;
    if (!call.Symbol) {
        call.Symbol = SymbolAt(GetFlatAddr(call.Addr));
    }
    const std::string& symbol = *call.Symbol;
    const bool unknown = call.Func.empty() || call.Func == "??";
    if (IsDataSymbol(symbol) || (unknown && symbol.empty()))
        return AddrToString(call.Addr);
    const auto spell = [&](std::string_view upper) {
        const std::string standard = StandardCase(upper);
        return standard != upper || call.FullName.empty() ? standard : FProc.SpellingIn(call.FullName, upper);
    };
    if (const auto linker = ParseLinkerName(symbol)) {
        std::string name = spell(linker->Routine);
        if (!linker->Class.empty()) {
            TStrings classes;
            for (const auto& each : Split(linker->Class, "."))
                classes.push_back(spell(each));
            name = Join(classes, ".") + "." + name;
        }
        if (FProc.QualifiesMethods())
            name = spell(linker->Unit) + "." + name;
        // Without debug information gdb knows no values of the arguments, only the types that the name holds.
        if (call.FullName.empty()) {
            withTypes = true;
            TStrings types;
            for (const auto& type : linker->Params)
                types.push_back(spell(type));
            if (!types.empty())
                name += "(" + Join(types, "; ") + ")";
        }
        return name;
    }
    // The main program's block is named after the program.
    if (call.Func == "main" && !call.FullName.empty())
        if (auto program = FProc.ProgramName(call.FullName))
            return *std::move(program);
    return unknown ? symbol : call.Func;
}

TResult TThread::GetCallPos(uint32_t frame, TProcAddr& addr, TCodePos& pos) {
    const auto& frames = Frames();
    if (frame < 1 || frame > frames.size())
        return FProc.Fail(TKernelError::InvalidRequest, Format("There is no call frame %d", frame));
    const TFrame& call = frames[frame - 1];
    addr = call.Addr;
    pos = call.FullName.empty() ? TCodePos{} : FProc.PosOf(call.FullName, call.Line);
    return Ok;
}

TResult TThread::Resume(std::string_view command) {
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    TResult result;
    FProc.Send(Format("%s --thread %d", command, FId), TKernelError::InvalidRequest, &result);
    return result;
}

TResult TThread::StepInto(int32_t) {
    return Resume("-exec-step");
}
TResult TThread::StepOver(int32_t) {
    return Resume("-exec-next");
}
TResult TThread::InstructionStepInto() {
    return Resume("-exec-step-instruction");
}
TResult TThread::InstructionStepOver() {
    return Resume("-exec-next-instruction");
}

TResult TThread::RunUntilReturn() {
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    TResult result;
    FProc.Send(Format("-exec-finish %s", Select()), TKernelError::InvalidRequest, &result);
    return result;
}

TResult TThread::RunToAddress(const TProcAddr& addr) {
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    TResult result;
    FProc.Send(Format("-exec-until --thread %d *%s", FId, Hex(GetFlatAddr(addr))), TKernelError::InvalidRequest,
               &result);
    return result;
}

TResult TThread::Freeze() {
    return FProc.Fail(TKernelError::InvalidRequest, "Single threads cannot be held while the others run");
}
TResult TThread::Thaw() {
    return Freeze();
}

TResult TThread::EvaluateRaw(const std::string& text, uint32_t frame, std::string& value, std::string& type,
                             std::string& error) {
    value.clear();
    type.clear();
    error.clear();
    ++FProc.FEvaluating;
    const auto reply = FProc.Send(Format("-data-evaluate-expression %s %s", Select(frame), mi::Quote(text)),
                                  TKernelError::EvaluateFailed);
    --FProc.FEvaluating;
    if (!reply) {
        if (!FProc.LinkAlive())
            return ErrorResult(TKernelError::KernelGone);
        error = FProc.LastErrorText();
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
    if (!data) {
        value = type.ends_with("STRING") ? "''" : IsDynamicArrayType(type) ? "()" : "nil";
        return Ok;
    }
    // A class reference (TClass) points at its class's table, and reads as the class's name.
    if (const std::string symbol = SymbolAt(data); symbol.starts_with("VMT_$") && symbol.find("$$_") != std::string::npos) {
        value = symbol.substr(symbol.rfind("$$_") + 3);
        return Ok;
    }
    // A class reference names its type without a pointer mark; a plain pointer shows as its address.
    if (!type.empty() && !type.ends_with("*") && !type.ends_with("[]"))
        if (const auto object =
                FProc.Send(Format("-data-evaluate-expression %s %s", Select(frame), mi::Quote("(" + text + ")^"))))
            // An interface has no fields of its own to show.
            if (std::string fields = object->Result.Results.Get("value");
                fields.starts_with("{") && PascalValue(fields) != "()")
                value = ExpandHeldFields(ExpandArrayFields(std::move(fields), text, frame), text, frame);
    return Ok;
}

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
        const auto reply =
            FProc.Send(Format("-data-evaluate-expression %s %s", Select(frame), mi::Quote(expr)));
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
        const size_t self = value.rfind(", Self = ");
        if (!code || self == std::string::npos)
            return std::nullopt;
        if (*code == "nil")
            return code;
        return Format("{Proc = %s, Self = %s}", *code, value.substr(self + 9, value.size() - self - 10));
    }
    // A Variant that holds a string holds the string's address.
    for (const auto& [kind, field, type] : {std::tuple("{VTYPE = 256,", "VSTRING", "ANSISTRING"),
                                            std::tuple("{VTYPE = 258,", "VUSTRING", "UNICODESTRING")})
        if (value.starts_with(kind)) {
            auto chars = evaluate(Format("%s((%s).%s)", type, text, field), false);
            return chars && IsBarePointer(*chars) ? std::string("''") : chars;
        }
    // Asked only of a decimal number: gdb's Pascal may die naming an unnamed array's type.
    if (IsDecimal(value)) {
        const auto reply = FProc.Send(
            Format("-interpreter-exec %s console %s", Select(frame), mi::Quote("whatis " + text)));
        if (!reply || !reply->Console.starts_with("type = "))
            return std::nullopt;
        return NumberAsProgram(TrimView(reply->Console.substr(7)), value);
    }
    return std::nullopt;
}

std::string TThread::SymbolAt(uint64_t addr, bool* inside) {
    // "P$BOOKS$_$TLEDGER_$__$$_ADD$DOUBLE$ANSISTRING + 33 in section .text"
    const auto reply = FProc.Send(Format("-interpreter-exec console %s", mi::Quote("info symbol " + Hex(addr))));
    if (!reply || reply->Console.starts_with("No symbol"))
        return {};
    const size_t end = reply->Console.find_first_of(" \n");
    if (inside)
        *inside = reply->Console.compare(end, 3, " + ") == 0;
    return reply->Console.substr(0, end);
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
    const auto& frames = Frames();
    const std::string file = frame < frames.size() ? frames[frame].FullName : std::string();
    const auto spell = [&](std::string_view upper) {
        const std::string standard = StandardCase(upper);
        return standard != upper ? standard : FProc.SpellingNear(file, upper);
    };
    TStrings parts{spell(linker->Unit)};
    for (const auto& each : Split(linker->Class, "."))
        if (!each.empty())
            parts.push_back(spell(each));
    parts.push_back(spell(linker->Routine));
    return Join(parts, ".");
}

std::string TThread::ExpandHeldFields(std::string value, const std::string& text, uint32_t frame) {
    if (!value.starts_with("{"))
        return value;
    // Where a braced text ends.
    const auto closing = [&](size_t open) {
        int depth = 0;
        for (size_t at = open; at < value.size(); ++at)
            if (value[at] == '{')
                ++depth;
            else if (value[at] == '}' && --depth == 0)
                return at + 1;
        return value.size();
    };
    // Whole numbers among the fields, which their types may show otherwise.
    struct TNumber {
        std::string Name;
        size_t From, To;
    };
    std::vector<TNumber> numbers;
    int depth = 0;
    char quote = 0;
    for (size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        if (quote) {
            if (c == '\\')
                ++at;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        // Each field of the outermost level: "{NAME = " or ", NAME = ".
        if (depth != 1 || (c != '{' && c != ','))
            continue;
        const size_t name = value.find_first_not_of(' ', at + 1);
        size_t equals = name;
        while (equals < value.size() && IsIdentifierPartChar(static_cast<unsigned char>(value[equals])))
            ++equals;
        if (name == std::string::npos || equals == name || value.compare(equals, 3, " = ") != 0)
            continue;
        const size_t start = equals + 3;
        if (const size_t end = value.find_first_of(",}", start);
            end != std::string::npos && IsDecimal(std::string_view(value).substr(start, end - start))) {
            numbers.push_back({value.substr(name, equals - name), start, end});
            continue;
        }
        const bool method = value.compare(start, 18, "{Proc = {procedure") == 0 ||
                            value.compare(start, 17, "{Proc = {function") == 0;
        const bool routine = value.compare(start, 11, "{procedure ") == 0 || value.compare(start, 10, "{function ") == 0;
        if (!method && !routine) {
            at = start - 1;
            continue;
        }
        // A procedure variable's text goes on past its braces, to the address that gdb gives.
        size_t end = closing(start);
        if (routine)
            end = std::min(value.find_first_of(",}", end), value.size());
        const std::string expr = Format("(%s).%s", text, value.substr(name, equals - name));
        if (auto shown = ValueAsProgram(expr, frame, value.substr(start, end - start))) {
            value.replace(start, end - start, *shown);
            end = start + shown->size();
        }
        at = end - 1;
    }
    if (numbers.empty())
        return value;
    // The fields' types, from one look at the value's: "    CURRENCY PRICE;".
    FProc.Send("-gdb-set language c");
    const auto reply = FProc.Send(Format("-interpreter-exec %s console %s", Select(frame),
                                         mi::Quote("ptype/m " + InC(text, frame))));
    FProc.Send("-gdb-set language auto");
    if (!reply || !reply->Console.starts_with("type = "))
        return value;
    TTextMap<std::string> types;
    for (const auto& line : Split(reply->Console, "\n")) {
        const std::string_view field = TrimView(line);
        const size_t blank = field.rfind(' ');
        if (blank != std::string_view::npos && field.ends_with(';'))
            types.emplace(field.substr(blank + 1, field.size() - blank - 2), field.substr(0, blank));
    }
    for (auto number = numbers.rbegin(); number != numbers.rend(); ++number)
        if (const auto type = types.find(number->Name); type != types.end())
            if (auto shown = NumberAsProgram(type->second, value.substr(number->From, number->To - number->From)))
                value.replace(number->From, number->To - number->From, *shown);
    return value;
}

std::string TThread::ExpandArrayFields(std::string value, const std::string& text, uint32_t frame) {
    if (!value.starts_with("{"))
        return value;
    // The fields of the outermost level whose value is an address alone: "{NAME = 0x1234, ...}".
    struct TField {
        size_t From, To;
        std::string Name;
        uint64_t Data;
    };
    std::vector<TField> fields;
    int depth = 0;
    char quote = 0;
    for (size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        if (quote) {
            if (c == '\\')
                ++at;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        if (depth != 1 || (c != '{' && c != ','))
            continue;
        size_t name = value.find_first_not_of(' ', at + 1);
        const size_t equals = value.find(" = 0x", name);
        if (name == std::string::npos || equals == std::string::npos)
            continue;
        const std::string fieldName = value.substr(name, equals - name);
        const size_t digits = equals + 5;
        const size_t end = value.find_first_not_of("0123456789abcdef", digits);
        if (fieldName.empty() || !std::ranges::all_of(fieldName, [](char c) { return IsIdentifierPartChar(static_cast<unsigned char>(c)); }) || end == std::string::npos ||
            (value[end] != ',' && value[end] != '}'))
            continue;
        fields.push_back({equals + 3, end, fieldName, std::stoull(value.substr(digits, end - digits), nullptr, 16)});
    }
    // Each dynamic array among them shows its elements, as it does alone.
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        const std::string expr = Format("(%s).%s", text, field->Name);
        const std::string type = CType(expr, frame);
        if (!IsDynamicArrayType(type))
            continue;
        FProc.Send("-gdb-set language c");
        const std::string elements = DynamicElements("(" + InC(expr, frame) + ")", type, field->Data, frame);
        FProc.Send("-gdb-set language auto");
        value.replace(field->From, field->To - field->From, elements);
    }
    return value;
}

namespace {

/// Whether a Pascal expression means the same in gdb's C and cannot change the program there, where "=" assigns.
bool IsSafeInC(std::string_view text) {
    return text.find_first_of("=<>:'\"") == std::string_view::npos && text.find("--") == std::string_view::npos &&
           text.find("++") == std::string_view::npos;
}

/// gdb's C text of array elements, with the null pointers of string fields (an empty name: of the elements
/// themselves) written as the empty string.
std::string EmptyStringsAsQuotes(std::string text, const TStrings& fields) {
    for (const auto& field : fields) {
        const std::string nil = field.empty() ? std::string("0x0") : field + " = 0x0";
        for (size_t at = text.find(nil); at != std::string::npos; at = text.find(nil, at + 1)) {
            const size_t end = at + nil.size();
            const bool starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == '{';
            if (starts && (end == text.size() || text[end] == ',' || text[end] == '}'))
                text.replace(end - 3, 3, "''");
        }
    }
    return text;
}

/// The element type of a dynamic array's C type: "T (*)[]" gives "T", "T (*(*)[])[]" gives "T (*)[]".
std::string ElementType(const std::string& type) {
    if (!IsDynamicArrayType(type))
        return type;
    const size_t inner = type.rfind("(*)[]");
    std::string element = type.substr(0, inner) + type.substr(inner + 5);
    return std::string(TrimView(element));
}

}  // namespace

std::string TThread::CType(const std::string& text, uint32_t frame) {
    const auto ask = [&](std::string_view command) -> std::string {
        const auto reply = FProc.Send(Format("-interpreter-exec %s console %s", Select(frame),
                                             mi::Quote(Format("%s %s", command, InC(text, frame)))));
        return reply && reply->Console.starts_with("type = ") ? std::string(TrimView(reply->Console.substr(7)))
                                                              : std::string();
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
        const auto reply =
            FProc.Send(Format("-interpreter-exec %s console %s", Select(frame), mi::Quote("whatis " + expr)));
        return reply && reply->Console.starts_with("type = ") ? std::string(TrimView(reply->Console.substr(7)))
                                                              : std::string();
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
    const auto& frames = Frames();
    const std::string file = frame < frames.size() ? frames[frame].FullName : std::string();
    return RespellNames(value, [&](std::string_view word) {
        const std::string standard = StandardCase(word);
        return standard != word ? standard : FProc.SpellingNear(file, word);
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
            auto [known, added] = FFieldsOfSelf.try_emplace({frame, name}, false);
            if (added) {
                const auto whatis = [&](const std::string& expr) {
                    const auto reply = FProc.Send(
                        Format("-interpreter-exec %s console %s", Select(frame), mi::Quote("whatis " + expr)));
                    return reply && reply->Console.starts_with("type = ");
                };
                known->second = !whatis(name) && whatis("this." + name);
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

std::string TThread::DynamicElements(const std::string& cExpr, const std::string& type, uint64_t data, uint32_t frame,
                                     int depth) {
    if (!data)
        return "{}";
    // A dynamic array keeps its highest index just before its first element.
    const auto high = CountBefore(data);
    if (!high || *high < 0 || *high >= (int64_t{1} << 40))
        return Hex(data);
    const uint64_t count = std::min(static_cast<uint64_t>(*high) + 1, MaxArrayElements);
    uint32_t done = 0;
    const std::string element = ElementType(type);
    if (IsDynamicArrayType(element) && depth < 8) {
        // An array of arrays: each element is an array of its own.
        std::vector<uint64_t> pointers(count);
        FProc.ReadMemory(GetNativeProcAddr(data), static_cast<uint32_t>(count * 8),
                         reinterpret_cast<uint8_t*>(pointers.data()), done);
        if (done != count * 8)
            return Hex(data);
        std::vector<std::string> parts;
        for (uint64_t i = 0; i < count; ++i)
            parts.push_back(DynamicElements(Format("(*%s)[%d]", cExpr, i), element, pointers[i], frame, depth + 1));
        return "{" + Join(parts, ", ") + "}";
    }
    const auto elements = FProc.Send(
        Format("-data-evaluate-expression %s %s", Select(frame), mi::Quote(Format("(*%s)[0]@%d", cExpr, count))));
    if (!elements)
        return Hex(data);
    // gdb's C shows an empty string as the null pointer that it is: write it as the program would.
    TStrings strings;
    if (element.ends_with("STRING"))
        strings.push_back({});
    else if (const auto fields = FProc.Send(
                 Format("-interpreter-exec %s console %s", Select(frame), mi::Quote("ptype/m " + element)))) {
        for (const auto& line : Split(fields->Console, "\n")) {
            const std::string_view field = TrimView(line);
            const size_t blank = field.rfind(' ');
            if (blank != std::string_view::npos && field.ends_with(';') && field.substr(0, blank).ends_with("STRING"))
                strings.emplace_back(field.substr(blank + 1, field.size() - blank - 2));
        }
    }
    return EmptyStringsAsQuotes(elements->Result.Results.Get("value"), strings);
}

std::string TThread::IndexDynamicArrays(const std::string& text, uint32_t frame) {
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
        if (!IsDynamicArrayType(type))
            continue;
        result.insert(i, "^");
        ++i;
        int depth = 0;
        for (size_t end = i; end < result.size(); ++end) {
            depth += result[end] == '[' ? 1 : result[end] == ']' ? -1 : 0;
            if (depth == 0) {
                elementType = ElementType(type);
                elementEnd = end;
                break;
            }
        }
    }
    return result;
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
    const auto reply = FProc.Send(Format("-data-evaluate-expression %s %s", Select(frame), mi::Quote(operand)),
                                  TKernelError::EvaluateFailed);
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

bool TThread::PrepareEvaluation(const std::string& text, TSideEffects sideEffects, std::string& error) {
    if (sideEffects == TSideEffects::None && HasAssignment(text)) {
        error = "An expression that changes the program cannot be shown here";
        return false;
    }
    // Without side effects, nothing may run inside the program either.
    const std::string calls = sideEffects == TSideEffects::None ? "off" : "on";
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
    std::string text = GdbExpression(expr);
    std::string value, error;
    const uint32_t frame = FrameAt(place);
    if (!PrepareEvaluation(text, sideEffects, error)) {
        result.ReturnCode = 1;
        result.Result = error;
        return Ok;
    }
    text = IndexDynamicArrays(text, frame);
    if (const auto bound = ArrayBound(text, frame, error); bound || !error.empty()) {
        result.ReturnCode = error.empty() ? 0 : 1;
        result.Result = error.empty() ? ApplyFormats(*bound, formats) : error;
        return Ok;
    }
    if (const TResult outcome = EvaluateRaw(text, frame, value, result.Type, error); !IsOk(outcome))
        return outcome;
    if (!error.empty() && text.find("^[") != std::string::npos && IsSafeInC(text)) {
        // gdb's Pascal reads no field of an element that it reached through the pointer; its C does.
        FProc.Send("-gdb-set language c");
        const auto reply =
            FProc.Send(Format("-data-evaluate-expression %s %s", Select(frame), mi::Quote(InC(text, frame))),
                       TKernelError::EvaluateFailed);
        FProc.Send("-gdb-set language auto");
        if (reply && !IsBarePointer(value = reply->Result.Results.Get("value")))
            error.clear();
    }
    if (!error.empty()) {
        result.ReturnCode = 1;
        result.Result = error;
        return Ok;
    }
    result.Result = ApplyFormats(Respell(PascalValue(value), frame), formats);
    result.ReturnCode = 0;
    result.CanModify = true;
    return Ok;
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

}  // namespace

TResult TThread::Modify(std::string_view expr, std::string_view value, std::string& result, int32_t& returnCode) {
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    const std::string target = IndexDynamicArrays(GdbExpression(expr), 0);
    const std::string source = GdbExpression(value);
    std::string error;
    // gdb's Pascal takes a quoted text of more than one character for a name, and cannot make the string that a
    // variable would then hold; nor does it assign a field of an element reached through a dynamic array's pointer.
    // Both are done in C terms, which call nothing but the program's own run-time library.
    std::optional<std::string> chars = ParsePascalString(source);
    if (!chars && IsStringType(StringTypeName(TypeName(target, 0)))) {
        // Another string's text, never its pointer: gdb would copy that without counting the new holder.
        TEvalResultInfo info;
        if (const TResult outcome = Evaluate(value, {}, TSideEffects::None, {}, info); !IsOk(outcome))
            return outcome;
        chars = info.ReturnCode == 0 ? ParsePascalString(info.Result) : std::nullopt;
        if (!chars) {
            result = info.ReturnCode == 0 ? Format("%s takes a text, and %s is %s", expr, value, info.Result)
                                          : info.Result;
            returnCode = 1;
            return Ok;
        }
    }
    if (chars)
        error = AssignString(target, *chars);
    else if (target.find("^[") != std::string::npos && IsSafeInC(target) && IsSafeInC(source)) {
        FProc.Send("-gdb-set language c");
        const std::string assignment = Format("%s = %s", InC(target, 0), InC(source, 0));
        const auto reply = FProc.Send(Format("-data-evaluate-expression %s %s", Select(), mi::Quote(assignment)),
                                      TKernelError::ModifyFailed);
        FProc.Send("-gdb-set language auto");
        if (!reply) {
            if (!FProc.LinkAlive())
                return ErrorResult(TKernelError::KernelGone);
            error = FProc.LastErrorText();
        }
    } else {
        TEvalResultInfo info;
        const std::string assignment = Format("%s := %s", target, source);
        if (const TResult outcome = Evaluate(assignment, {}, TSideEffects::Allowed, {}, info); !IsOk(outcome))
            return outcome;
        Invalidate();
        result = info.Result;
        returnCode = info.ReturnCode;
        return Ok;
    }
    Invalidate();
    if (!error.empty()) {
        result = error;
        returnCode = 1;
        return Ok;
    }
    TEvalResultInfo info;
    if (const TResult outcome = Evaluate(expr, {}, TSideEffects::None, {}, info); !IsOk(outcome))
        return outcome;
    result = info.Result;
    returnCode = info.ReturnCode;
    return Ok;
}

std::string TThread::WhyNoCalls() {
    if (FProc.FCallRefusal)
        return *FProc.FCallRefusal;
    // After a call gdb puts every register back. Where it cannot write the vector registers, the call still runs but
    // is reported as failed, and leaves those registers as the called routine left them: such a call is never made.
    // Writing one lane of a register that nothing in a stopped program reads, then putting it back, tells.
    const auto lane = [this](std::string_view change) {
        return FProc.Send(Format("-data-evaluate-expression %s %s", Select(),
                                 mi::Quote(Format("$xmm15.v4_int32[0] = $xmm15.v4_int32[0] %s", change))),
                          TKernelError::ModifyFailed);
    };
    if (lane("^ 1")) {
        lane("^ 1");
        FProc.FCallRefusal = std::string();
    } else
        FProc.FCallRefusal = FProc.LastErrorText();
    return *FProc.FCallRefusal;
}

std::string TThread::AssignString(const std::string& target, const std::string& chars) {
    const std::string type = StringTypeName(TypeName(target, 0));
    FProc.Send("-gdb-set language c");
    const TFinally restore([this] { FProc.Send("-gdb-set language auto"); });
    const std::string variable = InC(target, 0);
    const auto number = [&](const std::string& cExpr) -> std::optional<uint64_t> {
        const auto reply = FProc.Send(Format("-data-evaluate-expression %s %s", Select(), mi::Quote(cExpr)),
                                      TKernelError::ModifyFailed);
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
        const std::string held = !*data                    ? Format("%s holds no string yet", target)
                                 : header.References < 0   ? Format("%s holds a constant", target)
                                 : header.References > 1   ? Format("%s shares its string with another variable", target)
                                                           : Format("%s has room for %d characters", target,
                                                                    header.Length);
        return Format("%s, so it needs a new string, which only a call into the program can make, and gdb cannot "
                      "call here (%s). Nothing was changed",
                      held, why);
    }
    const std::string resize =
        wide ? Format("((void (*)(void*, long long))fpc_unicodestr_setlength)(&(%s), %d)", variable, length)
             : Format("((void (*)(void*, long long, unsigned short))fpc_ansistr_setlength)(&(%s), %d, %d)", variable,
                      length, *data ? header.CodePage : type == "UTF8STRING" ? 65001 : 0);
    FProc.Send("-gdb-set may-call-functions on");
    FProc.FSideEffectsState = "on";
    if (!FProc.Send(Format("-data-evaluate-expression %s %s", Select(), mi::Quote(resize)), TKernelError::ModifyFailed))
        return FProc.LastErrorText();
    const auto fresh = number(Format("(unsigned long long)(%s)", variable));
    if (!fresh || !*fresh)
        return FProc.LastErrorText();
    return write(*fresh, units) ? std::string() : FProc.LastErrorText();
}

TResult TThread::EvaluateCondition(std::string_view expr, std::string& error, int32_t& returnCode) {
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

namespace {

/// Decodes what the thread's process holds, with the thread's registers.
class TDisassembler : public IVornDisassembler {
public:
    TDisassembler(TProc& proc, TThread& thread) : FProc(&proc), FThread(&thread) {}

    TResult Decode(const TProcAddr& addr, TInstruction& instruction) override {
        uint8_t bytes[15];
        uint32_t done = 0;
        if (const TResult result = FProc->ReadMemory(addr, sizeof bytes, bytes, done); !IsOk(result))
            return result;
        TContext context;
        const bool haveRegisters = IsOk(FThread->GetContext(context));
        const auto decoded = DecodeInstruction({bytes, done}, GetFlatAddr(addr), haveRegisters ? &context : nullptr);
        if (!decoded)
            return FProc->Fail(TKernelError::InvalidRequest, Format("No instruction at %s", AddrToString(addr)));
        instruction = *decoded;
        return Ok;
    }

private:
    Ref<TProc> FProc;
    Ref<TThread> FThread;
};

}  // namespace

TResult TThread::GetDisassembler(Ref<IVornDisassembler>& disassembler) {
    disassembler = New<TDisassembler>(FProc, *this);
    return Ok;
}

TResult TThread::GetException(TExceptionInfo& info) {
    if (!FException)
        return FProc.Fail(TKernelError::InvalidRequest, "The thread is not stopped at an exception");
    info = *FException;
    return Ok;
}

}  // namespace vorn::gdb
