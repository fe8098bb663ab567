/*
 * Checks the pure functions behind the new-component wizard, which propose a class name and a unit
 * name and list the possible ancestors; no dialog or service is needed.
 */
#include <gmock/gmock.h>

#include "pellam/packages/creators/NewComponentWizard.h"

namespace pellam {
namespace {

TEST(NewComponent, TheProposedClassIsTheFirstFreeNumberAfterTheAncestors) {
    // Counting starts after the ancestor's own number: "TLabel9" gives "TLabel10" although
    // "TLabel1" is free.
    const TStrings taken = {"TButton [StdCtrls]", "TButton1", "tbutton2", "TButton3", "TEdit"};
    const struct {
        std::string_view ancestor, proposed;
    } cases[] = {
        {"TButton [StdCtrls]", "TButton4"},  // 1 to 3 are in use, whatever their case
        {"TButton3", "TButton4"},
        {"TEdit", "TEdit1"},
        {"TLabel9", "TLabel10"},
    };
    for (const auto& [ancestor, proposed] : cases)
        EXPECT_EQ(ProposeComponentName(ancestor, taken), proposed) << ancestor;
}

// The prefix goes in either case, but "T" would leave nothing and so stays; an empty class gives
// an empty name, without the extension.
TEST(NewComponent, TheUnitLosesTheClassPrefixButNotAOneLetterName) {
    EXPECT_EQ(ProposeUnitName("TFoo", ".pas"), "Foo.pas");
    EXPECT_EQ(ProposeUnitName("tfoo", ".pas"), "foo.pas");
    EXPECT_EQ(ProposeUnitName("T", ".pas"), "T.pas");
    EXPECT_EQ(ProposeUnitName("Gauge", ".pas"), "Gauge.pas");
    EXPECT_EQ(ProposeUnitName("", ".pas"), "");
}

TEST(NewComponent, OnlyComponentsAreAncestorsSortedByName) {
    std::vector<TClassDescription> classes(4);
    classes[0] = {.Name = "TPersistent", .UnitName = "Classes"};
    classes[1] = {.Name = "TEdit", .UnitName = "StdCtrls", .Ancestors = {"TWinControl", "TControl", "TComponent"}};
    classes[2] = {.Name = "TComponent", .UnitName = "Classes", .Ancestors = {"TPersistent"}};
    classes[3] = {.Name = "Tbutton", .UnitName = "StdCtrls", .Ancestors = {"TComponent"}};
    // TPersistent is left out, being neither TComponent nor descended from it. The order ignores
    // case: by character code "Tbutton" would come after "TComponent".
    EXPECT_THAT(ComponentRows(classes),
                testing::ElementsAre(TStrings{"Tbutton", "StdCtrls"}, TStrings{"TComponent", "Classes"},
                                     TStrings{"TEdit", "StdCtrls"}));
}

}  // namespace
}  // namespace pellam
