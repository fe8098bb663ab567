#pragma once

#include <string>
#include <vector>

#include "base/Format.h"
#include "compiler/insight/CodeSymbols.h"

namespace pellam {

/// Every declaration of a unit's model as a line of text, with what a caller reads of it: where it stands, its type,
/// value and heading, where a routine's body lies and what it declares. Two models that callers cannot tell apart
/// give the same lines, so a check compares the lists and shows the first line that differs.
class TDeclarationModelLines {
public:
    explicit TDeclarationModelLines(const ormic::insight::TCodeUnit& unit) {
        Add(Format("%s %s%s", unit.Name, Spot(unit.Declared),
                   unit.Error.empty() ? "" : " error " + Spot(unit.ErrorAt)));
        Scope("interface", unit.Interface);
        Scope("implementation", unit.Implementation);
    }

    const std::vector<std::string>& Lines() const { return FLines; }

private:
    using TCodeSymbol = ormic::insight::TCodeSymbol;

    static std::string Spot(const ormic::insight::TSourceSpot& spot) { return Format("%d:%d", spot.Line, spot.Column); }

    void Add(std::string line) { FLines.push_back(std::move(line)); }

    void Scope(const std::string& path, const ormic::insight::TCodeScope& scope) {
        for (const auto& used : scope.Uses)
            Add(Format("%s uses %s '%s' %s", path, used.Name, used.InFile, Spot(used.Declared)));
        for (const auto& symbol : scope.Symbols)
            Symbol(path, symbol);
    }

    void Symbol(const std::string& path, const TCodeSymbol& s) {
        const std::string name = path + "." + s.Name;
        Add(Format("%s kind %d at %s visibility %d%s type '%s' value '%s'%s {%s}", name, int(s.Kind), Spot(s.Declared),
                   int(s.Visibility), s.ClassMember ? " class" : "", ormic::insight::TypeText(s.Type), s.Value,
                   s.ResourceString ? " resourcestring" : "", s.Comment));
        if (s.Kind == ormic::insight::TSymbolKind::Property)
            Add(Format("%s read %s write %s stored %s default %s%s", name, s.Reader.str(), s.Writer.str(),
                       s.Stored.str(), s.DefaultValue.str(), s.DefaultProperty ? " default property" : ""));
        if (s.Type.Inline)
            Type(name + ":", *s.Type.Inline);
        if (s.Definition && s.Kind == ormic::insight::TSymbolKind::Type)
            Type(name + "=", *s.Definition);
        if (s.Routine)
            Routine(name, *s.Routine);
    }

    void Type(const std::string& path, const ormic::insight::TCodeType& t) {
        std::string generics;
        for (const auto& param : t.GenericParams)
            generics += param + ",";
        std::string interfaces;
        for (const auto& each : t.Interfaces)
            interfaces += ormic::insight::TypeText(each) + ",";
        std::string ranges;
        for (const auto& range : t.Ranges)
            ranges += range + ",";
        Add(Format("%s kind %d '%s' <%s> ancestor '%s' (%s) helps '%s' target '%s' [%s] %s..%s%s%s%s%s%s%s", path,
                   int(t.Kind), t.Text, generics, ormic::insight::TypeText(t.Ancestor), interfaces,
                   ormic::insight::TypeText(t.HelperFor), ormic::insight::TypeText(t.Target), ranges, t.Low, t.High,
                   t.Abstract ? " abstract" : "", t.Sealed ? " sealed" : "", t.Packed ? " packed" : "",
                   t.Forward ? " forward" : "", t.OfObject ? " of object" : "", t.Reference ? " reference" : ""));
        if (t.Signature)
            Routine(path + "()", *t.Signature);
        for (const auto& member : t.Members)
            Symbol(path, member);
    }

    void Routine(const std::string& path, const ormic::insight::TCodeRoutine& r) {
        Add(Format("%s %s kind %d dispatch %d flags %d%d%d%d%d%d%d%d '%s' '%s' in '%s' implemented %s", path,
                   ormic::insight::SignatureText(r), int(r.Kind), int(r.Dispatch), int(r.Abstract), int(r.Overload),
                   int(r.Reintroduce), int(r.Static), int(r.Inline), int(r.External), int(r.Forward),
                   int(r.ClassMethod), r.CallingConvention, r.Message, r.ClassPath, Spot(r.Implementation)));
        for (const auto& param : r.Params)
            Add(Format("%s param %s mode %d at %s", path, param.Name, int(param.Mode), Spot(param.Declared)));
        Add(Format("%s body %u..%u declarations %u", path, unsigned(r.BodyBegin), unsigned(r.BodyEnd),
                   unsigned(r.DeclBegin)));
        if (r.Locals)
            Scope(path + "/", *r.Locals);
    }

    std::vector<std::string> FLines;
};

/// The first line where two models differ, with the lines of each; empty when they are alike.
inline std::string FirstDifference(const ormic::insight::TCodeUnit& expected, const ormic::insight::TCodeUnit& actual) {
    const auto a = TDeclarationModelLines(expected).Lines(), b = TDeclarationModelLines(actual).Lines();
    const auto [first, second] = std::ranges::mismatch(a, b);
    if (first == a.end() && second == b.end())
        return {};
    return Format("line %d: expected \"%s\", found \"%s\"", int(first - a.begin()) + 1,
                  first == a.end() ? "(nothing)" : *first, second == b.end() ? "(nothing)" : *second);
}

}  // namespace pellam
