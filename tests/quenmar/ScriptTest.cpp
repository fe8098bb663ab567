/*
 * Runs page templates as scripts at four depths: directly in an engine, through a debug site under
 * the Qt event loop, in a stepped debug session, and in the window that previews the page. Runs
 * through a site or a session are asynchronous: a callback fills an optional or a list, and
 * WaitUntil serves the event loop until it has. Expected messages are compared as text, and line
 * numbers are those of the template, not of the script that PageScriptOf makes from it. The
 * designers installed for a test and the break-on-first-statement flag belong to no single object,
 * so tests check or restore them before they end.
 */
#include <gmock/gmock.h>

#include <QTimer>
#include <thread>

#include "quenmar/ActiveScriptCat.h"
#include "quenmar/DbgSiteAS.h"
#include "quenmar/PageObjects.h"
#include "quenmar/ScriptDebuggerWin.h"
#include "quenmar/SiteItemsEditorWin.h"
#include "script-engine/PageScript.h"
#include "script-engine/ScriptEngine.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace quenmar {
namespace {

using namespace testing;

// An empty object for sites and sessions to point at. It is declared ahead of them wherever it is
// used, so it is destroyed after them.
struct TReceiver : TObject {};

// Makes an asynchronous run look synchronous: starts it, serves the event loop until the callback
// has stored the outcome, then returns that. The timeout is in seconds. With ticks given, it also
// counts how often a 50 ms timer fires meanwhile, which happens only while the event loop is free.
TScriptOutcome RunToTheEnd(const std::string& templateText, int timeout, int* ticks = nullptr) {
    NeedApplication();
    TReceiver receiver;
    TDesignerDebugScriptSite site(&receiver);
    std::optional<TScriptOutcome> outcome;
    QTimer timer;
    if (ticks)
        QObject::connect(&timer, &QTimer::timeout, [ticks] { ++*ticks; });
    timer.start(50);
    site.RunExpression({.ApplicationName = "Site", .ScriptText = PageScriptOf(templateText)}, timeout,
                       [&](const TScriptOutcome& result) { outcome = result; });
    // Longer than any script's own time-out, so that a slow run shows how the script ended rather than nothing.
    EXPECT_TRUE(WaitUntil([&] { return outcome.has_value(); }, TMilliseconds(timeout * 1000 + 30'000)));
    // Without an outcome the expectation above has already failed, and the caller gets an empty
    // one rather than an exception.
    return outcome.value_or(TScriptOutcome{});
}

TEST(PageScript, TextWritesItselfAndScriptsRunWhereTheyStand) {
    // Text must survive being turned into script source: quotes, a backslash, a closing script
    // tag, a line break and UTF-8 bytes all come out unchanged. The list case opens a brace in one
    // script and closes it in another, so the text between them is written once for each pass.
    const struct {
        const char* page;
        const char* output;
    } cases[] = {
        {"<p>plain \"quoted\" \\ </script></p>", "<p>plain \"quoted\" \\ </script></p>"},
        {"<ul><% for (var i = 1; i <= 3; ++i) { %><li><%= i %></li><% } %></ul>",
         "<ul><li>1</li><li>2</li><li>3</li></ul>"},
        {"line 1\nline 2 <%= 'caf\xC3\xA9' %>", "line 1\nline 2 caf\xC3\xA9"},
    };
    for (const auto& [page, output] : cases)
        EXPECT_EQ(RunToTheEnd(page, 5).Output, output) << page;
    // A script without its closing mark is refused while the template is converted, before there
    // is anything to run.
    EXPECT_THROW(PageScriptOf("<p><% unclosed"), Exception);
}

TEST(PageScript, AnErrorNamesTheTemplatesLineAndNoFileOrNetworkIsReachable) {
    auto outcome = RunToTheEnd("one\ntwo\n<% undefinedThing(); %>", 5);
    // An assertion, not an expectation, since the next line reads the first element.
    ASSERT_THAT(outcome.Errors, SizeIs(1));
    EXPECT_THAT(outcome.Errors[0], AllOf(HasSubstr("undefinedThing"), HasSubstr("line 3")));
    // typeof on an undeclared name gives "undefined" instead of throwing, so a missing object
    // shows up as output and not as an error.
    for (const char* reach : {"<%= typeof XMLHttpRequest %>", "<%= typeof require %>", "<%= typeof Qt %>",
                              "<%= typeof console %>"})
        EXPECT_EQ(RunToTheEnd(reach, 5).Output, "undefined") << reach;
}

TEST(PageScript, ALoopThatNeverEndsIsStoppedAtTheTimeOutWhileTheEventLoopServes) {
    int ticks = 0;
    const auto outcome = RunToTheEnd("<p><% while (true) {} %></p>", 1, &ticks);
    EXPECT_TRUE(outcome.TimedOut);
    EXPECT_THAT(outcome.Errors, ElementsAre("Script execution timed out after 1 seconds"));
    // One second of 50 ms ticks is about 20. Asking for more than 5 leaves room for a busy
    // machine, yet fails if the script blocks the event loop.
    EXPECT_GT(ticks, 5);
}

TEST(PageScript, AScriptThatTakesMoreMemoryThanItsLimitIsStoppedLongBeforeItsTimeOut) {
    // Text beside the heap, which brings on collections; large items in a loop of lines, which does not; large items
    // in a loop on one line, which brings neither a new line nor a collection.
    for (const char* greedy : {"<% var held = []; for (;;) held.push(String(held.length).repeat(1 << 20)); %>",
                               "<% var held = [];\nfor (;;)\n  held.push(new Array(1 << 24).fill(held.length)); %>",
                               "<% var held = []; for (;;) held.push(new Array(1 << 24).fill(held.length)); %>"}) {
        // Its time-out is far off: filling hundreds of megabytes takes a machine short of memory tens of seconds.
        const auto outcome = RunToTheEnd(greedy, 120);
        // Tells the two limits apart: a run ended by its time-out would also stop the loop, but
        // for the wrong reason.
        EXPECT_FALSE(outcome.TimedOut) << greedy;
        EXPECT_THAT(outcome.Errors, ElementsAre("The script was stopped: it took more than 256 MB of memory"))
            << greedy;
    }
    // The next run has an engine of its own.
    EXPECT_EQ(RunToTheEnd("<%= 6 * 7 %>", 10).Output, "42");
}

// Each engine counts its own memory: of two scripts that run at once, the one that passes its limit is stopped, and
// the other, well within its own while the first grows, runs to its end.
TEST(PageScript, TwoScriptsAtOnceCountOnlyTheirOwnMemory) {
    NeedApplication();
    constexpr size_t Limit = size_t(64) << 20;
    // The engine is built and destroyed on the thread that calls this. The script's error is
    // returned as text, because an exception that left the thread's function would terminate the
    // whole test program.
    const auto run = [](std::string_view script) {
        TScriptEngine engine(Limit);
        try {
            return engine.Run(script);
        } catch (const EScriptError& error) {
            return std::string(error.what());
        }
    };
    // Each string is written by one thread only and read after both joins, so neither needs a
    // lock.
    std::string modest, greedy;
    // The modest script holds 40 MB while the greedy one, a moment later, takes as much as it can.
    std::thread first([&] {
        modest =
            run("var held = 'x'.repeat(20 << 20); var t = Date.now(); while (Date.now() - t < 1500) {}"
                "Response.Write(held.length);");
    });
    std::thread second([&] {
        // Starts to allocate after 300 ms, while the modest script keeps its string until about
        // 1500 ms, so the two holdings overlap. A count shared between the engines would charge
        // the modest string to this one or stop the wrong script.
        greedy =
            run("var t = Date.now(); while (Date.now() - t < 300) {}"
                "var held = []; for (;;) held.push(String(held.length).repeat(1 << 20));");
    });
    first.join();
    second.join();
    // 20 << 20 characters: 20 * 1,048,576 = 20,971,520.
    EXPECT_EQ(modest, "20971520");
    EXPECT_EQ(greedy, "The script was stopped: it took more than 64 MB of memory");
}

TEST(PageScript, StoppingARunEndsItAtOnce) {
    NeedApplication();
    TReceiver receiver;
    // Declared outside the block, as the callback refers to it and might be called after the site
    // is gone.
    bool called = false;
    {
        TDesignerDebugScriptSite site(&receiver);
        site.RunExpression({.ScriptText = "while (true) {}"}, 0, [&](const TScriptOutcome&) { called = true; });
        EXPECT_TRUE(site.Running());
    }  // The site goes with the window: its run is interrupted, not waited for.
    // The condition is never true, so this just serves events for 100 ms, giving a late callback
    // its chance to arrive. The result says nothing and is dropped.
    WaitUntil([] { return false; }, TMilliseconds(100));
    EXPECT_FALSE(called);
}

TEST(PageScript, ARunThatMustBreakOnItsFirstStatementIsRefusedWithoutADebugger) {
    TReceiver receiver;
    TDesignerDebugScriptSite site(&receiver);
    TScriptDebugger debugger;
    EXPECT_FALSE(debugger.ScriptDebuggingAvailable({}));
    try {
        // The run is started inside the callback, and the refusal comes out of
        // StartScriptDebugging as an exception.
        debugger.StartScriptDebugging([&] { site.RunExpression({.ScriptText = "1"}, 0, {}); });
        // Reached only when nothing was thrown.
        ADD_FAILURE() << "no error";
    } catch (const EActiveScriptError& error) {
        EXPECT_STREQ(error.what(),
                     "Initialization of script debugger failed. Verify that a script debugger is installed");
    }
    // The flag is asked of the class, not of a site, so one left up by the failed start would
    // reach runs of other sites.
    EXPECT_FALSE(TDesignerDebugScriptSite::BreakOnFirstStatement());
}

/// A debug run and what it said, in order.
struct TDebugRun {
    // The breakpoint is set before Start, so that the run cannot pass its line first; 0 means
    // none. The event handlers hold this object's address, so it must stay where it was built.
    explicit TDebugRun(const std::string& templateText, bool breakFirst = true, int breakpoint = 0) {
        NeedApplication();
        Session = std::make_unique<TScriptDebugSession>(
            &Receiver,
            TScriptFile{.ScriptText = PageScriptOf(templateText),
                        .TemplateText = templateText,
                        .GlobalObjects = {{"Adapter1", R"({"Name":"Adapter1","Title":{"Value":"Tom"}})"}}},
            breakFirst,
            TScriptDebugSession::TEvents{.Stopped = [this](const TScriptStop& stop) { Stops.push_back(stop); },
                                         .Finished = [this](const TScriptOutcome& outcome) { Outcome = outcome; }});
        if (breakpoint)
            Session->ToggleBreakpoint(breakpoint);
        Session->Start();
    }
    /// The line of the next stop, 0 when the run ended first.
    int NextStop() {
        // The count is taken on entry, so a stop is noticed only if it is delivered during the
        // wait. Once there is an outcome, the call returns 0 at once.
        const size_t before = Stops.size();
        EXPECT_TRUE(WaitUntil([&] { return Stops.size() > before || Outcome; }, TMilliseconds(20'000)));
        return Stops.size() > before ? Stops.back().Line : 0;
    }
    // Looks in the latest stop, so there must have been one. The fallback text keeps a name that
    // is not listed apart from one whose value is empty or "undefined".
    std::string Value(const std::string& name) const {
        for (const auto& [each, value] : Stops.back().Values)
            if (each == name)
                return value;
        return "(not shown)";
    }
    // Waits for the session's answer: the value or the error's text, and whether it failed. If
    // none comes, the empty pair returned reads as a success, and only the failed expectation
    // shows the difference.
    std::pair<std::string, bool> Evaluate(const std::string& expression) {
        std::optional<std::pair<std::string, bool>> result;
        Session->Evaluate(expression, [&](const std::string& value, bool failed) { result.emplace(value, failed); });
        EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, TMilliseconds(20'000)));
        return result.value_or(std::pair<std::string, bool>{});
    }

    TReceiver Receiver;
    std::vector<TScriptStop> Stops;
    std::optional<TScriptOutcome> Outcome;
    // The last member, so it is destroyed first, while the lists that its handlers write to still
    // exist.
    std::unique_ptr<TScriptDebugSession> Session;
};

constexpr char SteppedPage[] = "<h1>Title</h1>\n"
                               "<% var total = 0;\n"
                               "   for (var i = 1; i <= 3; i++) {\n"
                               "     total += i;\n"
                               "   }\n"
                               "   function twice(x) {\n"
                               "     return x * 2;\n"
                               "   } %>\n"
                               "<p><%= twice(total) %> <%= Adapter1.Title.Value %></p>";

TEST(ScriptDebugger, StopsAtTheFirstStatementStepsLineByLineAndShowsTheValuesWhereItStands) {
    TDebugRun run(SteppedPage);
    EXPECT_EQ(run.NextStop(), 2);
    // The stop comes before the line runs, so total exists but has no value yet.
    EXPECT_EQ(run.Value("total"), "undefined");
    EXPECT_EQ(run.Value("Adapter1"), R"({"Name":"Adapter1","Title":{"Value":"Tom"}})");
    // Each line that begins a statement, the loop's body each time round, and never inside the function.
    std::vector<int> lines;
    for (int line; run.Session->StepOver(), (line = run.NextStop()) != 0 && lines.size() < 20;)
        if (lines.push_back(line); line == 9)
            break;
    EXPECT_THAT(lines, ElementsAre(3, 4, 5, 4, 5, 4, 5, 6, 9));
    EXPECT_EQ(run.Value("total"), "6");
    // The loop ends when i <= 3 first fails, which is at 4.
    EXPECT_EQ(run.Value("i"), "4");
    EXPECT_EQ(run.Evaluate("twice(total) + 1"), (std::pair<std::string, bool>("13", false)));
    const auto failed = run.Evaluate("nothing.here");
    EXPECT_TRUE(failed.second);
    EXPECT_THAT(failed.first, HasSubstr("nothing"));
    run.Session->Continue();
    EXPECT_EQ(run.NextStop(), 0);
    ASSERT_TRUE(run.Outcome);
    EXPECT_THAT(run.Outcome->Errors, IsEmpty());
    // The two line breaks are those before and after the script block, which itself writes
    // nothing.
    EXPECT_EQ(run.Outcome->Output, "<h1>Title</h1>\n\n<p>12 Tom</p>");
}

TEST(ScriptDebugger, ABreakpointStopsEachTimeItsLineComesRoundAndStoppingEndsTheRunInSilence) {
    TDebugRun run(SteppedPage, false, 4);
    EXPECT_EQ(run.NextStop(), 4);
    EXPECT_EQ(run.Value("i"), "1");
    run.Session->Continue();
    EXPECT_EQ(run.NextStop(), 4);
    EXPECT_EQ(run.Value("i"), "2");
    run.Session->ToggleBreakpoint(4);
    run.Session->ToggleBreakpoint(9);
    run.Session->Continue();
    EXPECT_EQ(run.NextStop(), 9);
    run.Session->Stop();
    // A stopped run must not report an outcome, so this wait is expected to run out. The session's
    // own state then shows that the run has really ended.
    EXPECT_FALSE(WaitUntil([&] { return run.Outcome.has_value(); }, TMilliseconds(300)));
    EXPECT_TRUE(WaitUntil([&] { return run.Session->Finished(); }, TMilliseconds(20'000)));
}

TEST(ScriptDebugger, ATemplateWhoseLinesCannotBeSteppedIsSteppedByItsScriptsAndAnErrorEndsTheRunWithItsLine) {
    // The lines of a switch cannot all begin a statement: the run steps from script to script.
    TDebugRun run("<% var kind = 2;\nswitch (kind) {\ncase 2:\n  kind = 'two'; }\n%>\n<%= kind %>\n<% kind.no.such %>");
    EXPECT_EQ(run.NextStop(), 1);
    run.Session->StepOver();
    EXPECT_EQ(run.NextStop(), 6);
    EXPECT_EQ(run.Value("kind"), "two");
    run.Session->Continue();
    EXPECT_EQ(run.NextStop(), 0);
    ASSERT_TRUE(run.Outcome);
    // kind holds "two", so kind.no is undefined and reading .such from it throws.
    EXPECT_EQ(run.Outcome->ErrorLine, 7);
    EXPECT_THAT(run.Outcome->Errors, ElementsAre(HasSubstr("(line 7)")));
}

TEST(ScriptLanguages, EncodersXmlAndSignedEnginesAreLeftOut) {
    // The endings count only after a name: ".Encode" alone is listed. Both spellings of the XML
    // engine are left out, whatever their case.
    const struct {
        const char* id;
        bool listed;
    } cases[] = {{"JScript", true}, {"VBScript", true}, {"JScript.Encode", false}, {"XMLScript.1", false},
                 {"xmlscript", false}, {"PerlScript.Signed", false}, {".Encode", true}};
    for (const auto& [id, listed] : cases)
        EXPECT_EQ(PassesLanguageFilter(id), listed) << id;
    // Passing the filter is not enough to be listed: VBScript passes it too.
    EXPECT_THAT(ScriptLanguages(), ElementsAre("JScript"));
}

TEST(PagePreview, ScriptsSeeTheModulesAdaptersAndTheirFieldsAsData) {
    NeedApplication();
    fake::TDesigner designer;
    designer.AddRoot("Home", "TWebPageModule");
    auto adapter = designer.Add("Adapter1", "TCustomAdapter", false);
    auto field = designer.Add("Title", "TAdapterField", false, adapter);
    field->Values["FieldName"] = "Title";
    // Quotes and a throw that would run, or break the script, if the value were pasted in as code;
    // it has to come back character for character.
    field->Values["DefaultValue"] = "Tom's \"100%\"\"); throw 1; (\"";
    field->Values["Index"] = "0";
    // Without a design library the classes are known by name only: the adapter and its field are told apart so.
    auto designers = New<fake::TDesigners>();
    designers->Classes = New<fake::TClasses>(std::vector<TClassDescription>{
        fake::Described("TAdapterField", "", {"TBaseAdapterField", "TComponent"}, false)});
    InstallDesigners(designers);
    const auto objects = ScriptObjectsOf(&designer);
    // The field is no global of its own: it is reached through its adapter.
    ASSERT_THAT(objects, SizeIs(1));
    TScriptEngine engine;
    engine.AddGlobal(objects[0].first, objects[0].second);
    EXPECT_EQ(engine.Run("Response.Write(Adapter1.Title.Value + '|' + Adapter1.Fields.length + '|' + "
                         "Adapter1.Fields[0].DisplayText)"),
              "Tom's \"100%\"\"); throw 1; (\"|1|Title");
    // A global needs a name that can be an identifier and a value that is valid JSON.
    EXPECT_THROW(engine.AddGlobal("not a name", "{}"), EScriptError);
    EXPECT_THROW(engine.AddGlobal("Bad", "{1: x}"), EScriptError);
    // Takes the fakes out again, so that they do not reach later tests.
    InstallDesigners(nullptr);
}

TEST(PagePreview, ShowsTheRenderedPageAndTheScriptsError) {
    NeedApplication();
    fake::TDesigner designer;
    designer.AddRoot("Home", "TWebPageModule");
    auto producer = designer.Add("AdapterPageProducer", "TAdapterPageProducer", false);
    producer->Values["HTMLDoc"] = "<h1><#PageName></h1><% for (var i = 0; i < 2; ++i) Response.Write('<p>row</p>'); %>";
    auto* window = new TSiteItemsEditorWin(&designer, producer);
    window->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return !window->Running(); }));
    // The result is dropped because the comparison below reports a missing text more clearly.
    WaitUntil([&] { return window->findChild<TPagePreview*>()->toPlainText().contains("row"); });
    EXPECT_EQ(window->findChild<TPagePreview*>()->toPlainText().toStdString(), "Home\nrow\nrow");

    // A script that fails asks whether to debug it; No leaves the error shown.
    producer->Values["HTMLDoc"] = "<p>\n<% throw new Error('no rows') %>";
    std::string question;
    // The answer is prepared before the refresh, since the question comes up while the event loop
    // is being served.
    AnswerNextMessage("NoButton", &question);
    window->Refresh();
    WaitUntil([&] { return !window->Status().empty() && !window->Running() && !question.empty(); });
    EXPECT_THAT(window->Status(), HasSubstr("no rows"));
    EXPECT_EQ(question, "A script error occured.  Do you want to debug?");
    EXPECT_FALSE(window->Debugger());
    // Yes runs it again under the debugger, which stops on the line of the error.
    AnswerNextMessage("YesButton");
    window->Refresh();
    // The debugger is tested for first, as there is none until the question has been answered. The
    // throw stands on the template's second line.
    ASSERT_TRUE(WaitUntil([&] { return window->Debugger() && window->Debugger()->StoppedLine() == 2; }));
    EXPECT_EQ(window->Debugger()->Status(), "Stopped at line 2");
    window->Debugger()->Run();
    ASSERT_TRUE(WaitUntil([&] { return window->Debugger()->Status() != "Running the page's script..."; }));
    EXPECT_THAT(window->Debugger()->Status(), HasSubstr("no rows"));
    EXPECT_THAT(window->Status(), HasSubstr("no rows"));
    // Debug stops on the first statement, also where nothing failed.
    producer->Values["HTMLDoc"] = "<p>\n\n<%= 6 * 7 %></p>";
    window->Debug();
    // A debugger may remain from the run before, so only the new line number shows that this run
    // has stopped.
    ASSERT_TRUE(WaitUntil([&] { return window->Debugger() && window->Debugger()->StoppedLine() == 3; }));
    // The flag is down again once the run has stopped, so a later plain refresh does not break.
    EXPECT_FALSE(TDesignerDebugScriptSite::BreakOnFirstStatement());
    window->Debugger()->StepOver();
    ASSERT_TRUE(WaitUntil([&] { return window->Debugger()->Status() == "The script ended"; }));
    EXPECT_EQ(window->findChild<TPagePreview*>()->toPlainText().toStdString(), "42");
    // The preview gives no image for a local file's URL, so a page cannot pull in files from the
    // disk.
    EXPECT_TRUE(window->findChild<TPagePreview*>()->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isNull());
    delete window;
}

}  // namespace
}  // namespace quenmar
