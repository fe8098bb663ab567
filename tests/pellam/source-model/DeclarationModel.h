/*
 * Flattens a parsed unit into lines of text so that two models can be compared as lists of
 * strings. Three forms are made: a full dump in model order, a sorted list of types with their
 * members, and a sorted list of methods whose implementations are known. In the first two, a
 * symbol leads to its inline type, its definition and its routine, a type leads back to its
 * members, and the path grows with each step. FirstDifference builds the full dump for both units
 * and reports the first line at which they part.
 */
#pragma once

#include <algorithm>
#include <functional>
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
    explicit TDeclarationModelLines(const ormic::insight::TCodeUnit& unit) : FUnit(unit) {
        // Only the place of an error is written, not its text, so units that fail at the same spot
        // with different messages give the same line. A unit Big declared at 1:9 that fails at 7:3
        // gives "Big 1:9 error 7:3".
        Add(Format("%s %s%s", unit.Name, Spot(unit.Declared),
                   unit.Error.empty() ? "" : " error " + Spot(unit.ErrorAt)));
        Scope("interface", unit.Interface);
        Scope("implementation", unit.Implementation);
    }

    // The list is complete once the constructor returns. The reference is good only as long as
    // this object, so a caller that makes a temporary must copy the list in the same expression.
    const std::vector<std::string>& Lines() const { return FLines; }

private:
    using TCodeSymbol = ormic::insight::TCodeSymbol;

    static std::string Spot(const ormic::insight::TSourceSpot& spot) { return Format("%d:%d", spot.Line, spot.Column); }

    void Add(std::string line) { FLines.push_back(std::move(line)); }

    // Lines keep the order of the scope, uses before symbols, and nothing is sorted here: the same
    // declarations in another order count as a difference. Besides the unit's two sections this
    // also writes a routine's locals.
    void Scope(const std::string& path, const ormic::insight::TCodeScope& scope) {
        for (const auto& used : scope.Uses)
            Add(Format("%s uses %s '%s' %s", path, used.Name, used.InFile, Spot(used.Declared)));
        for (const auto& symbol : scope.Symbols)
            Symbol(path, symbol);
    }

    void Symbol(const std::string& path, const TCodeSymbol& s) {
        const std::string name = path + "." + s.Name;
        Add(Format("%s kind %d at %s visibility %d%s type '%s' value '%s'%s {%s}", name, int(s.Kind), Spot(s.Declared),
                   int(s.Visibility), s.ClassMember ? " class" : "", ormic::insight::TypeText(s.Type), s.Value(),
                   s.ResourceString ? " resourcestring" : "", s.Comment()));
        if (s.Kind == ormic::insight::TSymbolKind::Property)
            Add(Format("%s read %s write %s stored %s default %s%s", name, s.Property().Reader.str(), s.Property().Writer.str(),
                       s.Property().Stored.str(), s.Property().DefaultValue.str(), s.DefaultProperty ? " default property" : ""));
        // Only a type held inline is descended into; a type that is merely referred to appears as
        // the text that TypeText gives on the line above.
        if (s.Type.Inline)
            Type(name + ":", *s.Type.Inline);
        if (s.Definition && s.Kind == ormic::insight::TSymbolKind::Type)
            Type(name + "=", *s.Definition);
        if (s.Routine)
            Routine(name, *s.Routine);
    }

    void Type(const std::string& path, const ormic::insight::TCodeType& t) {
        // Each item of the three lists ends with a comma, so an empty list gives "" while a list
        // of one empty item gives ",", and the two stay distinct.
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
                   ormic::insight::TypeText(t.HelperFor), ormic::insight::TypeText(t.Target), ranges, t.Low.str(), t.High.str(),
                   t.Abstract ? " abstract" : "", t.Sealed ? " sealed" : "", t.Packed ? " packed" : "",
                   t.Forward ? " forward" : "", t.OfObject ? " of object" : "", t.Reference ? " reference" : ""));
        if (t.Signature)
            Routine(path + "()", *t.Signature);
        for (const auto& member : t.Members)
            Symbol(path, member);
    }

    // Serves both declared routines and the signatures of types. The eight flags are digits in the
    // order of the arguments, so a routine that is only Overload and Static shows 01010000; a flag
    // added in the middle shifts the others.
    void Routine(const std::string& path, const ormic::insight::TCodeRoutine& r) {
        Add(Format("%s %s kind %d dispatch %d flags %d%d%d%d%d%d%d%d '%s' '%s' in '%s' implemented %s", path,
                   ormic::insight::SignatureText(r, &FUnit), int(r.Kind), int(r.Dispatch), int(r.Abstract), int(r.Overload),
                   int(r.Reintroduce), int(r.Static), int(r.Inline), int(r.External), int(r.Forward),
                   int(r.ClassMethod), r.CallingConvention(), r.Message(), r.ClassPath(), Spot(r.Implementation)));
        for (const auto& param : ormic::insight::ParamsOf(r, &FUnit))
            Add(Format("%s param %s mode %d at %s", path, param.Name.str(), int(param.Mode), Spot(param.Declared)));
        Add(Format("%s body %u..%u declarations %u", path, unsigned(r.BodyBegin), unsigned(r.BodyEnd),
                   unsigned(r.DeclBegin)));
        // Locals go back through Scope, so nested routines and local types are written to any
        // depth, each under its parent's path.
        if (r.Locals)
            Scope(path + "/", *r.Locals);
    }

    // Held by reference and read while the constructor runs, when signatures and parameters are
    // resolved against the unit.
    const ormic::insight::TCodeUnit& FUnit;
    std::vector<std::string> FLines;
};

/// The types of a unit's model and what completion reads of them, one line each: their kinds, ancestors, targets,
/// bounds and headings, and their members with their kinds, places, visibilities, types, values, accessors and
/// headings. A hint's text, comments, parameters' defaults, where bodies lie and what they declare are left out, and so
/// is the calling convention of a procedural type. Sorted, for overloads
/// and enumeration values may come in another order.
inline std::vector<std::string> TypeModelLines(const ormic::insight::TCodeUnit& unit) {
    using namespace ormic::insight;
    std::vector<std::string> lines;
    auto spot = [](const TSourceSpot& at) { return Format("%d:%d", at.Line, at.Column); };
    // Declared empty ahead of the lambdas because symbol and type call each other. They capture it
    // by reference, and it must be assigned before the first symbol is visited, since calling an
    // empty std::function throws.
    std::function<void(const std::string&, const TCodeType&)> type;
    // Parameters are written out here rather than through SignatureText, which keeps defaults out
    // of the line. The flag digits are five, without Inline, External and Forward: Overload with
    // Static gives 01010.
    auto routine = [&](const std::string& path, const TCodeRoutine& r, bool procedural) {
        std::string params;
        for (const TCodeParam& param : ParamsOf(r, &unit))
            params += Format("%d %s: %s%s; ", int(param.Mode), param.Name.str(), param.OpenArray ? "array of " : "",
                             TypeText(param.Type));
        lines.push_back(Format("%s (%s): %s kind %d dispatch %d flags %d%d%d%d%d '%s'", path, params,
                               TypeText(r.Result), int(r.Kind), int(r.Dispatch), int(r.Abstract), int(r.Overload),
                               int(r.Reintroduce), int(r.Static), int(r.ClassMethod),
                               procedural ? "" : r.CallingConvention()));
    };
    auto symbol = [&](const std::string& path, const TCodeSymbol& s) {
        const std::string name = path + "." + s.Name;
        lines.push_back(Format("%s kind %d at %s visibility %d%s type '%s' value '%s'", name, int(s.Kind),
                               spot(s.Declared), int(s.Visibility), s.ClassMember ? " class" : "", TypeText(s.Type),
                               s.Value()));
        if (s.Kind == TSymbolKind::Property)
            lines.push_back(Format("%s read %s write %s stored %s default %s%s", name, s.Property().Reader.str(), s.Property().Writer.str(),
                                   s.Property().Stored.str(), s.Property().DefaultValue.str(), s.DefaultProperty ? " default property" : ""));
        if (s.Type.Inline)
            type(name + ":", *s.Type.Inline);
        if (s.Definition && s.Kind == TSymbolKind::Type)
            type(name + "=", *s.Definition);
        if (s.Routine)
            routine(name, *s.Routine, false);
    };
    type = [&](const std::string& path, const TCodeType& t) {
        std::string generics, interfaces, ranges;
        for (const auto& param : t.GenericParams)
            generics += param + ",";
        for (const auto& each : t.Interfaces)
            interfaces += TypeText(each) + ",";
        for (const auto& range : t.Ranges)
            ranges += range + ",";
        // Packed is not written here, unlike in the full dump, so types that differ in that alone
        // give equal lines.
        lines.push_back(Format("%s kind %d <%s> ancestor '%s' (%s) helps '%s' target '%s' [%s] %s..%s%s%s%s%s%s", path,
                               int(t.Kind), generics, TypeText(t.Ancestor), interfaces, TypeText(t.HelperFor),
                               TypeText(t.Target), ranges, t.Low.str(), t.High.str(), t.Abstract ? " abstract" : "",
                               t.Sealed ? " sealed" : "", t.Forward ? " forward" : "", t.OfObject ? " of object" : "",
                               t.Reference ? " reference" : ""));
        if (t.Signature)
            routine(path + "()", *t.Signature, true);
        for (const auto& member : t.Members)
            symbol(path, member);
    };
    // At the top level only types and enumeration values start a walk; a unit's own variables,
    // constants and routines give no line. Members of a type are all visited, whatever their kind.
    for (const auto* scope : {&unit.Interface, &unit.Implementation})
        for (const TCodeSymbol& s : scope->Symbols)
            if (s.Kind == TSymbolKind::Type || s.Kind == TSymbolKind::EnumValue)
                symbol(scope == &unit.Interface ? "interface" : "implementation", s);
    // Sorting keeps duplicates, so a declaration that one model holds twice still makes the lists
    // differ in length. The order is that of text: "10:1" comes before "9:1".
    std::ranges::sort(lines);
    return lines;
}

/// The methods of a unit's types whose implementations the model knows, one line each: with the class path that the
/// implementation names and where its heading names it. Sorted.
inline std::vector<std::string> MethodImplementationLines(const ormic::insight::TCodeUnit& unit) {
    using namespace ormic::insight;
    std::vector<std::string> lines;
    // The function calls itself for nested types through its own captured variable, so it must not
    // outlive this scope.
    std::function<void(const std::string&, const TCodeType&)> type = [&](const std::string& path, const TCodeType& t) {
        for (const TCodeSymbol& member : t.Members) {
            if (member.Routine && member.Routine->Implementation.Known()) {
                std::string params;
                // The parameters tell overloads of one name apart on their lines.
                for (const TCodeParam& param : ParamsOf(*member.Routine, &unit))
                    params += Format("%d %s: %s; ", int(param.Mode), param.Name.str(), TypeText(param.Type));
                lines.push_back(Format("%s.%s at %d:%d (%s) in '%s' implemented %d:%d", path, member.Name.view(),
                                       member.Declared.Line, member.Declared.Column, params, member.Routine->ClassPath(),
                                       member.Routine->Implementation.Line, member.Routine->Implementation.Column));
            }
            // The path is made of type names alone, with no section in front: a method Add of
            // TItem inside TBox starts its line with "TBox.TItem.Add".
            if (member.IsType() && member.Definition)
                type(path + "." + member.Name, *member.Definition);
        }
    };
    for (const auto* scope : {&unit.Interface, &unit.Implementation})
        for (const TCodeSymbol& s : scope->Symbols)
            if (s.IsType() && s.Definition)
                type(s.Name, *s.Definition);
    std::ranges::sort(lines);
    return lines;
}

/// The first line where two models differ, with the lines of each; empty when they are alike.
inline std::string FirstDifference(const ormic::insight::TCodeUnit& expected, const ormic::insight::TCodeUnit& actual) {
    // Declared as values, not references, so both lists are copied before the temporaries that own
    // them go.
    const auto a = TDeclarationModelLines(expected).Lines(), b = TDeclarationModelLines(actual).Lines();
    // Stops at the first unequal pair or at the end of the shorter list, so lists of different
    // lengths need no check beforehand.
    const auto [first, second] = std::ranges::mismatch(a, b);
    if (first == a.end() && second == b.end())
        return {};
    return Format("line %d: expected \"%s\", found \"%s\"", int(first - a.begin()) + 1,
                  first == a.end() ? "(nothing)" : *first, second == b.end() ? "(nothing)" : *second);
}

}  // namespace pellam
