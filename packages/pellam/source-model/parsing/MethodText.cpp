#include "pellam/source-model/parsing/MethodText.h"

#include "base/Text.h"
#include "pellam/source-model/scanner/Directives.h"
#include "plugin-api/PascalSymbols.h"

namespace pellam {
namespace {

/// With "&" before it if it is reserved, and not one of the words that may stand there.
std::string Escaped(const std::string& name, std::initializer_list<std::string_view> allowed) {
    return IsPascalReservedWord(name) && IndexText(name, allowed) < 0 ? "&" + name : name;
}

bool ShareDeclaration(const TMethodParam& a, const TMethodParam& b) {
    return a.Flags == b.Flags && SameText(a.TypeName, b.TypeName);
}

std::string ModifierText(TParamFlags flags) {
    return Concat({flags.Has(TParamFlag::Var) ? "var " : "", flags.Has(TParamFlag::Const) ? flags.Has(TParamFlag::Reference) ? "constref " : "const " : "",
                   flags.Has(TParamFlag::Out) ? "out " : ""});
}

std::string TypeText(const TMethodParam& param) {
    if (param.TypeName.empty())
        return {};
    if (param.Flags.Has(TParamFlag::Array))
        return ": array of " + Escaped(param.TypeName, {"string", "file", "const"});
    return ": " + Escaped(param.TypeName, {"string", "file"});
}

}  // namespace

std::string_view MethodPrefix(const TMethodRecord& method) {
    constexpr std::string_view Prefixes[] = {
        "procedure",         "function",         "constructor",    "destructor", "class procedure", "class function",
        "class constructor", "class destructor", "class operator", "procedure",  "function",
    };
    return Prefixes[static_cast<size_t>(method.Kind)];
}

std::string WriteParamList(std::span<const TMethodParam> params, TParamText text, char open, char close) {
    if (params.empty())
        return {};
    const bool declare = text == TParamText::Declarations;
    std::string list{open, '|'};
    for (size_t i = 0; i < params.size(); ++i) {
        const TMethodParam& param = params[i];
        const bool isLast = i + 1 == params.size();
        const bool endsGroup = declare && (isLast || !ShareDeclaration(param, params[i + 1]));
        if (declare && (i == 0 || !ShareDeclaration(params[i - 1], param)))
            list += ModifierText(param.Flags);
        list += open == '<' ? Escaped(param.Name, {"string", "constructor"}) : Escaped(param.Name, {});
        if (endsGroup)
            list += TypeText(param);
        if (!isLast)
            list += endsGroup ? ";| " : ",| ";
    }
    return list + close;
}

std::string MethodHeader(const TMethodRecord& method, TUseDirectives useDirectives) {
    std::string header = WriteParamList(method.Params, TParamText::Declarations);
    if (method.HasResult() && !method.ResultType.empty())
        header += ": " + Escaped(method.ResultType, {"string"});
    header += ';';
    if (useDirectives == TUseDirectives::No)
        return header;
    for (int i = 0; i < static_cast<int>(TProcedureDirective::None); ++i)
        if (const auto directive = static_cast<TProcedureDirective>(i); method.Directives.Has(directive))
            header += Concat({"| ", DirectiveName(directive), ";"});
    return header;
}

bool SameFlags(TParamFlags a, TParamFlags b) {
    constexpr TParamFlags Significant{TParamFlag::Var, TParamFlag::Array, TParamFlag::Out};
    return (a & Significant) == (b & Significant);
}

bool SameMethodType(std::string_view type1, std::string_view type2) {
    auto bothAmong = [&](std::initializer_list<std::string_view> synonyms) {
        return IndexText(type1, synonyms) >= 0 && IndexText(type2, synonyms) >= 0;
    };
    return SameText(type1, type2) || bothAmong({"IUnknown", "IInterface"}) || bothAmong({"PChar", "PWideChar"}) ||
           bothAmong({"Char", "WideChar"});
}

}  // namespace pellam
