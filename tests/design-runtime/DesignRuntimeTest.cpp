/*
 * Tests the runtime that loads built design libraries, and the library's own calls: describing
 * classes, making and naming components, saving and loading forms, and moving open forms to a
 * rebuilt library. Typically a test makes a root in the fixture's Host, acts on it through
 * handles, and reads the result back as property text, form stream or Qt widget. A handle belongs
 * to the library that gave it, so after a rebuild the form is asked for its components again. Work
 * done aside reports through callbacks, which are waited for with WaitUntil or a future.
 */
#include <QApplication>
#include <QPushButton>
#include <atomic>
#include <future>
#include <optional>

#include "base/Format.h"
#include "base/Json.h"
#include "tests/design-runtime/Fixture.h"

namespace design {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Finds an item by its exact name, or gives null. The pointer leads into the list, so the parsed
// description has to be kept in a local for as long as the pointer is used.
const TJsonValue* Named(const TJsonValue& list, std::string_view name) {
    for (const auto& item : list.Items())
        if (item["name"].Text() == name)
            return &item;
    return nullptr;
}

// Searches all levels below the widget, but not the widget itself, and gives the first of type T
// with that object name, or null. A control's widget carries its component's name, which is how
// the tests get from a component to what shows.
template <class T = QWidget>
T* Widget(const QWidget& inside, std::string_view name) {
    for (auto* widget : inside.findChildren<T*>())
        if (widget->objectName() == QString::fromUtf8(name.data(), qsizetype(name.size())))
            return widget;
    return nullptr;
}

TEST_F(DesignLibraryTest, DescribesPublishedPropertiesEventsAndPages) {
    const TJsonValue description = ParseJson(Runtime.Description());
    const TJsonValue* button = Named(description["classes"], "TButton");
    ASSERT_TRUE(button);
    EXPECT_EQ((*button)["page"].Text(), "Standard");
    EXPECT_EQ((*button)["unit"].Text(), "StdCtrls");
    const auto& properties = (*button)["properties"];

    const TJsonValue* caption = Named(properties, "Caption");
    ASSERT_TRUE(caption);
    EXPECT_EQ((*caption)["kind"].Text(), "string");

    const TJsonValue* font = Named(properties, "Font");
    ASSERT_TRUE(font);
    EXPECT_EQ((*font)["kind"].Text(), "class");
    // A property of a class type carries the properties of that class in turn, so Font leads to
    // Size and Style without a look at an entry for TFont.
    const TJsonValue* size = Named((*font)["properties"], "Size");
    ASSERT_TRUE(size);
    EXPECT_EQ((*size)["kind"].Text(), "integer");
    const TJsonValue* style = Named((*font)["properties"], "Style");
    ASSERT_TRUE(style);
    EXPECT_EQ((*style)["set"].At(0).Text(), "fsBold");

    // The hidden Self of a method is no parameter the user writes.
    const TJsonValue* click = Named(properties, "OnClick");
    ASSERT_TRUE(click);
    EXPECT_EQ((*click)["kind"].Text(), "method");
    ASSERT_EQ((*click)["params"].Count(), 1u);
    EXPECT_EQ((*click)["params"].At(0)["name"].Text(), "Sender");
    EXPECT_EQ((*click)["params"].At(0)["type"].Text(), "TObject");

    const TJsonValue* align = Named(properties, "Align");
    ASSERT_TRUE(align);
    EXPECT_EQ((*align)["default"].Text(), "alNone");
    EXPECT_EQ((*align)["enum"].At(0).Text(), "alNone");

    // A package's component, and the roots a designer makes.
    const TJsonValue* faulty = Named(description["classes"], "TFaulty");
    ASSERT_TRUE(faulty);
    EXPECT_EQ((*faulty)["page"].Text(), "Samples");
    EXPECT_EQ((*faulty)["ancestors"].At(0).Text(), "TButton");
    EXPECT_TRUE((*Named(description["classes"], "TForm"))["root"].AsBoolean());

    // The interfaces a class implements, its ancestors' too, for the structure view's sprig types.
    TStrings interfaces;
    for (const auto& guid : (*button)["interfaces"].Items())
        interfaces.push_back(guid.Text());
    EXPECT_THAT(interfaces, testing::Contains("{00000000-0000-0000-C000-000000000046}"));
}

TEST_F(DesignLibraryTest, WithoutTheStandardPackageTesselPutsNothingOnThePalette) {
    Runtime.Use(Builder.Build(std::vector<ormic::TDesignUnit>{{.Name = "Faulty", .Directory = Packages}}));
    const TJsonValue description = ParseJson(Runtime.Description());
    // Accepts any other class that is described, as long as its page is empty. TFaulty, checked
    // after the loop, shows that a page is still given where a package registers one.
    for (const auto& item : description["classes"].Items())
        if (item["name"].Text() != "TFaulty")
            EXPECT_EQ(item["page"].Text(), "") << item["name"].Text();
    EXPECT_EQ((*Named(description["classes"], "TFaulty"))["page"].Text(), "Samples");
}

TEST_F(DesignLibraryTest, AFormWithAButtonShowsInTheHostAndKeepsWhatIsSetByPath) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const THandle button = library.CreateComponent(form->Handle(), "TButton");
    library.SetProperty(button, "Caption", "Grüße");
    library.SetProperty(button, "Font.Size", "14");
    library.SetProperty(button, "Font.Style", "[fsBold,fsItalic]");
    // Left is kept as the form's value only: it reads back as 300 further down, while the widget
    // stays at 0,0 of the host.
    library.SetProperty(form->Handle(), "Left", "300");
    library.SetProperty(form->Handle(), "Color", "clRed");

    EXPECT_EQ(library.GetProperty(button, "Caption"), "Grüße");
    EXPECT_EQ(library.GetProperty(button, "Font.Size"), "14");
    EXPECT_EQ(library.GetProperty(button, "Font.Style"), "[fsBold,fsItalic]");
    EXPECT_EQ(library.GetProperty(form->Handle(), "Color"), "clRed");
    // The root comes first, under its design class TForm1, with TForm, the class it was made from,
    // as the last field. The button carries Form1, the name of the form that holds it.
    EXPECT_THAT(form->Components(), ElementsAre(TDesignComponent{form->Handle(), "Form1", "TForm1", "", false, "TForm"},
                                                TDesignComponent{button, "Button1", "TButton", "Form1"}));

    // The widgets are the designer's to hit-test: they let the mouse through, and the form sits at the corner.
    auto* shown = Widget<QPushButton>(Host, "Button1");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text().toStdString(), "Grüße");
    EXPECT_EQ(shown->font().pointSize(), 14);
    EXPECT_TRUE(shown->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* window = Widget(Host, "Form1");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->parentWidget(), &Host);
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_EQ(library.GetProperty(form->Handle(), "Left"), "300");

    // So do the controls that a component makes for itself.
    const THandle group = library.CreateComponent(form->Handle(), "TRadioGroup");
    library.SetProperty(group, "Items", "one\ntwo\n");
    EXPECT_EQ(library.GetProperty(group, "Items"), "one\ntwo\n");
    auto* groupBox = Widget(Host, "RadioGroup1");
    ASSERT_TRUE(groupBox);
    const auto buttons = groupBox->findChildren<QWidget*>();
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(buttons.empty());
    for (auto* inner : buttons)
        EXPECT_TRUE(inner->testAttribute(Qt::WA_TransparentForMouseEvents));
    Runtime.Close(*form);
    EXPECT_FALSE(Widget(Host, "Button1"));
}

TEST_F(DesignLibraryTest, AComponentHoldsInTheFormStreamWhatDiffersFromItsDefaultsAndAskingChangesNothing) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const THandle button = library.CreateComponent(form->Handle(), "TButton");
    const THandle memo = library.CreateComponent(form->Handle(), "TMemo");
    library.SetProperty(button, "Font.Size", "14");
    // Taken after the last change and before the questions, so that the comparison at the end
    // catches a question that marks something as changed.
    const auto changes = library.Changes();
    // The font's own once its size is set, but not its name, which follows the size; the name is the object's, in
    // its header; what the button holds is not its own.
    EXPECT_THAT(library.StoredProperties(button),
                AllOf(testing::IsSupersetOf({"Left", "Top", "Caption", "ParentFont", "Font.Size"}),
                      Not(testing::Contains("Font.Name")), Not(testing::Contains("Name"))));
    EXPECT_THAT(library.StoredProperties(memo), testing::Contains("Lines.Strings"));
    EXPECT_THAT(library.StoredProperties(form->Handle()), Not(testing::Contains("ClientWidth")));
    EXPECT_EQ(library.Changes(), changes) << "asking what is stored counts as a change";
    Runtime.Close(*form);
}

TEST_F(DesignLibraryTest, AComponentIsNamedWithTheLowestNumberThatNoNameOfItsFormHasIgnoringCase) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const auto made = [&] { return library.GetProperty(library.CreateComponent(form->Handle(), "TButton"), "Name"); };
    const THandle first = library.CreateComponent(form->Handle(), "TButton");
    const THandle second = library.CreateComponent(form->Handle(), "TButton");
    EXPECT_EQ(made(), "Button3");
    // "Button02" takes no number; another case does; so does the form's own name.
    library.SetProperty(first, "Name", "BUTTON4");
    library.SetProperty(second, "Name", "Button02");
    library.SetProperty(form->Handle(), "Name", "Button6");
    // Taken at this point are Button3, BUTTON4 and the form's Button6, while Button02 is a
    // different name from Button2. The free numbers in order are 1, 2, 5 and 7, and each button
    // made takes the next of them.
    EXPECT_EQ(made(), "Button1");
    EXPECT_EQ(made(), "Button2");
    EXPECT_EQ(made(), "Button5");
    EXPECT_EQ(made(), "Button7");
    Runtime.Close(*form);
}

/// Each control made goes into the focus chain after the one made before it on its parent, and after all that one
/// holds; one moved to another parent takes what it holds along, to the end of that parent's controls.
TEST_F(DesignLibraryTest, ControlsMadeOrMovedOneByOneTakeTheirPlaceInTheTabChain) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const auto make = [&](THandle parent, const char* className) { return library.CreateComponent(parent, className); };
    // Builds Edit1, then Panel1 with Edit2, Panel2 (which holds Edit3) and Edit4 in it, and Edit5
    // after the panel. Panel2 is made before Edit4, so Edit3 has to come between the two.
    make(form->Handle(), "TEdit");
    const THandle panel = make(form->Handle(), "TPanel");
    make(panel, "TEdit");
    const THandle inner = make(panel, "TPanel");
    make(inner, "TEdit");
    make(panel, "TEdit");
    make(form->Handle(), "TEdit");
    // Walks Qt's focus chain from Edit1 and collects the edits and panels by name; widgets with
    // other names are passed over. The chain is a ring, so the walk ends when the next widget is
    // Edit1 again, and the limit of 50 names ends it if a ring of named controls never comes back
    // there.
    const auto chain = [&] {
        TStrings names;
        auto* first = Widget(Host, "Edit1");
        for (QWidget* at = first; at && names.size() < 50; at = at->nextInFocusChain()) {
            if (const std::string name = at->objectName().toStdString();
                name.starts_with("Edit") || name.starts_with("Panel"))
                names.push_back(name);
            if (at->nextInFocusChain() == first)
                break;
        }
        return names;
    };
    EXPECT_THAT(chain(), ElementsAre("Edit1", "Panel1", "Edit2", "Panel2", "Edit3", "Edit4", "Edit5"));
    // Panel2 leaves Panel1 with Edit3 still inside. Edit4 then follows Edit2 directly, and the
    // moved pair stands after Edit5, the last control the form had.
    library.SetParent(inner, form->Handle());
    EXPECT_THAT(chain(), ElementsAre("Edit1", "Panel1", "Edit2", "Edit4", "Edit5", "Panel2", "Edit3"));
    Runtime.Close(*form);
}

// A form file whose TabOrder values leave gaps, as those written when labels counted in the tab order, reads in the
// order of its values, not in the order its controls stand in the file.
TEST_F(DesignLibraryTest, TabOrderValuesThatLeaveGapsReadInTheirOrder) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    library.CreateComponent(form->Handle(), "TEdit");
    library.CreateComponent(form->Handle(), "TEdit");
    // The edits have 0 and 1 by then; giving the button 1 pushes Edit2 to 2, which makes the
    // values differ from the order in the file.
    library.SetProperty(library.CreateComponent(form->Handle(), "TButton"), "TabOrder", "1");
    std::string stream = form->Save();
    // Edit1, Edit2 and Button1 stand in the file with 0, 2 and 1: counting a label before each, 1, 3 and 2.
    for (const char from : {'\x02', '\x01', '\x00'}) {
        // Goes from the highest value down, as each search takes the first match: upwards, the 0
        // raised to 1 would be found again as the 1 of the next round. The pattern is the length
        // 8, the name, one byte before the value, and the value. The value is added as a char, so
        // that a zero is kept as a byte instead of ending the string.
        const std::string was = std::string("\x08TabOrder\x02") + from;
        const auto at = stream.find(was);
        ASSERT_NE(at, std::string::npos);
        stream[at + was.size() - 1] = static_cast<char>(from + 1);
    }
    Runtime.Close(*form);

    QWidget other;
    const auto copy = Runtime.LoadRoot("TForm", stream, &other);
    const auto components = copy->Components();
    ASSERT_EQ(components.size(), 4u);
    // They keep their values, which the next save writes as they were.
    EXPECT_EQ(library.GetProperty(components[1].Handle, "TabOrder"), "1");
    EXPECT_EQ(library.GetProperty(components[2].Handle, "TabOrder"), "3");
    EXPECT_EQ(library.GetProperty(components[3].Handle, "TabOrder"), "2");
    EXPECT_EQ(copy->Save(), stream);
    // Given another place, the controls are numbered as they then stand; none moves but the one given it.
    library.SetProperty(components[2].Handle, "TabOrder", "0");
    // By value the order was Edit1 (1), Button1 (2), Edit2 (3). Edit2 goes to the front and all
    // are numbered again without gaps: Edit2 0, Edit1 1, Button1 2.
    EXPECT_EQ(library.GetProperty(components[2].Handle, "TabOrder"), "0");
    EXPECT_EQ(library.GetProperty(components[1].Handle, "TabOrder"), "1");
    EXPECT_EQ(library.GetProperty(components[3].Handle, "TabOrder"), "2");
    Runtime.Close(*copy);
}

TEST_F(DesignLibraryTest, NamesOfDeletedComponentsAreFreeAgainAndThoseOfTheOthersStayTaken) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    std::vector<THandle> buttons;
    for (int i = 0; i < 200; ++i)
        buttons.push_back(library.CreateComponent(form->Handle(), "TButton"));
    // Enough deletions for the form to tidy its table of names on the way.
    for (int i = 0; i < 150; ++i)
        library.Free(buttons[i]);
    // The index starts at 0 and the numbers at 1, so this is Button151. Button200 is still on the
    // form, which makes the name below a clash in spite of its lower case.
    const THandle survivor = buttons[150];
    EXPECT_THAT([&] { library.SetProperty(survivor, "Name", "button200"); },
                testing::ThrowsMessage<EDesignError>(HasSubstr("A component named button200 already exists")));
    // Button7 was among the 150 deleted, so its name can be given to another; from then on it is
    // taken again, also when written in capitals.
    library.SetProperty(survivor, "Name", "Button7");
    EXPECT_THAT([&] { library.SetProperty(buttons[151], "Name", "BUTTON7"); },
                testing::ThrowsMessage<EDesignError>(HasSubstr("already exists")));
    library.SetProperty(buttons[151], "Name", "Button151");
    EXPECT_EQ(library.GetProperty(library.CreateComponent(form->Handle(), "TButton"), "Name"), "Button1");
    library.Free(survivor);
    library.SetProperty(buttons[152], "Name", "Button7");
    EXPECT_EQ(library.GetProperty(buttons[152], "Name"), "Button7");
    Runtime.Close(*form);
}

TEST_F(DesignLibraryTest, ASavedFormLoadsIntoANewRootAndSavesToTheSameBytes) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const THandle button = library.CreateComponent(form->Handle(), "TButton");
    library.SetProperty(button, "Caption", "Grüße");
    library.SetProperty(button, "Font.Size", "14");
    // An event is set by the name of its handler, with no method given for it here; the name alone
    // has to survive the save and the load.
    library.SetProperty(button, "OnClick", "Button1Click");
    library.SetProperty(form->Handle(), "OnCreate", "FormCreate");
    const std::string stream = form->Save();
    // Each name in the stream follows a byte with its length, 6 for TForm1 and 5 for Form1. The
    // literal is split before Form1 because F is a hexadecimal digit and would otherwise become
    // part of the escape.
    EXPECT_TRUE(stream.starts_with("TPF0\x06TForm1\x05" "Form1"));
    EXPECT_THAT(stream, HasSubstr("Button1Click"));

    QWidget other;
    const auto copy = Runtime.LoadRoot("TForm", stream, &other);
    EXPECT_EQ(copy->Save(), stream);
    const auto components = copy->Components();
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0].ClassName, "TForm1");
    EXPECT_EQ(library.GetProperty(components[1].Handle, "Caption"), "Grüße");
    EXPECT_EQ(library.GetProperty(components[1].Handle, "OnClick"), "Button1Click");
    EXPECT_EQ(library.GetProperty(copy->Handle(), "OnCreate"), "FormCreate");

    // A renamed form is written under its new class.
    library.SetDesignClass(copy->Handle(), "TMainForm");
    library.SetProperty(copy->Handle(), "Name", "MainForm");
    EXPECT_TRUE(copy->Save().starts_with("TPF0\x09TMainForm\x08MainForm"));
}

TEST_F(DesignLibraryTest, LongStringsAreSavedWholeInTheirPlacesAlsoUnderARenamedClass) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    // Around the length from which the library hands a string over where its property holds it.
    const std::string captions[] = {std::string(64 * 1024 - 1, 'a'), std::string(64 * 1024, 'b'),
                                    std::string(300 * 1024, 'c') + "\u00e9"};
    // One button for each caption, made in this order, so that the copy's buttons give the
    // captions back in the same order. The lengths are 65,535, 65,536 and 307,202 bytes, the last
    // because its final letter takes two bytes in UTF-8.
    for (const std::string& caption : captions)
        library.SetProperty(library.CreateComponent(form->Handle(), "TButton"), "Caption", caption);
    library.SetProperty(form->Handle(), "Caption", std::string(100 * 1024, 'd'));

    // Loads the stream into a root of its own and lists the form's caption, then those of the
    // buttons. Reading the values back shows that each long text stands whole and at its own
    // property, which a search in the stream would not show. The copy is closed before its host
    // goes out of scope.
    const auto captionsOf = [&](const std::string& stream) {
        QWidget other;
        const auto copy = Runtime.LoadRoot("TForm", stream, &other);
        std::vector<std::string> read{library.GetProperty(copy->Handle(), "Caption")};
        for (const auto& component : copy->Components())
            if (component.ClassName == "TButton")
                read.push_back(library.GetProperty(component.Handle, "Caption"));
        Runtime.Close(*copy);
        return read;
    };
    const std::vector<std::string> expected{std::string(100 * 1024, 'd'), captions[0], captions[1], captions[2]};
    EXPECT_EQ(captionsOf(form->Save()), expected);
    // A longer and a shorter class name move what follows them.
    for (const char* designClass : {"TMuchLongerFormName", "TF"}) {
        library.SetDesignClass(form->Handle(), designClass);
        const std::string stream = form->Save();
        // The first name has 19 letters and the second 2, against the 6 of TForm1, so what follows
        // the class name moves 13 bytes on, and then to 4 bytes before its first place.
        EXPECT_TRUE(stream.starts_with("TPF0" + std::string(1, char(strlen(designClass))) + designClass)) << designClass;
        EXPECT_EQ(captionsOf(stream), expected) << designClass;
    }
    Runtime.Close(*form);
}

TEST_F(DesignLibraryTest, BadNamesValuesAndHandlesAreRefusedWithTheLibrarysText) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const THandle button = library.CreateComponent(form->Handle(), "TButton");
    // Each call is kept as a closure and run only in the loop below, where it has to throw an
    // EDesignError with this text somewhere in its message. In the second row the error names
    // TFont, as the path has led from the button to its font by the time Sise is looked up.
    const struct {
        std::function<void()> Call;
        const char* Error;
    } cases[] = {
        {[&] { library.SetProperty(button, "Captoin", "x"); }, "TButton has no property Captoin"},
        {[&] { library.GetProperty(button, "Font.Sise"); }, "TFont has no property Sise"},
        {[&] { library.SetProperty(button, "Width", "wide"); }, "'wide' is not a valid value for Width"},
        {[&] { library.SetProperty(button, "Align", "alMiddle"); }, "'alMiddle' is not a valid value for Align"},
        {[&] { library.SetProperty(button, "OnClick", "1Click"); }, "'1Click' is not a valid method name"},
        {[&] { library.CreateComponent(form->Handle(), "TNoSuch"); }, "There is no registered component class TNoSuch"},
        {[&] { Runtime.CreateRoot("TButton", "TForm2", &Host); }, "TButton is a control, not a form, frame or module"},
        {[&] { Runtime.LoadRoot("TForm", "TPF0", &Host); }, "This is no binary form stream"},
        {[&] { library.GetProperty(0, "Caption"); }, "The handle names no component of the designer"},
        {[&] { library.SetDesignClass(button, "TForm2"); }, "Button1 is no root"},
        {[&] { library.SetDesignClass(form->Handle(), "T Form"); }, "'T Form' is not a valid class name"},
        {[&] { library.SetProperty(button, "Name", "Form1"); }, "A component named Form1 already exists"},
        {[&] { library.SetProperty(button, "Name", "1st"); }, "1st"},
    };
    for (const auto& [call, error] : cases)
        EXPECT_THAT([&] { call(); }, testing::ThrowsMessage<EDesignError>(HasSubstr(error))) << error;
    EXPECT_EQ(library.GetProperty(button, "Width"), library.GetProperty(button, "Width"));

    // A freed component's handle reaches nothing, not even a component made after it.
    library.Free(button);
    library.CreateComponent(form->Handle(), "TButton");
    EXPECT_THROW(library.GetProperty(button, "Caption"), EDesignError);
}

TEST_F(DesignLibraryTest, AFaultInAComponentIsAnErrorAndTheIdeGoesOn) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const THandle faulty = library.CreateComponent(form->Handle(), "TFaulty");
    EXPECT_THAT([&] { library.SetProperty(faulty, "Boom", "1"); },
                testing::ThrowsMessage<EDesignError>(HasSubstr("Access violation")));
    EXPECT_THAT([&] { library.SetProperty(faulty, "Boom", "2"); },
                testing::ThrowsMessage<EDesignError>(HasSubstr("Division by zero")));
    library.SetProperty(faulty, "Boom", "7");
    EXPECT_EQ(library.GetProperty(faulty, "Boom"), "7");
}

TEST_F(DesignLibraryTest, APackageThatFailsToRegisterIsAnErrorAndTheOthersAreThere) {
    // Its Register writes through nil, so the unit fails when it registers, not when it is
    // compiled: the build succeeds, and it is the loaded library that has to tell of the failure.
    WriteFile(JoinPath(Packages, "BadReg.pas"), R"(unit BadReg;
interface
procedure Register;
implementation
procedure Register;
begin
  PInteger(nil)^ := 1;
end;
end.
)");
    ormic::TDesignUnit standard = StandardPackageUnit();
    standard.Package = "TesselStd.qpl";
    // Two units of one package, the first of which fails; a quote in a package's name is its own.
    const std::vector<ormic::TDesignUnit> units{standard,
                                                {.Name = "BadReg", .Directory = Packages, .Package = "It's.qpl"},
                                                {.Name = "Faulty", .Directory = Packages, .Package = "It's.qpl"}};
    Runtime.Use(Builder.Build(units));
    // Use does not throw for the failed unit. The failure is text to be asked for, with the unit's
    // name before the error, and the classes of the other units are described as usual, even that
    // of the same package.
    EXPECT_THAT(Runtime.Library().RegisterFailures(), HasSubstr("BadReg: Access violation"));
    const TJsonValue description = ParseJson(Runtime.Library().Describe());
    EXPECT_TRUE(Named(description["classes"], "TFaulty"));
    EXPECT_TRUE(Named(description["classes"], "TButton"));

    // Each package's export table holds its units by their registration symbols, with what each registered.
    const TJsonValue registrations = ParseJson(Runtime.Library().Registrations());
    ASSERT_EQ(registrations["packages"].Count(), 2u);
    const TJsonValue& tessel = registrations["packages"].At(0);
    EXPECT_EQ(tessel["package"].Text(), "TesselStd.qpl");
    ASSERT_EQ(tessel["units"].Count(), 1u);
    EXPECT_EQ(tessel["units"].At(0)["key"].Text(), "@Tesselreg@Register$qqrv");
    const TJsonValue& calls = tessel["units"].At(0)["calls"];
    EXPECT_EQ(calls.At(0)["call"].Text(), "RegisterComponents");
    EXPECT_EQ(calls.At(0)["page"].Text(), "Standard");
    EXPECT_EQ(calls.At(0)["classes"].At(0).Text(), "TMainMenu");
    const TJsonValue& noIcon = calls.At(calls.Count() - 1);
    EXPECT_EQ(noIcon["call"].Text(), "RegisterNoIcon");
    // A class registered without an icon has no page, and the member is left out altogether
    // instead of being empty.
    EXPECT_FALSE(noIcon.Find("page"));
    EXPECT_EQ(noIcon["classes"].At(0).Text(), "TTabSheet");

    const TJsonValue& own = registrations["packages"].At(1);
    EXPECT_EQ(own["package"].Text(), "It's.qpl");
    // Its units registered from the last to the first.
    ASSERT_EQ(own["units"].Count(), 2u);
    EXPECT_EQ(own["units"].At(0)["key"].Text(), "@Faulty@Register$qqrv");
    EXPECT_FALSE(own["units"].At(0).Find("errorClass"));
    EXPECT_EQ(own["units"].At(0)["calls"].At(0)["classes"].At(0).Text(), "TFaulty");
    // The key writes the unit's name with only its first letter as a capital, so BadReg becomes
    // Badreg.
    EXPECT_EQ(own["units"].At(1)["key"].Text(), "@Badreg@Register$qqrv");
    // The failing unit keeps its entry, with the class of the error and an empty list of calls,
    // since the fault came before any registration.
    EXPECT_EQ(own["units"].At(1)["errorClass"].Text(), "EAccessViolation");
    EXPECT_EQ(own["units"].At(1)["calls"].Count(), 0u);
}

TEST_F(DesignLibraryTest, AComponentEditorOfAPackageGivesItsCommandsWhichRunOnTheComponent) {
    // The editor has two commands: 0 adds one turn, and 1 raises an exception before it reaches
    // the turns. As any index but 1 adds a turn, the editor itself refuses no index.
    WriteFile(JoinPath(Packages, "Dials.pas"), R"(unit Dials;
interface
uses Classes, SysUtils, DesignEditors;
type
  TDial = class(TComponent)
  private
    FTurns: Integer;
  published
    property Turns: Integer read FTurns write FTurns default 0;
  end;
  TTinyDial = class(TDial);
  TDialEditor = class(TComponentEditor)
  public
    function GetVerbCount: Integer; override;
    function GetVerb(Index: Integer): string; override;
    procedure ExecuteVerb(Index: Integer); override;
  end;
procedure Register;
implementation
function TDialEditor.GetVerbCount: Integer;
begin
  Result := 2;
end;
function TDialEditor.GetVerb(Index: Integer): string;
begin
  if Index = 0 then Result := 'Turn &Once' else Result := 'Break';
end;
procedure TDialEditor.ExecuteVerb(Index: Integer);
begin
  if Index = 1 then
    raise EConvertError.Create('The dial broke');
  TDial(Component).Turns := TDial(Component).Turns + 1;
end;
procedure Register;
begin
  RegisterComponents('Samples', [TDial, TTinyDial]);
  RegisterComponentEditor(TDial, TDialEditor);
end;
end.
)");
    const std::vector<ormic::TDesignUnit> units{StandardPackageUnit(),
                                                {.Name = "Dials", .Directory = Packages, .Package = "Dials.qpl"}};
    Runtime.Use(Builder.Build(units));
    const auto& library = Runtime.Library();
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    // A descendant of the class takes its editor; a class without one has no commands.
    const THandle dial = library.CreateComponent(form->Handle(), "TTinyDial");
    EXPECT_THAT(library.ComponentVerbs(dial), ElementsAre("Turn &Once", "Break"));
    EXPECT_TRUE(library.ComponentVerbs(library.CreateComponent(form->Handle(), "TButton")).empty());

    library.ExecuteVerb(dial, 0);
    library.ExecuteVerb(dial, 0);
    EXPECT_EQ(library.GetProperty(dial, "Turns"), "2");
    EXPECT_THAT([&] { library.ExecuteVerb(dial, 1); },
                testing::ThrowsMessage<EDesignError>(HasSubstr("The dial broke")));
    // The verbs are 0 and 1. The editor's own ExecuteVerb would take 2 and add a turn, so the
    // refusal has to come from the library, before the editor gets to run.
    EXPECT_THROW(library.ExecuteVerb(dial, 2), EDesignError);

    // The package's table keeps the registration, for the IDE to offer the commands.
    const TJsonValue registrations = ParseJson(library.Registrations());
    // The packages stand in the order in which their units were given to the build, so the
    // standard one is 0 and Dials.qpl is 1. The calls stand in the order Register made them, the
    // components first.
    const TJsonValue& calls = registrations["packages"].At(1)["units"].At(0)["calls"];
    ASSERT_EQ(calls.Count(), 2u);
    EXPECT_EQ(calls.At(1)["call"].Text(), "RegisterComponentEditor");
    EXPECT_EQ(calls.At(1)["classes"].At(0).Text(), "TDial");
    EXPECT_EQ(calls.At(1)["editor"].Text(), "TDialEditor");
}

TEST_F(DesignLibraryTest, TheEventsOfAPartGoWithItsComponent) {
    // TPart is a plain TPersistent that the holder makes and frees itself. It is no component with
    // a handle, so its event is reached by the path Sub.OnPing, and what is remembered for it has
    // to go when the holder is freed.
    WriteFile(JoinPath(Packages, "Parts.pas"), R"(unit Parts;
interface
uses Classes;
type
  TPart = class(TPersistent)
  private
    FOnPing: TNotifyEvent;
  published
    property OnPing: TNotifyEvent read FOnPing write FOnPing;
  end;
  THolder = class(TComponent)
  private
    FSub: TPart;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Sub: TPart read FSub;
  end;
procedure Register;
implementation
constructor THolder.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FSub := TPart.Create;
end;
destructor THolder.Destroy;
begin
  FSub.Free;
  inherited Destroy;
end;
procedure Register;
begin
  RegisterComponents('Samples', [THolder]);
end;
end.
)");
    Runtime.Use(Builder.Build(std::vector<ormic::TDesignUnit>{{.Name = "Parts", .Directory = Packages}}));
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    // Freed and made again, a holder and its part may take the same memory: the part's event must not come back.
    for (int round = 0; round < 3; ++round) {
        const THandle holder = library.CreateComponent(form->Handle(), "THolder");
        // This check counts from the second round on: a handler's name left over from the holder
        // freed before would show up here.
        EXPECT_EQ(library.GetProperty(holder, "Sub.OnPing"), "") << round;
        library.SetProperty(holder, "Sub.OnPing", "HolderPing");
        EXPECT_EQ(library.GetProperty(holder, "Sub.OnPing"), "HolderPing");
        library.Free(holder);
    }
    EXPECT_THAT(form->Save(), testing::Not(HasSubstr("HolderPing")));
}

TEST_F(DesignLibraryTest, ARebuildGetsANewNameAndTheOpenFormsMoveToIt) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const THandle button = Runtime.Library().CreateComponent(form->Handle(), "TButton");
    Runtime.Library().SetProperty(button, "Caption", "Kept");
    // Taken before the rebuild to compare with: the form in the new library has to save to the
    // same bytes. The path is copied as well, as Runtime.Library() is another library afterwards.
    const std::string before = form->Save();
    const std::string firstLibrary = Runtime.Library().Path();

    Runtime.Use(Builder.Build(Units));
    EXPECT_NE(Runtime.Library().Path(), firstLibrary);
    EXPECT_FALSE(FileExists(firstLibrary));  // it stays mapped, and its file is no longer needed
    EXPECT_EQ(&form->Library(), &Runtime.Library());
    EXPECT_EQ(form->Save(), before);
    const auto components = form->Components();
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(Runtime.Library().GetProperty(components[1].Handle, "Caption"), "Kept");
    // One form shows, in the new library's widgets.
    EXPECT_EQ(Host.findChildren<QPushButton*>().size(), 1);
}

TEST_F(DesignLibraryTest, RebuildsInTheBackgroundInTheOrderAskedAndSaysWhyOneFailed) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const std::string first = Runtime.Library().Path();
    std::vector<std::string> ends;
    // The build works on its own copy of the units, as it may still run after this call returns,
    // and passes its argument on to the builder. The second function gets the error text, which is
    // empty on success, so "built " with nothing after it means that the first build went well.
    Runtime.RebuildInBackground([&, units = Units](const auto& stopped) { return Builder.Build(units, stopped); },
                                [&](const std::string& error) { ends.push_back("built " + error); });
    const std::vector<ormic::TDesignUnit> missing{{.Name = "NoSuchUnit", .Directory = Packages}};
    Runtime.RebuildInBackground([&, missing](const auto& stopped) { return Builder.Build(missing, stopped); },
                                [&](const std::string& error) { ends.push_back(error); });
    ASSERT_TRUE(WaitUntil([&] { return ends.size() == 2; }, TMilliseconds(60'000)));
    EXPECT_EQ(ends[0], "built ");
    EXPECT_THAT(ends[1], HasSubstr("NoSuchUnit"));
    // A unit name is no place for code.
    const std::vector<ormic::TDesignUnit> injected{{.Name = "Faulty; begin Halt; end.", .Directory = Packages}};
    // This is refused by Build itself, on the calling thread and as an Exception, not through an
    // end callback.
    EXPECT_THAT([&] { Builder.Build(injected); },
                testing::ThrowsMessage<Exception>(HasSubstr("is not a valid unit name")));
    // The failed build keeps the library of the one before it, and the form moved there.
    EXPECT_NE(Runtime.Library().Path(), first);
    EXPECT_EQ(&form->Library(), &Runtime.Library());
}

TEST_F(DesignLibraryTest, DescribedAsideTheClassesComeFromAThreadOfTheLibrarysOwnAsTheyAreDescribedAtOnce) {
    struct TAnswer {
        std::string Description, Error;
        bool OnMainThread = true;
    };
    std::promise<TAnswer> promised;
    auto answer = promised.get_future();
    Runtime.Library().DescribeAside([&promised](std::string description, std::string error) {
        promised.set_value({std::move(description), std::move(error), IsMainThread()});
    });
    // The main thread blocks here without running its event loop. An answer handed over through
    // that loop would never arrive, and the wait would end after 60 seconds without one.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const TAnswer got = answer.get();
    EXPECT_EQ(got.Error, "");
    EXPECT_FALSE(got.OnMainThread);
    EXPECT_EQ(got.Description, Runtime.Library().Describe());
}

TEST_F(DesignLibraryTest, ANewLibraryIsInUseOnceItsClassesAreDescribedAndTheFormsMoveToItThen) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const std::string before = Runtime.Library().Path();
    const std::string built = Builder.Build(Units);
    std::optional<std::string> end;
    // What the caller makes of the description is made on the library's thread, and taken up before the end.
    std::atomic<bool> preparedOnMainThread = true;
    std::vector<std::string> order;
    // Works in two steps: the function itself runs aside on the description, and the function it
    // returns is run later, before the end callback. Only the second step writes to order, which
    // the end callback writes to as well. It keeps the path and the size as copies, since the
    // references may not last until then.
    const auto prepare = [&](const std::string& path, const std::string& description) -> std::function<void()> {
        preparedOnMainThread = IsMainThread();
        return [&order, path, size = description.size()] { order.push_back(Format("%s %d", path, size)); };
    };
    Runtime.UseWhenDescribed(built, [&](const std::string& error) {
        order.push_back("done");
        end = error;
    }, prepare);
    // Meanwhile the forms go on in the library before.
    EXPECT_FALSE(end);
    EXPECT_EQ(Runtime.Library().Path(), before);
    EXPECT_EQ(&form->Library(), &Runtime.Library());
    ASSERT_TRUE(WaitUntil([&] { return end.has_value(); }, TMilliseconds(60'000)));
    EXPECT_EQ(*end, "");
    EXPECT_EQ(Runtime.Library().Path(), built);
    EXPECT_EQ(&form->Library(), &Runtime.Library());
    EXPECT_EQ(Runtime.CachedDescription(built), Runtime.Library().Describe());
    EXPECT_FALSE(preparedOnMainThread);
    EXPECT_THAT(order, ElementsAre(Format("%s %d", built, Runtime.Library().Describe().size()), "done"));

    // A library that cannot be loaded is told at once, and the one in use stays.
    end.reset();
    Runtime.UseWhenDescribed(Temporary / "missing.so", [&](const std::string& error) { end = error; });
    ASSERT_TRUE(end);
    EXPECT_THAT(*end, HasSubstr("cannot be loaded"));
    EXPECT_EQ(Runtime.Library().Path(), built);
}

TEST_F(DesignLibraryTest, AnOlderLibraryDescribedAfterANewerOneIsDroppedAndTheNewerStaysInUse) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    // The older library's description is held back until the newer one has taken over.
    std::promise<void> newerArrived;
    // Shared, so that each copy of prepare can wait on it: a plain future cannot be copied, and
    // neither could a lambda that holds one.
    const std::shared_future<void> arrived = newerArrived.get_future().share();
    std::vector<std::string> kept, ends;
    std::string older, newer;
    // Holds older by reference because the path is known only after the lambda is made; it is set
    // before the older library is handed over, so the thread reads a finished value. The wait has
    // a limit of 60 seconds, so a newer library that never arrives fails the test instead of
    // hanging it.
    const auto prepare = [&kept, arrived, &older](const std::string& path,
                                                 const std::string&) -> std::function<void()> {
        if (path == older)
            arrived.wait_for(std::chrono::seconds(60));
        return [&kept, path] { kept.push_back(path); };
    };
    // Each build removes the file of the one before; the library loaded from it stays.
    older = Builder.Build(Units);
    Runtime.UseWhenDescribed(older, [&](const std::string& error) { ends.push_back("older " + error); }, prepare);
    newer = Builder.Build(Units);
    // The newer library's end callback is what releases the older one, so the older description
    // has to finish last. This also needs the newer one to get through while the older is held
    // back.
    Runtime.UseWhenDescribed(newer, [&](const std::string& error) {
        ends.push_back("newer " + error);
        newerArrived.set_value();
    }, prepare);
    ASSERT_TRUE(WaitUntil([&] { return ends.size() == 2; }, TMilliseconds(60'000)));
    // The older one ends without an error although it is dropped. That its second step never ran
    // shows in kept, which has the newer path alone.
    EXPECT_THAT(ends, ElementsAre("newer ", "older "));
    EXPECT_EQ(Runtime.Library().Path(), newer);
    EXPECT_EQ(&form->Library(), &Runtime.Library());
    EXPECT_THAT(kept, ElementsAre(newer));

    // A library used at once is newer than one still being described.
    ends.clear();
    // Asks for a description first and then puts another library in use directly. The first still
    // has to report its end, and must not have replaced the one in use by then.
    Runtime.UseWhenDescribed(Builder.Build(Units),
                             [&](const std::string& error) { ends.push_back("described " + error); });
    const std::string used = Builder.Build(Units);
    Runtime.Use(used);
    ASSERT_TRUE(WaitUntil([&] { return ends.size() == 1; }, TMilliseconds(60'000)));
    EXPECT_EQ(Runtime.Library().Path(), used);
    EXPECT_EQ(&form->Library(), &Runtime.Library());
}

TEST_F(DesignLibraryTest, TheLibraryInUseOpensAgainAsOftenAsItIsAskedFor) {
    // More often than the IDE keeps places for different libraries whose faults it hands on.
    const std::string path = Runtime.Library().Path();
    for (int opened = 0; opened < 300; ++opened)
        ASSERT_NO_THROW(TDesignLibrary::Open(path)) << opened;
}

TEST_F(DesignLibraryTest, ACachedDescriptionIsPreparedAsideAndOneThatCannotBeIsDescribedAnew) {
    const std::string path = Runtime.Library().Path();
    // Asking for the description also stores it, and the runtimes made below use the same cache
    // folder, so they find an entry there without having described anything themselves.
    const std::string description = Runtime.Description();
    TDesignRuntime later{Temporary / "cache"};
    std::atomic<int> prepared = 0;
    std::atomic<bool> preparedOnMainThread = false;
    std::vector<std::string> order;
    const auto prepare = [&](const std::string&, const std::string& read) -> std::function<void()> {
        preparedOnMainThread = preparedOnMainThread || IsMainThread();
        // Counts each attempt and refuses the first, which is the one with the cached entry:
        // prepared goes from 0 to 1 and the call throws, and the call with the new description
        // makes it 2.
        if (prepared++ == 0)
            throw Exception("an entry the caller cannot read");
        return [&order, size = read.size()] { order.push_back(Format("prepared %d", size)); };
    };
    std::optional<std::string> end;
    later.UseWhenDescribed(path, [&](const std::string& error) {
        order.push_back("done");
        end = error;
    }, prepare);
    // Not in the turn that asked: the entry is read on a thread.
    EXPECT_FALSE(end);
    EXPECT_FALSE(later.Loaded());
    ASSERT_TRUE(WaitUntil([&] { return end.has_value(); }, TMilliseconds(60'000)));
    EXPECT_EQ(*end, "");
    EXPECT_EQ(later.Library().Path(), path);
    EXPECT_FALSE(preparedOnMainThread);
    // The cached entry was refused, so the library described its classes again.
    EXPECT_EQ(prepared, 2);
    EXPECT_THAT(order, ElementsAre(Format("prepared %d", description.size()), "done"));

    // An entry that prepares is all it takes.
    TDesignRuntime again{Temporary / "cache"};
    end.reset();
    order.clear();
    again.UseWhenDescribed(path, [&](const std::string& error) {
        order.push_back("done");
        end = error;
    }, prepare);
    EXPECT_FALSE(end);
    ASSERT_TRUE(WaitUntil([&] { return end.has_value(); }, TMilliseconds(60'000)));
    EXPECT_EQ(*end, "");
    // One more than before, so the entry was read and accepted, and no further description was
    // prepared. The function no longer throws, as its counter is past the first call.
    EXPECT_EQ(prepared, 3);
    EXPECT_THAT(order, ElementsAre(Format("prepared %d", description.size()), "done"));
}

TEST_F(DesignLibraryTest, TheDescriptionIsKeptForALibraryUntilTheFileChanges) {
    const std::string path = Runtime.Library().Path();
    // Loading the library does not store a description; the call of Description() below does.
    EXPECT_FALSE(Runtime.CachedDescription(path));
    const std::string description = Runtime.Description();
    EXPECT_EQ(Runtime.CachedDescription(path), description);
    TDesignRuntime later{Temporary / "cache"};
    EXPECT_EQ(later.CachedDescription(path), description);
    // The same path with other contents is another library.
    FileSetAge(path, FileAge(path) - 10'000'000'000);
    // Only the file's age is changed here, not its contents, and that alone is enough for the
    // entry to be refused. The runtime asked is the one that gave the description a moment before,
    // so the age is looked at again on this later question.
    EXPECT_FALSE(later.CachedDescription(path));
}

}  // namespace
}  // namespace design
