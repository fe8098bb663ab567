#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "form-designer/sprigs/Sprigs.h"
#include "tests/support/DesignRegistries.h"

namespace {

const TGuid WebComponent = *TGuid::Parse("{EB813782-EEAE-11D2-AFB0-00C04FB16EC3}");
const TGuid WebContainer = *TGuid::Parse("{13F59F61-EF85-11D2-AFB1-00C04FB16EC3}");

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
    std::string Caption() const override { return "Query " + Item()->GetPropValue("CommandText"); }
    bool Problem() const override { return Connection() == nullptr; }
    Ref<IPersistentObject> FigureParent() const override {
        const auto connection = Connection();
        return connection ? connection : TComponentSprig::FigureParent();
    }

private:
    Ref<IPersistentObject> Connection() const { return Designer()->FindComponent(Item()->GetPropValue("SQLConnection")); }
};

/// A web component, kept in its container's order, which moves to another container when dropped on it.
class TWebSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
    int ItemIndex() const override { return std::stoi(Item()->GetPropValue("Index")); }
    bool DragOverTo(const TSprig& parent) const override {
        return parent.Item() && parent.Item() != Parent()->Item() && parent.Item()->GetClassName() == "TAdapter";
    }
    bool DragDropTo(TSprig& parent) override {
        if (!DragOverTo(parent))
            return false;
        Item()->SetPropValue("Container", parent.Component()->GetName());
        return true;
    }
};

class TWebContainerSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
    bool SortsChildren() const override { return false; }
    std::string Caption() const override { return "Container " + TComponentSprig::Caption(); }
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
        RegisterSprigType("TCustomSQLDataSet", SprigTypeOf<TDataSetSprig>());
        RegisterSprigType({WebComponent}, SprigTypeOf<TWebSprig>());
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
    EXPECT_EQ(Shape(Root), "Form1: TForm1(Conn: TSQLConnection(Query select) Query update!)");
    EXPECT_EQ(Root.Find(query)->Parent()->Component(), connection);
}

TEST_F(SprigTypes, InterfaceListsPickTheLatestThatTheClassImplementsWholeAndOrderByIndex) {
    auto adapter = Designer->Add("Adapter1", "TAdapter", false);
    for (const auto& [name, index] : {std::pair{"FieldB", "1"}, {"FieldA", "0"}, {"FieldC", "2"}}) {
        auto field = Designer->Add(name, "TAdapterField", false, adapter);
        field->Values["Index"] = index;
    }
    Root.Repopulate();
    EXPECT_EQ(Shape(Root),
              "Form1: TForm1(Container Adapter1: TAdapter(FieldA: TAdapterField FieldB: TAdapterField "
              "FieldC: TAdapterField))");
}

TEST_F(SprigTypes, ADraggedSprigDecidesWhereItMayGo) {
    auto first = Designer->Add("Adapter1", "TAdapter", false);
    auto second = Designer->Add("Adapter2", "TAdapter", false);
    auto field = Designer->Add("Field1", "TAdapterField", false, first);
    field->Values["Index"] = "0";
    Root.Repopulate();
    TSprig& dragged = *Root.Find(field);
    EXPECT_FALSE(Root.Find(first)->DragOver(dragged));  // where it is already
    EXPECT_FALSE(Root.DragOver(dragged));
    ASSERT_TRUE(Root.Find(second)->DragOver(dragged));
    EXPECT_TRUE(Root.Find(second)->DragDrop(dragged));
    EXPECT_EQ(field->Values["Container"], "Adapter2");
}

TEST_F(SprigTypes, WithoutItsPackageTheDefaultSprigsComeBack) {
    auto query = Designer->Add("Query1", "TSQLQuery", false);
    query->Values = {{"SQLConnection", ""}, {"CommandText", "select"}};
    UnregisterDesignPackage(Host->Package);
    Root.Repopulate();
    EXPECT_EQ(Shape(Root), "Form1: TForm1(Query1: TSQLQuery)");
}

}  // namespace
