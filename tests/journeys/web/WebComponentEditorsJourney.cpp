#include <QDropEvent>
#include <QListWidget>
#include <QMenu>

#include "base/Process.h"
#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "form-designer/sprigs/Sprigs.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/journeys/web/WebPackage.h"
#include "ui/DragAndDrop.h"
#include "ui/Menus.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

/// A user who lays out an adapter page over a data set and fills the web components' properties in the Object
/// Inspector.
struct WebComponentEditors : WebUser {
    WebComponentEditors() { WithSettings([](TRegistryIniFile& settings) { InstallWebDesignPackage(settings); }); }

    /// A new Pagewell application with a page module "Goods" whose producer is an adapter page producer.
    void NewAdapterPage() {
        NewPagewellApplication();
        NewOtherItem("Pagewell Page Module", [&] {
            ExpectDialog("New Pagewell Page Module", [](QWidget&) {
                Fill("cbProducerType", "AdapterPageProducer");
                Fill("edPageName", "Goods");
                Click("OKButton");
            });
        });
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

    // The Structure window. Its rows live until it next rebuilds: each step looks them up anew.
    static TVirtualTree& Structure() { return Get<TVirtualTree>("VirtualStringTree1"); }
    static TVirtualNode* StructureRow(std::string_view caption) {
        auto& tree = Structure();
        return tree.Find([&](TVirtualNode& row) { return tree.OnGetText(row, 0) == caption; });
    }
    /// The captions of the rows below that one, which it opens first.
    static TStrings Below(std::string_view caption) {
        TStrings captions;
        if (TVirtualNode* row = StructureRow(caption); row && !row->Expanded()) {
            Structure().SetExpanded(row, true);
            Settle();
        }
        if (TVirtualNode* row = StructureRow(caption))
            for (int index = 0; index < row->ChildCount(); ++index)
                captions.push_back(Structure().OnGetText(*row->Child(index), 0));
        return captions;
    }
    static QPoint Center(std::string_view caption) {
        auto& tree = Structure();
        tree.ScrollIntoView(StructureRow(caption));
        return tree.CellRect(StructureRow(caption)).center();
    }
    /// Selects the row, right-clicks it and chooses the item of its local menu by name.
    static void ChooseFromRowMenu(std::string_view caption, std::string_view item) {
        auto& tree = Structure();
        const QPoint point = Center(caption);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, point);
        Settle();
        WaitFor([&] { return Structure().SelectedCount() == 1 && Structure().IsSelected(StructureRow(caption)); });
        QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, Center(caption));
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, Center(caption),
                                     tree.viewport()->mapToGlobal(Center(caption)));
        QCoreApplication::sendEvent(tree.viewport(), &rightClick);
        Settle();
        auto& menu = Get<QMenu>("NodePopupMenu");
        QAction* action = menu.findChild<QAction*>(ToQt(item));
        ASSERT_TRUE(action) << "no " << item << " in the menu of " << caption;
        EXPECT_EQ(FromQt(action->text()), "New Component...");
        action->trigger();
        menu.close();
        Settle();
    }
    /// Announces the dialog of "New Component...", which is to choose only that class.
    void ExpectNewComponent(std::string className) {
        ExpectDialog("AddWebComponentDlg", [className](QWidget& dialog) {
            auto* list = dialog.findChild<QListWidget*>("FieldList");
            ASSERT_TRUE(list);
            list->clearSelection();
            const auto found = list->findItems(ToQt(className), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << className;
            found.front()->setSelected(true);
            Click("OKButton");
        });
    }
    /// Clicks the row, then drags it onto the other one as the tree's own drag hands it over.
    static void DragOnto(std::string_view dragged, std::string_view target) {
        auto& tree = Structure();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, Center(dragged));
        Settle();
        TControlDataObject data(tree);
        ASSERT_TRUE(tree.OnStartDrag && tree.OnStartDrag(data));
        const QPoint point = Center(target);
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree.viewport(), &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree.viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        Settle();
    }
};

TEST_F(WebComponentEditors, EveryNameAWebComponentRefersToIsOfferedFromWhatThePageHolds) {
    const std::string database = Path("goods.db");
    const auto made = RunProcess({.Arguments = {"sqlite3", database, "create table goods (name text, note text)"}});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
    Run({"-NS"}, [&] {
        NewAdapterPage();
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
        // The grid's Fields editor gives it a column for each field of its adapter.
        AddAllItems(designer, grid, 0);
        TStrings columns;
        for (const auto& component : designer->GetComponents())
            if (component->GetClassName() == "TAdapterDisplayColumn")
                columns.push_back(component->GetPropValue("FieldName") + " in " + component->GetPropValue("Container"));
        EXPECT_THAT(columns, ElementsAre("note in " + grid->GetName(), "name in " + grid->GetName()));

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
        EXPECT_THAT(above, ElementsAre(producer->GetName(), "WebPageItems", form->GetName(), commands->GetName()));
        Screenshot("web-component-editors");

        // The Structure window shows the page's components in their order, and a drag changes it.
        const auto caption = [](const Ref<IDesignComponent>& component) { return SprigCaption(*component); };
        ShowDesign();
        Menu("ViewStructureItem");
        Settle();
        WaitFor([&] { return StructureRow(caption(producer)) != nullptr; });
        for (const std::string& row : {caption(producer), std::string("WebPageItems"), caption(form)})
            WaitFor([&] { return !Below(row).empty(); });
        EXPECT_THAT(Below("WebPageItems"), ElementsAre(caption(form), caption(link)));
        EXPECT_THAT(Below(caption(form)), ElementsAre(caption(group), caption(grid), caption(commands), caption(errors)));
        Screenshot("web-component-structure");

        DragOnto(caption(errors), caption(group));  // a sibling: the error list takes its place
        WaitFor([&] { return Below(caption(form)).size() == 4 && Below(caption(form)).front() == caption(errors); });
        EXPECT_THAT(Below(caption(form)), ElementsAre(caption(errors), caption(group), caption(grid), caption(commands)));
        // A component of another container: the link goes into the form, at the error list's place.
        DragOnto(caption(link), caption(errors));
        WaitFor([&] { return Below(caption(form)).size() == 5; });
        EXPECT_THAT(Below("WebPageItems"), ElementsAre(caption(form)));
        EXPECT_THAT(Below(caption(form)),
                    ElementsAre(caption(link), caption(errors), caption(group), caption(grid), caption(commands)));

        // The form file keeps the new order.
        const std::string after = designer->GetRoot()->GetStream(true);
        const auto at = [&](const Ref<IDesignComponent>& component) {
            return after.find("object " + component->GetName() + ":");
        };
        EXPECT_LT(at(form), at(link)) << after;
        EXPECT_LT(at(link), at(errors)) << after;
        EXPECT_LT(at(errors), at(group)) << after;
        ExpectMessage("Save changes", "NoButton");
    });
}

// In the Structure window, "New Component..." of a container's row makes the chosen web component inside it, where
// its row shows at once under the name the designer gave it.
TEST_F(WebComponentEditors, NewComponentOfAStructureRowMakesAWebComponentThereUnderTheNameTheDesignerGaveIt) {
    Run({"-NS"}, [&] {
        NewAdapterPage();
        const auto designer = Designer = ShowDesign();
        const auto producer = designer->FindComponent("AdapterPageProducer");
        ASSERT_TRUE(producer);
        const auto form = Make("TAdapterForm", {{"Container", producer->GetName()}});
        const std::string formRow = SprigCaption(*form);
        Menu("ViewStructureItem");
        Settle();
        WaitFor([&] { return StructureRow(SprigCaption(*producer)) != nullptr; });
        WaitFor([&] { return !Below(SprigCaption(*producer)).empty(); });
        WaitFor([&] { return !Below("WebPageItems").empty(); });

        ExpectNewComponent("TAdapterErrorList");
        ChooseFromRowMenu(formRow, "AddTypeItem0");
        WaitForDialogs();
        WaitFor([&] { return !Below(formRow).empty(); });
        EXPECT_THAT(Below(formRow), ElementsAre("AdapterErrorList1: TAdapterErrorList"));
        EXPECT_EQ(designer->FindComponent("AdapterErrorList1")->GetPropValue("Container"), form->GetName());
        Screenshot("web-new-component");
        ExpectMessage("Save changes", "NoButton");
    });
}


// A web component that its form text gives no name, as one written there by hand, shows in the Structure window
// under the field it shows, which it says through the display-name interface; one with a name keeps its name.
TEST_F(WebComponentEditors, AWebComponentWithoutANameInTheFormTextShowsInTheStructureUnderTheFieldItShows) {
    Run({"-NS"}, [&] {
        NewAdapterPage();
        Designer = ShowDesign();
        const auto producer = Designer->FindComponent("AdapterPageProducer");
        ASSERT_TRUE(producer);
        const auto form = Make("TAdapterForm", {{"Container", producer->GetName()}});
        const auto grid = Make("TAdapterGrid", {{"Container", form->GetName()}});
        Make("TAdapterDisplayColumn", {{"Container", grid->GetName()}, {"FieldName", "Title"}});
        const std::string gridRow = SprigCaption(*grid), formName = form->GetName();

        // View as Text, a column without a name typed at the end of the grid, and back to the form.
        {
            QMenu menu;
            Designer->FillLocalMenu(menu);
            QAction* viewAsText = FindComponent<QAction>(&menu, "ViewAsTextItem");
            ASSERT_TRUE(viewAsText);
            viewAsText->trigger();
            Settle();
        }
        TEditBuffer& buffer = *Page().GetEditBuffer();
        WaitFor([&] { return buffer.GetText().find("object " + grid->GetName()) != std::string::npos; });
        const std::string text = buffer.GetText();
        // The grid's last line: its column's "end", then its own.
        const size_t column = text.find("object ", text.find("object " + grid->GetName()) + 1);
        const size_t gridEnd = text.find("end", text.find("end", column) + 3);
        ASSERT_NE(gridEnd, std::string::npos) << text;
        ShowText(buffer, -1, static_cast<int>(text.rfind('\n', gridEnd) + 1));
        ShowEditor(buffer, true);
        Type("object TAdapterDisplayColumn\nFieldName = 'Price'\nend\n");
        Settle();
        // The text's local menu offers the way back.
        EditorMenuItem("ecViewAsFormItem").trigger();
        Settle();
        Designer = ShowDesign();
        TStrings unnamed;
        for (const auto& component : Designer->GetComponents())
            if (component->GetName().empty())
                unnamed.push_back(component->GetClassName() + " " + component->GetPropValue("FieldName"));
        EXPECT_THAT(unnamed, ElementsAre("TAdapterDisplayColumn Price"));

        // The form was read anew: its components are found again by their names.
        const std::string producerRow = SprigCaption(*Designer->FindComponent("AdapterPageProducer"));
        const std::string formRow = SprigCaption(*Designer->FindComponent(formName));
        Menu("ViewStructureItem");
        Settle();
        WaitFor([&] { return StructureRow(producerRow) != nullptr; });
        for (const std::string& row : {producerRow, std::string("WebPageItems"), formRow})
            WaitFor([&] { return !Below(row).empty(); });
        WaitFor([&] { return Below(gridRow).size() == 2; });
        EXPECT_THAT(Below(gridRow),
                    ElementsAre("AdapterDisplayColumn1: TAdapterDisplayColumn", "Price: TAdapterDisplayColumn"));
        Screenshot("web-unnamed-column");

        // Deleting the named column, and undoing that, leaves the column without a name where it was, in the form too.
        Designer->SelectComponent(Designer->FindComponent("AdapterDisplayColumn1"));
        ASSERT_TRUE(Designer->EditAction(TEditAction::Delete));
        WaitFor([&] { return Below(gridRow).size() == 1; });
        EXPECT_THAT(Below(gridRow), ElementsAre("Price: TAdapterDisplayColumn"));
        ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
        WaitFor([&] { return Below(gridRow).size() == 2; });
        EXPECT_THAT(Below(gridRow),
                    ElementsAre("AdapterDisplayColumn1: TAdapterDisplayColumn", "Price: TAdapterDisplayColumn"));
        EXPECT_THAT(Designer->GetRoot()->GetStream(true), HasSubstr("object TAdapterDisplayColumn\r\n"));
        ExpectMessage("Save changes", "NoButton");
    });
}
}  // namespace
