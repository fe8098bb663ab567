#include <gmock/gmock.h>

#include "base/Json.h"
#include "compiler/PascalProperties.h"
#include "tests/support/PropertyDecls.h"

namespace ormic {
namespace {

// A unit's interface as "ppudump -Fj" tells it: a field and a method that properties read, an indexed property, an
// array property, one whose reader lies in another unit, and one that only makes an ancestor's visible.
constexpr std::string_view Dump = R"([{"Name": "Shapes", "Interface": [
  {"Name": "TOther", "Type": "obj", "Fields": [{"Name": "Text", "Type": "prop", "Getter": {"SymId": 1}}]},
  {"Name": "TShape", "Type": "obj", "Fields": [
    {"Name": "FText", "Type": "field", "SymId": 4},
    {"Name": "GetSide", "Type": "proc", "Id": 7, "SymId": 5},
    {"Name": "Text", "Type": "prop", "Getter": {"SymId": 4}, "Params": [], "Index": null},
    {"Name": "Left", "Type": "prop", "Getter": {"Id": 7}, "Index": 2},
    {"Name": "Corners", "Type": "prop", "Getter": {"Id": 7}, "Params": [{"Name": "I"}]},
    {"Name": "Owner", "Type": "prop", "Getter": {"Unit": 3, "Id": 9}},
    {"Name": "Caption", "Type": "prop"}]}]}])";

std::string Declared(std::string_view className, std::string_view property) {
    return Shown(FindPropertyInInterface(ParseJson(Dump), className, property));
}

TEST(PascalProperties, ReadsTheReaderOfACompiledUnitsProperty) {
    const struct {
        std::string_view className, property, expected;
    } cases[] = {
        {"TShape", "Text", "FText"},
        {"tshape", "TEXT", "FText"},  // Pascal names ignore case.
        {"TShape", "Left", "GetSide index 2"},
        {"TShape", "Corners", "GetSide [params]"},
        {"TShape", "Owner", ""},  // read in another unit: named by the ancestor that declares it
        {"TShape", "Caption", ""},
        {"TShape", "FText", "none"},  // a field is no property
        {"TShape", "Missing", "none"},
        {"TMissing", "Text", "none"},
    };
    for (const auto& [className, property, expected] : cases)
        EXPECT_EQ(Declared(className, property), expected) << className << "." << property;
}

}  // namespace
}  // namespace ormic
