#include "base/Process.h"
#include "controls/FilterEdit.h"
#include "form-designer/sprigs/Sprigs.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/journeys/web/WebPackage.h"
#include "tests/support/Sanitized.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

/// A user who lays out an adapter page over a data set and fills the web components' properties in the Object
/// Inspector.
struct WebComponentEditors : DesignerUser {
    void SetUp() override { SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED(); }
    WebComponentEditors() { WithSettings([](TRegistryIniFile& settings) { InstallWebDesignPackage(settings); }); }

    void Choose(std::string name, std::function<void()> then) {
        ExpectDialog("New Items", [=](QWidget&) {
            Fill("Filter", name);
            Get<TFilterEdit>("Filter").Flush();
            Click("OKButton");
        });
        then();
        Menu("FileNewOtherItem");
        WaitForDialogs();
    }

    /// The page module's designer: the Object Inspector, once it has the focus, leaves no designer active.
    Ref<IDesigner> Designer;

    Ref<IDesignComponent> Make(std::string_view className,
                                      std::initializer_list<std::pair<const char*, std::string>> values = {}) {
        const auto component = Designer->CreateComponent(className, nullptr, std::nullopt);
        for (const auto& [name, value] : values)
            Set(component, name, value);
        return component;
    }

    /// Sets a property as the Object Inspector does.
    void Set(const Ref<IDesignComponent>& component, std::string_view name, std::string_view value) {
        component->SetPropValue(name, value);
        Designer->Modified();
    }

    /// The row of the component in the Object Inspector.
    IProperty& Row(const Ref<IDesignComponent>& component, std::string_view path) {
        Designer->SelectComponent(component);
        InspectorPage(0);
        GoTo(path);
        return *Inspector().PropList().CurItem();
    }
    TStrings Offered(const Ref<IDesignComponent>& component, std::string_view path) {
        return Row(component, path).GetValues();
    }
};

TEST_F(WebComponentEditors, EveryNameAWebComponentRefersToIsOfferedFromWhatThePageHolds) {
    const std::string database = Path("goods.db");
    const auto made = RunProcess({.Arguments = {"sqlite3", database, "create table goods (name text, note text)"}});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitForDialogs();
        Choose("Pagewell Application", [&] {
            ExpectDialog("New Pagewell Application", [](QWidget&) { Click("OKButton"); });
        });
        Choose("Pagewell Page Module", [&] {
            ExpectDialog("New Pagewell Page Module", [](QWidget&) {
                Fill("cbProducerType", "AdapterPageProducer");
                Fill("edPageName", "Goods");
                Click("OKButton");
            });
        });
        const auto designer = Designer = ShowDesign();
        const auto producer = designer->FindComponent("AdapterPageProducer");
        ASSERT_TRUE(producer);

        const auto connection = Make("TSQLConnection", {{"Params", "DriverName=Sqlite\nDatabase=" + database}});
        const auto query = Make("TSQLDataSet", {{"SQLConnection", connection->GetName()},
                                              {"CommandText", "select name, note from goods"}});
        const auto adapter = Make("TDataSetAdapter", {{"DataSet", query->GetName()}});
        const auto other = Make("TDataSetAdapter");
        const auto field = Make("TDataSetAdapterField", {{"ParentAdapter", adapter->GetName()}});
        EXPECT_THAT(Offered(field, "DataSetField"), ElementsAre("name", "note"));
        Set(field, "DataSetField", "note");
        Make("TDataSetAdapterField", {{"ParentAdapter", adapter->GetName()}, {"DataSetField", "name"}});
        Make("TDataSetAdapterPrevRowAction", {{"ParentAdapter", adapter->GetName()}, {"ActionName", "Prior"}});
        Make("TDataSetAdapterNextRowAction", {{"ParentAdapter", adapter->GetName()}, {"ActionName", "Next"}});

        const auto form = Make("TAdapterForm", {{"Container", producer->GetName()}});
        const auto group = Make("TAdapterFieldGroup", {{"Container", form->GetName()}});
        EXPECT_THAT(Offered(group, "AdapterMode"), IsEmpty());  // no adapter yet
        EXPECT_THAT(Offered(group, "Adapter"), Contains(adapter->GetName()));
        EXPECT_THAT(Offered(group, "Adapter"), Not(Contains(query->GetName())));
        Set(group, "Adapter", adapter->GetName());
        EXPECT_THAT(Offered(group, "AdapterMode"), ElementsAre("Browse", "Edit", "Insert", "Query"));
        const auto display = Make("TAdapterDisplayField", {{"Container", group->GetName()}});
        EXPECT_THAT(Offered(display, "FieldName"), ElementsAre("note", "name"));
        const auto grid = Make("TAdapterGrid", {{"Container", form->GetName()}, {"Adapter", adapter->GetName()}});

        // A command group's buttons take the actions of the adapter that its display component shows.
        const auto commands = Make("TAdapterCommandGroup", {{"Container", form->GetName()}});
        EXPECT_THAT(Offered(commands, "DisplayComponent"), ElementsAre(group->GetName(), grid->GetName()));
        Set(commands, "DisplayComponent", group->GetName());
        const auto button = Make("TAdapterActionButton", {{"Container", commands->GetName()}});
        EXPECT_THAT(Offered(button, "ActionName"), ElementsAre("Prior", "Next"));
        EXPECT_TRUE(Row(button, "ActionName").GetAttributes().Has(TPropertyAttribute::SortList));

        const auto errors = Make("TAdapterErrorList", {{"Container", form->GetName()}});
        EXPECT_THAT(Offered(errors, "Adapter"), Contains(other->GetName()));
        const auto link = Make("TAdapterActionName", {{"Container", producer->GetName()}});
        EXPECT_THAT(Offered(link, "ActionName"), IsEmpty());
        EXPECT_THAT(Offered(link, "Adapter"), Contains(adapter->GetName()));
        Set(link, "Adapter", adapter->GetName());
        EXPECT_THAT(Offered(link, "ActionName"), ElementsAre("Prior", "Next"));

        const auto values = Make("TDataSetValuesList", {{"DataSet", query->GetName()}});
        EXPECT_THAT(Offered(values, "NameField"), ElementsAre("name", "note"));
        EXPECT_THAT(Offered(values, "ValueField"), ElementsAre("name", "note"));

        // A data-set adapter is never its own master.
        EXPECT_THAT(Offered(adapter, "MasterAdapter"), ElementsAre(other->GetName()));
        EXPECT_TRUE(Row(producer, "StylesFile").GetAttributes().Has(TPropertyAttribute::Dialog));
        EXPECT_TRUE(Row(producer, "WebPageItems").GetAttributes().Has(TPropertyAttribute::Dialog));

        // The form file keeps the page's components inside their containers.
        const std::string text = designer->GetRoot()->GetStream(true);
        const auto inForm = text.find("object " + form->GetName()), inGroup = text.find("object " + display->GetName());
        EXPECT_LT(text.find("object AdapterPageProducer"), inForm) << text;
        EXPECT_LT(inForm, inGroup) << text;
        // The Structure window places each web component below its container.
        TRootSprig root(designer);
        root.Repopulate();
        std::function<bool(const TSprig&, TStrings&)> find = [&](const TSprig& sprig, TStrings& above) {
            for (const auto& child : sprig.Children()) {
                if (child->Component() && child->Component()->GetName() == button->GetName())
                    return true;
                above.push_back(child->Component() ? child->Component()->GetName() : child->Caption());
                if (find(*child, above))
                    return true;
                above.pop_back();
            }
            return false;
        };
        TStrings above;
        EXPECT_TRUE(find(root, above));
        EXPECT_THAT(above, ElementsAre(producer->GetName(), form->GetName(), commands->GetName()));
        Screenshot("web-component-editors");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
