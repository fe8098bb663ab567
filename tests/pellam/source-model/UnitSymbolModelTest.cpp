#include <gmock/gmock.h>

#include "base/Format.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/semantics/UnitSymbolModel.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

using namespace ormic::insight;
using testing::ElementsAre;

/// Each constant and variable of the model that the unit's own parse gives: part, kind, name, where it is declared,
/// its type (a name, or the text of one written in place) and its value.
TStrings Globals(std::string_view text) {
    auto module = New<TTextModule>(std::string(text), "u.pas");
    auto manager = New<TUnitManager>(module);
    manager->CheckParsed();
    const auto symbol = manager->UnitSymbol();
    if (!symbol)
        return {"no structure"};
    const TCodeUnit model = semantics::ModelOfUnitSymbol(*symbol, true, text, "u.pas");
    TStrings lines;
    auto scope = [&](std::string_view part, const TCodeScope& scope) {
        for (const TCodeSymbol& s : scope.Symbols) {
            if (s.Kind != TSymbolKind::Constant && s.Kind != TSymbolKind::Variable)
                continue;
            const std::string type = s.Type.Inline         ? "(" + s.Type.Inline->Text + ") "
                                     : s.Type.Name.empty() ? std::string()
                                                           : s.Type.Name + " ";
            lines.push_back(Format("%s %s %s %d:%d %s= %s%s", part, s.Kind == TSymbolKind::Constant ? "const" : "var",
                                   s.Name, s.Declared.Line, s.Declared.Column, type, s.Value,
                                   s.ResourceString ? " resourcestring" : ""));
        }
    };
    scope("interface", model.Interface);
    scope("implementation", model.Implementation);
    return lines;
}

TEST(UnitSymbolModel, ConstantsAndVariablesKeepTheirTypesAndValuesAsWritten) {
    EXPECT_THAT(
        Globals("unit U;\n"
                "interface\n"
                "const Max = 10 * 2; Origin: TPoint = (X: 0;\n   Y: 0);\n"
                "resourcestring SHello = 'Hello';\n"
                "var A, B: Classes.TList; Flags: set of 0..7 = [1];\n"
                "implementation\n"
                "threadvar Depth: Integer;\n"
                "end.\n"),
        ElementsAre("interface const Max 3:7 = 10 * 2", "interface const Origin 3:21 TPoint = (X: 0; Y: 0)",
                    "interface const SHello 5:16 = 'Hello' resourcestring", "interface var A 6:5 Classes.TList = ",
                    "interface var B 6:8 Classes.TList = ", "interface var Flags 6:26 (set of 0..7) = [1]",
                    "implementation var Depth 8:11 Integer = "));
}

TEST(UnitSymbolModel, AVariablesDirectivesAreNotPartOfItsType) {
    EXPECT_THAT(Globals("unit U;\n"
                        "interface\n"
                        "var Count: cint; cvar; external;\n"
                        "  Low: Word absolute Count;\n"
                        "  Old: Integer deprecated;\n"
                        "  Handler: function(X: Integer): Integer; cdecl = nil;\n"
                        "  OnIdle: procedure of object;\n"
                        "property Errno: cint read GetErrno write SetErrno;\n"
                        "implementation\n"
                        "end.\n"),
                ElementsAre("interface var Count 3:5 cint = ", "interface var Low 4:3 Word = ",
                            "interface var Old 5:3 Integer = ",
                            "interface var Handler 6:3 (function(X: Integer): Integer) = nil",
                            "interface var OnIdle 7:3 (procedure of object) = ", "interface var Errno 8:10 cint = "));
}

TEST(UnitSymbolModel, AValueIsTheTextThatAMacroStandsIn) {
    EXPECT_THAT(Globals("unit U;\n"
                        "{$macro on}{$define Threads := 2}\n"
                        "interface\n"
                        "const Count = Threads + 1;\n"
                        "implementation\n"
                        "end.\n"),
                ElementsAre("interface const Count 4:7 = Threads + 1"));
}

}  // namespace
}  // namespace pellam
