/*
 * Checks what design packages register with the form designer: component, property and selection
 * editors, categories, sprigs, design units and custom modules. Registrations go under the package
 * named in Host->Package, lookups then choose among them by class, type and name, and
 * UnregisterDesignPackage takes a package's own away again. Small editors and rows that carry a
 * tag let a test see which registration was chosen. The registries are global, so the package name
 * has to be set before registering, and callbacks that refer to a test's locals must not be used
 * after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Files.h"
#include "form-designer/properties/PropCategories.h"
#include "form-designer/properties/PropCollection.h"
#include "form-designer/properties/PropKinds.h"
#include "form-designer/sprigs/Sprigs.h"
#include "tests/form-designer/properties/OfferedDialogs.h"
#include "tests/support/DesignRegistries.h"

using testing::ElementsAre;

namespace {

/// A component editor of one verb, which counts its runs.
class TVerbEditor : public TComponentEditor {
public:
    // The counter belongs to the caller and has to outlive the editor, which is made anew at each
    // lookup.
    TVerbEditor(Ref<IDesignComponent> component, Ref<IDesigner> designer, std::string verb, int* runs)
        : TComponentEditor(std::move(component), std::move(designer)), FVerb(std::move(verb)), FRuns(runs) {}
    int GetVerbCount() override { return 1; }
    // Any index but 0 goes to the base class, which refuses it with EListError.
    std::string GetVerb(int index) override { return index == 0 ? FVerb : TComponentEditor::GetVerb(index); }
    // An index other than 0 is handed to the base class first, so a run that it refuses by
    // throwing is not counted.
    void ExecuteVerb(int index) override {
        if (index != 0)
            TComponentEditor::ExecuteVerb(index);
        ++*FRuns;
    }

private:
    std::string FVerb;
    int* FRuns;
};

/// A row that says which registration made it.
struct TTaggedRow : IProperty {
    TTaggedRow(std::string name, std::string tag) : Name(std::move(name)), Tag(std::move(tag)) {}
    std::string GetName() override { return Name; }
    TPropertyAttributes GetAttributes() override { return TPropertyAttribute::ReadOnly; }
    // The tag takes the place of a value, so a test reads from the row which registration it came
    // from.
    std::optional<std::string> GetEditValue() override { return Tag; }
    std::string Name, Tag;
};

// The factory keeps its own copy of the tag, since it is called long after this function has
// returned. The row takes the name of the property it is made for, so it is still found by that
// name.
TPropertyEditorFactory Tagged(std::string tag) {
    return [tag](const TPropertyEditorSite& site) -> Ref<IProperty> {
        return New<TTaggedRow>(site.Description.Name, tag);
    };
}

/// A selection editor that asks for units, filters rows and takes keys, as the tests set it up.
class TTestSelectionEditor : public TSelectionEditor, public ISelectionPropertyFilter, public ISelectionMessage {
public:
    // Filtered and Keys point to lists owned by the test. Filtered may be null, but Keys has to be
    // set wherever TakesKey can match, because it is written to without a check.
    struct TBehaviour {
        TStrings Units;
        /// Removed from the rows; a synthetic row of this name goes in at place 1.
        std::string Hide, Insert;
        /// The class names of the selections it filtered.
        TStrings* Filtered = nullptr;
        TKey TakesKey = 0;
        TStrings* Keys = nullptr;
    };
    TTestSelectionEditor(Ref<IDesigner> designer, TBehaviour behaviour)
        : TSelectionEditor(std::move(designer)), FBehaviour(std::move(behaviour)) {}

    int GetVerbCount() override { return 1; }
    std::string GetVerb(int) override { return "Check Selection"; }
    // Passes the units on as they stand, empty and repeated ones included; sorting those out is
    // left to the caller.
    void RequiresUnits(const TGetStrProc& proc) override {
        for (const auto& unit : FBehaviour.Units)
            proc(unit);
    }
    // The selection must not be empty, as its first object's class is recorded. Hiding comes
    // before inserting, so the inserted row is never removed by the same call, and its place is
    // counted in the shortened list. It goes in at place 1, or at place 0 when no rows are left.
    void FilterProperties(const TPersistentList& selection, TIPropertyArray& properties) override {
        if (FBehaviour.Filtered)
            FBehaviour.Filtered->push_back(selection.front()->GetClassName());
        if (!FBehaviour.Hide.empty())
            std::erase_if(properties, [&](const auto& row) { return row->GetName() == FBehaviour.Hide; });
        if (!FBehaviour.Insert.empty())
            properties.insert(properties.begin() + std::min<ptrdiff_t>(1, ptrdiff_t(properties.size())),
                              New<TTaggedRow>(FBehaviour.Insert, "synthetic"));
    }
    // Takes a key when it is the expected one and Ctrl is held, and notes the control it was meant
    // for. True tells the caller that the key has been dealt with.
    bool IsSelectionMessage(const Ref<IDesignComponent>& control, const TSelectionMessage& message) override {
        if (message.Key != FBehaviour.TakesKey || !message.Shift.Has(TShift::Ctrl))
            return false;
        FBehaviour.Keys->push_back(control->GetName());
        return true;
    }

private:
    TBehaviour FBehaviour;
};

// Each editor gets a copy of the behaviour, but the pointers in it lead to the same lists, so a
// test sees what any of the editors recorded.
TSelectionEditorFactory SelectionEditor(TTestSelectionEditor::TBehaviour behaviour) {
    return [behaviour](const Ref<IDesigner>& designer) -> Ref<ISelectionEditor> {
        return New<TTestSelectionEditor>(designer, behaviour);
    };
}

/// A form with a button, a label and a timer, of classes the design library describes.
struct Registries : testing::Test, fake::TDesignPackageFixture {
    Registries() {
        auto form = fake::ControlClass("TForm1");
        // The whole chain is spelled out, because lookups walk it: through TControl, registrations
        // for controls reach the form as well.
        form.Ancestors = {"TForm", "TCustomForm", "TWinControl", "TControl", "TComponent", "TPersistent", "TObject"};
        auto label = fake::ControlClass("TLabel");
        label.Ancestors = {"TGraphicControl", "TControl", "TComponent", "TPersistent", "TObject"};
        // The timer's chain has no TControl, so it serves as the component that registrations for
        // controls must pass by.
        auto timer = fake::Described("TTimer", "System", {"TComponent", "TPersistent", "TObject"}, false);
        timer.Properties = {fake::Prop("Name", TPropertyKind::String, "TComponentName"),
                            fake::Prop("Interval", TPropertyKind::Integer, "Cardinal", "1000"), fake::Event("OnTimer")};
        // The button's description is taken from place 1 of this list below, so the order matters.
        Classes->Classes = {form, fake::ControlClass("TButton"), label, timer};
        Form = Designer->Add("Form1", form);
        Button = Designer->Add("Button1", Classes->Classes[1]);
        Label = Designer->Add("Label1", label);
        Timer = Designer->Add("Timer1", timer);
        // The button's font is an object of its own, so that its row can be expanded and a filter
        // sees a TFont as the selection.
        Button->Parts["Font"] = New<fake::TPart>("TFont", "Button1.Font");
    }

    // Lists anew at each call, so editors registered or unloaded in between take effect at once.
    TIPropertyArray Rows(const TDesignSelection& selection) {
        TIPropertyArray rows;
        GetComponentProperties(selection, AllPropertyKinds, Designer,
                               [&](const Ref<IProperty>& row) { rows.push_back(row); });
        return rows;
    }
    // Null when there is no such row, which the filter test relies on.
    Ref<IProperty> Row(const TDesignSelection& selection, std::string_view name) {
        for (const auto& row : Rows(selection))
            if (row->GetName() == name)
                return row;
        return nullptr;
    }
    static TStrings Names(const TIPropertyArray& rows) {
        TStrings names;
        for (const auto& row : rows)
            names.push_back(row->GetName());
        return names;
    }
    // The first verb tells which registration won. An editor without verbs is reported as
    // "(default)", and its verb 0 is not asked for.
    std::string VerbOf(const Ref<IDesignComponent>& component) {
        const auto editor = GetComponentEditor(component, Designer);
        return editor->GetVerbCount() > 0 ? editor->GetVerb(0) : "(default)";
    }
    // The factory refers to this fixture's counter, so it must not be used once the test is over.
    // The verb is copied into it.
    void RegisterVerb(std::string_view className, std::string verb) {
        RegisterComponentEditor(className,
                                [this, verb](const Ref<IDesignComponent>& component, const Ref<IDesigner>& designer) {
                                    return New<TVerbEditor>(component, designer, verb, &Runs);
                                });
    }

    Ref<fake::TDesigner> Designer = New<fake::TDesigner>();
    Ref<fake::TComponent> Form, Button, Label, Timer;
    int Runs = 0;
};

TEST_F(Registries, AComponentsEditorIsTheNearestRegisteredAncestorsAndTheLaterOfTwo) {
    RegisterVerb("TControl", "Control Editor...");
    RegisterVerb("TButton", "Button Editor...");
    // The class name is matched without regard to case, so this replaces the editor registered in
    // the line before.
    RegisterVerb("tbutton", "Newer Button Editor...");
    EXPECT_EQ(VerbOf(Button), "Newer Button Editor...");
    // Nothing is registered for TLabel itself, so the search climbs to TControl. The timer has no
    // such ancestor and gets the default editor.
    EXPECT_EQ(VerbOf(Label), "Control Editor...");
    EXPECT_EQ(VerbOf(Timer), "(default)");

    // A double click runs the first verb.
    GetComponentEditor(Label, Designer)->Edit();
    EXPECT_EQ(Runs, 1);
    // The editor has a single verb, so index 1 is already past the end.
    EXPECT_THROW(GetComponentEditor(Label, Designer)->GetVerb(1), EListError);
}

TEST_F(Registries, TheDefaultEditorMakesTheDefaultEventsHandlerOnceAndShowsIt) {
    auto editor = GetComponentEditor(Timer, Designer);
    // The first run finds the event empty, so it makes Timer1Timer, from Timer1 and OnTimer
    // without its "On", and shows it. The second finds the handler and just shows it, which is why
    // the log has one "create" and two "show" entries.
    editor->Edit();
    editor->Edit();
    EXPECT_EQ(Timer->Values["OnTimer"], "Timer1Timer");
    EXPECT_THAT(Designer->Log, ElementsAre("create Timer1Timer", "show Timer1Timer", "show Timer1Timer"));
}

TEST_F(Registries, APropertyEditorIsChosenByClassThenNameThenTypeThenOrder) {
    // Fits the three Color cases below and wins none of them, as it names neither a class nor a
    // property.
    RegisterPropertyEditor("TColor", "", "", Tagged("any color"));
    RegisterPropertyEditor("TColor", "TControl", "Color", Tagged("a control's Color"));
    RegisterPropertyEditor("TColor", "TButton", "", Tagged("a button's colors"));
    // The two differ in nothing but their order, so the second one has to win.
    RegisterPropertyEditor("TCaption", "TButton", "Caption", Tagged("first caption"));
    RegisterPropertyEditor("TCaption", "TButton", "Caption", Tagged("later caption"));
    RegisterPropertyEditor("TFont", "TLabel", "", Tagged("a label's font"));
    // The component, the property looked up, and the value shown, which is the tag of the winning
    // registration or the property's own value when none fits.
    const struct {
        Ref<fake::TComponent> Component;
        const char* Property;
        const char* Shown;
    } cases[] = {
        {Button, "Color", "a button's colors"},  // the nearer class beats the property's name
        {Label, "Color", "a control's Color"},   // the name beats any class
        {Form, "Color", "a control's Color"},
        {Button, "Caption", "later caption"},
        {Label, "Caption", ""},  // no registration: the editor of its kind
        {Label, "Font", "a label's font"},
        {Button, "Font", "(TFont)"},
    };
    for (const auto& [component, property, shown] : cases)
        EXPECT_EQ(Row({component}, property)->GetValue(), shown) << component->Name << "." << property;
}

TEST_F(Registries, AnEditorForAnAncestorTypeEditsItsDescendants) {
    auto strings = fake::Described("TStringList", "Classes", {"TStrings", "TPersistent", "TObject"}, false);
    // The library has to know the class, since the way from TStringList up to TStrings is found in
    // its description.
    Classes->Classes.push_back(strings);
    // The property is declared as TStringList, while the editor below is registered for TStrings.
    Button->Properties.push_back(fake::Prop("Items", TPropertyKind::Class, "TStringList"));
    RegisterPropertyEditor("TStrings", "", "", Tagged("lines"));
    EXPECT_EQ(Row({Button}, "Items")->GetValue(), "lines");
}

TEST_F(Registries, AnEditorRegisteredLaterWinsWhereItFitsAsWellWhicheverTypeOfTheChainItWasFoundBy) {
    auto strings = fake::Described("TStringList", "Classes", {"TStrings", "TPersistent", "TObject"}, false);
    Classes->Classes.push_back(strings);
    Button->Properties.push_back(fake::Prop("Items", TPropertyKind::Class, "TStringList"));
    Label->Properties.push_back(fake::Prop("Items", TPropertyKind::Class, "TStringList"));
    // Each case has its own registrations, in the order in which they are made, and names the one
    // that must win. In the case of the two for TStrings, one for TPersistent is registered last
    // and still loses, because it is farther from TStringList: order decides only between equals.
    const struct {
        const char* Why;
        std::vector<std::tuple<const char*, const char*, const char*, const char*>> Registered;  // type, class, name
        Ref<fake::TComponent> Component;
        const char* Property;
        const char* Shown;
    } cases[] = {
        {"the later of two alike, as a plug-in's over a package's",
         {{"TColor", "", "", "package"}, {"tcolor", "", "", "plug-in"}}, Button, "Color", "plug-in"},
        {"a later one for any name loses to a named one",
         {{"TColor", "", "Color", "named"}, {"TColor", "", "", "any name"}}, Button, "Color", "named"},
        {"a later one for a farther class loses to the nearer class",
         {{"TColor", "TButton", "", "button"}, {"TColor", "TControl", "Color", "control"}}, Button, "Color",
         "button"},
        {"a later one for the ancestor type loses to the property's own type",
         {{"TStringList", "", "", "own type"}, {"TStrings", "", "", "ancestor type"}}, Button, "Items", "own type"},
        {"the later of two for the ancestor type",
         {{"TStrings", "", "", "first"}, {"TStrings", "", "", "second"}, {"TPersistent", "", "", "farther"}}, Button,
         "Items", "second"},
        {"one for another class is not asked", {{"TColor", "TButton", "", "button's"}}, Label, "Color", "clBtnFace"},
    };
    for (const auto& [why, registered, component, property, shown] : cases) {
        // The registrations of a case go under one package, so that unloading it after the check
        // leaves nothing behind for the next case.
        Host->Package = "Case.qpl";
        for (const auto& [type, className, name, tag] : registered)
            RegisterPropertyEditor(type, className, name, Tagged(tag));
        // Checked without ending the test on a failure, so the unloading below is always reached.
        // The value must be read before it.
        EXPECT_EQ(Row({component}, property)->GetValue(), shown) << why;
        UnregisterDesignPackage("Case.qpl");
    }
    // The index follows what a package's unloading took away, keeping what the others registered in their order.
    Host->Package = "Early.qpl";
    RegisterPropertyEditor("TColor", "", "", Tagged("early"));
    Host->Package = "Middle.qpl";
    RegisterPropertyEditor("TColor", "", "", Tagged("middle"));
    Host->Package = "Late.qpl";
    RegisterPropertyEditor("TColor", "", "", Tagged("late"));
    // With the latest gone, the one registered just before it has to win, and after the next
    // unloading the one before that. A lookup comes between the unloadings, so a result remembered
    // from earlier would show.
    UnregisterDesignPackage("Late.qpl");
    EXPECT_EQ(Row({Button}, "Color")->GetValue(), "middle");
    UnregisterDesignPackage("Middle.qpl");
    EXPECT_EQ(Row({Button}, "Color")->GetValue(), "early");
    UnregisterDesignPackage("Early.qpl");
    // Back to the package name that the fixture starts with.
    Host->Package = "TestEditors.qpl";
}

TEST_F(Registries, AValueListEditorRegisteredForOneClassTakesNameValuePairsOnly) {
    // Both classes have the same property of the same type, so just the class in the registration
    // tells them apart.
    Button->Properties.push_back(fake::Prop("Params", TPropertyKind::Class, "TStrings"));
    Label->Properties.push_back(fake::Prop("Params", TPropertyKind::Class, "TStrings"));
    RegisterPropertyEditor<TValueListProperty>("TStrings", "TButton", "Params");
    // The row lives until the end of this expression, which is as long as the raw pointer is used.
    EXPECT_TRUE(dynamic_cast<TValueListProperty*>(Row({Button}, "Params").Get()));
    EXPECT_FALSE(dynamic_cast<TValueListProperty*>(Row({Label}, "Params").Get()));

    // The callback reads this text when the dialog is asked for, so it can be changed between two
    // edits. It is declared before the dialogs and so outlives them.
    std::string typed;
    TOfferedDialogs offered;
    offered.Dialogs().EditLines = [&](std::string_view, std::string_view) { return std::optional(typed); };
    // The second line has no equals sign, so the whole text is refused, its good first line
    // included.
    typed = "Database=a.db\nnot a pair";
    EXPECT_THROW(Row({Button}, "Params")->Edit(), EConvertError);
    // Counted and not read by index, since that would itself add the entry.
    EXPECT_EQ(Button->Values.count("Params"), 0u);
    // An empty line between the pairs is let through and stored as it was typed.
    typed = "Database=a.db\n\nDriverName=Sqlite";
    Row({Button}, "Params")->Edit();
    EXPECT_EQ(Button->Values["Params"], typed);
}

TEST_F(Registries, SelectionEditorsFilterTheRowsOfSelectionsWhollyOfTheirClass) {
    TStrings filtered;
    // Takes one row away and puts another in, so both effects of a filter can be seen in the
    // listing.
    RegisterSelectionEditor("TControl", SelectionEditor({.Hide = "Caption", .Insert = "Gestures", .Filtered = &filtered}));
    EXPECT_THAT(Names(Rows({Button})), testing::Not(testing::Contains("Caption")));
    EXPECT_EQ(Names(Rows({Button}))[1], "Gestures");
    // Both classes descend from TControl, so the editor applies to the mixed selection too.
    EXPECT_EQ(Row({Button, Label}, "Gestures")->GetValue(), "synthetic");
    // A timer is no control: neither alone nor with a button is the selection filtered.
    EXPECT_FALSE(Row({Timer}, "Gestures"));
    EXPECT_FALSE(Row({Button, Timer}, "Gestures"));

    // Below an expanded persistent the filter sees its parts, for the editors of the selected components.
    Designer->Selection = {Button};
    // The listings above have been recorded already. The lookup of Font records another one for
    // the button itself, so the check below asks that TFont is among the names and not that it is
    // the sole one.
    filtered.clear();
    const auto font = Row({Button}, "Font");
    // The parts of the font are filtered by the editor registered for TControl, though a font is
    // no control: the designer's selection decides which editors are asked.
    EXPECT_THAT(Names(font->GetProperties()), testing::Contains("Gestures"));
    EXPECT_THAT(filtered, testing::Contains("TFont"));
}

TEST_F(Registries, TheUnitsThatSelectionEditorsRequireAreEachNamedOnce) {
    // The name occurs again below in another case, to show that units are compared without regard
    // to case.
    RegisterSelectionEditor("TButton", SelectionEditor({.Units = {"ButtonUnit"}}));
    // The empty name has to be dropped. The form asks this editor first, so "Controls" and
    // "buttonunit" are noted, and the button's "ButtonUnit" then counts as known; the spelling
    // that came first stays.
    RegisterSelectionEditor("TControl", SelectionEditor({.Units = {"Controls", "buttonunit", ""}}));
    // The form is a control too, and comes first.
    EXPECT_THAT(SelectionEditorUnits(Designer), ElementsAre("Controls", "buttonunit"));
    // A later editor for the same class takes the earlier one's place.
    RegisterSelectionEditor("TButton", SelectionEditor({.Units = {"NewerUnit"}}));
    // NewerUnit comes last, as the form's units are gathered before the button's. "buttonunit" is
    // still there because the editor for TControl asks for it as well.
    EXPECT_THAT(SelectionEditorUnits(Designer), ElementsAre("Controls", "buttonunit", "NewerUnit"));
}

TEST_F(Registries, KeysReachTheSelectionsEditorsBeforeTheDesigner) {
    TStrings keys;
    // Registered for buttons alone, so a selected label has no editor that could take the key.
    RegisterSelectionEditor("TButton", SelectionEditor({.TakesKey = vkRight, .Keys = &keys}));
    const TSelectionMessage ctrlRight{TSelectionMessage::TKind::KeyDown, vkRight, TShift::Ctrl};
    EXPECT_FALSE(SelectionMessage(Designer, ctrlRight));  // nothing selected
    Designer->Selection = {Label};
    EXPECT_FALSE(SelectionMessage(Designer, ctrlRight));
    Designer->Selection = {Button};
    // The right key without Ctrl is turned down by the editor itself.
    EXPECT_FALSE(SelectionMessage(Designer, {TSelectionMessage::TKind::KeyDown, vkRight, {}}));
    EXPECT_TRUE(SelectionMessage(Designer, ctrlRight));
    // Of the four messages one was taken, so the earlier ones left no trace.
    EXPECT_THAT(keys, ElementsAre("Button1"));
}

TEST_F(Registries, RegisteredCategoriesJoinTheInspectorsAndTakeTheirClassesProperties) {
    // "Cap*" is a mask and fits Caption; "Enabled" is a plain name.
    RegisterPropertiesInCategory("Touch Settings", "TButton", {"Cap*", "Enabled"});
    TPropertyCategory* category = PropertyCategoryList().FindCategory("Touch Settings");
    ASSERT_TRUE(category);
    // The new category has to go in before Miscellaneous, which stays at the end of the list.
    EXPECT_EQ(&PropertyCategoryList().MiscCategory(), &PropertyCategoryList().GetCategory(PropertyCategoryList().Count() - 1));
    EXPECT_TRUE(category->Match(*Row({Button}, "Caption")));
    EXPECT_TRUE(category->Match(*Row({Button}, "Enabled")));
    EXPECT_FALSE(category->Match(*Row({Button}, "Width")));
    // The label has a Caption too, but the category was registered for TButton.
    EXPECT_FALSE(category->Match(*Row({Label}, "Caption")));
}

TEST_F(Registries, TheCollectionEditorOpensWhereTheDesignerInstalledIt) {
    // With no editor installed the request is refused and not silently dropped.
    SetCollectionEditor(nullptr);
    EXPECT_THROW(ShowCollectionEditor(Designer, Button, "Columns"), EInvalidOperation);
    std::string asked;
    // Refers to a local string, so the editor is taken out again below, before that string is
    // gone.
    SetCollectionEditor([&](const Ref<IDesigner>&, const Ref<IDesignComponent>& component, std::string_view name) {
        asked = component->GetName() + "." + std::string(name);
    });
    ShowCollectionEditor(Designer, Button, "Columns");
    EXPECT_EQ(asked, "Button1.Columns");
    SetCollectionEditor(nullptr);
    // The designer's own refuses a property that is no collection.
    EXPECT_THROW(EditCollection(Designer, Button, "Font"), Exception);
}

TEST_F(Registries, DesignUnitsAreTakenAllOrNone) {
    TTempDirectory folder;
    WriteFile(folder / "Pagewell.pas", "unit Pagewell;\ninterface\nimplementation\nend.\n");
    // The file is spelled in lower case, unlike the unit in it, and has the other source
    // extension.
    WriteFile(folder / "sitecomp.pp", "unit SiteComp;\ninterface\nimplementation\nend.\n");
    // Pagewell is there but Missing is not, so neither may be taken. The second call shows that a
    // unit's name must not be a path, even one that could lead to a file.
    EXPECT_THROW(RegisterDesignUnits(folder.Path(), {"Pagewell", "Missing"}), Exception);
    EXPECT_THROW(RegisterDesignUnits(folder.Path(), {"../Pagewell"}), Exception);
    EXPECT_TRUE(RegisteredDesignUnits().empty());
    // The host is not told of a change when nothing was taken.
    EXPECT_EQ(Host->UnitChanges, 0);

    // The units are found whatever the case of their names and of their files.
    RegisterDesignUnits(folder.Path(), {"Pagewell", "SiteComp"});
    RegisterDesignUnits(folder.Path(), {"pagewell"});  // known already
    ASSERT_EQ(RegisteredDesignUnits().size(), 2u);
    EXPECT_EQ(RegisteredDesignUnits()[1].Name, "sitecomp");  // as its file is named
    EXPECT_EQ(RegisteredDesignUnits()[1].Directory, folder.Path());
    EXPECT_EQ(RegisteredDesignUnits()[1].Package, "TestEditors.qpl");
    // The second call brought nothing new, so the host was told just once.
    EXPECT_EQ(Host->UnitChanges, 1);

    // The package's name is matched without regard to case. The result is true because design
    // units were among what was taken away.
    EXPECT_TRUE(UnregisterDesignPackage("testeditors.QPL"));
    EXPECT_TRUE(RegisteredDesignUnits().empty());
}

TEST_F(Registries, UnloadingAPackageTakesAllItRegisteredAndNoMore) {
    // Registered first and under another name, to show at the end that unloading one package
    // leaves the other's registrations in place.
    Host->Package = "Other.qpl";
    RegisterVerb("TLabel", "Other's Label Editor...");
    Host->Package = "TestEditors.qpl";
    RegisterComponents("Touch", {"TTouchKeyboard"});
    RegisterNoIcon({"TAdapterFields"});
    GroupDescendentsWith("TGestureManager", "TControl");
    RegisterCustomModule("TWebPageModule", sDataModuleCustomModule);
    RegisterVerb("TButton", "Button Editor...");
    RegisterPropertyEditor("TColor", "", "", Tagged("any color"));
    RegisterSelectionEditor("TButton", SelectionEditor({.Units = {"ButtonUnit"}}));
    // The maker returns no sprig, as the test asks only whether a registration is found and never
    // builds one.
    RegisterSprigType("TButton", [](const TSprigSite&) { return std::unique_ptr<TSprig>(); });
    RegisterSprigType({*TGuid::Parse("{EB813782-EEAE-11D2-AFB0-00C04FB16EC3}")},
                      [](const TSprigSite&) { return std::unique_ptr<TSprig>(); });
    RegisterPropertyInCategory("Touch Settings", "TButton", "Caption");

    // Components without an icon reach the host as well, with an empty page name.
    EXPECT_THAT(Host->Components, ElementsAre(std::pair<std::string, TStrings>{"Touch", {"TTouchKeyboard"}},
                                              std::pair<std::string, TStrings>{"", {"TAdapterFields"}}));
    // The ten registrations of this package and the one of Other.qpl. The next line counts the
    // package's own, where both sprig registrations count separately.
    EXPECT_EQ(Host->Told.size(), 11u);  // the other package's too
    EXPECT_EQ(DesignRegistrations("TestEditors.qpl").size(), 10u);
    // The grouping is for TGestureManager and its descendants, so a button belongs to no group.
    EXPECT_EQ(ClassGroupOf(*Classes->FindClass("TButton")), "");
    // TMyPages was never registered itself; the module kind is found through its ancestor
    // TWebPageModule.
    EXPECT_EQ(CustomModuleOf(fake::Described("TMyPages", "", {"TWebPageModule", "TDataModule"})),
              sDataModuleCustomModule);
    EXPECT_TRUE(FindSprigType(*Classes->FindClass("TButton")));

    // The result tells whether design units went away, not whether anything did: it is false here
    // although ten registrations are removed.
    EXPECT_FALSE(UnregisterDesignPackage("TestEditors.qpl"));  // no design units among them
    EXPECT_TRUE(DesignRegistrations("TestEditors.qpl").empty());
    EXPECT_EQ(VerbOf(Button), "(default)");
    // Without the registered editor the row comes from the editor of its kind and shows the stored
    // colour again.
    EXPECT_EQ(Row({Button}, "Color")->GetValue(), "clBtnFace");
    EXPECT_TRUE(SelectionEditorUnits(Designer).empty());
    EXPECT_FALSE(FindSprigType(*Classes->FindClass("TButton")));
    // The same ancestor no longer leads to a module kind.
    EXPECT_EQ(CustomModuleOf(fake::Described("TMyPages", "", {"TWebPageModule"})), "");
    EXPECT_FALSE(IsInRegisteredCategory("Touch Settings", Classes->FindClass("TButton"), "Caption"));
    // The other package's stay.
    EXPECT_EQ(VerbOf(Label), "Other's Label Editor...");
    UnregisterDesignPackage("Other.qpl");
}

TEST_F(Registries, RegistrationsWithoutTheirNamesOrMakersAreRefused) {
    // A name of nothing but a space counts as missing.
    EXPECT_THROW(RegisterComponentEditor(" ", [](auto&, auto&) { return Ref<IComponentEditor>(); }), Exception);
    // An empty function is refused at once, when it is registered, and not later when an editor is
    // wanted.
    EXPECT_THROW(RegisterComponentEditor("TButton", TComponentEditorFactory()), Exception);
    EXPECT_THROW(RegisterPropertyEditor("", "TButton", "Caption", Tagged("x")), Exception);
    EXPECT_THROW(RegisterSelectionEditor("TButton", TSelectionEditorFactory()), Exception);
    EXPECT_THROW(RegisterSprigType(std::vector<TGuid>{TGuid{}}, [](const TSprigSite&) {
        return std::unique_ptr<TSprig>();
    }), Exception);
    // A refused registration must leave no entry behind for the package.
    EXPECT_TRUE(DesignRegistrations("TestEditors.qpl").empty());
    // Outside a package's load there is nobody to put components on the palette.
    InstallDesignRegistrationHost(nullptr);
    EXPECT_THROW(RegisterComponents("Samples", {"TButton"}), EInvalidOperation);
    // The host goes back into its place, so the fixture ends with the one it had.
    InstallDesignRegistrationHost(Host);
}

}  // namespace
