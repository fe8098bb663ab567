/*
 * Converts between directive comments and the options of a library or package. ParseDirective
 * splits a comment into its symbol, its parameter and whether it is disabled, and the reading
 * functions store that in the options by the directive's name or toggle letter. PackageDirectives
 * and LibraryDirectives go the other way and make the lines in an order of their own, not that of
 * the source. The options hold a switch's value whether or not it is disabled; the set of disabled
 * letters is kept beside them, and both are needed to write a package's switches back.
 */
#include "pellam/source-model/project/OptionDirectives.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "pellam/source-model/scanner/Directives.h"

namespace pellam {
namespace {

// The toggle letters whose values are more than ON and OFF. TakeSwitch and SwitchDirective both
// treat them apart, and have to agree on what each value means.
constexpr char Alignment = 'A', ReferenceInfo = 'Y', EnumSize = 'Z';
constexpr int DefaultAlignment = 8;

// A comment taken apart. ParseDirective answers one only with its symbol set, so the methods use
// Symbol without a test.
struct TDirective {
    const TDirectiveSymbol* Symbol = nullptr;
    std::string Parameter;
    bool Disabled = false;

    bool Is(std::initializer_list<std::string_view> names) const { return IndexText(Symbol->Ident, names) >= 0; }
    // Whatever is not ON counts as off, a number or a missing parameter too.
    bool IsOn() const { return SameText(Parameter, "ON"); }
    bool LacksParameter() const {
        return Symbol->DirectiveType != TDirectiveType::None && !Symbol->AllowBlank && Parameter.empty();
    }
};

bool IsNameChar(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_';
}

bool IsParameterChar(char c) {
    return IsNameChar(c) || c == '$' || c == '*' || c == '.' || c == '/' || c == '\\';
}

/// Whether a directive's parameter is a switch's value: ON, OFF or a number. Asked of every comment that starts with
/// a blank, it looks at the first character before it compares or converts.
bool IsSwitchValue(std::string_view parameter) {
    if (parameter.empty())
        return false;
    // No switch word is longer than OFF, so the length alone turns down most words before any
    // comparison.
    if (IsAsciiLetter(parameter.front()))
        return parameter.size() <= 3 && IndexText(parameter, {"ON", "OFF"}) >= 0;
    return TryStrToInt(parameter).has_value();
}

/// The parameter as DirectiveParam reads it, where that needs no copy: unquoted.
std::optional<std::string_view> PlainParameter(std::string_view text) {
    // Has to stop at the same characters as DirectiveParam, or ParseDirective could turn down a
    // disabled switch here that the full reading would take. A quoted text is left to that
    // reading.
    text = TrimView(text);
    if (text.starts_with('\''))
        return std::nullopt;
    return text.substr(0, std::ranges::find_if_not(text, IsParameterChar) - text.begin());
}

std::optional<TDirective> ParseDirective(std::string_view comment) {
    const bool disabled = comment.starts_with("{ ");
    if (!disabled && !comment.starts_with("{$"))
        return std::nullopt;
    // Drops the two opening characters and the closing brace: "{$ALIGN 8}" has 10 characters, and
    // the 7 from the third on are "ALIGN 8". The comment must therefore come with its braces.
    const std::string_view body = comment.substr(2, comment.size() - 3);
    const std::string_view name(body.begin(), std::ranges::find_if_not(body, IsNameChar));
    // Only a switch with its value can be disabled: "{ Description follows }" is a comment. Most comments are such,
    // so the value is looked at before the name, and before anything is made of it.
    const std::string_view rest = body.substr(name.size());
    if (const auto plain = PlainParameter(rest); disabled && plain && !IsSwitchValue(*plain))
        return std::nullopt;
    TDirective directive{nullptr, DirectiveParam(rest), disabled};
    // The test above leaves a quoted parameter undecided, so it is made again on the text without
    // its quotes.
    if (disabled && !IsSwitchValue(directive.Parameter))
        return std::nullopt;
    directive.Symbol = FindDirectiveSymbol(name);
    // A symbol without a toggle letter has no disabled form: written with a blank, it is an
    // ordinary comment.
    if (!directive.Symbol || (disabled && !directive.Symbol->ToggleChar))
        return std::nullopt;
    return directive;
}

// The SO and LIB spellings fill the same fields, and LibraryDirectives writes the LIB one for all
// but SONAME. Answers false, with the options untouched, for any other directive.
bool TakeLibraryName(const TDirective& directive, TDirectiveOptions& options) {
    if (directive.Is({"SONAME"}))
        options.SOName = directive.Parameter;
    else if (directive.Is({"SOPREFIX", "LIBPREFIX"}))
        options.SOPrefix = directive.Parameter;
    else if (directive.Is({"SOSUFFIX", "LIBSUFFIX"}))
        options.SOSuffix = directive.Parameter;
    else if (directive.Is({"SOVERSION", "LIBVERSION"}))
        options.SOVersion = directive.Parameter;
    else
        return false;
    return true;
}

void TakeSwitch(const TDirective& directive, char letter, TDirectiveOptions& options) {
    // The lookup makes the entry if there is none, and PackageDirectives writes a switch only
    // where it finds an entry.
    int& value = options.Switches[letter];
    // Alignment turns ON into 8 and OFF into 0, and otherwise takes a number as the enum size
    // does; a parameter that is no number keeps the value held before. Reference info has three
    // values under one letter: 2 for REFERENCEINFO ON, 1 for DEFINITIONINFO ON, 0 for either one
    // off.
    if (letter == Alignment && IndexText(directive.Parameter, {"ON", "OFF"}) >= 0)
        value = directive.IsOn() ? DefaultAlignment : 0;
    else if (letter == Alignment || letter == EnumSize)
        value = StrToIntDef(directive.Parameter, value);
    else
        value = directive.IsOn() * (directive.Is({"REFERENCEINFO"}) ? 2 : 1);
}

// A repeated DEFINE adds to the list, while of the other directives with a parameter the last one
// read counts. An image base that is not a number leaves the one held.
bool TakePackageOption(const TDirective& directive, TDirectiveOptions& options) {
    if (directive.Is({"RUNONLY"}))
        options.RunOnly = true;
    else if (directive.Is({"DESIGNONLY"}))
        options.DesignOnly = true;
    else if (directive.Is({"IMPLICITBUILD"}))
        options.ImplicitBuild = directive.IsOn();
    else if (directive.Is({"IMAGEBASE"}))
        options.ImageBase = StrToIntDef(directive.Parameter, static_cast<int>(options.ImageBase));
    else if (directive.Is({"DESCRIPTION"}))
        options.Description = directive.Parameter;
    else if (directive.Is({"DEFINE"}))
        options.Defines.push_back(directive.Parameter);
    else
        return TakeLibraryName(directive, options);
    return true;
}

std::string Directive(std::string_view name, std::string_view parameter) {
    // A "}" would end the comment early and leave the rest of the value in the source as code.
    if (parameter.find_first_of("}\r\n") != parameter.npos)
        throw Exception(Format("The value of %s cannot hold a \"}\" or a line break", name));
    return Format("{$%s %s}", name, parameter);
}

std::string SwitchDirective(const TDirectiveSymbol& symbol, int value, bool disabled) {
    // The reverse of TakeSwitch: the value, not the symbol, decides which of the two names is
    // written.
    if (symbol.ToggleChar == ReferenceInfo)
        return value == 1 ? "{$DEFINITIONINFO ON}" : value == 2 ? "{$REFERENCEINFO ON}" : "{$REFERENCEINFO OFF}";
    // An alignment of 0 is written as OFF; any other is written as its number, so one read as ON
    // comes back as 8.
    const bool isNumber = symbol.ToggleChar == EnumSize || (symbol.ToggleChar == Alignment && value != 0);
    return Format("{%s%s %s}", disabled ? " " : "$", symbol.Ident,
                  isNumber     ? std::to_string(value)
                  : value == 1 ? "ON"
                               : "OFF");
}

}  // namespace

std::string DirectiveParam(std::string_view text) {
    text = TrimView(text);
    if (text.starts_with('\''))
        return ExtractQuotedStr(text);
    // Ends at the first character that cannot belong to a parameter: " $400000 x" gives "$400000".
    return {text.begin(), std::ranges::find_if_not(text, IsParameterChar)};
}

TDirectiveRead ReadLibraryDirective(std::string_view comment, TDirectiveOptions& options) {
    const auto directive = ParseDirective(comment);
    // A missing parameter is not told apart here: it answers NotAnOption, where
    // ReadPackageDirective answers ParameterMissing.
    return directive && !directive->LacksParameter() && TakeLibraryName(*directive, options)
               ? TDirectiveRead::Taken
               : TDirectiveRead::NotAnOption;
}

bool IsOptionDirective(std::string_view comment) {
    return ParseDirective(comment).has_value();
}

bool IsImageBaseDirective(std::string_view comment) {
    const auto directive = ParseDirective(comment);
    return directive && !directive->Disabled && directive->Is({"IMAGEBASE"});
}

TDirectiveRead ReadPackageDirective(std::string_view comment, TDirectiveOptions& options, TDisabledSwitches& disabled) {
    const auto directive = ParseDirective(comment);
    if (!directive || directive->Is({"R"}))
        return TDirectiveRead::NotAnOption;
    // Tested before anything is stored, so that a directive without its parameter leaves the
    // options as they were.
    if (directive->LacksParameter())
        return TDirectiveRead::ParameterMissing;
    // DEFINITIONINFO shares the letter of REFERENCEINFO, so that the two set one value and the
    // later one wins.
    const char letter = directive->Is({"DEFINITIONINFO"}) ? ReferenceInfo : directive->Symbol->ToggleChar;
    if (!letter)
        return TakePackageOption(*directive, options) ? TDirectiveRead::Taken : TDirectiveRead::NotAnOption;
    TakeSwitch(*directive, letter, options);
    if (directive->Disabled)
        disabled.insert(letter);
    return TDirectiveRead::Taken;
}

TStrings LibraryDirectives(const TDirectiveOptions& options) {
    TStrings lines;
    if (!options.SOName.empty())
        lines.push_back(Directive("SONAME", QuotedStr(options.SOName)));
    // The prefix is optional rather than empty by default: one that is set but empty is still
    // written, while the other names are left out when empty.
    if (options.SOPrefix)
        lines.push_back(Directive("LIBPREFIX", QuotedStr(*options.SOPrefix)));
    if (!options.SOSuffix.empty())
        lines.push_back(Directive("LIBSUFFIX", QuotedStr(options.SOSuffix)));
    if (!options.SOVersion.empty())
        lines.push_back(Directive("LIBVERSION", QuotedStr(options.SOVersion)));
    return lines;
}

TStrings PackageDirectives(const TDirectiveOptions& options, const TDisabledSwitches& disabled, bool statesImageBase) {
    TStrings lines;
    for (const TDirectiveSymbol& symbol : DirectiveSymbols())
        if (const auto found = options.Switches.find(symbol.ToggleChar); found != options.Switches.end())
            lines.push_back(SwitchDirective(symbol, found->second, disabled.contains(symbol.ToggleChar)));
    // Written in hexadecimal: 4194304 becomes $400000, and IsParameterChar lets the "$" through
    // when it is read again.
    if (statesImageBase || options.ImageBase != TDirectiveOptions{}.ImageBase)
        lines.push_back(Format("{$IMAGEBASE $%X}", options.ImageBase));
    if (!options.Description.empty())
        lines.push_back(Directive("DESCRIPTION", QuotedStr(options.Description)));
    std::ranges::copy(LibraryDirectives(options), std::back_inserter(lines));
    if (options.RunOnly)
        lines.emplace_back("{$RUNONLY}");
    if (options.DesignOnly)
        lines.emplace_back("{$DESIGNONLY}");
    // Written for either value, unlike RUNONLY and DESIGNONLY, which stand in the source only when
    // set.
    lines.push_back(Directive("IMPLICITBUILD", options.ImplicitBuild ? "ON" : "OFF"));
    for (const auto& symbol : options.Defines)
        lines.push_back(Directive("DEFINE", symbol));
    return lines;
}

}  // namespace pellam
