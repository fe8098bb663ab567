// The resolver's choice among the overloads of a routine by the arguments of a call.
#include <algorithm>
#include <array>

#include "base/Text.h"
#include "pellam/source-model/semantics/Resolver.h"

namespace pellam::semantics {

using namespace ormic::insight;

namespace {

/// What an overload is chosen by of a type. An alias stands for its target's family.
enum class TFamily {
    Unknown,
    Integer,
    Char,
    Boolean,
    Float,
    String,
    Enumeration,
    Set,
    Array,
    Pointer,
    Nil,
    Class,
    ClassRef,
    Record,
    Interface,
    Procedural,
    Variant,
    /// An argument in brackets, `[A, B]`: a set, or the elements of an open array.
    SetConstructor,
    /// A parameter `array of T`.
    OpenArray
};

/// The families of the types that the compiler knows by name, which a unit may declare as aliases of one another.
constexpr std::pair<std::string_view, TFamily> NamedTypes[] = {
    {"Integer", TFamily::Integer},
    {"LongInt", TFamily::Integer},
    {"ShortInt", TFamily::Integer},
    {"SmallInt", TFamily::Integer},
    {"Byte", TFamily::Integer},
    {"Word", TFamily::Integer},
    {"LongWord", TFamily::Integer},
    {"Cardinal", TFamily::Integer},
    {"DWord", TFamily::Integer},
    {"Int64", TFamily::Integer},
    {"QWord", TFamily::Integer},
    {"UInt64", TFamily::Integer},
    {"NativeInt", TFamily::Integer},
    {"NativeUInt", TFamily::Integer},
    {"PtrInt", TFamily::Integer},
    {"PtrUInt", TFamily::Integer},
    {"SizeInt", TFamily::Integer},
    {"SizeUInt", TFamily::Integer},
    {"Int8", TFamily::Integer},
    {"Int16", TFamily::Integer},
    {"Int32", TFamily::Integer},
    {"UInt8", TFamily::Integer},
    {"UInt16", TFamily::Integer},
    {"UInt32", TFamily::Integer},
    {"Char", TFamily::Char},
    {"AnsiChar", TFamily::Char},
    {"WideChar", TFamily::Char},
    {"UnicodeChar", TFamily::Char},
    {"Boolean", TFamily::Boolean},
    {"ByteBool", TFamily::Boolean},
    {"WordBool", TFamily::Boolean},
    {"LongBool", TFamily::Boolean},
    {"Boolean16", TFamily::Boolean},
    {"Boolean32", TFamily::Boolean},
    {"Boolean64", TFamily::Boolean},
    {"Single", TFamily::Float},
    {"Double", TFamily::Float},
    {"Extended", TFamily::Float},
    {"Real", TFamily::Float},
    {"Currency", TFamily::Float},
    {"Comp", TFamily::Float},
    {"string", TFamily::String},
    {"AnsiString", TFamily::String},
    {"ShortString", TFamily::String},
    {"WideString", TFamily::String},
    {"UnicodeString", TFamily::String},
    {"RawByteString", TFamily::String},
    {"UTF8String", TFamily::String},
    {"Variant", TFamily::Variant},
    {"OleVariant", TFamily::Variant},
    {"Pointer", TFamily::Pointer},
};

TFamily NamedFamily(std::string_view name) {
    for (const auto& [named, family] : NamedTypes)
        if (SameIdent(named, name))
            return family;
    return TFamily::Unknown;
}

TFamily KindFamily(TTypeKind kind) {
    switch (kind) {
        case TTypeKind::Ordinal: return TFamily::Integer;
        case TTypeKind::Float: return TFamily::Float;
        case TTypeKind::String: return TFamily::String;
        case TTypeKind::Enumeration: return TFamily::Enumeration;
        case TTypeKind::Set: return TFamily::Set;
        case TTypeKind::Array: return TFamily::Array;
        case TTypeKind::Pointer: return TFamily::Pointer;
        case TTypeKind::ClassRef: return TFamily::ClassRef;
        case TTypeKind::Record:
        case TTypeKind::Object: return TFamily::Record;
        case TTypeKind::Class: return TFamily::Class;
        case TTypeKind::Interface: return TFamily::Interface;
        case TTypeKind::Procedural: return TFamily::Procedural;
        case TTypeKind::Variant: return TFamily::Variant;
        default: return TFamily::Unknown;
    }
}

/// A character literal: one quoted character (`'a'`, `''''`) or one character code (`#13`, `#$0D`).
bool IsCharLiteral(std::string_view text) {
    if (text.size() >= 2 && text.front() == '#')
        return text.find_first_of("#'", 1) == std::string_view::npos;
    return (text.size() == 3 && text[1] != '\'') || text == "''''";
}

bool IsFloatLiteral(std::string_view text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) &&
           text.find_first_of(".eE") != std::string_view::npos;
}

/// Whether the token joins two operands, or stands before one; `comparison` is set for those that give a Boolean.
bool IsOperator(const TSourceTokens& src, const TSourceToken& token, bool& comparison) {
    comparison = false;
    switch (token.Kind) {
        case '+':
        case '-':
        case '*':
        case '/': return true;
        case '=':
        case '<':
        case '>':
        case tk::In: comparison = true; return true;
        case tk::Ident:
        case tk::Keyword: break;
        default: return false;
    }
    const std::string_view word = src.TextOf(token);
    if (WordIs(word, "is")) {
        comparison = true;
        return true;
    }
    return std::ranges::any_of(std::array{"div", "mod", "shl", "shr", "and", "or", "xor", "not"},
                               [&](std::string_view op) { return WordIs(word, op); });
}

bool IsNumeric(TFamily family) {
    return family == TFamily::Integer || family == TFamily::Float;
}

bool IsText(TFamily family) {
    return family == TFamily::String || family == TFamily::Char;
}

bool IsSetLike(TFamily family) {
    return family == TFamily::Set || family == TFamily::SetConstructor;
}

}  // namespace

struct TResolver::TTypeFacts {
    TFamily Family = TFamily::Unknown;
    /// The type itself where it was found.
    const TCodeType* Type = nullptr;
    /// The name that a declaration wrote for it, or the type's own.
    std::string_view Name;
    /// A set, a set constructor or an open array: what its elements are, where that is known.
    TFamily ElementFamily = TFamily::Unknown;
    const TCodeType* ElementType = nullptr;
    std::string_view ElementName;

    TTypeFacts Element() const { return {.Family = ElementFamily, .Type = ElementType, .Name = ElementName}; }
    void SetElement(const TTypeFacts& element) {
        ElementFamily = element.Family;
        ElementType = element.Type;
        ElementName = element.Name;
    }
};

TResolver::TTypeFacts TResolver::FactsOf(const TCodeType* type, std::string_view written) {
    TTypeFacts facts{.Family = NamedFamily(written), .Type = type, .Name = written};
    if (facts.Family != TFamily::Unknown || !type)
        return facts;
    if (type->Symbol) {
        facts.Name = std::string_view(type->Symbol->Name);
        facts.Family = NamedFamily(facts.Name);
    }
    // An alias whose target was not found still names it.
    if (facts.Family == TFamily::Unknown && type->Kind == TTypeKind::Alias)
        facts.Family = NamedFamily(type->Target.Name.str());
    if (facts.Family == TFamily::Unknown)
        facts.Family = KindFamily(type->Kind);
    if (type->Kind == TTypeKind::Set && !type->Target.Empty())
        facts.SetElement(FactsOf(Resolve(type->Target, UnitIn(*type)), std::string_view(type->Target.Name)));
    return facts;
}

std::optional<TResolver::TTypeFacts> TResolver::FactsOfOperation(const std::vector<TScopeEntry>& chain, size_t first,
                                                                 size_t end) {
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    // The operators that join two operands at the outer level; one where no operand stands before it is a sign.
    std::vector<size_t> joins;
    bool operand = false, comparison = false;
    for (size_t j = first, depth = 0; j < end; ++j) {
        const auto k = tokens[j].Kind;
        bool compares = false;
        if (k == '(' || k == '[') {
            ++depth;
        } else if (k == ')' || k == ']') {
            depth -= depth > 0;
        } else if (depth == 0 && IsOperator(src, tokens[j], compares)) {
            if (std::exchange(operand, false))
                joins.push_back(j);
            comparison = comparison || compares;
            continue;
        }
        operand = true;
    }
    if (joins.empty()) {
        // `-Count`, `not Ready`: the operand's own type.
        if (bool compares = false; first + 1 < end && IsOperator(src, tokens[first], compares) && !compares) {
            const TTypeFacts facts = FactsOfArgument(chain, first + 1, end);
            if (IsNumeric(facts.Family) || facts.Family == TFamily::Boolean || facts.Family == TFamily::Variant)
                return TTypeFacts{.Family = facts.Family};
            return TTypeFacts{};
        }
        return std::nullopt;
    }
    if (comparison)
        return TTypeFacts{.Family = TFamily::Boolean};
    TTypeFacts result = FactsOfArgument(chain, first, joins.front());
    for (size_t n = 0; n < joins.size() && result.Family != TFamily::Unknown; ++n) {
        const size_t join = joins[n];
        const TTypeFacts next = FactsOfArgument(chain, join + 1, n + 1 < joins.size() ? joins[n + 1] : end);
        const TFamily a = result.Family, b = next.Family;
        const auto k = tokens[join].Kind;
        const std::string_view word = src.TextOf(tokens[join]);
        const bool bitwise = WordIs(word, "and") || WordIs(word, "or") || WordIs(word, "xor");
        const bool integral = WordIs(word, "div") || WordIs(word, "mod") || WordIs(word, "shl") || WordIs(word, "shr");
        if (IsSetLike(a) && IsSetLike(b) && (k == '+' || k == '-' || k == '*')) {
            // A set with a set, or with the constructor of one, is of the set's type.
            if (a != TFamily::Set)
                result = next;
            continue;
        }
        TFamily family = TFamily::Unknown;
        if (a == TFamily::Variant || b == TFamily::Variant)
            family = TFamily::Variant;
        else if (a == TFamily::Unknown || b == TFamily::Unknown)
            family = TFamily::Unknown;
        else if (k == '/')
            family = IsNumeric(a) && IsNumeric(b) ? TFamily::Float : TFamily::Unknown;
        else if (integral)
            family = a == TFamily::Integer && b == TFamily::Integer ? TFamily::Integer : TFamily::Unknown;
        else if (bitwise)
            family = a == b && (a == TFamily::Boolean || a == TFamily::Integer) ? a : TFamily::Unknown;
        else if (k == '+' && IsText(a) && IsText(b))
            family = TFamily::String;
        else if (IsNumeric(a) && IsNumeric(b))
            family = a == TFamily::Float || b == TFamily::Float ? TFamily::Float : TFamily::Integer;
        result = TTypeFacts{.Family = family};
    }
    return result;
}

TResolver::TTypeFacts TResolver::FactsOfArgument(const std::vector<TScopeEntry>& chain, size_t first, size_t end) {
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    // A signed number; one with a fraction is three tokens to the scanner: `1`, `.` and `5`.
    size_t number = first;
    if (end - first >= 2 && (tokens[first].Kind == '-' || tokens[first].Kind == '+'))
        ++number;
    if (number + 3 == end && tokens[number].Kind == tk::Number && tokens[number + 1].Kind == '.' &&
        tokens[number + 2].Kind == tk::Number)
        return {.Family = TFamily::Float};
    // A character code (`#13`) is a number to the scanner.
    const auto textPart = [&](const TSourceToken& t) {
        return t.Kind == tk::StringLiteral || (t.Kind == tk::Number && src.TextOf(t).starts_with('#'));
    };
    if (number + 1 == end && tokens[number].Kind == tk::Number && !textPart(tokens[number]))
        return {.Family = IsFloatLiteral(src.TextOf(tokens[number])) ? TFamily::Float : TFamily::Integer};
    if (std::all_of(tokens.begin() + ptrdiff_t(first), tokens.begin() + ptrdiff_t(end), textPart))
        return {.Family =
                    end - first == 1 && IsCharLiteral(src.TextOf(tokens[first])) ? TFamily::Char : TFamily::String};
    // `[A, B]`, what its first element is.
    if (tokens[first].Kind == '[' && tokens[end - 1].Kind == ']') {
        size_t close = first;
        for (int depth = 0; close < end; ++close) {
            const auto k = tokens[close].Kind;
            depth += (k == '(' || k == '[') - (k == ')' || k == ']');
            if (depth == 0)
                break;
        }
        if (close + 1 == end) {
            size_t elementEnd = first + 1;
            for (int depth = 0; elementEnd < close; ++elementEnd) {
                const auto k = tokens[elementEnd].Kind;
                if (depth == 0 && (k == ',' || k == tk::DotDot))
                    break;
                depth += (k == '(' || k == '[') - (k == ')' || k == ']');
            }
            TTypeFacts facts{.Family = TFamily::SetConstructor};
            if (elementEnd > first + 1)
                facts.SetElement(FactsOfArgument(chain, first + 1, elementEnd));
            return facts;
        }
    }
    if (auto operation = FactsOfOperation(chain, first, end))
        return *operation;
    // `nil` is a reserved word, True and False are not.
    if (end - first == 1 && (tokens[first].Kind == tk::Ident || tokens[first].Kind == tk::Keyword)) {
        const std::string_view word = src.TextOf(tokens[first]);
        if (WordIs(word, "nil"))
            return {.Family = TFamily::Nil};
        if ((WordIs(word, "True") || WordIs(word, "False")) && Lookup(chain, word).empty())
            return {.Family = TFamily::Boolean};
    }
    const TValue value = Evaluate(chain, first, end);
    if (value.TypeName)
        return {};
    if (TTypeFacts facts = FactsOf(value.Type, {}); facts.Family != TFamily::Unknown)
        return facts;
    // The type is an alias of one that was not found, as `Integer = LongInt` without LongInt: the name that the
    // declaration writes tells it. A call or a cast ends in brackets, which the name stands before.
    size_t nameEnd = end;
    if (tokens[end - 1].Kind == ')') {
        for (int depth = 0; nameEnd > first; --nameEnd) {
            const auto k = tokens[nameEnd - 1].Kind;
            depth += (k == ')') - (k == '(');
            if (depth == 0)
                break;
        }
        --nameEnd;  // onto the opening bracket
    }
    if (nameEnd <= first)
        return {};
    const TValue named = Evaluate(chain, first, nameEnd);
    const TCodeSymbol* symbol = named.Symbol;
    // A cast to a type that the compiler knows without a declaration, as `Char(N)`.
    if (!symbol && nameEnd + 1 < end && nameEnd == first + 1 && tokens[first].Kind == tk::Ident)
        return {.Family = NamedFamily(src.TextOf(tokens[first])), .Name = src.TextOf(tokens[first])};
    if (!symbol)
        return {};
    if (symbol->IsType())
        return nameEnd < end ? FactsOf(named.Type, std::string_view(symbol->Name)) : TTypeFacts{};
    if (symbol->Kind == TSymbolKind::Routine)
        return symbol->Routine ? FactsOf(nullptr, std::string_view(symbol->Routine->Result.Name)) : TTypeFacts{};
    return nameEnd == end ? FactsOf(nullptr, std::string_view(symbol->Type.Name)) : TTypeFacts{};
}

int TResolver::Fit(const TTypeFacts& argument, const TTypeFacts& parameter) {
    constexpr int Exact = 3, Same = 2, Converted = 1, Unknown = 0, None = -1;
    const TFamily from = argument.Family, to = parameter.Family;
    if (from == TFamily::Unknown || to == TFamily::Unknown)
        return Unknown;
    if (to == TFamily::Variant || from == TFamily::Variant)
        return from == to ? Exact : Converted;
    // Brackets make a set, or the elements of an open array, of what their elements fit.
    if (to == TFamily::OpenArray) {
        if (from == TFamily::SetConstructor)
            return Fit(argument.Element(), parameter.Element()) < 0 ? None : Same;
        if (from == TFamily::Array)
            return Same;
        // A text may go to an array of characters.
        return IsText(from) ? Unknown : None;
    }
    if (from == TFamily::SetConstructor) {
        if (to == TFamily::Set)
            return Fit(argument.Element(), parameter.Element()) < 0 ? None : Same;
        return to == TFamily::Array ? Converted : None;
    }
    const bool bothFound = argument.Type && parameter.Type;
    if (from == to) {
        if ((bothFound && argument.Type == parameter.Type) ||
            (!argument.Name.empty() && SameIdent(argument.Name, parameter.Name)))
            return Exact;
        if (!bothFound)
            return Same;
        // Classes meet their descendants; other types of their own, as enumerations and records, only themselves.
        switch (to) {
            case TFamily::Class: return DescendsFrom(argument.Type, parameter.Type) ? Same : None;
            case TFamily::Enumeration:
            case TFamily::Record: return None;
            default: return Same;
        }
    }
    static constexpr std::array<std::pair<TFamily, TFamily>, 3> Conversions{{
        {TFamily::Integer, TFamily::Float},
        {TFamily::Char, TFamily::String},
        {TFamily::Class, TFamily::Interface},
    }};
    if (std::ranges::find(Conversions, std::pair{from, to}) != Conversions.end())
        return Converted;
    if (from == TFamily::Nil) {
        // What is a pointer takes nil as it is; a dynamic array or a string takes it as empty.
        constexpr std::array pointers{TFamily::Pointer, TFamily::Class, TFamily::ClassRef, TFamily::Interface,
                                      TFamily::Procedural};
        if (std::ranges::find(pointers, to) != pointers.end())
            return Same;
        return to == TFamily::Array || to == TFamily::String ? Converted : None;
    }
    return None;
}

const TCodeSymbol* TResolver::OverloadCalled(const std::vector<const TCodeSymbol*>& overloads, int position,
                                             TCallState state) {
    const auto& src = *FUnit.Tokens;
    const auto& tokens = src.Tokens();
    position = std::clamp(position, 0, int(src.Text().size()));
    size_t open = src.TokenAt(position);
    if (open < tokens.size() && tokens[open].Pos == position && IsNameToken(tokens[open].Kind))
        ++open;
    if (open >= tokens.size() || tokens[open].Kind != '(')
        return nullptr;

    // The arguments, each a range of tokens; one not typed yet is empty.
    std::vector<std::pair<size_t, size_t>> arguments;
    const auto ends = [&](size_t j) {
        const auto k = tokens[j].Kind;
        return k == ';' || k == tk::Begin || k == tk::End;
    };
    size_t start = open + 1, j = open + 1;
    for (int depth = 0; j < tokens.size() && !(depth == 0 && ends(j)); ++j) {
        const auto k = tokens[j].Kind;
        if (depth == 0 && (k == ',' || k == ')')) {
            arguments.emplace_back(start, j);
            start = j + 1;
            if (k == ')')
                break;
        } else if (k == '(' || k == '[') {
            ++depth;
        } else if (k == ')' || k == ']') {
            --depth;
        }
    }
    if (j >= tokens.size() || tokens[j].Kind != ')')
        arguments.emplace_back(start, j);  // a call still open
    // An empty call passes none; an argument after a comma that is not typed yet counts, its type not known.
    if (arguments.size() == 1 && arguments.front().first >= arguments.front().second)
        arguments.clear();

    const auto chain = ScopeChain(position, open);
    std::vector<TTypeFacts> passed;
    for (const auto& [first, end] : arguments)
        passed.push_back(first < end ? FactsOfArgument(chain, first, end) : TTypeFacts{});

    const TCodeSymbol* best = nullptr;
    int bestScore = -1;
    for (const TCodeSymbol* overload : overloads) {
        if (!overload || !overload->Routine)
            continue;
        const std::vector<TCodeParam> params = ParamsOf(*overload->Routine, overload->Unit);
        const auto required = std::ranges::count_if(params, [](const TCodeParam& p) { return p.Default.empty(); });
        if (passed.size() > params.size() || (state == TCallState::Whole && std::ssize(passed) < required))
            continue;
        int score = 0;
        for (size_t i = 0; i < passed.size() && score >= 0; ++i) {
            const TCodeParam& param = params[i];
            // An untyped parameter takes anything; an open array, an array or brackets of its elements.
            const std::string_view written = param.Type.Name;
            TTypeFacts wanted =
                param.Type.Empty() ? TTypeFacts{} : FactsOf(Resolve(param.Type, overload->Unit), written);
            if (param.OpenArray && !param.Type.Empty()) {
                const TTypeFacts element = wanted;
                wanted = {.Family = TFamily::OpenArray};
                wanted.SetElement(element);
            }
            const int fit = Fit(passed[i], wanted);
            score = fit < 0 ? -1 : score + fit;
        }
        if (score > bestScore) {
            best = overload;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace pellam::semantics
