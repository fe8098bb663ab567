/*
 * Evaluates the expression of a compile-time condition while parsing it, without building a tree.
 * TParser descends from comparisons through additive and multiplicative operators to single
 * operands, and each level returns a TValue whose type decides which operators may follow.
 * Symbols, declarations and macros are asked of the caller's TCompileTimeNames, and a macro's text
 * is evaluated by a nested parser. Whatever cannot be evaluated throws EInvalid, which
 * EvaluateCondition turns into an empty answer.
 */
#include "pellam/source-model/scanner/CompileTimeExpression.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <variant>
#include <vector>

#include "base/Text.h"
#include "compiler/CompilerModes.h"

namespace pellam {
namespace {

/// A macro's text is an expression in its turn; one that names itself ends here.
constexpr int MaxMacroDepth = 16;

// Both ends belong to the range. A single element has First equal to Last, and a range with First
// above Last holds nothing.
struct TRange {
    int64_t First, Last;
};
using TSet = std::vector<TRange>;
using TValue = std::variant<bool, int64_t, double, std::string, TSet>;

/// Thrown on what the compiler would reject; the condition is then false.
struct EInvalid {};

/// The sizes of the basic types on x86_64-linux. Integer and Char depend on the syntax mode (below); "String" is a
/// reserved word, which the compiler refuses here.
constexpr struct {
    std::string_view Type;
    int64_t Size;
} BasicSizes[] = {
    {"Pointer", 8},     {"PtrInt", 8},        {"PtrUInt", 8},      {"SizeInt", 8},       {"SizeUInt", 8},
    {"NativeInt", 8},   {"NativeUInt", 8},    {"Int64", 8},        {"QWord", 8},         {"UInt64", 8},
    {"Double", 8},      {"Real", 8},          {"Currency", 8},     {"Comp", 8},          {"PChar", 8},
    {"PAnsiChar", 8},   {"PWideChar", 8},     {"PUnicodeChar", 8}, {"LongInt", 4},       {"LongWord", 4},
    {"Cardinal", 4},    {"DWord", 4},         {"Int32", 4},        {"UInt32", 4},        {"Single", 4},
    {"SmallInt", 2},    {"Word", 2},          {"Int16", 2},        {"UInt16", 2},        {"WideChar", 2},
    {"UnicodeChar", 2}, {"ShortInt", 1},      {"Byte", 1},         {"Int8", 1},          {"UInt8", 1},
    {"AnsiChar", 1},    {"Boolean", 1},       {"ByteBool", 1},     {"WordBool", 2},      {"LongBool", 4},
    {"Extended", 10},   {"ShortString", 256}, {"AnsiString", 8},   {"UnicodeString", 8}, {"WideString", 8},
};


// FToken is the one token of lookahead. Each parsing method starts with it on the first token of
// its part and leaves it on the first one after. Tokens are views into FText, so one saved before
// Next() stays readable as long as the text does.
class TParser {
public:
    // Reading the first token may already throw, so construction belongs inside the try block as
    // well.
    TParser(std::string_view text, const TCompileTimeNames& names, int depth)
        : FText(text), FNames(names), FDepth(depth) {
        Next();
    }

    TValue Whole() {
        TValue value = Relation();
        // Tokens left over mean that the text is no single expression, as in `1 2`.
        if (!FToken.empty())
            throw EInvalid();
        return value;
    }

private:
    void Next() {
        while (FPos < FText.size() && IsBlank(FText[FPos]))
            ++FPos;
        const size_t start = FPos;
        if (FPos >= FText.size()) {
            // An empty token marks the end of the text. Every other token has at least one
            // character, which lets Factor() look at its front.
            FToken = {};
            return;
        }
        const char c = FText[FPos];
        auto isWordChar = [](char ch) { return IsAsciiLetter(ch) || IsDigit(ch) || ch == '_'; };
        if (IsAsciiLetter(c) || c == '_') {
            while (FPos < FText.size() && isWordChar(FText[FPos]))
                ++FPos;
        } else if (IsDigit(c)) {
            while (FPos < FText.size() && IsDigit(FText[FPos]))
                ++FPos;
            // A fraction, but not the ".." of a range.
            if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsDigit(FText[FPos + 1]))
                for (++FPos; FPos < FText.size() && IsDigit(FText[FPos]);)
                    ++FPos;
            if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E'))
                for (++FPos; FPos < FText.size() && (IsDigit(FText[FPos]) || FText[FPos] == '-' || FText[FPos] == '+');)
                    ++FPos;
        } else if (c == '$' || c == '%' || c == '&') {
            // Takes letters and digits of any kind; Number() rejects those that the base does not
            // have.
            for (++FPos; FPos < FText.size() && isWordChar(FText[FPos]);)
                ++FPos;
        } else if (c == '\'') {
            for (++FPos; FPos < FText.size(); ++FPos)
                if (FText[FPos] == '\'') {
                    // A doubled quote stands for one in the string and does not end it: in
                    // `'it''s'` the scan steps over the middle pair and stops at the last quote.
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'')
                        ++FPos;
                    else
                        break;
                }
            // The loop ran to the end without finding a closing quote.
            if (FPos >= FText.size())
                throw EInvalid();
            ++FPos;
        } else {
            ++FPos;
            const std::string_view pair = FText.substr(start, 2);
            if (pair == "<=" || pair == ">=" || pair == "<>" || pair == "..")
                ++FPos;
        }
        FToken = FText.substr(start, FPos - start);
    }

    // Ignores case, as Pascal does, and matches nothing at the end of the text.
    bool At(std::string_view word) const { return !FToken.empty() && SameText(FToken, word); }

    void Expect(std::string_view token) {
        if (!At(token))
            throw EInvalid();
        Next();
    }

    // The loosest level. A comparison yields a Boolean that the next one takes as its left side:
    // `1 < 2 = true` compares true with true.
    TValue Relation() {
        TValue left = Additive();
        // The compiler reads one comparison after another, left to right.
        while (At("=") || At("<>") || At("<") || At(">") || At("<=") || At(">=") || At("in")) {
            const std::string op(FToken);
            Next();
            const TValue right = Additive();
            left = op == "in" ? TValue(Contains(right, left)) : TValue(Compare(op, left, right));
        }
        return left;
    }

    // The loop makes operators of one level group to the left: `10 - 3 - 2` is 5. Two strings
    // joined by `+` are concatenated; a string with a number falls through to Arithmetic() and is
    // rejected there.
    TValue Additive() {
        TValue left = Multiplicative();
        while (At("+") || At("-") || At("or") || At("xor")) {
            const std::string op(FToken);
            Next();
            const TValue right = Multiplicative();
            if (op == "+" && std::holds_alternative<std::string>(left) && std::holds_alternative<std::string>(right))
                left = std::get<std::string>(left) + std::get<std::string>(right);
            else if (SameText(op, "or") || SameText(op, "xor"))
                left = Logical(op, left, right);
            else
                left = Arithmetic(op, left, right);
        }
        return left;
    }

    // In Pascal `and` binds like `*`, tighter than a comparison, so comparisons joined by it need
    // brackets. `1 = 1 and 2 = 2` reads as `1 = (1 and 2) = 2`: the middle gives 0, `1 = 0` gives
    // false, and false compared with 2 is invalid.
    TValue Multiplicative() {
        TValue left = Unary();
        while (At("*") || At("/") || At("div") || At("mod") || At("and") || At("shl") || At("shr")) {
            const std::string op(FToken);
            Next();
            // The right side is evaluated whatever the left one is. An unknown name there makes
            // the whole expression invalid, even after `false and`.
            const TValue right = Unary();
            left = SameText(op, "and") ? Logical(op, left, right) : Arithmetic(op, left, right);
        }
        return left;
    }

    TValue Unary() {
        if (!At("not"))
            return Factor();
        Next();
        // Calls itself, so that `not not X` works, and takes one operand only: `not A and B` is
        // `(not A) and B`.
        const TValue operand = Unary();
        if (const bool* b = std::get_if<bool>(&operand))
            return !*b;
        // Integers are inverted bit by bit: `not 5` is -6.
        if (const int64_t* i = std::get_if<int64_t>(&operand))
            return ~*i;
        throw EInvalid();
    }

    TValue Factor() {
        if (FToken.empty())
            throw EInvalid();
        const std::string_view token = FToken;
        const char c = token.front();
        if (c == '(') {
            Next();
            // Brackets start again at the loosest level, so they may hold comparisons.
            TValue inner = Relation();
            Expect(")");
            return inner;
        }
        if (c == '[')
            return SetConstructor();
        if (c == '\'') {
            Next();
            std::string text;
            // Runs between the outer quotes, copies the first quote of a doubled pair and skips
            // the second: `'it''s'` becomes `it's`.
            for (size_t i = 1; i + 1 < token.size(); ++i) {
                text += token[i];
                if (token[i] == '\'')
                    ++i;
            }
            return text;
        }
        if (IsDigit(c) || c == '$' || c == '%' || c == '&') {
            Next();
            return Number(token);
        }
        if (!IsAsciiLetter(c) && c != '_')
            throw EInvalid();
        Next();
        if (SameText(token, "defined") || SameText(token, "undefined")) {
            const bool defined = IsDefined(NameArgument());
            // One comparison serves both words. For a symbol that is not defined, `undefined`
            // gives false == false, which is true.
            return SameText(token, "defined") == defined;
        }
        // Without a callback to ask, nothing counts as declared.
        if (SameText(token, "declared"))
            return FNames.Declared && FNames.Declared(NameArgument());
        if (SameText(token, "sizeof")) {
            const std::string type = NameArgument();
            if (SameText(type, "Integer"))
                // Integer has 32 bits in the modes that say so, known by the symbol each defines first.
                return std::ranges::any_of(ormic::CompilerModes().Modes(),
                                           [this](const ormic::TCompilerMode& mode) {
                                               return mode.WideInteger && !mode.Symbols.empty() &&
                                                      IsDefined(mode.Symbols.front());
                                           })
                           ? 4
                           : 2;
            // Char takes two bytes where this symbol is defined, else one.
            if (SameText(type, "Char"))
                return IsDefined("FPC_UNICODESTRINGS") ? 2 : 1;
            for (const auto& [name, size] : BasicSizes)
                if (SameText(name, type))
                    return size;
            // A type outside the table, such as one that the source declares, has no size known
            // here.
            throw EInvalid();
        }
        // These words and the functions above are recognised before macros are asked for, so a
        // macro of the same name has no effect.
        if (SameText(token, "true") || SameText(token, "false"))
            return SameText(token, "true");
        const auto value = FNames.Value ? FNames.Value(token) : std::nullopt;
        // The outer parser has depth 0 and each macro adds one. A macro that names itself is thus
        // opened 16 times, and the name in the innermost text throws.
        if (!value || FDepth >= MaxMacroDepth)
            throw EInvalid();
        // The macro gives a value, not text put in its place: with V as `1+2`, `V*3` is 9 and not
        // 7. Its text must be a complete expression by itself.
        return TParser(*value, FNames, FDepth + 1).Whole();
    }

    bool IsDefined(std::string_view symbol) const { return FNames.Defined && FNames.Defined(symbol); }

    /// The name in brackets after `defined` and its kind; dotted for `declared(Unit.Name)`.
    std::string NameArgument() {
        // The brackets may be left out, as in `defined X`, but an opening one needs its closing
        // one.
        const bool bracket = At("(");
        if (bracket)
            Next();
        std::string name;
        while (!FToken.empty() && (IsAsciiLetter(FToken.front()) || FToken.front() == '_')) {
            name += FToken;
            Next();
            if (!At("."))
                break;
            name += '.';
            Next();
        }
        // Catches a missing name as well as one that ends after a dot.
        if (name.empty() || name.back() == '.')
            throw EInvalid();
        if (bracket)
            Expect(")");
        return name;
    }

    // `[1, 3..5]` becomes the ranges 1 to 1 and 3 to 5, kept as written, neither sorted nor
    // merged. `[]` is a valid empty set. If the text ends early, Additive() or Expect() throws, so
    // the loop cannot run on.
    TValue SetConstructor() {
        Next();
        TSet set;
        while (!At("]")) {
            // Additive() rather than Relation(), as elements are integers and a comparison would
            // give a Boolean, which Integer() refuses.
            const int64_t first = Integer(Additive());
            int64_t last = first;
            if (At("..")) {
                Next();
                last = Integer(Additive());
            }
            set.push_back({first, last});
            if (!At(","))
                break;
            Next();
        }
        Expect("]");
        return set;
    }

    // The prefix chooses the base: `$ff` is 255, `%101` is 5 and `&17` is 15. A prefix with no
    // digits after it is invalid.
    static TValue Number(std::string_view token) {
        int base = 10;
        if (token.front() == '$' || token.front() == '%' || token.front() == '&') {
            base = token.front() == '$' ? 16 : token.front() == '%' ? 2 : 8;
            token.remove_prefix(1);
        }
        if (token.empty())
            throw EInvalid();
        // Asked for decimal numbers only, because `e` is a digit in a hexadecimal one. For a
        // number too large, stod throws a standard exception, which EvaluateCondition catches.
        if (base == 10 && token.find_first_of(".eE") != std::string_view::npos)
            return std::stod(std::string(token));
        int64_t value = 0;
        for (const char digit : token) {
            // Setting bit 0x20 makes a letter lower case, so `F` and `f` both give 15. A character
            // that is no digit at all gets the value of the base, so the one check below rejects
            // it along with digits too high, such as the 2 in `%12`.
            const int d = IsDigit(digit) ? digit - '0' : IsHexDigit(digit) ? (digit | 0x20) - 'a' + 10 : base;
            if (d >= base)
                throw EInvalid();
            value = value * base + d;
        }
        return value;
    }

    // Strict: neither a Boolean nor a real number is converted.
    static int64_t Integer(const TValue& value) {
        if (const int64_t* i = std::get_if<int64_t>(&value))
            return *i;
        throw EInvalid();
    }

    // Widens an integer to a real number; an empty answer means that the value is no number.
    static std::optional<double> Real(const TValue& value) {
        if (const int64_t* i = std::get_if<int64_t>(&value))
            return double(*i);
        if (const double* d = std::get_if<double>(&value))
            return *d;
        return std::nullopt;
    }

    // Reduces every pair of types to an order of -1, 0 or 1, which the operators then test.
    static bool Compare(const std::string& op, const TValue& left, const TValue& right) {
        int order = 0;
        // Two integers are compared as such, since a double cannot tell all of them apart above 2
        // to the 53rd. Only when one side is real are both widened, so `1 = 1.0` is true.
        if (std::holds_alternative<int64_t>(left) && std::holds_alternative<int64_t>(right)) {
            const int64_t a = std::get<int64_t>(left), b = std::get<int64_t>(right);
            order = a < b ? -1 : a > b;
        } else if (const auto a = Real(left), b = Real(right); a && b) {
            order = *a < *b ? -1 : *a > *b;
        } else if (std::holds_alternative<std::string>(left) && std::holds_alternative<std::string>(right)) {
            // Compares character by character with case counting, so `'a'` is greater than `'B'`.
            order = std::get<std::string>(left).compare(std::get<std::string>(right));
            order = order < 0 ? -1 : order > 0;
        } else if (std::holds_alternative<bool>(left) && std::holds_alternative<bool>(right)) {
            order = int(std::get<bool>(left)) - int(std::get<bool>(right));
        } else {
            // Sets, and pairs such as a Boolean with a number, have no order.
            throw EInvalid();
        }
        if (op == "=")
            return order == 0;
        if (op == "<>")
            return order != 0;
        if (op == "<")
            return order < 0;
        if (op == ">")
            return order > 0;
        if (op == "<=")
            return order <= 0;
        return order >= 0;
    }

    // Needs a set and an integer; anything else is invalid. An empty set contains nothing.
    static bool Contains(const TValue& set, const TValue& element) {
        const TSet* ranges = std::get_if<TSet>(&set);
        if (!ranges)
            throw EInvalid();
        const int64_t value = Integer(element);
        for (const auto& [first, last] : *ranges)
            if (first <= value && value <= last)
                return true;
        return false;
    }

    // Two Booleans are combined logically, two integers bit by bit: `6 and 3` is 2. Integer()
    // throws on a mixture.
    static TValue Logical(const std::string& op, const TValue& left, const TValue& right) {
        if (std::holds_alternative<bool>(left) && std::holds_alternative<bool>(right)) {
            const bool a = std::get<bool>(left), b = std::get<bool>(right);
            return SameText(op, "and") ? a && b : SameText(op, "or") ? a || b : a != b;
        }
        const int64_t a = Integer(left), b = Integer(right);
        return SameText(op, "and") ? a & b : SameText(op, "or") ? a | b : a ^ b;
    }

    static TValue Arithmetic(const std::string& op, const TValue& left, const TValue& right) {
        // `/` is left out because it divides as real numbers even between integers: `7 / 2` is
        // 3.5, while `7 div 2` is 3.
        if (std::holds_alternative<int64_t>(left) && std::holds_alternative<int64_t>(right) && op != "/") {
            const int64_t a = std::get<int64_t>(left), b = std::get<int64_t>(right);
            if ((SameText(op, "div") || SameText(op, "mod")) && b == 0)
                throw EInvalid();
            if (op == "+")
                return a + b;
            if (op == "-")
                return a - b;
            if (op == "*")
                return a * b;
            if (SameText(op, "div"))
                return a / b;
            if (SameText(op, "mod"))
                return a % b;
            // Only the shifts remain here. C++ leaves shifting a 64-bit value by a negative count
            // or by more than 63 undefined.
            if (b < 0 || b > 63)
                throw EInvalid();
            // Shifting as unsigned fills with zeros from the left: `(0 - 1) shr 63` is 1, not -1.
            return SameText(op, "shl") ? int64_t(uint64_t(a) << b) : int64_t(uint64_t(a) >> b);
        }
        const auto a = Real(left), b = Real(right);
        // Rejects operands that are no numbers, operators that exist for integers only, such as
        // `div` on a real number, and division by zero.
        if (!a || !b || (op != "+" && op != "-" && op != "*" && op != "/") || (op == "/" && *b == 0))
            throw EInvalid();
        return op == "+" ? *a + *b : op == "-" ? *a - *b : op == "*" ? *a * *b : *a / *b;
    }

    std::string_view FText;
    const TCompileTimeNames& FNames;
    int FDepth;
    size_t FPos = 0;
    std::string_view FToken;
};

}  // namespace

// An empty answer differs from false: it means that the expression was invalid or gave something
// other than a Boolean. A plain `1` is therefore no true condition.
std::optional<bool> EvaluateCondition(std::string_view expression, const TCompileTimeNames& names) {
    try {
        const TValue value = TParser(expression, names, 0).Whole();
        if (const bool* b = std::get_if<bool>(&value))
            return *b;
    } catch (const EInvalid&) {
    } catch (const std::exception&) {  // a number out of range
    }
    return std::nullopt;
}

}  // namespace pellam
