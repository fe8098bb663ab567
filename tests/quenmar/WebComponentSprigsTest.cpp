#include <gmock/gmock.h>

#include "plugin-api/DesignEditors.h"
#include "quenmar/SiteEdit.h"
#include "quenmar/SiteEditors.h"
#include "quenmar/Wcmpedit.h"
#include "tests/quenmar/AnsweredDialogs.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace quenmar {
namespace {

using namespace testing;
using ::Ref;

TClassDescription Web(std::string name, TStrings ancestors, bool container = false) {
    auto described = fake::Described(std::move(name), "Pagewell", std::move(ancestors), false);
    if (container)
        described.Interfaces.push_back(*TGuid::Parse("{5CDEB0F2-EEF9-11D2-AFB1-00C04FB16EC3}"));
    if (std::ranges::find(described.Ancestors, "TWebComponent") != described.Ancestors.end())
        described.Properties = {fake::Prop("Container", TPropertyKind::Class, "TComponent"),
                                fake::Prop("Index", TPropertyKind::Integer, "Integer")};
    return described;
}

/// A web component that shows one field.
TClassDescription FieldDisplay(std::string name, TStrings ancestors) {
    auto described = Web(std::move(name), std::move(ancestors));
    described.Properties.push_back(fake::Prop("FieldName", TPropertyKind::String));
    return described;
}

/// A class that names its components through the display-name interface.
TClassDescription NamedByDisplay(TClassDescription described) {
    described.Interfaces.push_back(*TGuid::Parse("{CB84BC91-4C65-11D4-A48B-00C04F6BB853}"));
    return described;
}

TClassDescription XMLField() { return FieldDisplay("TXMLDisplayField", {"TWebComponent", "TComponent"}); }

/// Makes components of the described classes, as the design library does.
struct TWebDesigner : fake::TDesigner {
    Ref<IDesignComponent> CreateComponent(std::string_view className, const Ref<IDesignComponent>&,
                                          const std::optional<TRect>&) override {
        Created.push_back({std::string(className), nullptr, std::nullopt});
        auto made = Add(UniqueName(className), *Designers()->GetClasses()->FindClass(className));
        made->Parent = RootComponent;
        return made;
    }
};

/// A page: its producer holds an error list and a form, the form a field group with two fields, made in another
/// order than they stand; a data-set adapter and a data set lie beside them.
struct WebComponentSprigs : Test {
    WebComponentSprigs() {
        auto designers = New<fake::TDesigners>();
        designers->Classes = New<fake::TClasses>(std::vector<TClassDescription>{
            Web("TAdapterPageProducer", {"TCustomAdapterPageProducer", "TComponent"}, true),
            Web("TAdapterForm", {"TWebContainerComponent", "TWebComponent", "TComponent"}, true),
            Web("TAdapterFieldGroup", {"TAdapterControlGroup", "TWebContainerComponent", "TWebComponent"}, true),
            FieldDisplay("TAdapterDisplayField", {"TAdapterDataDisplay", "TWebComponent", "TComponent"}),
            Web("TAdapterErrorList", {"TCustomAdapterErrorList", "TWebComponent", "TComponent"}),
            Web("TDataSetAdapter", {"TCustomDataSetAdapter", "TCustomAdapter", "TComponent"}),
            Web("TXMLDisplayGroup", {"TWebContainerComponent", "TWebComponent", "TComponent"}, true),
            Web("TXMLDisplayReferenceGroup", {"TWebContainerComponent", "TWebComponent", "TComponent"}, true),
            XMLField(),
            NamedByDisplay(FieldDisplay("TAdapterDisplayColumn", {"TAdapterDataDisplay", "TWebComponent", "TComponent"})),
            Web("TSQLQuery", {"TDataSet", "TComponent"})});
        InstallDesigners(designers);
        RegisterSiteSprigs();
        designer.AddRoot("Home", "TWebPageModule");
        producer = designer.Add("Producer", "TAdapterPageProducer", false);
        producer->Properties.push_back({.Name = "WebPageItems", .Kind = TPropertyKind::Class,
                                        .TypeName = "TWebComponentList"});
        Place(designer.Add("Form1", "TAdapterForm", false, producer), 1);
        Place(designer.Add("Errors", "TAdapterErrorList", false, producer), 0);
        auto group = designer.Add("Group", "TAdapterFieldGroup", false, designer.Component("Form1"));
        Place(group, 0);
        Place(designer.Add("Price", "TAdapterDisplayField", false, group), 1);
        Place(designer.Add("Title", "TAdapterDisplayField", false, group), 0);
        adapter = designer.Add("Adapter", "TDataSetAdapter", false);
        adapter->Properties.push_back({.Name = "DataSet", .Kind = TPropertyKind::Class, .TypeName = "TDataSet"});
        designer.Add("Query", "TSQLQuery", false);
    }
    ~WebComponentSprigs() override {
        UnregisterDesignPackage("");
        InstallDesigners(nullptr);
    }
    static void Place(const Ref<fake::TComponent>& component, int index) {
        component->Values["Index"] = std::to_string(index);
    }
    TSprig& Node(std::string_view name) {
        for (TSprig* sprig = root.Find(designer.Component(name)); sprig;)
            return *sprig;
        throw Exception(Format("%s has no node", name));
    }
    static TStrings Names(const TSprig& sprig) {
        TStrings names;
        for (const auto& child : sprig.Children())
            names.push_back(child->Component() ? child->Component()->GetName() : child->Caption());
        return names;
    }
    TSprig& List() { return *Node("Producer").Children().front(); }

    TWebDesigner designer;
    TAnsweredDialogs dialogs;
    Ref<fake::TComponent> producer, adapter;
    TRootSprig root{&designer};
};

TEST_F(WebComponentSprigs, APagesComponentsStandBelowTheProducersListAndEachContainerInTheirOrder) {
    root.Repopulate();
    EXPECT_THAT(Names(Node("Producer")), ElementsAre("WebPageItems"));
    auto& list = dynamic_cast<TSimpleWebComponentListSprig&>(List());
    EXPECT_EQ(list.Name(), "<Collection.WebPageItems>");
    EXPECT_THAT(Names(list), ElementsAre("Errors", "Form1"));
    EXPECT_THAT(Names(Node("Form1")), ElementsAre("Group"));
    EXPECT_THAT(Names(Node("Group")), ElementsAre("Title", "Price"));
    EXPECT_EQ(Node("Price").ItemIndex(), 1);
    // Rebuilt, the list is made once and takes the components again.
    root.Repopulate();
    EXPECT_THAT(Names(List()), ElementsAre("Errors", "Form1"));
}

TEST_F(WebComponentSprigs, ADropReordersWithinAListAndMovesIntoAnotherContainer) {
    const struct {
        const char* dragged;
        const char* target;  // empty: the producer's list
        bool done;
        const char* container;  // what the dragged component's container became; empty: unchanged
        const char* index;      // its index afterwards; empty: unchanged
    } cases[] = {
        {"Title", "Price", true, "", "1"},          // a sibling: its place
        {"Errors", "Form1", true, "", "1"},         // a container beside it: its place, not inside it
        {"Price", "Form1", true, "Form1", ""},      // a container elsewhere: inside it
        {"Price", "Errors", true, "Producer", "0"}, // a component of another list: into that list, at its place
        {"Title", "", true, "Producer", ""},        // the producer's list: into it
        {"Errors", "", false, "", ""},              // already there
        {"Form1", "Title", false, "", ""},          // into its own offspring
        {"Title", "Group", false, "", ""},          // into the container it is in
        {"Title", "Query", false, "", ""},          // no web component
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Format("%s onto %s", c.dragged, c.target));
        for (const char* name : {"Title", "Price", "Errors", "Form1"})
            designer.Component(name)->Values.erase("Container");
        Place(designer.Component("Title"), 0);
        Place(designer.Component("Errors"), 0);
        root.Repopulate();
        auto moved = designer.Component(c.dragged);
        const std::string index = moved->Values["Index"];
        TSprig& dragged = Node(c.dragged);
        TSprig& target = *c.target ? Node(c.target) : List();
        const int modified = designer.ModifiedCount;
        EXPECT_EQ(target.DragOver(dragged) && target.DragDrop(dragged), c.done);
        EXPECT_EQ(designer.ModifiedCount, modified + (c.done ? 1 : 0));
        EXPECT_EQ(moved->Values["Container"], c.container);
        EXPECT_EQ(moved->Values["Index"], *c.index ? std::string(c.index) : index);
    }
}

TEST_F(WebComponentSprigs, ADataSetAdapterIsMarkedWithoutDataSetTakesOneDroppedAndStandsBelowIt) {
    root.Repopulate();
    EXPECT_TRUE(Node("Adapter").Problem());
    EXPECT_EQ(Node("Adapter").Parent(), &root);
    EXPECT_FALSE(Node("Query").DragOver(Node("Producer")));

    ASSERT_TRUE(Node("Query").DragOver(Node("Adapter")));
    EXPECT_TRUE(Node("Query").DragDrop(Node("Adapter")));
    EXPECT_EQ(adapter->Values["DataSet"], "Query");
    EXPECT_FALSE(Node("Query").DragDrop(Node("Adapter")));  // the same data set: nothing changes
    EXPECT_GT(designer.ModifiedCount, 0);

    root.Repopulate();
    EXPECT_FALSE(Node("Adapter").Problem());
    EXPECT_EQ(Node("Adapter").Parent(), &Node("Query"));
    // Its fields and actions stay below it.
    EXPECT_THAT(Names(Node("Adapter")), ElementsAre("Data", "Actions"));

    // The other way round: the data set dropped on the adapter.
    adapter->Values.erase("DataSet");
    root.Repopulate();
    EXPECT_TRUE(Node("Adapter").DragDrop(Node("Query")));
    EXPECT_EQ(adapter->Values["DataSet"], "Query");
}

// "New Component..." of a container's node, or of the page's list, makes the chosen web components inside it; a
// component that holds none has nothing to add.
TEST_F(WebComponentSprigs, NewComponentOfAContainerOrOfThePagesListMakesWebComponentsInsideIt) {
    dialogs.PickComponents = [](const TStrings&) {
        return std::optional<TStrings>(TStrings{"TAdapterErrorList"});
    };
    root.Repopulate();
    ASSERT_EQ(Node("Form1").AddTypeCount(), 1);
    EXPECT_EQ(Node("Form1").GetAddType(0), "New Component...");
    Node("Form1").AddType(0);
    ASSERT_EQ(designer.Created.size(), 1u);
    const auto made = designer.Component("AdapterErrorList1");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Values["Container"], "Form1");
    EXPECT_GT(designer.ModifiedCount, 0);

    root.Repopulate();
    ASSERT_EQ(List().AddTypeCount(), 1);
    List().AddType(0);
    EXPECT_EQ(designer.Created.size(), 2u);
    EXPECT_EQ(designer.Components.back()->GetPropValue("Container"), "Producer");
    EXPECT_EQ(Node("Title").AddTypeCount(), 0);
    EXPECT_THROW(Node("Form1").AddType(1), Exception);

    // Cancelled, nothing is made.
    dialogs.PickComponents = [](const TStrings&) { return std::optional<TStrings>(); };
    Node("Form1").AddType(0);
    EXPECT_EQ(designer.Created.size(), 2u);
}

// An XML display group's node adds display fields for its broker's fields: all of them, or those chosen that it
// does not show yet.
TEST_F(WebComponentSprigs, AnXMLDisplayGroupAddsDisplayFieldsOfItsBrokersFields) {
    auto group = designer.Add("Rows", "TXMLDisplayGroup", false, producer);
    group->Values["AvailableFields"] = "Name=TXMLDisplayField\nPrice=TXMLDisplayField\n";
    root.Repopulate();
    ASSERT_EQ(Node("Rows").AddTypeCount(), 3);
    EXPECT_EQ(Node("Rows").GetAddType(2), "Add All Fields");
    Node("Rows").AddType(2);
    TStrings made;
    for (const auto& component : designer.Components)
        if (component->ClassName == "TXMLDisplayField")
            made.push_back(component->Name + ":" + component->GetPropValue("FieldName") + ":" +
                           component->GetPropValue("Container"));
    // The page holds a "Price" already.
    EXPECT_THAT(made, ElementsAre("Name:Name:Rows", "Price2:Price:Rows"));

    // Both are shown: Add Fields offers nothing more.
    std::vector<TPickItem> offered{{"x", "y"}};
    dialogs.PickFields = [&](std::string_view, const std::vector<TPickItem>& items) {
        offered = items;
        return std::optional<std::vector<TPickItem>>();
    };
    for (const auto& component : designer.Components)
        if (component->ClassName == "TXMLDisplayField")
            component->Parent = group;
    root.Repopulate();
    Node("Rows").AddType(1);
    EXPECT_TRUE(offered.empty());
}

// A field group's Fields editor lists the display fields it holds and adds one, in the group and named after its
// field, for each field of its adapter that it does not show yet; what it offers to add are display fields only.
TEST_F(WebComponentSprigs, AFieldGroupsFieldsEditorAddsADisplayFieldForEachFieldOfItsAdapterItDoesNotShow) {
    NeedApplication();
    auto group = designer.Component("Group");
    group->Values["AvailableFields"] = "Title=TAdapterDisplayField\nAuthor=TAdapterDisplayField\n";
    designer.Component("Title")->Values["FieldName"] = "Title";
    designer.Component("Price")->Values["FieldName"] = "Price";
    auto& editor = TWebComponentsEditor::Show(&designer, group, TWebItemKind::Fields);
    const auto names = [&] {
        TStrings listed;
        for (const auto& item : editor.Items())
            listed.push_back(item->GetName());
        return listed;
    };
    EXPECT_THAT(names(), ElementsAre("Title", "Price"));
    EXPECT_TRUE(editor.Helper().CanAdd("TAdapterDisplayField"));
    EXPECT_FALSE(editor.Helper().CanAdd("TAdapterForm"));
    editor.Helper().AddFields(false);  // no dialog: nothing is made
    dialogs.Confirm = [](std::string_view) { return TModalResult::No; };
    editor.Helper().AddFields(true);
    editor.Refresh();
    // Where the new one stands is the design library's: it puts a new web component last.
    EXPECT_THAT(names(), UnorderedElementsAre("Title", "Price", "Author"));
    const auto made = designer.Component("Author");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ClassName, "TAdapterDisplayField");
    EXPECT_EQ(made->GetPropValue("FieldName"), "Author");
    EXPECT_EQ(made->GetPropValue("Container"), "Group");
    editor.close();
}

// A web component without a name is named by what it shows, which its class says through the display-name
// interface, asked once; one whose class says nothing, or that has a name, is named as any component.
TEST_F(WebComponentSprigs, AWebComponentWithoutANameIsNamedByItsDisplayName) {
    const auto group = designer.Component("Group");
    auto column = designer.Add("", "TAdapterDisplayColumn", false, group);
    column->Values["?DisplayName"] = "Price";
    auto silent = designer.Add("", "TAdapterDisplayField", false, group);
    silent->Values["?DisplayName"] = "Title";
    root.Repopulate();
    const auto caption = [&](const Ref<fake::TComponent>& component) {
        return root.Find(component)->Caption();
    };
    EXPECT_EQ(caption(column), "Price: TAdapterDisplayColumn");
    EXPECT_EQ(caption(silent), "<Components>: TAdapterDisplayField");
    EXPECT_EQ(caption(designer.Component("Title")), "Title: TAdapterDisplayField");
    const int reads = column->Reads;
    caption(column);
    EXPECT_EQ(column->Reads, reads);
}

TEST_F(WebComponentSprigs, AnXMLDisplayGroupIsMarkedWithoutBrokerAndAReferenceGroupWithoutDisplayComponent) {
    auto group = designer.Add("Rows", "TXMLDisplayGroup", false, producer);
    auto reference = designer.Add("Commands", "TXMLDisplayReferenceGroup", false, producer);
    root.Repopulate();
    EXPECT_TRUE(Node("Rows").Problem());
    EXPECT_TRUE(Node("Commands").Problem());
    group->Values["XMLBroker"] = "Broker";
    reference->Values["DisplayComponent"] = "Rows";
    root.Repopulate();
    EXPECT_FALSE(Node("Rows").Problem());
    EXPECT_FALSE(Node("Commands").Problem());
    EXPECT_THAT(Names(List()), Contains("Rows"));
}

}  // namespace
}  // namespace quenmar
