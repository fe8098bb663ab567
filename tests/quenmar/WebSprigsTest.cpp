/*
 * Checks how a site module's adapters, fields and data sets appear and behave as rows of the
 * designer's tree and of the structure view, and how two property editors list or store their
 * values. The fixture installs fake designers and builds one form; its tests find rows by adapter
 * name and list caption, act on them, then read the values left on the fake components. The two
 * tests without the fixture make their own designer and fill a registry. Registrations outlive the
 * objects of a test, so each setup is paired with a call that undoes it.
 */
#include <gmock/gmock.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include "base/Files.h"
#include "form-designer/sprigs/SprigStructure.h"
#include "plugin-api/DesignEditors.h"
#include "quenmar/ActiveScriptCat.h"
#include "quenmar/InetFileTypeReg.h"
#include "quenmar/SiteEditors.h"
#include "quenmar/WProdReg.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"
#include "ui/Forms.h"

namespace quenmar {
namespace {

using namespace testing;
using ::Ref;

// A form with two adapters, of which Adapter1 has three fields and Adapter2 has none. The class
// list is installed before the sprigs are registered, and both come before the first component is
// added.
struct WebSprigs : Test {
    WebSprigs() {
        auto designers = New<fake::TDesigners>();
        const TStrings field{"TAdapterField", "TBaseAdapterField", "TAdapterItem", "TComponent"};
        designers->Classes = New<fake::TClasses>(std::vector<TClassDescription>{
            fake::Described("TAdapterField", "", {"TBaseAdapterField", "TAdapterItem", "TComponent"}, false),
            fake::Described("TAdapter", "Pagewell", {"TCustomAdapter", "TComponent"}, false),
            fake::Described("TDataSetAdapter", "Pagewell",
                            {"TCustomDataSetAdapter", "TDefaultFieldsAdapter", "TCustomAdapter", "TComponent"}, false),
            fake::Described("TClientDataSet", "", {"TDataSet", "TComponent"}, false)});
        InstallDesigners(designers);
        RegisterSiteSprigs();
        designer.AddRoot("Home", "TWebPageModule");
        for (const char* name : {"Adapter1", "Adapter2"})
            adapters.push_back(designer.Add(name, "TAdapter", false));
        // Made in one order, placed in another.
        for (const auto& [name, index] : {std::pair{"Price", "2"}, {"Name", "0"}, {"Size", "1"}}) {
            auto item = designer.Add(name, "TAdapterField", false, adapters[0]);
            item->Values["Index"] = index;
        }
    }
    ~WebSprigs() override {
        // Both registrations are made anew by the constructor for the next test, so none of this
        // one's may remain.
        UnregisterDesignPackage("");
        InstallDesigners(nullptr);
    }
    /// The names below the adapter's list of that caption.
    TStrings Below(TRootSprig& root, std::string_view adapter, std::string_view list) {
        for (const auto& sprig : root.Children())
            if (sprig->Component()->GetName() == adapter)
                for (const auto& child : sprig->Children())
                    if (child->Caption() == list) {
                        TStrings names;
                        for (const auto& item : child->Children())
                            names.push_back(item->Component()->GetName());
                        return names;
                    }
        // A missing list gives this one entry instead of an empty result, so that a check with
        // IsEmpty passes for a list that exists without rows, and fails when the list itself is
        // not there.
        return {"no list"};
    }
    // With the default index of -1 the list's own row is returned, otherwise its child at that
    // position, counted from 0. The index has to lie within the list. A reference cannot say "not
    // found", so a wrong name or caption throws.
    TSprig& Sprig(TRootSprig& root, std::string_view adapter, std::string_view list, int index = -1) {
        for (const auto& sprig : root.Children())
            if (sprig->Component()->GetName() == adapter)
                for (const auto& child : sprig->Children())
                    if (child->Caption() == list)
                        return index < 0 ? *child : *child->Children()[index];
        throw Exception("no such sprig");
    }

    fake::TDesigner designer;
    std::vector<Ref<fake::TComponent>> adapters;
};

TEST_F(WebSprigs, AnAdaptersFieldsStandBelowItsListInTheirOrderAndTheirOwnPlaceIsHidden) {
    TRootSprig root(&designer);
    root.Repopulate();
    EXPECT_THAT(Below(root, "Adapter1", "Data"), ElementsAre("Name", "Size", "Price"));
    EXPECT_THAT(Below(root, "Adapter1", "Actions"), IsEmpty());
    EXPECT_EQ(static_cast<TSiteItemsComponentListSprig&>(Sprig(root, "Adapter1", "Data")).Name(),
              "<Collection.Data>");
    // A field is a child component of its adapter as well as an entry of the Data list. The row
    // straight below the adapter must be hidden, or each field would show twice. Rows without a
    // component are passed over.
    for (const auto& sprig : root.Children())
        if (sprig->Component()->GetName() == "Adapter1")
            for (const auto& child : sprig->Children())
                if (child->Component())
                    EXPECT_TRUE(child->Hidden()) << child->Component()->GetName();
}

TEST_F(WebSprigs, DroppingAFieldOnAnotherTakesItsPlaceAndOnAnotherAdaptersListMovesIt) {
    TRootSprig root(&designer);
    root.Repopulate();
    // Rows are counted in Index order: 2 is Price and 0 is Name. Dropping Price on Name must
    // therefore change its Index from "2" to "0".
    TSprig& price = Sprig(root, "Adapter1", "Data", 2);
    TSprig& name = Sprig(root, "Adapter1", "Data", 0);
    ASSERT_TRUE(name.DragOver(price));
    EXPECT_TRUE(name.DragDrop(price));
    EXPECT_EQ(designer.Component("Price")->Values["Index"], "0");

    TSprig& otherList = Sprig(root, "Adapter2", "Data");
    // The tree has not been repopulated since the first drop, so row 1 is still Size although
    // Price now holds index 0. The move shows in the field's ParentAdapter value, which names the
    // new owner.
    EXPECT_TRUE(otherList.DragDrop(Sprig(root, "Adapter1", "Data", 1)));
    EXPECT_EQ(designer.Component("Size")->Values["ParentAdapter"], "Adapter2");
    EXPECT_FALSE(otherList.DragOver(*root.Children().front()));
    // Add types are counted from 0, so index 2 is the last of the three.
    EXPECT_EQ(otherList.AddTypeCount(), 3);
    EXPECT_EQ(otherList.GetAddType(2), "Add All Fields");
}

TEST_F(WebSprigs, InTheStructureAListsRowDeletesNothingAndAFieldsRowRestoresThatFieldsDefaults) {
    NeedApplication();
    auto size = designer.Component("Size");
    size->Properties = {fake::Prop("DisplayLabel", TPropertyKind::String, "string")};
    size->Values["DisplayLabel"] = "Big";
    auto context = New<TSprigStructureContext>(&designer);
    // A failed ASSERT returns from the test at once, so the closing call sits in a destructor. The
    // object is declared after the context and is destroyed before it, while the context and the
    // designer still exist.
    struct TClose {
        Ref<TSprigStructureContext> Context;
        fake::TDesigner& Designer;
        ~TClose() { Context->DesignerClosed(&Designer, false); }
    } close{context, designer};
    const auto adapterRow = context->NodeOf(adapters[0]);
    ASSERT_TRUE(adapterRow);
    Ref<IOTAStructureNode> list, price, sizeRow;
    for (int i = 0; i < adapterRow->GetChildCount(); ++i)
        if (adapterRow->GetChild(i)->GetCaption() == "Data")
            list = adapterRow->GetChild(i);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetChildCount(), 3);
    // The same order as in the tree: child 0 is Name, 1 is Size and 2 is Price.
    sizeRow = list->GetChild(1);
    price = list->GetChild(2);

    // The list alone: Delete is not offered, whatever the designer's selection allows.
    designer.EditState = {TEditAbility::CanDelete};
    list->SetSelected(true);
    EXPECT_FALSE(context->GetContextEditState().Has(TEditAbility::CanDelete));
    // With a field: only the field goes.
    price->SetSelected(true);
    EXPECT_TRUE(context->GetContextEditState().Has(TEditAbility::CanDelete));
    // The list's row is still selected along with Price. Deleting must skip it, and above all must
    // not reach the adapter that the list belongs to.
    EXPECT_TRUE(context->HandleEditAction(TEditAction::Delete));
    EXPECT_FALSE(designer.Component("Price"));
    EXPECT_TRUE(designer.Component("Adapter1"));
    context->ItemDeleted(&designer, nullptr);  // as the designer tells

    // A field's row alone: its list's add list and Restore Defaults, which acts on that field.
    list->SetSelected(false);
    // The deletion was announced to the context just before, so Size's row is looked up again
    // instead of using the one fetched earlier.
    sizeRow = context->NodeOf(size);
    ASSERT_TRUE(sizeRow);
    sizeRow->SetSelected(true);
    context->ContextNodeSelected(sizeRow);
    auto menu = New<fake::TStructureMenu>();
    context->InitPopupMenu(sizeRow, menu);
    const auto restore = menu->Find("Restore Defaults");
    ASSERT_TRUE(restore);
    EXPECT_TRUE(restore->GetEnabled());
    restore->Invoke();
    // The value was set to "Big" above, so an empty one shows that the command reached this field.
    EXPECT_EQ(size->Values["DisplayLabel"], "");
    // The list's own row: its add list first, and Restore Defaults has no field to act on.
    sizeRow->SetSelected(false);
    context->NodeOf(size);  // the rows are made anew after the change
    menu = New<fake::TStructureMenu>();
    for (int i = 0; i < context->NodeOf(adapters[0])->GetChildCount(); ++i)
        if (auto row = context->NodeOf(adapters[0])->GetChild(i); row->GetCaption() == "Data") {
            row->SetSelected(true);
            context->InitPopupMenu(row, menu);
        }
    // The menu is filled inside the loop, so this also fails when no row with the caption "Data"
    // was found.
    ASSERT_FALSE(menu->Items.empty());
    EXPECT_EQ(menu->Items.front()->GetCaption(), "New Component...");
    ASSERT_TRUE(menu->Find("Restore Defaults"));
    // The command stays in the menu but is disabled, unlike on the field's row, where it was
    // enabled.
    EXPECT_FALSE(menu->Find("Restore Defaults")->GetEnabled());
}

TEST_F(WebSprigs, ADataSetAdapterMadeOnADataSetsRowTakesThatDataSet) {
    auto dataSet = designer.Add("Orders", "TClientDataSet", false);
    TRootSprig root(&designer);
    root.Repopulate();
    TSprig& dataSetRow = *root.Find(dataSet);
    // Acceptance depends on both the class and the row: a data set adapter may go on a data set,
    // but not on an adapter's row, and a plain adapter may not go on a data set.
    EXPECT_TRUE(dataSetRow.PaletteOver("TDataSetAdapter"));
    EXPECT_FALSE(Sprig(root, "Adapter1", "Data").Parent()->PaletteOver("TDataSetAdapter"));
    EXPECT_FALSE(dataSetRow.PaletteOver("TAdapter"));

    // A local class cannot use the test's local variables, so the designer is handed over through
    // Form, which must be set before Construct calls CreateComponent.
    struct TTool : IInternalPaletteItem {
        Ref<IDesignComponent> CreateComponent(const Ref<IDesigner>& on, const Ref<IDesignComponent>& parent,
                                              const TRect&) override {
            auto made = on->CreateComponent("TDataSetAdapter", parent, std::nullopt);
            // The new component gets its DataSet property before it is returned, so that Construct
            // finds a property to fill with the data set's name.
            Form->Component(made->GetName())->Properties = {fake::Prop("DataSet", TPropertyKind::Class, "TDataSet")};
            return made;
        }
        fake::TDesigner* Form = nullptr;
    };
    auto tool = New<TTool>();
    tool->Form = &designer;
    const auto made = dataSetRow.Construct(*tool);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetPropValue("DataSet"), "Orders");
    // The new adapter is looked up after the rows are rebuilt, and must then stand below the data
    // set's row.
    root.Repopulate();
    EXPECT_EQ(root.Find(made)->Parent()->Component(), Ref<IDesignComponent>(dataSet));
}

TEST(ScriptEngineProperty, ListsTheEnginesTheProducerSupports) {
    InitProducerRegistry();
    // Passing nullptr for the engines leaves the producer with the default, JScript, while
    // NoScriptEngines() leaves it with an empty list.
    RegisterModulePageProducers({"TPageProducer"}, "", nullptr, "HTML");
    RegisterModulePageProducers({"TXSLPageProducer"}, "", &NoScriptEngines(), "XSL", GetXSLTemplateFileExt);
    fake::TDesigner designer;
    designer.AddRoot("Home", "TWebPageModule");
    for (const auto& [producer, engines] : {std::pair{"TPageProducer", TStrings{"JScript"}},
                                            std::pair{"TXSLPageProducer", TStrings{}}}) {
        auto component = designer.Add("Producer", producer, false);
        TScriptEngineProperty editor(&designer, {component}, "ScriptEngine",
                                     fake::Prop("ScriptEngine", TPropertyKind::String, "string"));
        EXPECT_EQ(editor.GetValues(), engines) << producer;
        EXPECT_TRUE(editor.GetAttributes().Has(TPropertyAttribute::ValueList));
        // The editor offers a list of values but does not ask for it to be sorted.
        EXPECT_FALSE(editor.GetAttributes().Has(TPropertyAttribute::SortList));
    }
    DoneProducerRegistry();
}

TEST(HTMLFileProperty, OffersTheHTMLFilesAndNamesOnesBesideTheModuleRelatively) {
    NeedApplication();
    RegisterInetFileType("HTML", {".html", ".htm"});
    EXPECT_EQ(THTMLFilePropertyEditor::FileFilter(), "HTML files (*.html;*.htm)|*.html;*.htm|Any file (*)|*");
    const TTempDirectory folder;
    WriteFile(folder / "Outside.htm", "<p>away</p>");
    auto designer = New<fake::TDesigner>();
    designer->AddRoot("Home", "TWebPageModule");
    // The module's file is placed in "site", one level below Outside.htm. That makes one candidate
    // a neighbour of the module and the other not.
    const fake::TRoot root(designer, folder / "site/Unit1.sfm");
    ForceDirectories(folder / "site");
    WriteFile(folder / "site/Unit1.html", "<h1>Unit1</h1>");
    auto producer = designer->Add("AdapterPageProducer", "TAdapterPageProducer", false);
    THTMLFilePropertyEditor editor(designer, {producer}, "HTMLFile",
                                   fake::Prop("HTMLFile", TPropertyKind::String, "string"));
    EXPECT_TRUE(editor.GetAttributes().Has(TPropertyAttribute::Dialog));

    const auto choose = [&](std::string file) {
        // The answer is prepared before Edit opens the dialog. The path is captured by value, so
        // the handler does not depend on the parameter.
        OnNextDialog([file](QWidget& dialog) {
            ASSERT_TRUE(dynamic_cast<QFileDialog*>(&dialog));
            // Typed, as the user does: a name set on the dialog would not replace what the focused field holds.
            auto* name = FindComponent<QLineEdit>(&dialog, "fileNameEdit");
            SetText(name, file);
            QTest::keyClick(name, Qt::Key_Return);
        });
        editor.Edit();
    };
    choose(folder / "site/Unit1.html");
    // The module is site/Unit1.sfm, so the neighbouring site/Unit1.html is stored by its bare
    // name, while a file outside that folder keeps its full path.
    EXPECT_EQ(producer->GetPropValue("HTMLFile"), "Unit1.html");
    choose(folder / "Outside.htm");
    EXPECT_EQ(producer->GetPropValue("HTMLFile"), folder / "Outside.htm");
    // Cancelling must leave the property as the previous choice set it.
    OnNextDialog([](QWidget& dialog) { dynamic_cast<QDialog&>(dialog).reject(); });
    editor.Edit();
    EXPECT_EQ(producer->GetPropValue("HTMLFile"), folder / "Outside.htm");
    DoneInetFileTypes();
}

}  // namespace
}  // namespace quenmar
