#include <chrono>

#include <QLabel>
#include <QTextBrowser>
#include <QTimer>

#include "controls/FilterEdit.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/journeys/web/WebPackage.h"
#include "tests/support/Sanitized.h"
#include "ui/QtText.h"

namespace {

/// A user who previews a page whose server-side script never ends.
struct PagePreview : DesignerUser {
    void SetUp() override { SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED(); }
    PagePreview() { WithSettings([](TRegistryIniFile& settings) { InstallWebDesignPackage(settings); }); }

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
};

TEST_F(PagePreview, AScriptThatLoopsIsStoppedAtTheTimeOutWhileTheIDEGoesOn) {
    WithSettings([](TRegistryIniFile& settings) { settings.WriteInteger("Internet", "ScriptTimeout", 2); });
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitForDialogs();
        Choose("Pagewell Application", [&] {
            ExpectDialog("New Pagewell Application", [](QWidget&) { Click("OKButton"); });
        });
        Choose("Pagewell Page Module", [&] {
            ExpectDialog("New Pagewell Page Module", [](QWidget&) {
                Fill("cbProducerType", "AdapterPageProducer");
                EXPECT_EQ(Text(&Get("cbScriptEngine")), "JScript");
                Fill("edPageName", "Forever");
                Click("OKButton");
            });
        });
        const auto designer = ShowDesign();
        const auto producer = designer->FindComponent("AdapterPageProducer");
        ASSERT_TRUE(producer);
        // The Object Inspector offers the producer's engines and a file dialog for its template file.
        designer->SelectComponent(producer);
        InspectorPage(0);
        GoTo("ScriptEngine");
        EXPECT_THAT(Inspector().PropList().CurItem()->GetValues(), testing::ElementsAre("JScript"));
        GoTo("HTMLFile");
        EXPECT_TRUE(Inspector().PropList().CurItem()->GetAttributes().Has(TPropertyAttribute::Dialog));

        producer->SetPropValue("HTMLDoc", "<h1><#PageName></h1><p><% while (true) {} %></p>");
        const auto started = std::chrono::steady_clock::now();
        designer->GetComponentEditor(producer)->ExecuteVerb(0);
        WaitFor([] { return Text(&Get("StatusLabel")) == "Script execution timed out after 2 seconds"; });
        // At the set time: not before it, and not long after.
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, std::chrono::milliseconds(1900));
        EXPECT_LT(took, std::chrono::seconds(6));

        // Meanwhile the IDE went on: the event loop ran and the window answers.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(20);
        producer->SetPropValue("HTMLDoc", "<h1><#PageName></h1><% while (true) {} %>");
        Click("RefreshButton");
        EXPECT_EQ(Text(&Get("StatusLabel")), "Running the page's script...");
        WaitFor([] { return Text(&Get("StatusLabel")) == "Script execution timed out after 2 seconds"; });
        EXPECT_GT(ticks, 10);
        Screenshot("page-preview-timed-out");

        producer->SetPropValue("HTMLDoc", "<h1><#PageName></h1><p><%= 6 * 7 %></p>");
        Click("RefreshButton");
        WaitFor([] { return Get<QTextBrowser>("PreviewBrowser").toPlainText().contains("42"); });
        EXPECT_EQ(FromQt(Get<QTextBrowser>("PreviewBrowser").toPlainText().trimmed()), "Forever\n42");
        // Without a text of its own the producer shows its module's template, as the editor holds it unsaved.
        producer->SetPropValue("HTMLDoc", "");
        Click("RefreshButton");
        WaitFor([] { return !Get<QTextBrowser>("PreviewBrowser").toPlainText().contains("42"); });
        EXPECT_THAT(FromQt(Get<QTextBrowser>("PreviewBrowser").toHtml()), HasSubstr("Forever"));
        Get("SiteItemsEditorWin").close();
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
