#include <chrono>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <map>

#include "controls/FilterEdit.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/journeys/web/WebPackage.h"
#include "ui/QtText.h"

namespace {

/// A user who previews a page whose server-side script never ends.
struct PagePreview : WebUser {
    PagePreview() { WithSettings([](TRegistryIniFile& settings) { InstallWebDesignPackage(settings); }); }

    /// A new web application with a page module "Forever" whose producer is an adapter page producer.
    Ref<IDesigner> NewPageModule() {
        NewPagewellApplication();
        NewOtherItem("Pagewell Page Module", [&] {
            ExpectDialog("New Pagewell Page Module", [](QWidget&) {
                Fill("cbProducerType", "AdapterPageProducer");
                EXPECT_EQ(Text(&Get("cbScriptEngine")), "JScript");
                Fill("edPageName", "Forever");
                Click("OKButton");
            });
        });
        return ShowDesign();
    }

    template <class T = QWidget>
    static T& InDebugger(const char* name) {
        return *Get("ScriptDebuggerWin").findChild<T*>(name);
    }
    static std::string DebuggerStatus() { return FromQt(InDebugger<QLabel>("StatusLabel").text()); }
    /// Where the user's keys go once the debugger stops: its script's text.
    static void WaitForDebuggerFocus() {
        auto& text = InDebugger<QPlainTextEdit>("ScriptText");
        text.window()->activateWindow();
        text.setFocus();
        WaitFor([&] { return text.hasFocus(); });
    }
};

TEST_F(PagePreview, AScriptThatLoopsIsStoppedAtTheTimeOutWhileTheIDEGoesOn) {
    WithSettings([](TRegistryIniFile& settings) { settings.WriteInteger("Internet", "ScriptTimeout", 2); });
    Run({"-NS"}, [&] {
        const auto designer = NewPageModule();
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

// The user debugs the page's script from the preview: it stops on its first line, steps with F8, stops at a breakpoint
// set with F5 each time round a loop, shows its variables and evaluates an expression there, and F9 runs it to the end,
// whose page the preview shows. A script that fails offers to debug it where it failed.
TEST_F(PagePreview, TheScriptDebuggerStepsThroughThePagesScriptAndShowsItsValues) {
    Run({"-NS"}, [&] {
        const auto designer = NewPageModule();
        const auto producer = designer->FindComponent("AdapterPageProducer");
        ASSERT_TRUE(producer);
        producer->SetPropValue("HTMLDoc", "<h1><#PageName></h1>\n"
                                          "<% var total = 0;\n"
                                          "   for (var i = 1; i <= 3; i++) {\n"
                                          "     total += i;\n"
                                          "   } %>\n"
                                          "<p><%= total %></p>");
        designer->GetComponentEditor(producer)->ExecuteVerb(0);
        WaitFor([] { return Get<QTextBrowser>("PreviewBrowser").toPlainText().contains("6"); });
        Click("DebugButton");
        WaitFor([] { return DebuggerStatus() == "Stopped at line 2"; });
        WaitForDebuggerFocus();
        EXPECT_EQ(FromQt(InDebugger<QPlainTextEdit>("ScriptText").textCursor().block().text()),
                  "<% var total = 0;");
        Press("F8");
        WaitFor([] { return DebuggerStatus() == "Stopped at line 3"; });
        Press("F8");
        WaitFor([] { return DebuggerStatus() == "Stopped at line 4"; });
        Press("F5");
        Press("F9");
        // Round the loop to the breakpoint again.
        WaitFor([] { return DebuggerStatus() == "Stopped at line 4"; });
        const auto& values = InDebugger<QTreeWidget>("ValuesList");
        std::map<std::string, std::string> shown;
        for (int row = 0; row < values.topLevelItemCount(); ++row)
            shown[FromQt(values.topLevelItem(row)->text(0))] = FromQt(values.topLevelItem(row)->text(1));
        EXPECT_EQ(shown["total"], "1");
        EXPECT_EQ(shown["i"], "2");
        InDebugger<QLineEdit>("ExpressionEdit").setText("total * 10 + i");
        InDebugger<QPushButton>("EvaluateButton").click();
        WaitFor([] { return InDebugger<QLabel>("ResultLabel").text() == "total * 10 + i = 12"; });
        Screenshot("script-debugger");
        WaitForDebuggerFocus();
        Press("F5");
        Press("F9");
        WaitFor([] { return DebuggerStatus() == "The script ended"; });
        EXPECT_EQ(FromQt(Get<QTextBrowser>("PreviewBrowser").toPlainText().trimmed()), "Forever \n6");

        producer->SetPropValue("HTMLDoc", "<h1><#PageName></h1>\n<% var rows = null;\nrows.length %>");
        ExpectMessage("A script error occured.  Do you want to debug?", "YesButton");
        Get("SiteItemsEditorWin").activateWindow();
        Get("SiteItemsEditorWin").findChild<QPushButton*>("RefreshButton")->click();
        WaitForDialogs();
        WaitFor([] { return DebuggerStatus() == "Stopped at line 3"; });
        Press("Ctrl+F2");
        EXPECT_EQ(DebuggerStatus(), "The script was stopped");
        Get("ScriptDebuggerWin").close();
        Get("SiteItemsEditorWin").close();
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
