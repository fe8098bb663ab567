/*
 * Checks how names for new adapter fields are made, what the verbs of TDesignerFieldsHelper add to
 * an adapter, and that unloading the site registration empties its registries. The helper works
 * from the adapter's AvailableFields, asks through the dialogs that the test answers, and makes
 * its components through a fake designer, whose component list the tests read back. Designers and
 * dialogs are installed for the whole process, so the fixture takes them out again when a test
 * ends. The registration test has no fixture and opens and closes the registries itself.
 */
#include <gmock/gmock.h>

#include "plugin-api/DesignEditors.h"
#include "quenmar/SiteEdit.h"
#include "quenmar/SiteReg.h"
#include "quenmar/WProdReg.h"
#include "quenmar/WSvcReg.h"
#include "tests/quenmar/AnsweredDialogs.h"
#include "tests/support/DesignFakes.h"

namespace quenmar {
namespace {

using namespace testing;
using ::Ref;

// The name is the prefix plus the field, less the characters an identifier cannot hold. The class
// name without its T goes in front when the result would be empty or start with a digit: "1st
// value" gives AdapterField1stvalue, while the accented field gives plain Pris. With no class name
// either, "%%" ends as Field. A taken name is numbered from 2 up, and case does not count: with
// FldName and fldname2 taken, FldName3 comes out.
TEST(FieldNames, AreIdentifiersMadeOfThePrefixAndTheFieldNumberedWhileTaken) {
    const struct {
        std::vector<std::string> taken;
        const char *prefix, *field, *className, *expected;
    } cases[] = {
        {{}, "", "1st value", "TAdapterField", "AdapterField1stvalue"},
        {{"AdapterField1stvalue"}, "", "1st value", "TAdapterField", "AdapterField1stvalue2"},
        {{}, "Fld", "Name", "TAdapterField", "FldName"},
        {{"FldName", "fldname2"}, "Fld", "Name", "TAdapterField", "FldName3"},
        {{}, "", "Pr\xC3\xA9is", "TAdapterField", "Pris"},
        {{}, "", "", "TAdapterField", "AdapterField"},
        {{}, "Fld", "", "", "Fld"},
        {{}, "", "%%", "", "Field"},
    };
    for (const auto& [taken, prefix, field, className, expected] : cases)
        EXPECT_EQ(MakeUniqueFieldName(taken, prefix, field, className), expected) << field;
}

/// Makes components of the described classes, as the design library does.
struct TWebDesigner : fake::TDesigner {
    // The parent and the position asked for are ignored: what is made hangs under the root, so
    // AddRoot has to come first. The class must be one that the installed designers describe, as
    // the result of the look-up is dereferenced.
    Ref<IDesignComponent> CreateComponent(std::string_view className, const Ref<IDesignComponent>&,
                                          const std::optional<TRect>&) override {
        auto made = Add(UniqueName(className), *Designers()->GetClasses()->FindClass(className));
        made->Parent = RootComponent;
        return made;
    }
};

struct FieldsEditor : Test {
    FieldsEditor() {
        auto designers = New<fake::TDesigners>();
        const TStrings field{"TBaseAdapterField", "TAdapterItem", "TComponent"};
        // Both field classes get the same properties, among them FieldName and ParentAdapter,
        // whose values Made() reads back.
        auto described = [&](std::string name) {
            auto description = fake::Described(std::move(name), "", field, false);
            description.Properties = {fake::Prop("FieldName", TPropertyKind::String),
                                      fake::Prop("DisplayLabel", TPropertyKind::String),
                                      fake::Prop("Required", TPropertyKind::Boolean, "Boolean", "False"),
                                      fake::Prop("Index", TPropertyKind::Integer, "Integer"),
                                      fake::Prop("ParentAdapter", TPropertyKind::Class, "TComponent")};
            return description;
        };
        designers->Classes = New<fake::TClasses>(std::vector<TClassDescription>{
            described("TAdapterUserNameField"), described("TAdapterPasswordField"),
            fake::Described("TLoginFormAdapter", "Pagewell", {"TCustomAdapter", "TComponent"}, false)});
        // Has to happen before a verb runs, since CreateComponent looks its classes up through the
        // installed designers and not through the fixture.
        InstallDesigners(designers);
        designer.AddRoot("Home", "TWebPageModule");
        adapter = designer.Add("LoginFormAdapter1", "TLoginFormAdapter", false);
        // One line for each field, as its name and the class to make for it. The order of the
        // lines is the order in which the tests expect the fields to be offered and made.
        adapter->Values["AvailableFields"] = "UserName=TAdapterUserNameField\nPassword=TAdapterPasswordField\n";
    }
    ~FieldsEditor() override { InstallDesigners(nullptr); }
    // Lists the components that name the adapter as their ParentAdapter, in the order they were
    // made, as "component=field". The root and the adapter itself drop out, as they name no such
    // parent.
    TStrings Made() const {
        TStrings names;
        for (const auto& component : designer.Components)
            if (component->Values["ParentAdapter"] == "LoginFormAdapter1")
                names.push_back(component->Name + "=" + component->Values["FieldName"]);
        return names;
    }

    TWebDesigner designer;
    ::Ref<fake::TComponent> adapter;
    TAnsweredDialogs dialogs;
};

// The later tests run verbs by these positions: 0 opens the pick dialog, 1 adds everything at
// once.
TEST_F(FieldsEditor, TheVerbsAreTheAddItemsButTheFirstThenRestoreDefaults) {
    TDesignerFieldsHelper helper(&designer, adapter, TWebItemKind::Fields);
    EXPECT_EQ(helper.VerbCount(), 3);
    EXPECT_THAT((TStrings{helper.Verb(0), helper.Verb(1), helper.Verb(2)}),
                ElementsAre("Add Fields...", "Add All Fields", "Restore Defaults"));
    TDesignerFieldsHelper actions(&designer, adapter, TWebItemKind::Actions);
    EXPECT_EQ(actions.Verb(1), "Add All Actions");
}

TEST_F(FieldsEditor, AddAllFieldsOnAnEmptyAdapterAsksNothingAndNamesEachFieldAfterItsName) {
    // An adapter without fields leaves nothing to keep or replace, so a question here is a
    // failure. The handler still has to return an answer, and Cancel would also leave Made()
    // empty.
    dialogs.Confirm = [](std::string_view) -> TModalResult {
        ADD_FAILURE() << "asked";
        return TModalResult::Cancel;
    };
    TDesignerFieldsHelper(&designer, adapter, TWebItemKind::Fields).ExecuteVerb(1);
    EXPECT_THAT(Made(), ElementsAre("UserName=UserName", "Password=Password"));
    // The designer must hear of the change; how often it does is left open.
    EXPECT_GT(designer.ModifiedCount, 0);
}

// Cancel leaves the adapter alone, No adds just the fields it lacks, and Yes deletes what is there
// and makes the full set. With UserName present, No therefore makes Password alone.
TEST_F(FieldsEditor, AddAllFieldsOnAFilledAdapterKeepsOrReplacesWhatIsThereAsTheUserAnswers) {
    const struct {
        TModalResult answer;
        TStrings made;
        bool deleted;
    } cases[] = {
        {TModalResult::Cancel, {"Existing=UserName"}, false},
        {TModalResult::No, {"Existing=UserName", "Password=Password"}, false},
        {TModalResult::Yes, {"UserName=UserName", "Password=Password"}, true},
    };
    for (const auto& [answer, made, deleted] : cases) {
        // A designer of its own for each answer, because the components made for one would count
        // as already there for the next.
        TWebDesigner fresh;
        fresh.AddRoot("Home", "TWebPageModule");
        auto owner = fresh.Add("LoginFormAdapter1", "TLoginFormAdapter", false);
        owner->Values["AvailableFields"] = adapter->Values["AvailableFields"];
        // Named differently from its field on purpose: "Existing=UserName" in the result means
        // that the component was kept, "UserName=UserName" that it was made anew.
        auto existing = fresh.Add("Existing", "TAdapterUserNameField", false, owner);
        existing->Values["FieldName"] = "UserName";
        existing->Values["ParentAdapter"] = "LoginFormAdapter1";
        std::string asked;
        dialogs.Confirm = [&](std::string_view question) {
            asked = question;
            return answer;
        };
        TDesignerFieldsHelper(&fresh, owner, TWebItemKind::Fields).AddFields(true);
        EXPECT_FALSE(asked.empty());
        TStrings names;
        for (const auto& component : fresh.Components)
            if (component->Values["ParentAdapter"] == "LoginFormAdapter1")
                names.push_back(component->Name + "=" + component->Values["FieldName"]);
        EXPECT_EQ(names, made) << static_cast<int>(answer);
        // The outcome alone would not show how the old component went; the recorded edit actions
        // show that Yes deletes through the designer and that the other answers delete nothing.
        EXPECT_EQ(std::ranges::count(fresh.Actions, TEditAction::Delete) > 0, deleted);
    }
}

TEST_F(FieldsEditor, AddFieldsMakesOnlyWhatTheUserPicksAndCancelMakesNothing) {
    std::vector<std::string> offered;
    dialogs.PickFields = [&](std::string_view caption, const std::vector<TPickItem>& items)
        -> std::optional<std::vector<TPickItem>> {
        EXPECT_EQ(caption, "Add Fields");
        for (const auto& item : items)
            offered.push_back(item.Text);
        // The answer is the offered entry itself, here the last of the two, so Password is made
        // and UserName is not.
        return std::vector<TPickItem>{items.back()};
    };
    TDesignerFieldsHelper helper(&designer, adapter, TWebItemKind::Fields);
    helper.ExecuteVerb(0);
    EXPECT_THAT(offered, ElementsAre("UserName", "Password"));
    EXPECT_THAT(Made(), ElementsAre("Password=Password"));

    // No value stands for Cancel. The adapter already holds Password by now, so an unchanged list
    // shows that the second run made nothing.
    dialogs.PickFields = [](std::string_view, const std::vector<TPickItem>&) { return std::nullopt; };
    helper.ExecuteVerb(0);
    EXPECT_THAT(Made(), ElementsAre("Password=Password"));
}

TEST(SiteRegistration, UnloadingTakesBackEveryWebComponentGroupAndService) {
    InitProducerRegistry();
    RegisterSiteReg();
    // Loading twice must not double anything: five producers are still counted below, and the
    // single DoneSiteReg() has to empty the groups and services.
    RegisterSiteReg();  // loaded a second time
    EXPECT_TRUE(InSameWebComponentGroup("TAdapterField", "TAdapterBooleanField"));
    for (const char* single : {"TAdapterForm", "TAdapterCommandColumn", "TAdapterErrorList"})
        EXPECT_TRUE(std::ranges::any_of(WebComponentGroups(), [&](const TStrings& group) {
            return group == TStrings{single};
        })) << single;
    // Counted before unloading, so that the empty list afterwards proves a removal and not that
    // nothing was ever registered.
    const auto groups = WebComponentGroups().size();
    int producers = 0;
    EnumRegisteredModulePageProducers([&](const TModulePageProducerInfo&) { ++producers; });
    EXPECT_EQ(producers, 5);

    DoneSiteReg();
    EXPECT_GT(groups, 10u);
    EXPECT_THAT(WebComponentGroups(), IsEmpty());
    int services = 0;
    EnumRegisteredWebAppServices([&](const std::string&) { ++services; });
    EXPECT_EQ(services, 0);
    DoneProducerRegistry();
    UnregisterDesignPackage("");
}

}  // namespace
}  // namespace quenmar
