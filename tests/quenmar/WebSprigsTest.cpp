#include <gmock/gmock.h>

#include <QFileDialog>

#include "base/Files.h"
#include "plugin-api/DesignEditors.h"
#include "quenmar/ActiveScriptCat.h"
#include "quenmar/InetFileTypeReg.h"
#include "quenmar/SiteEditors.h"
#include "quenmar/WProdReg.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace quenmar {
namespace {

using namespace testing;
using ::Ref;

struct WebSprigs : Test {
    WebSprigs() {
        auto designers = New<fake::TDesigners>();
        const TStrings field{"TAdapterField", "TBaseAdapterField", "TAdapterItem", "TComponent"};
        designers->Classes = New<fake::TClasses>(std::vector<TClassDescription>{
            fake::Described("TAdapterField", "", {"TBaseAdapterField", "TAdapterItem", "TComponent"}, false),
            fake::Described("TAdapter", "Pagewell", {"TCustomAdapter", "TComponent"}, false)});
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
        return {"no list"};
    }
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
    EXPECT_EQ(static_cast<TAbstractWebComponentListSprig&>(Sprig(root, "Adapter1", "Data")).Name(),
              "<Collection.Data>");
    for (const auto& sprig : root.Children())
        if (sprig->Component()->GetName() == "Adapter1")
            for (const auto& child : sprig->Children())
                if (child->Component())
                    EXPECT_TRUE(child->Hidden()) << child->Component()->GetName();
}

TEST_F(WebSprigs, DroppingAFieldOnAnotherTakesItsPlaceAndOnAnotherAdaptersListMovesIt) {
    TRootSprig root(&designer);
    root.Repopulate();
    TSprig& price = Sprig(root, "Adapter1", "Data", 2);
    TSprig& name = Sprig(root, "Adapter1", "Data", 0);
    ASSERT_TRUE(name.DragOver(price));
    EXPECT_TRUE(name.DragDrop(price));
    EXPECT_EQ(designer.Component("Price")->Values["Index"], "0");

    TSprig& otherList = Sprig(root, "Adapter2", "Data");
    EXPECT_TRUE(otherList.DragDrop(Sprig(root, "Adapter1", "Data", 1)));
    EXPECT_EQ(designer.Component("Size")->Values["ParentAdapter"], "Adapter2");
    EXPECT_FALSE(otherList.DragOver(*root.Children().front()));
    EXPECT_EQ(otherList.AddTypeCount(), 3);
    EXPECT_EQ(otherList.GetAddType(2), "Add All Fields");
}

TEST(ScriptEngineProperty, ListsTheEnginesTheProducerSupports) {
    InitProducerRegistry();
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
    const fake::TRoot root(designer, folder / "site/Unit1.sfm");
    ForceDirectories(folder / "site");
    WriteFile(folder / "site/Unit1.html", "<h1>Unit1</h1>");
    auto producer = designer->Add("AdapterPageProducer", "TAdapterPageProducer", false);
    THTMLFilePropertyEditor editor(designer, {producer}, "HTMLFile",
                                   fake::Prop("HTMLFile", TPropertyKind::String, "string"));
    EXPECT_TRUE(editor.GetAttributes().Has(TPropertyAttribute::Dialog));

    const auto choose = [&](std::string file) {
        OnNextDialog([file](QWidget& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            files.selectFile(QString::fromStdString(file));
            QMetaObject::invokeMethod(&files, "accept");
        });
        editor.Edit();
    };
    choose(folder / "site/Unit1.html");
    EXPECT_EQ(producer->GetPropValue("HTMLFile"), "Unit1.html");
    choose(folder / "Outside.htm");
    EXPECT_EQ(producer->GetPropValue("HTMLFile"), folder / "Outside.htm");
    OnNextDialog([](QWidget& dialog) { dynamic_cast<QDialog&>(dialog).reject(); });
    editor.Edit();
    EXPECT_EQ(producer->GetPropValue("HTMLFile"), folder / "Outside.htm");
    DoneInetFileTypes();
}

}  // namespace
}  // namespace quenmar
