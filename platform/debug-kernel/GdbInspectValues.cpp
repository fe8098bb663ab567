#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/Format.h"
#include "base/Text.h"
#include "debug-kernel/GdbInspect.h"
#include "debug-kernel/PascalNames.h"
#include "debug-kernel/PascalValues.h"

namespace vorn::gdb {
namespace {

/// What gdb's Python answers of the array `_e` names: the bounds of each of its dimensions, outermost first, as the
/// program declares them ('a'..'c', TColor, Green..Blue, 1..3), separated by tabs, as a type answer.
constexpr std::string_view ArrayBoundsScript = R"(
def _vorn_char(c):
    return "'%s'" % chr(c) if 32 <= c < 127 and c != 39 else '#%d' % c
_t = gdb.parse_and_eval(_e).type.strip_typedefs()
_bounds = []
while _t.code == gdb.TYPE_CODE_ARRAY:
    _low, _high = _t.range()
    _range = _t.fields()[0].type if _t.fields() else None
    _index = _range.target() if _range is not None and _range.code == gdb.TYPE_CODE_RANGE else _range
    _kind = _index.strip_typedefs() if _index is not None else None
    _bound = '%d..%d' % (_low, _high)
    if _kind is None:
        pass
    elif _kind.code == gdb.TYPE_CODE_ENUM and _kind.fields():
        _names = {int(f.enumval): f.name for f in _kind.fields()}
        if _index.name and (_low, _high) == (min(_names), max(_names)):
            _bound = _index.name
        elif _low in _names and _high in _names:
            _bound = _names[_low] + '..' + _names[_high]
    elif _kind.code == gdb.TYPE_CODE_CHAR or (_kind.name or '').lower() in ('char', 'ansichar', 'widechar'):
        _whole = (_low, _high) in ((0, 255), (0, 65535)) and _index.name
        _bound = _index.name if _whole else _vorn_char(_low) + '..' + _vorn_char(_high)
    elif _kind.code == gdb.TYPE_CODE_BOOL and _index.name and (_low, _high) == (0, 1):
        _bound = _index.name
    _bounds.append(_bound)
    _t = _t.target().strip_typedefs()
print('type = ' + '\t'.join(_bounds))
)";

std::optional<int64_t> ParseInteger(std::string_view text) {
    text = TrimView(text);
    const bool negative = text.starts_with('-');
    const auto value = ParseNumber(negative ? text.substr(1) : text);
    if (!value || *value > 0x7FFFFFFF)
        return std::nullopt;
    return negative ? -static_cast<int64_t>(*value) : static_cast<int64_t>(*value);
}

}  // namespace

std::string TInspect::TypeOf(const std::string& expr) {
    const std::string type = FThread->Respell(FThread->TypeName(expr, FFrame), FFrame);
    const size_t dimensions = FixedArrayDimensions(type);
    if (dimensions == 0)
        return PascalArrayType(type);
    // gdb names the bounds by number only; its Python reads the types of the indexes, where it has one.
    const auto bounds = FThread->TypeAnswer(
        "python exec(" + PythonString("_e = " + PythonString(expr) + std::string(ArrayBoundsScript)) + ")", FFrame);
    if (const TStrings named = bounds ? Split(FThread->Respell(*bounds, FFrame), "\t") : TStrings();
        named.size() == dimensions && std::ranges::none_of(named, &std::string::empty))
        return PascalArrayType(type, named);
    std::vector<int64_t> lows;
    std::string dimension = FThread->InC(expr, FFrame);
    for (size_t i = dimensions; i > 0; --i) {
        const auto low = LowInC(dimension);
        if (!low)
            return type;
        lows.push_back(*low);
        dimension = Format("(%s)[%d]", dimension, *low);
    }
    return PascalArrayType(type, lows);
}

std::optional<std::string> TInspect::DeclaredType(const TValueParts::TPart& part,
                                                  std::map<int, TTextMap<std::string>>& declared) {
    if (FLocals || FParts.Array)
        return std::nullopt;
    auto [fields, added] = declared.try_emplace(part.Ancestor);
    if (added) {
        const bool own = part.Ancestor < 0 || part.Ancestor >= static_cast<int>(FParts.Ancestors.size());
        FProc->Send("-gdb-set language c");
        const auto declaration =
            FThread->TypeAnswer(own ? "ptype/m " + FThread->InC(FExpr, FFrame)
                                    : "ptype/m struct " + UpperCase(FParts.Ancestors[part.Ancestor]),
                                FFrame);
        FProc->Send("-gdb-set language auto");
        const auto isName = [](std::string_view word) {
            return !word.empty() &&
                   std::ranges::all_of(word, [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; });
        };
        for (const auto& line : declaration ? Split(*declaration, "\n") : TStrings()) {
            const std::string_view field = TrimView(line);
            const size_t blank = field.find(' ');
            if (blank == std::string_view::npos || !field.ends_with(';'))
                continue;
            const std::string_view type = field.substr(0, blank),
                                   name = field.substr(blank + 1, field.size() - blank - 2);
            if (isName(type) && isName(name))
                fields->second.emplace(name, type);
        }
    }
    const auto found = fields->second.find(part.Name);
    return found != fields->second.end() ? std::optional(found->second) : std::nullopt;
}

bool TInspect::IsAddressValue(std::string_view value) {
    return value.size() > 1 && value.starts_with('$') &&
           std::all_of(value.begin() + 1, value.end(), [](char c) { return IsHexDigit(c); }) &&
           value.find_first_not_of("$0") != std::string_view::npos;
}

bool TInspect::IsPlainName(std::string_view expr) {
    if (expr.empty() || !(IsAsciiLetter(expr[0]) || expr[0] == '_'))
        return false;
    bool index = false;
    for (const char c : expr)
        if (c == '[' || c == ']')
            index = c == '[';
        else if (index ? !(IsDigit(c) || c == ',' || c == ' ' || c == '-')
                       : !(IsAsciiLetter(c) || IsDigit(c) || c == '_'))
            return false;
    return !index;
}

void TInspect::LoadValue() {
    std::string raw;
    const uint32_t own = FFrame;
    // A name of a routine around a nested one hides a global of that name, which gdb would read.
    if (!FLocals)
        if (const auto outer = FThread->FrameHidingGlobal(FAsked, FFrame)) {
            FFrame = *outer;
            FExpr = FThread->IndexDynamicArrays(GdbExpression(FAsked), FFrame, &FError);
            if (!FError.empty())
                return;
        }
    if (!FThread->PrepareEvaluation(FExpr, TSideEffects::None, FError))
        return;
    FReadResult = FThread->EvaluateRaw(FExpr, FFrame, raw, FType, FError);
    if (!IsOk(FReadResult) && FError.empty())
        FError = FProc->LastErrorText();
    // A nested routine reads the names of the routines around it in their frames, and so do the value's members.
    if (const std::string missing = IsOk(FReadResult) ? MissingSymbolOf(FError) : std::string(); !missing.empty()) {
        std::string why;
        if (const auto outer = FThread->FrameDeclaring(missing, FFrame, why)) {
            FFrame = *outer;
            std::string outOfRange;
            FExpr = FThread->IndexDynamicArrays(GdbExpression(FAsked), FFrame, &outOfRange);
            if (!outOfRange.empty()) {
                FError = std::move(outOfRange);
                return;
            }
            FReadResult = FThread->EvaluateRaw(FExpr, FFrame, raw, FType, FError);
        }
        if (!why.empty())
            FError = std::move(why);
    }
    // Names of several routines, or of routines around mixed with the nested routine's own, are each read in the
    // frame of the routine that declares them.
    if (IsOk(FReadResult) && !MissingSymbolOf(FError).empty())
        if (const auto text = FThread->WithOuterNames(GdbExpression(FAsked), own)) {
            FFrame = own;
            std::string outOfRange;
            FExpr = FThread->IndexDynamicArrays(*text, FFrame, &outOfRange);
            FError = std::move(outOfRange);
            if (!FError.empty())
                return;
            FReadResult = FThread->EvaluateRaw(FExpr, FFrame, raw, FType, FError);
        }
    if (!FError.empty() && IsOk(FReadResult)) {
        // A property, which gdb does not know, shows as a plain value where it can be read without a call.
        std::string propertyError;
        if (auto shown = FThread->ReadProperty(FExpr, FFrame, TSideEffects::None, propertyError)) {
            FError = propertyError;
            FValue = *std::move(shown);
            FParts = {};
            return;
        }
    }
    if (!FError.empty())
        return;
    FValue = FThread->Respell(PascalValue(raw), FFrame);
    FParts = ValueParts(raw);
    RespellParts();
    if (FParts.Array)
        LoadElements();
}

void TInspect::LoadElements() {
    FDynamic = IsDynamicArrayType(FType);
    FBounds = Bounds();
    FLow = FBounds ? static_cast<int32_t>(FBounds->first) : 0;
    int32_t first = FLow;
    if (FRangeCount && FBounds && FRangeStart > FBounds->second) {
        // The array shrank below the range: list it whole again.
        FRangeCount = 0;
    }
    if (FRangeCount) {
        int64_t count = FRangeCount;
        if (FBounds)
            count = std::min(count, FBounds->second - FRangeStart + 1);
        // Only gdb's C reads a slice of memory as an array.
        FProc->Send("-gdb-set language c");
        const std::string base = Format(FDynamic ? "(*(%s))" : "(%s)", FThread->InC(FExpr, FFrame));
        const auto reply = FProc->Send(FThread->EvaluationAt(Format("%s[%d]@%d", base, FRangeStart, count), FFrame),
                                       TKernelError::EvaluateFailed, &FReadResult);
        FProc->Send("-gdb-set language auto");
        if (!reply) {
            FError = FProc->LastErrorText();
            FParts = {};
            return;
        }
        FParts = ValueParts(reply->Result.Results.Get("value"));
        RespellParts();
        FParts.Array = FParts.Structured = true;
        first = FRangeStart;
    }
    for (size_t i = 0; i < FParts.Parts.size(); ++i)
        FParts.Parts[i].Name = Format("[%d]", first + static_cast<int64_t>(i));
}

std::optional<std::pair<int64_t, int64_t>> TInspect::Bounds() {
    FProc->Send("-gdb-set language c");
    const std::string expr = FThread->InC(FExpr, FFrame);
    if (FDynamic) {
        const auto high = IntegerInC(Format("*((long long*)(%s) - 1)", expr));
        return high ? std::optional(std::pair(int64_t{0}, *high)) : std::nullopt;
    }
    // A static array's bounds are its type's: kept for the routine.
    const std::string question = "bounds of " + expr;
    if (const auto kept = FThread->KeptInScope(FFrame, question)) {
        const size_t blank = kept->find(' ');
        const auto low = TryStrToInt64(kept->substr(0, blank)), high = TryStrToInt64(kept->substr(blank + 1));
        if (low && high)
            return std::pair(*low, *high);
    }
    const auto low = LowInC(expr);
    const auto count = IntegerInC(Format("(long long)(sizeof(%s) / sizeof((%s)[0]))", expr, expr));
    if (!low || !count || *count < 1)
        return std::nullopt;
    FThread->KeepInScope(FFrame, question, Format("%d %d", *low, *low + *count - 1));
    return std::pair(*low, *low + *count - 1);
}

void TInspect::RespellParts() {
    for (auto& part : FParts.Parts) {
        part.Name = FThread->Respell(part.Name, FFrame);
        part.Value = FThread->Respell(part.Value, FFrame);
    }
}

std::optional<int64_t> TInspect::LowInC(const std::string& cExpr) {
    return IntegerInC(
        Format("(long long)((char*)&(%s) - (char*)&(%s)[0]) / (long long)sizeof((%s)[0])", cExpr, cExpr, cExpr));
}

std::optional<int64_t> TInspect::IntegerInC(const std::string& expr) {
    FProc->Send("-gdb-set language c");
    const auto reply = FProc->Send(FThread->EvaluationAt(expr, FFrame));
    FProc->Send("-gdb-set language auto");
    return reply ? ParseInteger(reply->Result.Results.Get("value")) : std::nullopt;
}

void TInspect::LoadLocals() {
    FParts = {};
    FParts.Structured = true;
    TResult result;
    const auto reply = FProc->Send(Format("-stack-list-variables %s --all-values", FThread->Select(FFrame)),
                                   TKernelError::InvalidRequest, &result);
    FReadResult = result;
    if (!reply) {
        FError = FProc->LastErrorText();
        return;
    }
    // The compiler names a function's result more than once ("result", "RESULT", "$result"): one Pascal name,
    // listed once, without the compiler's "$".
    std::set<std::string> listed;
    std::string before;
    if (const mi::TValue* variables = reply->Result.Results.Find("variables"))
        for (const auto& [key, variable] : variables->Items()) {
            const std::string name = variable.Get("name");
            const std::string previous = std::exchange(before, name);
            const bool added = IsCompilerAdded(name, previous) || IsOpenArrayHigh(name, previous);
            // The method's own object is Self, whatever the compiler calls it.
            const std::string_view bare = SameText(name, "this")  ? std::string_view("Self")
                                          : name.starts_with('$') ? std::string_view(name).substr(1)
                                                                  : std::string_view(name);
            if (added || !listed.insert(LowerCase(bare)).second)
                continue;
            std::string value, type, error;
            // Strings, objects and arrays show as what they stand for, as everywhere; the object of a method is
            // read as Self, by which its type is found, where "this" read as a bare address.
            FThread->EvaluateRaw(bare == "Self" ? "Self" : name, FFrame, value, type, error);
            if (!error.empty())
                value = variable.Get("value");
            // A typed pointer shows what it points at, after a "^", and is walked down to it as an object is.
            FParts.Parts.push_back({FThread->Respell(bare, FFrame), FThread->Respell(PascalValue(value), FFrame),
                                    ValueParts(value).Structured, -1});
        }
}

}  // namespace vorn::gdb
