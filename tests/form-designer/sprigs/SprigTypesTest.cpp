/*
 * Checks how sprig types, registered for a class name or a list of interfaces, shape the tree of a
 * designer's components: parent, caption, order, problem mark, dragging, palette and deletion.
 * Small sprig classes each override some of these decisions. The fixture describes the component
 * classes and registers sprigs for them, and some tests register others that take precedence.
 * Tests either fill a bare root with Repopulate, after the components and their values are set, or
 * go through a structure context as the view does.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "form-designer/sprigs/SprigStructure.h"
#include "form-designer/sprigs/Sprigs.h"
#include "tests/support/DesignRegistries.h"
#include "tests/support/Gui.h"

namespace {

// These two ids link the described classes to the registrations: a class lists them as its
// interfaces, and a sprig type is registered for one or both.
const TGuid WebComponent = *TGuid::Parse("{EB813782-EEAE-11D2-AFB0-00C04FB16EC3}");
const TGuid WebContainer = *TGuid::Parse("{13F59F61-EF85-11D2-AFB1-00C04FB16EC3}");

// Unlike a row's text, this marks a problem with "!" and knows nothing of selection.
std::string Shape(const TSprig& sprig) {
    std::string result = sprig.Caption() + (sprig.Problem() ? "!" : "");
    if (sprig.Children().empty())
        return result;
    result += "(";
    for (const auto& child : sprig.Children())
        result += Shape(*child) + (child == sprig.Children().back() ? "" : " ");
    return result + ")";
}

/// A data set shown below the connection it names, by its command; without a connection it has a problem.
class TDataSetSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
    // Replaces the usual name and class entirely: a CommandText of "select" gives "Query select".
    std::string Caption() const override { return "Query " + Item()->GetPropValue("CommandText"); }
    bool Problem() const override { return Connection() == nullptr; }
    // Problem and parent follow from the same lookup: if the named connection isn't found, the
    // sprig falls back to the default parent and reports a problem.
    Ref<IPersistentObject> FigureParent() const override {
        const auto connection = Connection();
        return connection ? connection : TComponentSprig::FigureParent();
    }

private:
    // Looked up by name on each call and not stored, so a changed property counts at once.
    Ref<IPersistentObject> Connection() const { return Designer()->FindComponent(Item()->GetPropValue("SQLConnection")); }
};

/// A web component, kept in its container's order, which moves to another container when dropped on it.
class TWebSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
    // std::stoi throws on text that isn't a number, so the tests give each field an Index before
    // the tree is filled.
    int ItemIndex() const override { return std::stoi(Item()->GetPropValue("Index")); }
    // The item is checked first because the later conditions use it. Staying in the current
    // container is no move, so that is refused too.
    bool DragOverTo(const TSprig& parent) const override {
        return parent.Item() && parent.Item() != Parent()->Item() && parent.Item()->GetClassName() == "TAdapter";
    }
    bool DragDropTo(TSprig& parent) override {
        // Applies the same rule again, so a drop without a prior DragOverTo can't write a
        // container that would have been refused.
        if (!DragOverTo(parent))
            return false;
        Item()->SetPropValue("Container", parent.Component()->GetName());
        return true;
    }
};

class TWebContainerSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
    // Leaves the order to the children's own ItemIndex.
    bool SortsChildren() const override { return false; }
    std::string Caption() const override { return "Container " + TComponentSprig::Caption(); }
};

/// The Structure view's context over a designer, told at the end that the designer closed, as the view tells it.
struct TStructureOf {
    explicit TStructureOf(Ref<fake::TDesigner> designer) : Designer(std::move(designer)) {}
    // The destructor reports the designer closed, so a copy would report it a second time.
    TStructureOf(const TStructureOf&) = delete;
    TStructureOf& operator=(const TStructureOf&) = delete;
    ~TStructureOf() { Context->DesignerClosed(Designer, false); }

    // Declared before Context, which is initialised from it.
    const Ref<fake::TDesigner> Designer;
    const Ref<TSprigStructureContext> Context = New<TSprigStructureContext>(Designer);
};

struct SprigTypes : testing::Test, fake::TDesignPackageFixture {
    SprigTypes() {
        auto dataSet = fake::Described("TSQLQuery", "", {"TCustomSQLDataSet", "TDataSet", "TComponent"}, false);
        auto field = fake::Described("TAdapterField", "", {"TWebComponent", "TComponent"}, false);
        field.Interfaces = {WebComponent};
        auto container = fake::Described("TAdapter", "", {"TComponent"}, false);
        container.Interfaces = {WebComponent, WebContainer};
        Classes->Classes = {dataSet, field, container,
                            fake::Described("TSQLConnection", "", {"TCustomConnection", "TComponent"}, false)};
        // Registered for an ancestor: TSQLQuery gets this sprig because TCustomSQLDataSet is among
        // its ancestors.
        RegisterSprigType("TCustomSQLDataSet", SprigTypeOf<TDataSetSprig>());
        RegisterSprigType({WebComponent}, SprigTypeOf<TWebSprig>());
        // TAdapter implements both interfaces and so matches this list as well as the one above;
        // the later registration wins. TAdapterField lacks WebContainer and stays with TWebSprig.
        RegisterSprigType({WebContainer, WebComponent}, SprigTypeOf<TWebContainerSprig>());
    }

    Ref<fake::TDesigner> Designer = New<fake::TDesigner>("Form1");
    TRootSprig Root{Designer};
};

TEST_F(SprigTypes, ARegisteredSprigPlacesAndCaptionsItsComponent) {
    auto connection = Designer->Add("Conn", "TSQLConnection", false);
    auto query = Designer->Add("Query1", "TSQLQuery", false);
    query->Values = {{"SQLConnection", "Conn"}, {"CommandText", "select"}};
    auto loose = Designer->Add("Query2", "TSQLQuery", false);
    loose->Values = {{"SQLConnection", ""}, {"CommandText", "update"}};
    Root.Repopulate();
    // The first query names Conn and moves below it. The second finds no connection, so it stays
    // on the form with the "!".
    EXPECT_EQ(Shape(Root), "Form1: TForm1(Conn: TSQLConnection(Query select) Query update!)");
    EXPECT_EQ(Root.Find(query)->Parent()->Component(), connection);
}

TEST_F(SprigTypes, InterfaceListsPickTheLatestThatTheClassImplementsWholeAndOrderByIndex) {
    auto adapter = Designer->Add("Adapter1", "TAdapter", false);
    // Spelling out the first pair fixes the list's element type; the bare braces after it could
    // not be deduced by themselves.
    for (const auto& [name, index] : {std::pair{"FieldB", "1"}, {"FieldA", "0"}, {"FieldC", "2"}}) {
        auto field = Designer->Add(name, "TAdapterField", false, adapter);
        field->Values["Index"] = index;
    }
    Root.Repopulate();
    // Added as B, A, C with indexes 1, 0, 2, the fields show as A, B, C.
    EXPECT_EQ(Shape(Root),
              "Form1: TForm1(Container Adapter1: TAdapter(FieldA: TAdapterField FieldB: TAdapterField "
              "FieldC: TAdapterField))");
}

TEST_F(SprigTypes, AMenusItemsStandInTheMenusOrderWhereOtherComponentsSortByName) {
    // Neither the fixture nor this test registers a sprig for the menu classes, so their order
    // comes from the code under test itself.
    Classes->Classes.push_back(fake::Described("TMainMenu", "", {"TMenu", "TComponent"}, false));
    Classes->Classes.push_back(fake::Described("TMenuItem", "", {"TComponent"}, false));
    Designer->Add("Timer1", "TTimer", false);
    auto menu = Designer->Add("MainMenu1", "TMainMenu", false);
    auto file = Designer->Add("File1", "TMenuItem", false, menu);
    for (const char* name : {"Open1", "Save1", "Exit1"})
        Designer->Add(name, "TMenuItem", false, file);
    Designer->Add("Help1", "TMenuItem", false, menu);
    Designer->Add("Action1", "TAction", false);
    NeedApplication();
    const TStructureOf structure(Designer);
    const auto& context = structure.Context;
    // A lambda can't name itself, so it takes itself as a parameter in order to recurse.
    const auto shape = [](auto& self, IOTAStructureNode& node) -> std::string {
        std::string result = node.GetCaption();
        for (int i = 0; i < node.GetChildCount(); ++i)
            result += (i ? " " : "(") + self(self, *node.GetChild(i)) + (i + 1 == node.GetChildCount() ? ")" : "");
        return result;
    };
    // Action1 was added last and Timer1 first, yet they sort by name. Exit1 keeps its place after
    // Open1 and Save1, where sorting by name would put it first.
    EXPECT_EQ(shape(shape, *context->RootItemNode()),
              "Form1: TForm1(Action1: TAction MainMenu1: TMainMenu(File1: TMenuItem(Open1: TMenuItem Save1: TMenuItem "
              "Exit1: TMenuItem) Help1: TMenuItem) Timer1: TTimer)");
}

TEST_F(SprigTypes, ADraggedSprigDecidesWhereItMayGo) {
    auto first = Designer->Add("Adapter1", "TAdapter", false);
    auto second = Designer->Add("Adapter2", "TAdapter", false);
    auto field = Designer->Add("Field1", "TAdapterField", false, first);
    field->Values["Index"] = "0";
    Root.Repopulate();
    // A reference into Root's tree, used below without another Repopulate in between.
    TSprig& dragged = *Root.Find(field);
    EXPECT_FALSE(Root.Find(first)->DragOver(dragged));  // where it is already
    EXPECT_FALSE(Root.DragOver(dragged));
    // The target is asked, but the answer comes from the dragged sprig's DragOverTo: Adapter2 is a
    // TAdapter and not the current parent.
    ASSERT_TRUE(Root.Find(second)->DragOver(dragged));
    EXPECT_TRUE(Root.Find(second)->DragDrop(dragged));
    EXPECT_EQ(field->Values["Container"], "Adapter2");
}

/// An adapter whose row adds fields, has a command of its own and deletes itself its own way.
class TAdapterSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
    int AddTypeCount() const override { return 1; }
    std::string GetAddType(int) const override { return "New Field"; }
    void AddType(int) override { ++Added; }
    void PrepareMenu(QMenu& menu) override {
        // The menu owns the action, and the handler touches only a static counter, so it doesn't
        // depend on this sprig staying alive.
        QObject::connect(menu.addAction("Restore"), &QAction::triggered, [] { ++Restored; });
    }
    // Sends a delete to CustomDelete instead of the designer.
    TSprigDeleteStyle DeleteStyle() const override { return TSprigDeleteStyle::Custom; }
    bool CustomDelete() override { return ++Deleted, true; }
    // Static because the registry makes the sprigs and the tests hold none of them. The counts
    // outlast a test, so whoever reads them resets them first.
    static inline int Added = 0, Restored = 0, Deleted = 0;
};

/// A field that is made only below an adapter, goes into the adapter it is dropped on, and is known by its caption.
class TFieldSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
    // The prefix reaches the caption too, since the default caption is built from this name.
    std::string UniqueName() const override { return "Field " + TComponentSprig::UniqueName(); }
    bool PaletteOverTo(const TSprig& parent, std::string_view) const override {
        return parent.Component() && parent.Component()->GetClassName() == "TAdapter";
    }
    // Dragging follows the palette's rule; the class name is left empty because that rule ignores
    // it.
    bool DragOverTo(const TSprig& parent) const override { return PaletteOverTo(parent, {}); }
    bool DragDropTo(TSprig& parent) override {
        // Only records the target, so a test can tell that the drop arrived.
        DroppedInto = parent.Component()->GetName();
        return true;
    }
    static inline std::string DroppedInto;
};

TEST_F(SprigTypes, TheStructuresMenuOffersWhatASprigAddsAndItsCommandsAndDeleteGoesByEachSprigsStyle) {
    NeedApplication();
    // TAdapter also matches the fixture's interface lists; this later registration by class name
    // is the one used.
    RegisterSprigType("TAdapter", SprigTypeOf<TAdapterSprig>());
    TAdapterSprig::Added = TAdapterSprig::Restored = TAdapterSprig::Deleted = 0;
    auto adapter = Designer->Add("Adapter1", "TAdapter", false);
    auto query = Designer->Add("Query1", "TSQLQuery", false);
    query->Values = {{"SQLConnection", ""}, {"CommandText", "select"}};
    const TStructureOf structure(Designer);
    const auto& context = structure.Context;

    // The adapter's row alone: its add list comes first, the designer's commands next, its own last.
    const auto adapterRow = context->NodeOf(adapter);
    ASSERT_TRUE(adapterRow);
    adapterRow->SetSelected(true);
    context->ContextNodeSelected(adapterRow);
    auto menu = New<fake::TStructureMenu>();
    context->InitPopupMenu(adapterRow, menu);
    std::vector<std::string> captions;
    for (const auto& item : menu->Items)
        captions.push_back(item->GetCaption());
    EXPECT_THAT(captions, testing::ElementsAre("New Field", "Edit Adapter1", "Restore"));
    menu->Items[0]->Invoke();
    menu->Items[2]->Invoke();
    EXPECT_EQ(TAdapterSprig::Added, 1);
    EXPECT_EQ(TAdapterSprig::Restored, 1);

    // A sprig that deletes itself can be deleted whatever the designer says of its selection.
    Designer->EditState = {};
    EXPECT_TRUE(context->GetContextEditState().Has(TEditAbility::CanDelete));
    // With the query's row too: the adapter deletes itself, the designer deletes the query.
    context->NodeOf(query)->SetSelected(true);
    EXPECT_TRUE(context->HandleEditAction(TEditAction::Delete));
    EXPECT_EQ(TAdapterSprig::Deleted, 1);
    // One delete reaches the designer for the two rows.
    EXPECT_THAT(Designer->Actions, testing::ElementsAre(TEditAction::Delete));
    EXPECT_FALSE(Designer->Component("Query1"));
    // CustomDelete merely counts, so Adapter1 would be missing only if the designer had been told
    // to delete it.
    EXPECT_TRUE(Designer->Component("Adapter1"));
}

TEST_F(SprigTypes, TheNewComponentsSprigTypeSaysWhereThePaletteMayMakeItAndTheRowNamesIt) {
    TFieldSprig::DroppedInto.clear();
    // Same interface list as the fixture's TWebSprig, so fields now get this sprig instead.
    RegisterSprigType({WebComponent}, SprigTypeOf<TFieldSprig>());
    auto adapter = Designer->Add("Adapter1", "TAdapter", false);
    auto query = Designer->Add("Query1", "TSQLQuery", false);
    query->Values = {{"SQLConnection", ""}, {"CommandText", "select"}};
    Root.Repopulate();
    // No field exists yet: the class name alone leads to the sprig type whose PaletteOverTo
    // decides.
    EXPECT_TRUE(Root.Find(adapter)->PaletteOver("TAdapterField"));
    EXPECT_FALSE(Root.Find(query)->PaletteOver("TAdapterField"));
    EXPECT_FALSE(Root.PaletteOver("TAdapterField"));
    // Other classes keep the default: anything on the root, nothing on a non-visual component.
    EXPECT_TRUE(Root.PaletteOver("TSQLQuery"));
    EXPECT_FALSE(Root.Find(adapter)->PaletteOver("TSQLQuery"));

    // Made on the adapter's row, the field lands on the form and goes into the adapter, as a drag there does.
    struct TTool : IInternalPaletteItem {
        Ref<IDesignComponent> CreateComponent(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent,
                                              const TRect&) override {
            return designer->CreateComponent("TAdapterField", parent, std::nullopt);
        }
    };
    const auto tool = New<TTool>();
    const auto made = Root.Find(adapter)->Construct(*tool);
    ASSERT_TRUE(made);
    // Stops the test here if nothing was created, as the next line reads the first entry.
    ASSERT_EQ(Designer->Created.size(), 1u);
    EXPECT_EQ(Designer->Created[0].Parent, Designer->RootComponent);
    EXPECT_EQ(TFieldSprig::DroppedInto, "Adapter1");
    Root.Repopulate();
    // The designer chose the name, so the expected caption is built from it.
    EXPECT_EQ(Root.Find(made)->Caption(), "Field " + made->GetName() + ": TAdapterField");
}

TEST_F(SprigTypes, WithoutItsPackageTheDefaultSprigsComeBack) {
    auto query = Designer->Add("Query1", "TSQLQuery", false);
    query->Values = {{"SQLConnection", ""}, {"CommandText", "select"}};
    // The fixture's registrations belong to this package and go with it. The same query would
    // otherwise show as "Query select!"; now it has the default caption and no problem mark.
    UnregisterDesignPackage(Host->Package);
    Root.Repopulate();
    EXPECT_EQ(Shape(Root), "Form1: TForm1(Query1: TSQLQuery)");
}

}  // namespace
