/*
 * Drives the editors, wizards and registrations of one design package through the built design
 * library. Each request is one string whose lines carry the kind of editor, the operation and its
 * arguments, and the answer is a string or an EDesignError. The fixture builds the package, puts
 * it in use and places a gauge on a form; the tests then send requests and read the effect back as
 * properties of the gauges. Wizards turn the direction round: they ask a handler that the test
 * serves for as long as they run.
 */
#include "base/Json.h"
#include "base/Text.h"
#include "design-runtime/DesignRequests.h"
#include "tests/design-runtime/Fixture.h"

namespace design {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// The library of the journeys' gauge package (a property editor, a selection editor, a custom module and two
/// wizards), with a form that holds a gauge.
class DesignEditorsTest : public DesignLibraryTest {
protected:
    // The order matters: the package source is copied before the build reads it, the library is in
    // use before the form is made in it, and Gauge is a handle from that library. The gauge gets
    // the name Gauge21, which is Gauge2 from its class and the number 1, so a second one is
    // Gauge22.
    void SetUp() override {
        DesignLibraryTest::SetUp();
        WriteFile(JoinPath(Packages, "Gauges2.pas"),
                  ReadFile(LINTERA_SOURCE_DIR "/tests/journeys/packages/GaugeEditors/Gauges2.pas"));
        const std::vector<ormic::TDesignUnit> units{
            StandardPackageUnit(), {.Name = "Gauges2", .Directory = Packages, .Package = "Gauges.qpl"}};
        Runtime.Use(Builder.Build(units));
        Form = Runtime.CreateRoot("TForm", "TForm1", &Host);
        Gauge = Runtime.Library().CreateComponent(Form->Handle(), "TGauge2");
    }

    std::string Ask(std::string_view request) const { return Runtime.Library().Request(request); }
    // Puts one part on each line, so that AskKind("SetValue", "Needle") sends PropertyEditor,
    // SetValue, the editor class, Form1.Gauge21, Kind and Needle. Without a value the request
    // still ends in the line break after Kind, which leaves the last part empty.
    std::string AskKind(std::string_view operation, std::string_view value = {}) const {
        return Ask(Concat({"PropertyEditor\n", operation, "\nTGaugeKindProperty\nForm1.Gauge21\nKind\n", value}));
    }

    TDesignRootRef Form;
    THandle Gauge = 0;
};

TEST_F(DesignEditorsTest, APropertyEditorAnswersForTheComponentsPropertyInTheLibrary) {
    EXPECT_EQ(AskKind("Attributes"), "ValueList,Dialog,MultiSelect");
    EXPECT_EQ(AskKind("Value"), "Bar");
    EXPECT_EQ(AskKind("Values"), "Bar\nDial\nNeedle\n");
    AskKind("SetValue", "Needle");
    EXPECT_EQ(Runtime.Library().GetProperty(Gauge, "Kind"), "gkNeedle");
    // Bar is also the value the gauge starts with, so Needle is set first: gkBar afterwards can
    // then only come from Edit.
    AskKind("Edit");
    EXPECT_EQ(Runtime.Library().GetProperty(Gauge, "Kind"), "gkBar");
    // Set on several components, it sets each one's.
    const THandle second = Runtime.Library().CreateComponent(Form->Handle(), "TGauge2");
    Ask("PropertyEditor\nSetValue\nTGaugeKindProperty\nForm1.Gauge21,Form1.Gauge22\nKind\nDial");
    EXPECT_EQ(Runtime.Library().GetProperty(Gauge, "Kind"), "gkDial");
    EXPECT_EQ(Runtime.Library().GetProperty(second, "Kind"), "gkDial");

    // What the editor refuses, and a question that names what is not there, come back as the library's errors.
    const struct {
        std::string request, error;
    } refused[] = {
        {"PropertyEditor\nSetValue\nTGaugeKindProperty\nForm1.Gauge21\nKind\nSquare", "'Square' is no kind of gauge"},
        {"PropertyEditor\nValue\nTNoSuchProperty\nForm1.Gauge21\nKind\n", "There is no property editor TNoSuchProperty"},
        {"PropertyEditor\nValue\nTGaugeKindProperty\nForm1.Gauge99\nKind\n", "There is no designed component Form1.Gauge99"},
        {"PropertyEditor\nSetValue\nTGaugeKindProperty\nForm1.Gauge21,Form1.Gauge99\nKind\nBar", "Form1.Gauge99"},
        {"PropertyEditor\nValue\nTGaugeKindProperty\nForm1.Gauge21\nSpeed\n", "Speed"},
        {"PropertyEditor\nPaint\nTGaugeKindProperty\nForm1.Gauge21\nKind\n", "no operation 'Paint'"},
        {"SelectionEditor\nExecute\nTGaugeSelection\n1\nForm1.Gauge21", "has no verb 1"},
        {"SelectionEditor\nExecute\nTGaugeSelection\n0", "needs a selection"},
        {"PackageWizard\nExecute\nSamples.Nothing", "There is no wizard Samples.Nothing"},
    };
    for (const auto& [request, error] : refused)
        EXPECT_THAT([&] { Ask(request); }, testing::ThrowsMessage<EDesignError>(HasSubstr(error))) << request;
    // The fourth request names a gauge that exists before one that does not, and asks for Bar.
    // Dial is still there, so a request with one bad name changes none of its components.
    EXPECT_EQ(Runtime.Library().GetProperty(Gauge, "Kind"), "gkDial");
}

TEST_F(DesignEditorsTest, ASelectionEditorRunsItsCommandOnTheComponentsNamed) {
    const THandle second = Runtime.Library().CreateComponent(Form->Handle(), "TGauge2");
    EXPECT_EQ(Ask("SelectionEditor\nVerbs\nTGaugeSelection"), "Fill Gauges\n");
    EXPECT_EQ(Ask("SelectionEditor\nUnits\nTGaugeSelection"), "Gauges2\n");
    // Here the components follow the verb's number one to a line, while a property editor takes
    // them as one list with commas.
    Ask("SelectionEditor\nExecute\nTGaugeSelection\n0\nForm1.Gauge21\nForm1.Gauge22");
    EXPECT_EQ(Runtime.Library().GetProperty(Gauge, "Progress"), "100");
    EXPECT_EQ(Runtime.Library().GetProperty(second, "Progress"), "100");
}

TEST_F(DesignEditorsTest, AWizardAsksTheIdeForItsUnitAndItsModuleAndTheModulesRootIsDesigned) {
    std::vector<std::pair<std::string, TStrings>> asked;
    // The handler writes to a local by reference, so serving is stopped by its number before the
    // answers are looked at. It returns an empty answer, which both wizards take without an error.
    const int served = ServeDesignRequests("Wizard", [&](std::string_view operation, const TStrings& args) {
        asked.emplace_back(std::string(operation), args);
        return std::string();
    });
    Ask("PackageWizard\nExecute\nSamples.GaugeUnit");
    Ask("PackageWizard\nExecute\nSamples.GaugeModule");
    StopServingDesignRequests(served);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, "CreateUnit");
    // The interface's length in bytes, then both texts, whose lines come as further arguments.
    const std::string texts = Join(TStrings(asked[0].second.begin() + 1, asked[0].second.end()), "\n");
    // This text is 65 bytes long, so the first argument has to be "65". The length tells where the
    // interface ends, as the texts hold line breaks and a blank line of their own.
    const std::string interfaceText = "uses\n  Gauges2;\n\nfunction NewGauge(AOwner: TComponent): TGauge2;\n";
    EXPECT_EQ(asked[0].second.front(), std::to_string(interfaceText.size()));
    EXPECT_TRUE(texts.starts_with(interfaceText)) << texts;
    EXPECT_THAT(texts, HasSubstr("Result := TGauge2.Create(AOwner);"));
    EXPECT_EQ(asked[1].first, "CreateModule");
    EXPECT_THAT(asked[1].second, ElementsAre("TGaugeModule"));

    // The module's root class is described as a root, and a root of it is made like a data module's.
    const TJsonValue description = ParseJson(Runtime.Library().Describe());
    const TJsonValue* module = nullptr;
    for (const auto& each : description["classes"].Items())
        if (each["name"].Text() == "TGaugeModule")
            module = &each;
    ASSERT_TRUE(module);
    EXPECT_TRUE((*module)["root"].AsBoolean());
    const auto root = Runtime.CreateRoot("TGaugeModule", "TGaugeModule1", nullptr);
    EXPECT_NE(Runtime.Library().CreateComponent(root->Handle(), "TGauge2"), 0u);
}

TEST_F(DesignEditorsTest, ThePackagesTableKeepsWhatItsUnitRegistered) {
    const TJsonValue registrations = ParseJson(Runtime.Library().Registrations());
    // Each call becomes one string: the call, its first class, then editor, type, unit, group, id
    // and page with nothing between them, where a field that the call does not have adds nothing.
    // TGaugeKindPropertyTGaugeKind is thus the editor TGaugeKindProperty and the type TGaugeKind.
    TStrings calls;
    for (const auto& package : registrations["packages"].Items())
        if (package["package"].Text() == "Gauges.qpl")
            for (const auto& call : package["units"].At(0)["calls"].Items())
                calls.push_back(call["call"].Text() + " " + call["classes"].At(0).Text() + " " + call["editor"].Text() +
                                call["type"].Text() + call["unit"].Text() + call["group"].Text() + call["id"].Text() +
                                call["page"].Text());
    EXPECT_THAT(calls, ElementsAre("RegisterComponents TGauge2 Samples", "RegisterPropertyEditor TGauge2 TGaugeKindPropertyTGaugeKind",
                                   "RegisterSelectionEditor TGauge2 TGaugeSelection",
                                   "RegisterCustomModule TGaugeModule TGaugeCustomModuleGauges2",
                                   "GroupDescendentsWith TGauge2 TControl",
                                   "RegisterPackageWizard TGaugeWizard Samples.GaugeUnitGauges",
                                   "RegisterPackageWizard TGaugeModuleWizard Samples.GaugeModuleGauges"));
}

}  // namespace
}  // namespace design
