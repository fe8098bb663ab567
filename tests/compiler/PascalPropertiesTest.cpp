#include <gmock/gmock.h>

#include "base/Json.h"
#include "compiler/PascalProperties.h"
#include "compiler/insight/CodeSymbols.h"
#include "compiler/ppu/PpuUnit.h"
#include "tests/support/PropertyDecls.h"

namespace ormic {
namespace {

// A unit's interface as "ppudump -Fj" tells it: a field and a method that properties read, an array property, one
// whose reader lies in another unit, and one that only makes an ancestor's visible.
constexpr std::string_view Dump =
    R"([{"Type": "unit", "Name": "Shapes", "Files": [{"Type": "file", "Name": "shapes.pas"}],
 "Interface": [
  {"Type": "obj", "Name": "TOther", "Id": 20, "SymId": 30, "ObjType": "class", "Fields": [
    {"Type": "field", "Name": "FText", "SymId": 31, "VarType": {"Unit": 0, "Id": 10}},
    {"Type": "prop", "Name": "Other", "SymId": 32, "Getter": {"SymId": 31}}]},
  {"Type": "obj", "Name": "TShape", "Id": 0, "SymId": 1, "ObjType": "class", "Fields": [
    {"Type": "proc", "Name": "GetSide", "Id": 7, "SymId": 5, "Options": ["function"], "RetType": {"Unit": 0, "Id": 10},
     "Params": []},
    {"Type": "proc", "Name": "GetCorner", "Id": 8, "SymId": 6, "Options": ["function"],
     "RetType": {"Unit": 0, "Id": 10}, "Params": [{"Type": "param", "Name": "I", "SymId": 9}]},
    {"Type": "field", "Name": "FText", "SymId": 4, "VarType": {"Unit": 0, "Id": 10}},
    {"Type": "prop", "Name": "Text", "SymId": 11, "Getter": {"SymId": 4}, "Setter": null},
    {"Type": "prop", "Name": "Left", "SymId": 12, "Getter": {"Id": 7}, "Setter": null},
    {"Type": "prop", "Name": "Corners", "SymId": 13, "Getter": {"Id": 8},
     "Params": [{"Type": "param", "Name": "I", "SymId": 14}]},
    {"Type": "prop", "Name": "Owner", "SymId": 15, "Getter": {"Unit": 3, "Id": 9}},
    {"Type": "prop", "Name": "Caption", "SymId": 16}]}]}])";

std::string Declared(std::string_view className, std::string_view property) {
    static const std::shared_ptr<insight::TCodeUnit> unit = [] {
        ppu::TPpuUnitReader reader("shapes.ppu", {});
        TJsonReader text(Dump);
        reader.Read(text);
        return reader.Finish([](const std::string&) -> std::shared_ptr<const ppu::TPpuTypeNames> { return nullptr; });
    }();
    EXPECT_TRUE(unit && unit->Error.empty()) << (unit ? unit->Error : "no unit");
    return unit ? Shown(FindPropertyInUnit(*unit, className, property)) : "no unit";
}

TEST(PascalProperties, ReadsTheReaderOfACompiledUnitsProperty) {
    const struct {
        std::string_view className, property, expected;
    } cases[] = {
        {"TShape", "Text", "FText"},   {"tshape", "TEXT", "FText"},  // Pascal names ignore case.
        {"TShape", "Left", "GetSide"}, {"TShape", "Corners", "GetCorner [params]"},
        {"TShape", "Owner", ""},  // read in another unit: named by the ancestor that declares it
        {"TShape", "Caption", ""},     {"TOther", "Other", "FText"},
        {"TShape", "FText", "none"},  // a field is no property
        {"TShape", "Other", "none"},  // another class's
        {"TShape", "Missing", "none"}, {"TMissing", "Text", "none"},
    };
    for (const auto& [className, property, expected] : cases)
        EXPECT_EQ(Declared(className, property), expected) << className << "." << property;
}

}  // namespace
}  // namespace ormic
