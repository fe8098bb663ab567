/*
 * Drives the thread object wizard as a user would and checks the source it writes and, in most
 * tests, that the built program really runs the thread. The fixture walks through the New Items
 * dialog, and each test supplies the answers for the wizard's own dialog. The answers are queued
 * before the menu command that leads to them, and the expected save prompt is queued last, since
 * the run ends with an unsaved project.
 */
#include <QLineEdit>

#include "../pascal/PascalProjects.h"
#include "controls/FilterEdit.h"

namespace {

struct ThreadObject : PascalProjects {
    void ChooseThreadObject(std::function<void(QWidget&)> answer) {
        ExpectDialog("New Items", [](QWidget&) {
            Fill("Filter", "Thread Object");
            Get<TFilterEdit>("Filter").Flush();
            Click("OKButton");
        });
        // The answer is moved, so each call serves exactly one showing of the dialog.
        ExpectDialog("New Thread Object", std::move(answer));
        Menu("FileNewOtherItem");
    }
};

TEST_F(ThreadObject, ANamedThreadUnitJoinsTheProjectAndRuns) {
    // Create(False) starts the thread at once and WaitFor blocks until it ends, so 'joined' is
    // written only if the thread ran to completion. Write adds no line break, which lets the
    // output be compared exactly.
    const std::string body =
        "with TWorker.Create(False) do\n  begin\n    WaitFor;\n    Free;\n  end;\n  Write('joined');";
    Run({"-NS", WriteProgram("app/App.spr", body, "cthreads, Classes")}, [&] {
        ChooseThreadObject([this](QWidget&) {
            EXPECT_FALSE(Get("leThreadName").isEnabled());
            // Each name fails for a different reason. tThread also shows that the comparison
            // ignores case, as Pascal does.
            for (const auto& [name, error] :
                 {std::pair{"begin", "'begin' is a reserved word"},
                  {"2nd", "'2nd' is not a valid identifier"},
                  {"tThread", "'tThread' is the class that a thread object descends from"}}) {
                Fill("NewClassName", name);
                // Queued before the click, because the click is what raises the message.
                ExpectMessage(error);
                Click("OKButton");
                // The dialog stays, with the name selected for typing over.
                EXPECT_EQ(Get<QLineEdit>("NewClassName").selectedText(), name);
            }
            Fill("NewClassName", "TWorker");
            Click("cbNamedThread");
            EXPECT_TRUE(Get("leThreadName").isEnabled());
            // The apostrophe tests quoting: a Pascal string literal must double it, so Bob's
            // becomes 'Bob''s worker' in the unit.
            Fill("leThreadName", "Bob's worker");
            Click("OKButton");
        });
        const std::string unit = Page().GetEditBuffer()->GetText();
        EXPECT_THAT(unit, HasSubstr("TWorker = class(TThread)"));
        EXPECT_THAT(unit, HasSubstr("NameThreadForDebugging('Bob''s worker');"));
        EXPECT_EQ(CompileAndRun(), "joined");
        ExpectMessage("Save changes to project App?", "NoButton");
    });
}

// A console program that names no thread manager gets one, first, with its first thread object, and runs the thread.
TEST_F(ThreadObject, AConsoleProgramGetsAThreadManagerWithItsThread) {
    const std::string body =
        "with TWorker.Create(False) do\n  begin\n    WaitFor;\n    Free;\n  end;\n  Write('joined');";
    Run({"-NS", WriteProgram("app/App.spr", body, "SysUtils")}, [&] {
        ChooseThreadObject([](QWidget&) {
            Fill("NewClassName", "TWorker");
            Click("OKButton");
        });
        // The order matters: cthreads has to come before units that may use threads, so it goes
        // ahead of SysUtils, while the new unit goes last.
        EXPECT_THAT(MainSource(), HasSubstr("uses\n  cthreads,\n  SysUtils,\n  Unit1 in 'Unit1.pas';"));
        ASSERT_TRUE(Compile()) << BuildMessages();
        const auto run = RunProcess({.Arguments = {Project().GetTargetName()}});
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_EQ(run.Output, "joined");
        ExpectMessage("Save changes to project App?", "NoButton");
    });
}

// A program with forms is given its thread manager when it is built: its source stays as it was.
TEST_F(ThreadObject, AProgramWithFormsRunsItsThreadAsItsSourceStands) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ChooseThreadObject([](QWidget&) {
            Fill("NewClassName", "TWorker");
            Click("OKButton");
        });
        EXPECT_THAT(MainSource(), Not(HasSubstr("cthreads")));
        Project().ShowEditor(true);
        // The thread is joined before the event loop starts, and Terminate makes Application.Run
        // return at once, so the program exits by itself with code 0.
        TypeBefore("Application.Run;",
                   "with TWorker.Create(False) do\n  begin\n    WaitFor;\n    Free;\n  end;\n  Writeln('joined');\n"
                   "  Application.Terminate;\n  ");
        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_EQ(RunOffscreen(), "joined\nexit code 0");
        ExpectMessage("Save changes to project Project1?", "NoButton");
    });
}

TEST_F(ThreadObject, AnUnnamedThreadIgnoresTheNameTypedAndCancelMakesNothing) {
    Run({"-NS", WriteProgram("app/App.spr", "")}, [&] {
        // Taken before the first attempt, so it serves both checks: unchanged after Cancel, one
        // file more after OK.
        const auto before = ListedFiles();
        ChooseThreadObject([](QWidget&) {
            Fill("NewClassName", "TWorker");
            Click("CancelButton");
        });
        EXPECT_EQ(ListedFiles(), before);
        ChooseThreadObject([](QWidget&) {
            Fill("NewClassName", "TWorker");
            Click("cbNamedThread");
            Fill("leThreadName", "Worker");
            // The second click clears the box again, leaving a typed name that must not reach the
            // unit.
            Click("cbNamedThread");
            Click("OKButton");
        });
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), Not(HasSubstr("NameThreadForDebugging")));
        EXPECT_EQ(ListedFiles().size(), before.size() + 1);
        ExpectMessage("Save changes to project App?", "NoButton");
    });
}

}  // namespace
