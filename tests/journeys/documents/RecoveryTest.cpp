#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <thread>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Text.h"
#include "controls/InspListBox.h"
#include "form-designer/surface/DesignSurface.h"
#include "host/RecoveryWatchRestore.h"
#include "host/RecoveryWatchUnsaved.h"
#include "host/SessionEnd.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/EditHandler.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/files/Recovery.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tests/journeys/Journey.h"
#include "tests/journeys/LiveRecovery.h"
#include "tests/journeys/forms/Desktop.h"
#include "tests/support/Sanitized.h"
#include "ui/Application.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

/// The most of the main thread's CPU that one hold of the window may take; unoptimised, the same work takes some three
/// times as long.
#ifdef NDEBUG
constexpr double MostHeldMs = 50;
#else
constexpr double MostHeldMs = 150;
#endif

class Recovery : public Journey {
protected:
    void TearDown() override { WaitsForForms = true; }

    /// As the journey's, and then until the sets' locks are let go. A process that the IDE was starting as it ended
    /// shares the IDE's open files until its own program starts, the lock of the IDE's set among them: the IDE's end is
    /// told first, and until then the set is a running session's, which no start offers. After F9 the IDE starts a
    /// reader of compiled units after another, and a kill meets one of them on its way.
    void RunUntilEnded(const TStrings& arguments, const std::function<void()>& steps, int signal, int exitCode = 0) {
        Journey::RunUntilEnded(arguments, steps, signal, exitCode);
        WaitUntilTheSetsAreLetGo();
    }

    static void WaitUntilTheSetsAreLetGo() {
        const std::string folder = RecoveryDirectory();
        if (!DirectoryExists(folder))
            return;
        for (const TFileInfo& alive : ListDirectory(folder, "*.alive")) {
            const int handle = open(JoinPath(folder, alive.Name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (handle < 0)
                continue;
            // The lock is taken once the last process that holds it lets it go; one that never does fails the test
            // rather than holding it, and is left waiting.
            const auto taken = std::make_shared<std::promise<void>>();
            auto done = taken->get_future();
            std::thread waiter([handle, taken] {
                flock(handle, LOCK_SH);
                close(handle);
                taken->set_value();
            });
            // Joined once the lock is taken, so that the waiter has ended before this process does.
            const bool letGo = done.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
            letGo ? waiter.join() : waiter.detach();
            ASSERT_TRUE(letGo) << "a process holds the lock of " << alive.Name << " a minute after the IDE ended";
        }
    }

    /// The offer that the next start's bar shows lists the edits of that file alone, and they are opened.
    void ExpectTheOfferOfOneCopyAndOpenIt(const std::string& original) {
        ExpectDialog("RecoveryDialog", [original](QWidget&) {
            const auto items = Items(&Get<QListWidget>("RecoveryList"));
            ASSERT_EQ(items.size(), 1u);
            EXPECT_THAT(items.front(), HasSubstr(original));
            Click("OpenButton");
        });
    }

    Ref<ISource> Source(std::string_view name) { return As<IModule>(FindDocModule(Path(name)))->GetSource(); }
    std::string TextOf(std::string_view name) { return ReadAllText(*Source(name)->GetReader()); }

    /// The design libraries built so far, one folder each.
    std::string DesignLibraries() const {
        std::string folders;
        if (DirectoryExists(Path(".cache/Olvanta/design")))
            for (const TFileInfo& folder : ListDirectory(Path(".cache/Olvanta/design"), "library-*"))
                folders += folder.Name + "\n";
        return folders;
    }

    size_t BuiltLibraries() const {
        size_t count = 0;
        for (const std::string& folder : SplitLines(DesignLibraries()))
            count += ListDirectory(Path(".cache/Olvanta/design/" + folder), "libdesign-*.so").size();
        return count;
    }

    void WriteNotesForm() const {
        Write("Notes.pas",
              "unit Notes;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls;\n\ntype\n"
              "  TNoteForm = class(TForm)\n    Label1: TLabel;\n  end;\n\nvar\n  NoteForm: TNoteForm;\n\n"
              "implementation\n\n{$R *.sfm}\n\nend.\n");
        Write("Notes.sfm", "object NoteForm: TNoteForm\n  object Label1: TLabel\n    Caption = 'A note'\n  end\nend\n");
    }

    /// Opens Notes.pas and shows its Design tab, which builds the design library in a home without one.
    void OpenNotesInTheDesigner() {
        ExpectFileDialog({Path("Notes.pas")});
        Menu("FileOpenItem");
        auto& tabs = Get<QTabBar>("ViewBar");
        for (int index = 0; index < tabs.count(); ++index)
            if (tabs.tabText(index) == "Design")
                QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(index).center());
    }

    /// The Design tab of the unit in front clicked, where F12 would toggle, once its designer shows the component:
    /// answers the designer.
    static Ref<IDesigner> DesignShowing(std::string_view component) {
        ClickViewTab("Design");
        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) && designer->FindComponent(component); });
        return designer;
    }

    /// As logout does: the system asks the IDE to end, and it goes without asking the user anything.
    void EndedBySystemWith(int signal, std::string_view name, std::string_view typed) {
        Run({"-NS", Path(name)}, [&] {
            Source(name)->GetUndoableWriter()->Insert(typed);
            kill(getpid(), signal);
            WaitFor([] { return !MainWindow().isVisible(); });
        });
    }
};

TEST_F(Recovery, UnsavedEditsOutliveSigtermAndComeBackAtTheNextStart) {
    Write("a.txt", "old\n");
    EndedBySystemWith(SIGTERM, "a.txt", "my ");
    EXPECT_EQ(Read("a.txt"), "old\n") << "the user's file is never written";
    ASSERT_EQ(RecoveryCopies().size(), 1u);

    ExpectDialog("RecoveryDialog", [&](QWidget& dialog) {
        EXPECT_THAT(Items(&Get<QListWidget>("RecoveryList")).front(), HasSubstr(Path("a.txt")));
        // The buttons stand in one row.
        const auto top = [&dialog](const char* name) { return Get(name).mapTo(&dialog, QPoint()).y(); };
        EXPECT_EQ(top("OpenButton"), top("CloseButton"));
        Click("CompareButton");
        Click("OpenButton");
    });
    ExpectDialog("CompareDialog", [&](QWidget&) {
        WaitFor([&] { return !Get("ComparingLabel").isVisible(); });
        EXPECT_THAT(Text(&Get<QPlainTextEdit>("DifferencesMemo")), HasSubstr("-old\n+my old\n"));
        Click("CloseButton");
    });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_EQ(TextOf("a.txt"), "my old\n");
        EXPECT_TRUE(RecoveryCopies().empty());
        ExpectMessage("Save changes to a.txt?", "YesButton");
    });
    EXPECT_EQ(Read("a.txt"), "my old\n");
}

TEST_F(Recovery, SigtermAfterDesignerWorkEndsWithoutBuildingADesignLibrary) {
    WriteNotesForm();
    Run({"-NS"}, [&] {
        OpenNotesInTheDesigner();
        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) && designer->FindComponent("Label1"); });
        Settle();
        Write("libraries", DesignLibraries());
        kill(getpid(), SIGTERM);
        WaitFor([] { return !MainWindow().isVisible(); });
    });
    // The unit's packages go as the IDE ends, but nothing is designed any more: a design library built for what
    // is left would hold up the end by seconds.
    EXPECT_EQ(DesignLibraries(), Read("libraries")) << "nothing is built once the system ends the session";
}

/// The state field of a process's stat: "pid (name) state ppid ...", where the name may hold blanks.
std::string StatAfterName(pid_t process, std::string* name = nullptr) {
    try {
        const std::string stat = ReadFile(Format("/proc/%d/stat", process));
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            return {};
        if (name)
            *name = stat.substr(open + 1, close - open - 1);
        return stat.substr(std::min(close + 2, stat.size()));
    } catch (const EOSError&) {
        return {};
    }
}

bool Runs(pid_t process) {
    const std::string rest = StatAfterName(process);
    return !rest.empty() && rest.front() != 'Z';
}

/// The arguments of a process, each ended by a zero, or nothing once it has gone.
std::string CommandLine(pid_t process) {
    try {
        return ReadFile(Format("/proc/%d/cmdline", process));
    } catch (const EOSError&) {
        return {};
    }
}

/// The compiler that this process runs to build the design library, or 0; the design packages' own libraries are
/// built by other runs of it.
pid_t RunningLibraryCompiler() {
    for (const TFileInfo& entry : ListDirectory("/proc")) {
        const pid_t process = static_cast<pid_t>(std::atoi(entry.Name.c_str()));
        if (process <= 0)
            continue;
        std::string name;
        const std::string rest = StatAfterName(process, &name);
        if (name == "fpc" && rest.size() > 2 && std::atoi(rest.c_str() + 2) == getpid() &&
            CommandLine(process).find("/libdesign-") != std::string::npos)
            return process;
    }
    return 0;
}

TEST_F(Recovery, SigtermWhileTheDesignLibraryIsBuiltEndsTheBuildAndKeepsTheEdits) {
    WriteNotesForm();
    Write("a.txt", "old\n");
    bool builtBefore = false;
    Run({"-NS", Path("a.txt")}, [&] {
        Source("a.txt")->GetUndoableWriter()->Insert("my ");
        WaitsForForms = false;
        // fpc is seen building whatever the main thread does meanwhile, and is held where it is, it and what it runs:
        // on a loaded machine the main thread, busy opening the form, would otherwise come to the signal only once
        // the build had ended.
        std::atomic<pid_t> compiler = 0;
        std::jthread seeker([&](std::stop_token stop) {
            while (!stop.stop_requested() && !(compiler = RunningLibraryCompiler()))
                usleep(10'000);
            if (compiler)
                kill(-compiler, SIGSTOP);
        });
        OpenNotesInTheDesigner();
        WaitFor([&] { return compiler != 0; });
        seeker.join();
        Write("compiler", std::to_string(compiler));
        // Seldom, where the seeker was not let run for the build's whole length, fpc had ended before the signal
        // came: its library, whole by then, may be kept.
        builtBefore = !Runs(compiler);
        // The system's signal comes while the main thread is busy, as in a long File > Open, for less than the
        // watcher's five seconds: the build ends without it. The test keeps the thread busy itself, aside.
        Aside([&] {
            kill(getpid(), SIGTERM);
            for (const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                 Runs(compiler) && std::chrono::steady_clock::now() < busyUntil;)
                usleep(10'000);
        });
        EXPECT_FALSE(Runs(compiler)) << "the build ran on while the main thread was busy";
        kill(-compiler, SIGCONT);  // a build that was not stopped ends as it would have
        WaitFor([] { return !MainWindow().isVisible(); });
    });
    EXPECT_FALSE(Runs(std::atoi(Read("compiler").c_str()))) << "no child outlives the IDE";
    EXPECT_LE(BuiltLibraries(), builtBefore ? 1u : 0u) << "the end waited for the build";
    ASSERT_EQ(RecoveryCopies().size(), 1u);
    EXPECT_EQ(RecoveryCopies().front().Original, Path("a.txt"));
}

TEST_F(Recovery, SighupKeepsEditsTooAndADiscardedCopyIsGone) {
    Write("b.txt", "b\n");
    EndedBySystemWith(SIGHUP, "b.txt", "x");
    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("DiscardButton"); });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_TRUE(RecoveryCopies().empty());
    });
    EXPECT_EQ(Read("b.txt"), "b\n");
}

/// The user types into a unit and moves on in it, and the session ends: Open brings the text back with its caret where
/// it stood, not at the top of the text. A kill keeps the caret as the copies took it a moment after it stopped, an end
/// that the system asks for as it stands at the end.
TEST_F(Recovery, AnOpenedCopyPutsTheCaretWhereTheSessionLeftIt) {
    const struct {
        int signal;
        std::string_view movedAfterTyping;
        int line, column;
    } cases[] = {
        {SIGKILL, "", 7, 10},
        {SIGKILL, "Up Up End", 5, 4},
        {SIGTERM, "Up Up End", 5, 4},
        {SIGHUP, "Down Down Home", 9, 1},
    };
    for (const auto& [signal, moved, line, column] : cases) {
        SCOPED_TRACE(sigabbrev_np(signal));
        Write("Unit1.pas", "unit Unit1;\n\ninterface\n\nvar\n  Count: Integer;\n\nimplementation\n\nend.\n");
        RunUntilEnded(
            {"-NS", Path("Unit1.pas")},
            [&] {
                Press("Ctrl+Home Down Down Down Down Down Down");
                Type("{ typed }");
                WaitFor(host::RecoveryCopiesSettled);
                if (!moved.empty())
                    Press(moved);
                WaitFor(host::RecoveryCopiesSettled);
                kill(getpid(), signal);
                WaitFor([] { return !MainWindow().isVisible(); });
            },
            signal == SIGKILL ? SIGKILL : 0);
        ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
        Run({"-NS"}, [&] {
            Click("RecoveryShowButton");
            EXPECT_THAT(TextOf("Unit1.pas"), HasSubstr("\n{ typed }\nimplementation"));
            const TEditView* page = FindTopEditView();
            ASSERT_TRUE(page);
            EXPECT_EQ(page->EkView.Cursor.LineNum, line);
            EXPECT_EQ(page->EkView.Cursor.Col, column);
            ExpectMessage("Save changes to Unit1.pas?", "NoButton");
        });
    }
}

/// The offer of what a kill left holds up nothing: the unit on the command line opens in its editor, focused and named
/// by the title, and takes a key and Ctrl+S at once. The offer stays until it is taken up, through a kill meanwhile
/// and beside this session's own copies, and its Open brings the edits back over the later save, as an edit that
/// undo takes back.
TEST_F(Recovery, TheOfferOfEditsAKillLeftHoldsUpNothingAndStaysUntilTakenUp) {
    constexpr std::string_view saved = "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n";
    Write("Unit1.pas", saved);
    const auto typeThenKill = [&](std::string_view typed) {
        Press("Ctrl+Home");
        Type(typed);
        WaitFor(host::RecoveryCopiesSettled);
        kill(getpid(), SIGKILL);
    };
    RunUntilEnded({"-NS", Path("Unit1.pas")}, [&] { typeThenKill("{ lost }"); }, SIGKILL);
    ASSERT_EQ(RecoveryCopies().size(), 1u);

    const auto disk = [&] { return FileExists(Path("Unit1.pas")) ? ReadFile(Path("Unit1.pas")) : ""; };
    RunUntilEnded(
        {"-NS", Path("Unit1.pas")},
        [&] {
            EXPECT_THAT(FromQt(MainWindow().windowTitle()), HasSubstr("Unit1"));
            Press("Ctrl+Home");
            Type("k");
            Press("Ctrl+S");
            WaitFor([&] { return disk() == Concat({"k", saved}); });
            EXPECT_TRUE(Get("RecoveryBar").isVisible()) << "the offer, untouched";
            // This session's own copy joins the pending one and leaves it as it is.
            typeThenKill("{ later }");
        },
        SIGKILL);
    ASSERT_EQ(RecoveryCopies().size(), 2u) << "the offer pending at the kill, and what the kill left";
    // A close in good order leaves the offer for the next start too.
    Run({"-NS"}, [&] { EXPECT_TRUE(Get("RecoveryBar").isVisible()); });
    ASSERT_EQ(RecoveryCopies().size(), 2u) << "the offer left at File > Exit";

    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        EXPECT_EQ(Get<QListWidget>("RecoveryList").count(), 2);
        Click("CloseButton");
    });
    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        Get<QListWidget>("RecoveryList").setCurrentRow(0);  // the oldest
        Click("OpenButton");
        EXPECT_EQ(Get<QListWidget>("RecoveryList").count(), 1);
        Click("CloseButton");
    });
    ExpectMessage("Discard every edit that was not saved", "YesButton");
    Run({"-NS", Path("Unit1.pas")}, [&] {
        Press("Ctrl+Home");
        Type("x");
        // As the mouse clicks it, which leaves the keys going to the unit.
        QTest::mouseClick(&Get<QPushButton>("RecoveryShowButton"), Qt::LeftButton);
        EXPECT_TRUE(Get("RecoveryBar").isVisible()) << "closed with copies left";
        Type("y");
        Click("RecoveryShowButton");
        EXPECT_EQ(TextOf("Unit1.pas"), Concat({"{ lost }", saved}));
        Press("Ctrl+Z");
        EXPECT_EQ(TextOf("Unit1.pas"), Concat({"xyk", saved})) << "the edit made before the copy opened";
        EXPECT_TRUE(Get("RecoveryBar").isVisible()) << "a copy left";
        Click("RecoveryDiscardAllButton");
        WaitFor([] { return !FindComponent<QWidget>(&MainWindow(), "RecoveryBar"); });
        EXPECT_TRUE(RecoveryCopies().empty());
        ExpectMessage("Save changes to Unit1.pas?", "NoButton");
    });
    EXPECT_EQ(Read("Unit1.pas"), Concat({"k", saved}));
    EXPECT_TRUE(RecoveryCopies().empty());
}

/// What the calling thread has read so far, in bytes, as the kernel counts it.
uint64_t BytesReadByThisThread() {
    for (const std::string& line : SplitLines(ReadFile("/proc/thread-self/io")))
        if (line.starts_with("rchar: "))
            return std::stoull(line.substr(7));
    throw Exception("The kernel does not count what a thread reads");
}

/// A unit of 48 MB, and the copy that a killed session left of it as long as the file, its last line typed again in
/// capitals; answers the unit.
std::string LargeUnitAndItsCopy(const std::string& file) {
    std::string unit = "unit Big;\n\ninterface\n\nimplementation\n\n";
    while (unit.size() < 48'000'000)
        unit += Format("procedure P%08d; begin end;\n", unit.size());
    unit += "end.\n";
    std::string edited = unit;
    edited.replace(edited.size() - 5, 4, "END.");
    WriteFile(file, unit);
    TRecoveryKeeper killed;
    killed.KeepNow({{TRecoveryKind::Text, file, edited}});
    return unit;
}

/// A copy as long as its file, a large unit's, is compared with the file byte by byte to tell whether it holds anything
/// that the file lacks: that is done aside, and the offer shows once it is, the main thread having read neither.
TEST_F(Recovery, TheCopyOfALargeUnitIsComparedWithItsFileAsideAndTheOfferShowsOnceItIs) {
    const std::string file = Path("Big.pas");
    const std::string unit = LargeUnitAndItsCopy(file);
    ASSERT_EQ(RecoveryCopies().size(), 1u) << "same size, other bytes";

    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        EXPECT_THAT(Items(&Get<QListWidget>("RecoveryList")), ElementsAre(HasSubstr(file)));
        Click("CloseButton");
    });
    Run({"-NS"}, [&] {
        EXPECT_TRUE(Get("RecoveryBar").isVisible());
        EXPECT_LT(BytesReadByThisThread(), unit.size()) << "the main thread read the unit or its copy";
        Click("RecoveryShowButton");
    });
    EXPECT_EQ(RecoveryCopies().size(), 1u) << "still on offer";
}

/// Compare on a large unit's copy reads and compares both aside: the dialog is there at once, and the lines that differ
/// show once they are known, the main thread having read neither file.
TEST_F(Recovery, ComparingALargeUnitsCopyReadsAndComparesAsideWhileTheDialogAnswers) {
    const std::string file = Path("Big.pas");
    const std::string unit = LargeUnitAndItsCopy(file);
    uint64_t readBefore = 0;
    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        readBefore = BytesReadByThisThread();
        Click("CompareButton");
        Click("CloseButton");
    });
    ExpectDialog("CompareDialog", [&](QWidget&) {
        WaitFor([&] { return !Get("ComparingLabel").isVisible(); });
        EXPECT_THAT(Text(&Get<QPlainTextEdit>("DifferencesMemo")), HasSubstr("-end.\n+END.\n"));
        EXPECT_LT(BytesReadByThisThread() - readBefore, unit.size()) << "the main thread read the unit or its copy";
        Click("CloseButton");
    });
    Run({"-NS"}, [&] { Click("RecoveryShowButton"); });
    EXPECT_EQ(RecoveryCopies().size(), 1u) << "still on offer";
}

// The copy of a large unit whose every line differs from its file, as after a Replace All, comes back with the window
// served: its lines are compared aside and the edit made in parts, the status bar telling how far, the text taking no
// keys meanwhile; it comes back whole, and one Undo takes it all back.
TEST_F(Recovery, ALargeCopyWhoseEveryLineDiffersComesBackInPartsAndOneUndoTakesItBack) {
    const std::string file = Path("Big.pas");
    std::string unit = "unit Big;\n\ninterface\n\nimplementation\n\n", edited = unit;
    for (int line = 0; line < 20'000; ++line) {
        unit += Format("procedure P%08d; begin end;\n", line);
        edited += Format("procedure Q%08d; begin end;\n", line);
    }
    unit += "end.\n";
    edited += "end.\n";
    WriteFile(file, unit);
    {
        TRecoveryKeeper killed;
        killed.KeepNow({{TRecoveryKind::Text, file, edited}});
    }
    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        Click("OpenButton");
        // The copy is listed until its text is back.
        EXPECT_EQ(Get<QListWidget>("RecoveryList").count(), 1);
        Click("CloseButton");
    });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        TEditView* page = FindTopEditView();
        ASSERT_TRUE(page);
        TEditBuffer& buffer = *page->GetEditBuffer();
        const auto said = [] { return GetTopEditWindow().StatusBar().SimpleText(); };
        ASSERT_TRUE(buffer.TakingBack()) << "the copy came back in one go";
        WaitFor([&] { return said().starts_with("Recovering\u2026 "); });
        ExpectMessage("Recovering\u2026 is still editing this text: wait for it");
        Type("x");
        WaitFor([&] { return !buffer.TakingBack(); });
        EXPECT_TRUE(buffer.GetText() == edited);
        EXPECT_FALSE(said().starts_with("Recovering"));
        const auto& engine = *page->EkView.Editor;
        EXPECT_TRUE(engine.LineFlags(1) == 0 && (engine.LineFlags(7) & LineFlagUnsaved))
            << "the lines that differ alone";
        Menu("EditUndoItem");
        WaitFor([&] { return !buffer.TakingBack(); });
        EXPECT_TRUE(buffer.GetText() == unit);
        ExpectMessage("Save changes to Big.pas?", "NoButton");
    });
    if (!Sanitized)
        EXPECT_LT(LongestStallCpu(), MostHeldMs) << "the main thread worked " << LongestStallCpu() << " ms at "
                                                 << LongestStallStep() << ": " << LongestStallStack();
}

TEST_F(Recovery, AnOpenedCopyMarksTheLinesThatDifferFromTheFileAsChanged) {
    // The line typed on ends as its file has it, apart from the others, and comes back so, byte for byte.
    const std::string before = "unit Unit1;\r\n\r\ninterface\r\n\r\nvar\r\n  Count: Integer;\r\n",
                      after = "implementation\r\n\r\nend.\r\n";
    Write("Unit1.pas", before + "\n" + after);
    RunUntilEnded(
        {"-NS", Path("Unit1.pas")},
        [&] {
            Press("Ctrl+Home Down Down Down Down Down Down");
            Type("{ typed }");
            WaitFor(host::RecoveryCopiesSettled);
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        const TEditView* page = FindTopEditView();
        ASSERT_TRUE(page);
        const auto& editor = *page->EkView.Editor;
        for (int line = 1; line <= editor.LastLine(); ++line)
            EXPECT_EQ((editor.LineFlags(line) & LineFlagUnsaved) != 0, line == 7) << "line " << line;
        EXPECT_EQ(page->GetEditBuffer()->GetText(), before + "{ typed }\n" + after);
        ExpectMessage("Save changes to Unit1.pas?", "NoButton");
    });
}

// An undo that takes back a large step in parts is copied once it has ended: a kill meanwhile brings back the text as
// the step left it, never one half taken back.
TEST_F(Recovery, AKillWhileAnUndoGoesOnInPartsBringsBackTheTextBeforeIt) {
    constexpr int lines = 2'000;
    std::string text, edited;
    for (int line = 0; line < lines; ++line) {
        text += "abcdef\n";
        edited += "def\n";
    }
    Write("Unit1.pas", text);
    RunUntilEnded(
        {"-NS", Path("Unit1.pas")},
        [&] {
            {
                const auto writer = Source("Unit1.pas")->GetUndoableWriter();
                for (int line = 0; line < lines; ++line) {
                    writer->CopyTo(7 * line);
                    writer->DeleteTo(7 * line + 3);
                }
            }
            WaitFor(host::RecoveryCopiesSettled);
            // One edit taken back in each of the window's turns.
            auto& engine = *FindTopEditView()->EkView.Editor;
            engine.ReversalPart = {};
            engine.ReversalEditsAtOnce = 0;
            Menu("EditUndoItem");
            ASSERT_TRUE(engine.Reversing());
            EXPECT_FALSE(host::UnsavedWorkUnlessWaiting()) << "no copy of a text half taken back";
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    // Every line differs: the copy is compared aside and comes back in parts, listed until its text is back.
    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        Click("OpenButton");
        Click("CloseButton");
    });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        const TEditView* page = FindTopEditView();
        ASSERT_TRUE(page);
        WaitFor([&] { return !page->GetEditBuffer()->TakingBack(); });
        EXPECT_TRUE(page->GetEditBuffer()->GetText() == edited);
        ExpectMessage("Save changes to Unit1.pas?", "NoButton");
    });
    if (!Sanitized)
        EXPECT_LT(LongestStallCpu(), MostHeldMs) << "the main thread worked " << LongestStallCpu() << " ms at "
                                                 << LongestStallStep() << ": " << LongestStallStack();
}

/// Whether a recovery copy of a.txt holds the text.
bool ACopyOfTheTextHolds(std::string_view text) {
    for (const TFileInfo& copy : ListDirectory(RecoveryDirectory(), "*-a.txt"))
        if (const auto bytes = ReadUnlessReplaced(JoinPath(RecoveryDirectory(), copy.Name));
            bytes && ContainsStr(*bytes, text))
            return true;
    return false;
}

TEST_F(Recovery, ACopyThatCannotBeWrittenIsReportedOnceNotAfterEveryPauseInTyping) {
    Write("a.txt", "old\n");
    Run({"-NS", Path("a.txt")}, [&] {
        const auto writer = Source("a.txt")->GetUndoableWriter();
        writer->Insert("one ");
        WaitFor([] { return ACopyOfTheTextHolds("one ") && !ListDirectory(RecoveryDirectory(), "*.set").empty(); });
        const std::string set = JoinPath(RecoveryDirectory(), ListDirectory(RecoveryDirectory(), "*.set")[0].Name);
        // As a full disk does, the set cannot be written from now on, though each copy still can. A failed set takes
        // its copies away again, which leaves the folder changed.
        DeleteFile(set);
        ForceDirectories(set);
        ExpectMessage("Cannot save");
        writer->Insert("two ");
        WaitForDialogs();
        EXPECT_FALSE(ACopyOfTheTextHolds("one two ")) << "the failed set's copy is gone";
        // The next pause fails alike, and says nothing: a second message would come while the steps go on. A copy is
        // only looked at once the writer is done, as it takes away what it wrote of a set that failed.
        writer->Insert("three ");
        WaitFor(host::RecoveryCopiesSettled);
        EXPECT_FALSE(ACopyOfTheTextHolds("one two three "));
        // Then the set is written again, with the latest text.
        DeleteTree(set);
        writer->Insert("four ");
        WaitFor(host::RecoveryCopiesSettled);
        EXPECT_TRUE(FileExists(set) && !DirectoryExists(set));
        EXPECT_TRUE(ACopyOfTheTextHolds("one two three four "));
        ExpectMessage("Save changes to a.txt?", "NoButton");
    });
    EXPECT_EQ(Read("a.txt"), "old\n");
}

/// A program with a form whose unit has two buttons, and a project file made by a first start.
class RecoverySet : public Recovery {
protected:
    /// Types into the open Unit1, shows its form and turns it into text from the form's local menu: the unit then
    /// lives in the memory of the form's text. Answers a writer at the start of the text's second line.
    Ref<IWriter> TypeThenViewTheFormAsText() {
        Source("App/Unit1.pas")->GetUndoableWriter()->Insert("{ typed before the swap }\n");
        Press("F12");
        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) && designer->FindComponent("Button2"); });
        QMenu menu;
        designer->FillLocalMenu(menu);
        auto* viewAsText = FindComponent<QAction>(&menu, "ViewAsTextItem");
        EXPECT_TRUE(viewAsText);
        if (!viewAsText)
            return nullptr;
        viewAsText->trigger();
        Settle();
        EXPECT_FALSE(FindEditBuffer(Path("App/Unit1.pas")));
        const auto writer = Source("App/Unit1.sfm")->GetUndoableWriter();
        writer->CopyTo(int(TextOf("App/Unit1.sfm").find('\n')) + 1);
        return writer;
    }

    /// With `secondForm`, a unit Unit2 with a form of its own, of the same two buttons, comes after Unit1.
    void WriteFormProgram(bool secondForm = false) {
        Write("App/App.spr",
              Concat({"program App;\n\nuses\n  Forms,\n  Unit1 in 'Unit1.pas' {Form1}",
                      secondForm ? ",\n  Unit2 in 'Unit2.pas' {Form2}" : "",
                      ";\n\n{$R *.res}\n\nbegin\n  Application.CreateForm(TForm1, Form1);\n",
                      secondForm ? "  Application.CreateForm(TForm2, Form2);\n" : "", "  Application.Run;\nend.\n"}));
        for (const char* number :
             secondForm ? std::initializer_list<const char*>{"1", "2"} : std::initializer_list{"1"}) {
            Write(Format("App/Unit%s.pas", number),
                  Format("unit Unit%s;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls;\n\ntype\n"
                         "  TForm%s = class(TForm)\n    Button1: TButton;\n    Button2: TButton;\n  private\n"
                         "  public\n  end;\n\nvar\n  Form%s: TForm%s;\n\nimplementation\n\n{$R *.sfm}\n\nend.\n",
                         number, number, number, number));
            Write(Format("App/Unit%s.sfm", number),
                  Format("object Form%s: TForm%s\n  Left = 0\n  Top = 0\n  Width = 320\n  Height = 240\n"
                         "  object Button1: TButton\n    Left = 8\n    Top = 8\n  end\n"
                         "  object Button2: TButton\n    Left = 8\n    Top = 48\n  end\nend\n",
                         number, number));
        }
        TResFile().SaveToFile(Write("App/App.res", ""));
        Run({"-NS", Path("App/App.spr")});
        ASSERT_TRUE(FileExists(Path("App/App.sproj")));
    }

    std::string SavedFiles() { return Read("App/Unit1.pas") + Read("App/Unit1.sfm") + Read("App/App.sproj"); }

    /// The form program's unit on its Design tab, Button1 renamed OkButton and the form MainForm in the Object
    /// Inspector, the unit typed into after, and the IDE killed once its set holds all of it.
    /// The component is renamed in the Object Inspector, as the user types its new name there.
    static void RenameInTheInspector(IDesigner& designer, std::string_view component, std::string_view name) {
        designer.SelectComponent(designer.FindComponent(component));
        Press("F11");
        TInspListBox& rows = tavrin::PropertyInspector()->PropList();
        WaitFor([&] {
            return tavrin::PropertyInspector()->GetActiveComponentName() == component &&
                   rows.SetSelectedPropertyPath("Name");
        });
        rows.EditFocus();
        WaitFor([&] { return rows.Editor().hasFocus(); });
        rows.Editor().selectAll();
        Type(name);
        Press("Return");
        WaitFor([&] { return designer.FindComponent(name) != nullptr; });
    }

    /// The form program and its unit open on the Design tab, the gesture taken on its designer with nothing typed
    /// after, and the IDE killed once the live set holds the unit's and the form's copies with those texts, if they
    /// came within two seconds of the gesture.
    void KillSoonAfter(const std::function<void(IDesigner&)>& gesture, std::string_view unitHolds,
                       std::string_view formHolds) {
        RunUntilEnded(
            {"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")},
            [&] {
                const Ref<IDesigner> designer = DesignShowing("Button1");
                gesture(*designer);
                const auto taken = std::chrono::steady_clock::now();
                WaitFor([&] {
                    return TheNamedCopyHolds(Path("App/Unit1.pas"), unitHolds) &&
                           TheNamedCopyHolds(Path("App/Unit1.sfm"), formHolds);
                });
                // Later than that, the IDE is closed as a user would, which the journey does not expect.
                if (std::chrono::steady_clock::now() - taken < std::chrono::seconds(2))
                    kill(getpid(), SIGKILL);
            },
            SIGKILL);
    }

    void KillWithTheFormAndAButtonRenamed() {
        RunUntilEnded(
            {"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")},
            [&] {
                const Ref<IDesigner> designer = DesignShowing("Button1");
                RenameInTheInspector(*designer, "Button1", "OkButton");
                RenameInTheInspector(*designer, "Form1", "MainForm");
                Source("App/Unit1.pas")->GetUndoableWriter()->Insert("{ typed after the rename }\n");
                WaitFor([&] {
                    return TheNamedCopyHolds(Path("App/Unit1.sfm"), "TMainForm") &&
                           TheNamedCopyHolds(Path("App/Unit1.sfm"), "OkButton") &&
                           TheNamedCopyHolds(Path("App/Unit1.pas"), "typed after the rename");
                });
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
    }

    /// On the Design tab of the unit in front: Button2 is deleted. The tab is clicked, where F12 toggles: a unit named
    /// on the command line opens on its Design tab and stays there, where F12 would turn it to its code.
    static void DeleteButton2() {
        const Ref<IDesigner> designer = DesignShowing("Button2");
        designer->SelectComponent(designer->FindComponent("Button2"));
        designer->EditAction(TEditAction::Delete);
        WaitFor([&] { return !designer->FindComponent("Button2"); });
    }

    /// The form program's units opened, the last in front; that one typed into at its top, its form without Button2,
    /// and the IDE killed once its set holds both.
    void KillWithButton2DeletedAndTextTyped(const TStrings& units = {"Unit1"}) {
        TStrings arguments{"-NS", Path("App/App.sproj")};
        for (const std::string& unit : units)
            arguments.push_back(Path("App/" + unit + ".pas"));
        const std::string& front = units.back();
        RunUntilEnded(
            arguments,
            [&] {
                DeleteButton2();
                Source("App/" + front + ".pas")->GetUndoableWriter()->Insert("{ typed }\n");
                WaitFor([&] {
                    return TheNamedCopyHolds(Path("App/" + front + ".pas"), "{ typed }") &&
                           ContainsStr(LiveSets(), front + ".sfm");
                });
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
    }

    /// The bar's offer is shown and answered as the script has it: the unit is back with the typing at its top.
    void ShowTheOfferAndSeeTheUnitBack() {
        Click("RecoveryShowButton");
        WaitForDialogs();
        ASSERT_TRUE(FindEditBuffer(Path("App/Unit1.pas")));
        EXPECT_EQ(TextOf("App/Unit1.pas").find("{ typed }"), 0u);
    }

    /// The copy of the form that the ended session's set holds.
    static std::string FormCopy() {
        for (const TRecoveryCopy& copy : RecoveryCopies())
            if (copy.Kind == TRecoveryKind::Form)
                return copy.Copy;
        ADD_FAILURE() << "the set holds no form";
        return {};
    }

    /// The form's copy keeps its first 40 bytes, which read as the start of a form: its reading fails part way.
    static std::string CutTheFormsCopyShort() {
        const std::string copy = FormCopy();
        WriteFile(copy, ReadFile(copy).substr(0, 40));
        return copy;
    }

    void DefineInProjectOptions(std::string_view symbol) {
        ExpectDialog("SarvikProjectOptionsDialog", [=](QWidget& window) {
            auto& dialog = dynamic_cast<TProjectOptionsDialog&>(window);
            dialog.SetCurrentArea("Sarvik Compiler");
            Settle();
            auto* list = FindComponent<TInspListBox>(dialog.Pages().ActivePage(), "PropList");
            ASSERT_TRUE(list && list->SetSelectedPropertyPath("Conditional defines"));
            list->CurItem()->SetValue(symbol);
            list->GetPropValue();
            Click("OKButton");
        });
        Menu("ProjectOptionsItem");
    }

    /// The next start offers the set; opening it brings all back, the steps look at what came back, and Save All
    /// writes it unless they failed.
    void OpenTheSetAndSaveAll(const std::function<void()>& steps = [] {}) {
        ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
        Run({"-NS"}, [&] {
            Click("RecoveryShowButton");
            EXPECT_TRUE(RecoveryCopies().empty());
            steps();
            if (!HasFatalFailure())
                Menu("FileSaveAllItem");
        });
    }

    /// The names of the files that editor pages show, without their folders, in order.
    static TStrings PagedFiles() {
        TStrings names;
        for (TEditBuffer* buffer : EditBufferList())
            if (!buffer->Views().empty())
                names.push_back(ExtractFileName(buffer->FileName()));
        std::ranges::sort(names);
        return names;
    }

    /// The form program and its unit open, text typed at the unit's top, and the IDE killed once its set holds it.
    void KillWithTextTypedInTheUnit() {
        RunUntilEnded(
            {"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")},
            [&] {
                Source("App/Unit1.pas")->GetUndoableWriter()->Insert("{ typed }\n");
                WaitFor([] { return ContainsStr(LiveSets(), "Unit1.pas"); });
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
    }

    /// The program of two forms, Unit2 typed into and its form without Button2, and the IDE killed once its set holds
    /// both.
    void KillWithUnit2AndItsFormChanged() {
        ASSERT_NO_FATAL_FAILURE(WriteFormProgram(true));
        KillWithButton2DeletedAndTextTyped({"Unit1", "Unit2"});
    }

    /// In the start after that kill, with Unit1 in front: Unit2's form, whose Design tab was never shown, is put to
    /// sleep, as packages that load put the forms, and the set is opened from the bar, which brings back Unit2's
    /// typing while its form holds its copy unread until it wakes. Close leaves the copies to the bar. Answers Unit2's
    /// form.
    Ref<IRoot> OpenTheSetIntoUnit2sSleepingForm() {
        DesignShowing("Button2");
        const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit2.pas")));
        if (!root) {
            ADD_FAILURE() << "Unit2 has no form";
            return nullptr;
        }
        MakeModulesDormant();
        EXPECT_TRUE(root->GetIsDormant());
        ExpectDialog("RecoveryDialog", [&](QWidget&) {
            Click("OpenButton");
            WaitForDialogs();
            // The set is listed until its form has read its copy.
            EXPECT_EQ(Get<QListWidget>("RecoveryList").count(), 2);
            Click("CloseButton");
        });
        Click("RecoveryShowButton");
        WaitForDialogs();
        EXPECT_EQ(TextOf("App/Unit2.pas").find("{ typed }"), 0u);
        EXPECT_TRUE(root->GetIsDormant()) << "not read before it wakes";
        return root;
    }

    /// The start that opens the program with Unit1 in front, Unit2 behind it.
    void RunWithUnit1InFront(const std::function<void()>& steps) {
        Run({"-NS", Path("App/App.sproj"), Path("App/Unit2.pas"), Path("App/Unit1.pas")}, steps);
    }

    void WakeUnit2sSleepingFormFromAPlugIn(bool cutShort);
    void EndUnit2sSleepingFormBeforeItReads(const std::function<void(TDocModule& unit)>& end);

    /// Announces the recovery dialog, answered with Open while the form's copy fails to read: `answer` is clicked in
    /// the read error, then come the message that tells `told` and the one that the form as saved has the button that
    /// the recovered unit has no more; `meanwhile` runs in the dialog before Close leaves the rest to the bar.
    void ExpectTheFormsCopyToFailOnOpen(std::string answer, std::string told, std::function<void()> meanwhile = {}) {
        ExpectDialog("RecoveryDialog", [=, this](QWidget&) {
            ExpectDialog("ReadErrorDlg", [answer](QWidget&) { Click(answer); });
            ExpectMessage(told);
            ExpectMessage("names the component Button2, for which TForm1 in Unit1.pas declares no field");
            Click("OpenButton");
            WaitForDialogs();
            if (meanwhile)
                meanwhile();
            Click("CloseButton");
        });
    }

    /// Once the form's copy was not recovered: the form shows as its file has it, with the button that the recovered
    /// unit has no more, and the bar still offers the copy.
    static void ExpectTheFormAsItsFileHasItAndTheBar(IRoot& root) {
        WaitFor([&] { return root.GetDesigner() && root.GetDesigner()->FindComponent("Button1"); });
        EXPECT_TRUE(root.GetDesigner()->FindComponent("Button2")) << "the form as its file has it";
        EXPECT_TRUE(FindComponent<QWidget>(&MainWindow(), "RecoveryBar"));
    }

    /// What the set of the killed session still offers: the form's copy, as it was.
    static void ExpectTheFormsCopyAloneOnOffer(const std::string& formCopy) {
        const std::vector<TRecoveryCopy> left = RecoveryCopies();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left.front().Copy, formCopy);
        EXPECT_THAT(ReadFile(formCopy), Not(HasSubstr("Button2")));
    }

    /// Brings a file's page forward by its tab, which may read with or without the extension.
    static void ClickFileTab(std::string_view caption) {
        auto& tabs = Get<QTabBar>("TabControl");
        for (int index = 0; index < tabs.count(); ++index)
            if (const std::string text = FromQt(tabs.tabText(index));
                text == caption || text.starts_with(Concat({caption, "."}))) {
                QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(index).center());
                Settle();
                return;
            }
        FAIL() << "no tab " << caption;
    }

    /// Whether the page in front is that of the file, named as its tab is, on the view tab of that caption.
    static bool InFrontOn(std::string_view file, std::string_view viewTab) {
        Settle();
        const auto& pages = Get<QTabBar>("TabControl");
        const auto& views = Get<QTabBar>("ViewBar");
        const std::string page = FromQt(pages.tabText(pages.currentIndex()));
        return (page == file || page.starts_with(Concat({file, "."}))) &&
               FromQt(views.tabText(views.currentIndex())) == viewTab;
    }

    /// The lines that the live sets write after the copy of that kind of the original, up to the next copy's.
    static TStrings LiveLinesOf(std::string_view kind, const std::string& original) {
        TStrings after;
        bool in = false;
        for (const std::string& line : SplitLines(LiveSets())) {
            const TStrings fields = Split(line, "\t");
            if (fields.size() == 3 || line == "orvo recovery set")
                in = fields.size() == 3 && fields[0] == kind && fields[1] == original;
            else if (in)
                after.push_back(line);
        }
        return after;
    }

    static bool LiveLinesHold(std::string_view kind, const std::string& original, const std::string& line) {
        const TStrings lines = LiveLinesOf(kind, original);
        return std::ranges::find(lines, line) != lines.end();
    }

    /// In a new application, a button dropped on its form.
    static void NewApplicationWithAButton() {
        Menu("File|New|Application");
        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) != nullptr; });
        designer->CreateComponent("TButton", designer->GetRootComponent(), TRect{16, 16, 75, 25});
    }

    /// The folder of the files that the copies on offer are of; empty where none is on offer.
    static std::string FolderOnOffer() {
        const auto copies = RecoveryCopies();
        return copies.empty() ? std::string() : ExtractFilePath(copies.front().Original);
    }

    /// The next start opens what a killed session left of a new application in `folder`, and Save All saves it there;
    /// `opened` looks at it in between, once its dialogs are answered.
    void OpenTheNewApplicationOnOfferAndSaveIt(const std::string& folder, const std::function<void()>& opened = {}) {
        ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
        Run({"-NS"}, [&] {
            Click("RecoveryShowButton");
            WaitFor([&] { return FindDocModule(JoinPath(folder, "Unit1.pas")) != nullptr; });
            WaitForDialogs();
            if (opened)
                opened();
            Menu("FileSaveAllItem");
            WaitFor([&] { return !FindDocModule(JoinPath(folder, "Unit1.pas"))->GetModified(); });
        });
    }
};

TEST_F(RecoverySet, SigtermAfterDesignerWorkAndProjectOptionsKeepsUnitFormAndOptionsTogether) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    const std::string saved = SavedFiles();
    Run({"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")}, [&] {
        DeleteButton2();
        DefineInProjectOptions("RECOVERED");
        kill(getpid(), SIGTERM);
        WaitFor([] { return !MainWindow().isVisible(); });
    });
    EXPECT_EQ(SavedFiles(), saved) << "the user's files are never written";
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 3u);
    std::set<TRecoveryKind> kinds;
    for (const auto& copy : copies) {
        kinds.insert(copy.Kind);
        EXPECT_EQ(copy.Manifest, copies.front().Manifest) << "one set";
    }
    EXPECT_EQ(kinds.size(), 3u) << "the unit, its form and the options";

    OpenTheSetAndSaveAll();
    EXPECT_THAT(Read("App/Unit1.pas"), Not(HasSubstr("Button2")));
    EXPECT_THAT(Read("App/Unit1.sfm"), AllOf(HasSubstr("Button1"), Not(HasSubstr("Button2"))));
    EXPECT_THAT(Read("App/App.sproj"), HasSubstr("RECOVERED"));
}

/// A copy deleted from the recovery folder while no IDE ran is told of by the file whose edits it held, once; the rest
/// of its set is offered as it is.
TEST_F(RecoverySet, ACopyDeletedBeforeTheStartIsToldOfAndTheRestOfItsSetIsOffered) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    ASSERT_NO_FATAL_FAILURE(KillWithButton2DeletedAndTextTyped());
    ASSERT_TRUE(DeleteFile(FormCopy()));
    std::vector<TRecoveryCopy> missing;
    ASSERT_EQ(RecoveryCopies(&missing).size(), 1u);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing.front().Original, Path("App/Unit1.sfm"));

    ExpectTheOfferOfOneCopyAndOpenIt(Path("App/Unit1.pas"));
    // The form as its file has it, with the button that the recovered unit has no more.
    ExpectMessage("names the component Button2, for which TForm1 in Unit1.pas declares no field");
    Run({"-NS"}, [&] {
        WaitFor([] { return FindComponent<QWidget>(&MainWindow(), "RecoveryBar") != nullptr; });
        EXPECT_THAT(FromQt(Get<QLabel>("RecoveryNote").text()),
                    AllOf(HasSubstr("can be recovered"),
                          HasSubstr(Concat({"The recovery copy of form ", Path("App/Unit1.sfm"), " is missing"}))));
        ShowTheOfferAndSeeTheUnitBack();
        ExpectMessage("Save changes to project App?", "NoButton");
    });
    missing.clear();
    EXPECT_TRUE(RecoveryCopies(&missing).empty());
    EXPECT_TRUE(missing.empty()) << "told of once";

    // A set with nothing else left only tells.
    ASSERT_NO_FATAL_FAILURE(KillWithTextTypedInTheUnit());
    for (const TRecoveryCopy& copy : RecoveryCopies())
        ASSERT_TRUE(DeleteFile(copy.Copy));
    Run({"-NS"}, [&] {
        WaitFor([] { return FindComponent<QWidget>(&MainWindow(), "RecoveryBar") != nullptr; });
        EXPECT_EQ(FromQt(Get<QLabel>("RecoveryNote").text()),
                  Concat({"The recovery copy of ", Path("App/Unit1.pas"),
                          " is missing from the recovery folder: its edits cannot be recovered."}));
        EXPECT_FALSE(FindComponent<QWidget>(&MainWindow(), "RecoveryShowButton"));
        Click("RecoveryCloseButton");
        WaitFor([] { return FindComponent<QWidget>(&MainWindow(), "RecoveryBar") == nullptr; });
    });
}

/// The IDE is killed again right after the user opened what the last kill left, before a moment has passed: the copies
/// it opened go only once its own hold the edits, so the next start offers them again.
TEST_F(RecoverySet, AStartKilledJustAfterItsRecoveryWasOpenedOffersTheEditsAgain) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    KillWithTextTypedInTheUnit();
    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    RunUntilEnded(
        {"-NS"},
        [&] {
            Click("RecoveryShowButton");
            EXPECT_THAT(TextOf("App/Unit1.pas"), StartsWith("{ typed }"));
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    // Killed between writing its own set and letting the opened copies go, it leaves both, which hold the same edits.
    ExpectDialog("RecoveryDialog", [&](QWidget& dialog) {
        while (dialog.isVisible())
            Click("OpenButton");
    });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_THAT(TextOf("App/Unit1.pas"), StartsWith("{ typed }"));
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("App/Unit1.pas"), StartsWith("{ typed }"));
}

TEST_F(RecoverySet, AUnitChangedAloneComesBackInsideItsProject) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    KillWithTextTypedInTheUnit();
    ASSERT_EQ(RecoveryCopies().size(), 1u) << "the unit alone: the project had no changes";

    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_TRUE(FindDocModule(Path("App/App.sproj"))) << "the project that was open";
        ASSERT_TRUE(ActiveProjectModule());
        EXPECT_EQ(ActiveProjectModule()->GetFileName(), Path("App/App.sproj"));
        EXPECT_THAT(TextOf("App/Unit1.pas"), StartsWith("{ typed }\nunit Unit1;"));
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("App/Unit1.pas"), StartsWith("{ typed }\n"));
}

// A unit whose files were deleted outside, and then changed, is the user's last copy of them: after a kill it comes
// back under its own name, with its form, and saving writes it where it was, not into the recovery folder. A folder
// that went with them is made again.
TEST_F(RecoverySet, AUnitDeletedOutsideComesBackUnderItsOwnNameAndIsSavedThere) {
    const struct {
        const char *Project, *Unit, *Form;
        bool UnitDeleted;
    } cases[] = {
        {"App/App.sproj", "App/Unit1.pas", "App/Unit1.sfm", true},
        {"App/App.sproj", "App/Unit1.pas", "App/Unit1.sfm", false},
        // Moved into a folder of its own, which is then deleted.
        {nullptr, "App/lone/Unit1.pas", "App/lone/Unit1.sfm", true},
    };
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    const std::string unitText = Read("App/Unit1.pas"), formText = Read("App/Unit1.sfm");
    for (const auto& [project, unitName, formName, unitDeleted] : cases) {
        SCOPED_TRACE(Concat({unitName, unitDeleted ? "" : ", its form alone deleted"}));
        const std::string unit = Write(unitName, unitText), form = Write(formName, formText);
        RunUntilEnded(
            project ? TStrings{"-NS", Path(project), unit} : TStrings{"-NS", unit},
            [&] {
                if (!project)
                    ASSERT_TRUE(DeleteTree(ExtractFileDir(unit)));
                else
                    ASSERT_TRUE(DeleteFile(form) && (!unitDeleted || DeleteFile(unit)));
                Application().Activated.Send();  // as the user comes back from the file manager
                Source(unitName)->GetUndoableWriter()->Insert("{ typed after the delete }\n");
                WaitFor([&] {
                    return TheNamedCopyHolds(unit, "{ typed after the delete }") && TheNamedCopyHolds(form, "Button2");
                });
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
        ASSERT_EQ(FileExists(unit), !unitDeleted);
        ASSERT_FALSE(FileExists(form));

        ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
        Run({"-NS"}, [&] {
            Click("RecoveryShowButton");
            EXPECT_TRUE(RecoveryCopies().empty());
            for (TDocModule* module : ModuleList())
                EXPECT_THAT(module->GetFileName(), Not(StartsWith(RecoveryDirectory()))) << "a copy was opened";
            TDocModule* module = FindDocModule(unit);
            ASSERT_TRUE(module);
            EXPECT_TRUE(module->GetModified());
            EXPECT_THAT(TextOf(unitName), StartsWith("{ typed after the delete }\nunit Unit1;"));
            const auto root = Supports<IRoot>(module);
            ASSERT_TRUE(root && root->GetDesigner());
            // Packages that load after the start, as those of no project load in turns of their own, put the forms
            // to sleep: the recovered form sleeps in its stream, and comes back as the user turns to it.
            MakeModulesDormant();
            EXPECT_THAT(root->GetStream(true), HasSubstr("Button2"));
            ShowEditor(*FindEditBuffer(unit), true);
            // The tab is clicked, where F12 toggles: which tab the window shows here depends on when the start's
            // loads of no project came.
            ClickViewTab("Design");
            WaitFor([&] { return root->GetDesigner()->FindComponent("Button2") != nullptr; });
            ShowEditor(*FindEditBuffer(unit), true);
            Menu("FileSaveItem");
            WaitFor([&] { return !module->GetModified() && !module->Saves().AnyOnItsWay(); });
        });
        EXPECT_THAT(Read(unitName), StartsWith("{ typed after the delete }\nunit Unit1;"));
        EXPECT_THAT(Read(formName), AllOf(HasSubstr("object Form1: TForm1"), HasSubstr("Button2")));
        EXPECT_THAT(ListDirectory(RecoveryDirectory(), "*Unit1*"), testing::IsEmpty()) << "nothing was saved there";
    }
}

/// Kills the IDE as soon as the file on the disk holds the text, whatever the main thread does meanwhile.
void KillOnceTheDiskHolds(std::string file, std::string text) {
    std::thread([file = std::move(file), text = std::move(text)] {
        for (;;) {
            try {
                if (ContainsStr(ReadFile(file), text))
                    kill(getpid(), SIGKILL);
            } catch (const EOSError&) {
            }
            usleep(500);
        }
    }).detach();
}

/// Saved, then killed before the IDE served the end of the save: what is on the disk is not offered as unsaved, and
/// a file left unsaved beside it still is, alone.
TEST_F(RecoverySet, WorkSavedJustBeforeSigkillIsNotOfferedAgainAndUnsavedWorkBesideItIs) {
    const std::string unit = "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n";
    Write("Unit1.pas", unit);
    Write("Unit2.pas", "unit Unit2;\n\ninterface\n\nimplementation\n\nend.\n");
    const auto typeSaveAndKill = [&](const std::string& typed) {
        Type(typed);
        WaitFor([] { return ContainsStr(LiveSets(), "Unit1.pas"); });
        KillOnceTheDiskHolds(Path("Unit1.pas"), typed);
        Press("Ctrl+S");
        WaitFor([] { return false; });
    };
    RunUntilEnded({"-NS", Path("Unit1.pas")}, [&] { typeSaveAndKill("{ saved }"); }, SIGKILL);
    EXPECT_EQ(Read("Unit1.pas"), "{ saved }" + unit);
    Run({"-NS"}, [&] { EXPECT_FALSE(FindDocModule(Path("Unit1.pas"))) << "nothing was offered, nothing opened"; });
    EXPECT_THAT(ListDirectory(RecoveryDirectory(), "*.set"), testing::IsEmpty()) << "the saved set is gone";

    RunUntilEnded(
        {"-NS", Path("Unit2.pas"), Path("Unit1.pas")},
        [&] {
            Source("Unit2.pas")->GetUndoableWriter()->Insert("{ unsaved }");
            WaitFor([] { return ContainsStr(LiveSets(), "Unit2.pas"); });
            typeSaveAndKill("{ saved again }");
        },
        SIGKILL);
    ExpectTheOfferOfOneCopyAndOpenIt(Path("Unit2.pas"));
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_THAT(TextOf("Unit2.pas"), StartsWith("{ unsaved }unit Unit2;"));
        ExpectMessage("Save changes to Unit2.pas?", "NoButton");
    });
    EXPECT_EQ(Read("Unit1.pas"), "{ saved again }{ saved }" + unit);
}

TEST_F(RecoverySet, OptionsCopiedForRecoveryStillAskToBeSavedAtClose) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    const std::string saved = Read("App/App.sproj");
    Run({"-NS", Path("App/App.sproj")}, [&] {
        // As a wizard or a plug-in sets an option: the options change, the project's own file does not.
        Supports<ICustomProject>(FindDocModule(Path("App/App.sproj")))->GetOptions()->SetOption("UnitDir", "lib");
        WaitFor([] { return ContainsStr(LiveSets(), ".sproj"); });
        ExpectMessage("Save changes to project", "NoButton");
    });
    EXPECT_EQ(Read("App/App.sproj"), saved);
}

/// A project option changed in Project Options, and nothing else, before the IDE is killed: the next start offers the
/// project's options alone, and taking the offer shows the option in Project Options again, the project asking to be
/// saved, which writes it.
TEST_F(RecoverySet, AProjectOptionAloneChangedBeforeSigkillComesBackInProjectOptions) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    const std::string saved = Read("App/App.sproj");
    RunUntilEnded(
        {"-NS", Path("App/App.sproj")},
        [&] {
            DefineInProjectOptions("KILLED");
            WaitForDialogs();
            WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Options), "KILLED"); });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    EXPECT_EQ(Read("App/App.sproj"), saved);

    ExpectTheOfferOfOneCopyAndOpenIt(Path("App/App.sproj"));
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        WaitForDialogs();
        WaitFor([] { return !FindComponent<QWidget>(&MainWindow(), "RecoveryBar"); });
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& window) {
            auto& dialog = dynamic_cast<TProjectOptionsDialog&>(window);
            dialog.SetCurrentArea("Sarvik Compiler");
            Settle();
            auto* list = FindComponent<TInspListBox>(dialog.Pages().ActivePage(), "PropList");
            ASSERT_TRUE(list && list->SetSelectedPropertyPath("Conditional defines"));
            EXPECT_THAT(list->CurItem()->GetValue(), HasSubstr("KILLED"));
            Click("CancelButton");
        });
        Menu("ProjectOptionsItem");
        WaitForDialogs();
        ExpectMessage("Save changes to project App?", "YesButton");
    });
    EXPECT_THAT(Read("App/App.sproj"), HasSubstr("<ORMIC_Define>KILLED;"));
    EXPECT_TRUE(RecoveryCopies().empty());
}

TEST_F(RecoverySet, SigkillLosesNeitherTypingNorADesignerChange) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    Write("notes.txt", "notes\n");
    RunUntilEnded(
        {"-NS", Path("notes.txt"), Path("App/Unit1.pas")},
        [&] {
            Source("notes.txt")->GetUndoableWriter()->Insert("typed ");
            DeleteButton2();
            // Copied a moment after the changes, while the IDE goes on.
            WaitFor([] { return ContainsStr(LiveSets(), "notes.txt") && ContainsStr(LiveSets(), "Unit1.sfm"); });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    EXPECT_EQ(Read("notes.txt"), "notes\n");
    EXPECT_EQ(RecoveryCopies().size(), 3u) << "the text, the unit and its form";

    OpenTheSetAndSaveAll();
    EXPECT_EQ(Read("notes.txt"), "typed notes\n");
    EXPECT_THAT(Read("App/Unit1.pas"), Not(HasSubstr("Button2")));
    EXPECT_THAT(Read("App/Unit1.sfm"), Not(HasSubstr("Button2")));
}

// The IDE killed while the user had the unit on its Design tab: the unit comes back on that tab, as it was left; left
// on its code, where the user typed after the designer's change, it comes back on its code.
TEST_F(RecoverySet, AUnitComesBackOnTheViewTabThatItWasLeftOn) {
    for (const bool onDesign : {true, false}) {
        SCOPED_TRACE(onDesign ? "left on Design" : "left on Code");
        ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
        RunUntilEnded(
            {"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")},
            [&] {
                DeleteButton2();
                if (!onDesign) {
                    ClickViewTab("Code");
                    Source("App/Unit1.pas")->GetUndoableWriter()->Insert("{ typed }");
                }
                WaitFor([&] {
                    const std::string sets = LiveSets();
                    const std::string view = onDesign ? pellam::FormDesignerViewIdentifier : Path("App/Unit1.pas");
                    return ContainsStr(sets, Concat({"view\t", view, "\n"})) &&
                           (onDesign || TheNamedCopyHolds(Path("App/Unit1.pas"), "{ typed }"));
                });
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
        OpenTheSetAndSaveAll([&] {
            const auto& tabs = Get<QTabBar>("ViewBar");
            WaitFor([&] {
                Settle();
                return FromQt(tabs.tabText(tabs.currentIndex())) == (onDesign ? "Design" : "Code");
            });
        });
        EXPECT_THAT(Read("App/Unit1.sfm"), Not(HasSubstr("Button2")));
    }
}

// The page in front at the kill is in front again once the set is opened: a plain text typed into, or the unit whose
// form changed, each with the other behind it, opened after it or before.
TEST_F(RecoverySet, ThePageInFrontAtTheKillIsInFrontAgain) {
    for (const std::string front : {"notes", "Unit1"}) {
        SCOPED_TRACE(front + " in front");
        ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
        Write("notes.txt", "notes\n");
        RunUntilEnded(
            {"-NS", Path("App/App.sproj"), Path("notes.txt"), Path("App/Unit1.pas")},
            [&] {
                DeleteButton2();
                ClickFileTab("notes");
                Source("notes.txt")->GetUndoableWriter()->Insert("typed ");
                if (front == "Unit1")
                    ClickFileTab("Unit1");
                WaitFor([&] {
                    return TheNamedCopyHolds(Path("notes.txt"), "typed notes") &&
                           (front == "notes" ? LiveLinesHold("text", Path("notes.txt"), "front")
                                             : LiveLinesHold("form", Path("App/Unit1.sfm"), "front"));
                });
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
        OpenTheSetAndSaveAll([&] {
            WaitFor([&] { return InFrontOn(front, front == "notes" ? "Code" : "Design"); });
            EXPECT_TRUE(InFrontOn(front, front == "notes" ? "Code" : "Design")) << "nothing came forward later";
        });
        EXPECT_EQ(Read("notes.txt"), "typed notes\n");
        EXPECT_THAT(Read("App/Unit1.sfm"), Not(HasSubstr("Button2")));
    }
}

// Two forms left on their Design tabs: the one in front comes back in front, and the other behind it, each on its
// Design tab, whichever of them opens last.
TEST_F(RecoverySet, TwoFormsLeftOnTheirDesignTabsComeBackOnThemWithTheFrontOneInFront) {
    for (const std::string front : {"Unit1", "Unit2"}) {
        SCOPED_TRACE(front + " in front");
        const std::string behind = front == "Unit1" ? "Unit2" : "Unit1";
        ASSERT_NO_FATAL_FAILURE(WriteFormProgram(true));
        RunUntilEnded(
            {"-NS", Path("App/App.sproj"), Path("App/Unit1.pas"), Path("App/Unit2.pas")},
            [&] {
                ClickFileTab(behind);
                DeleteButton2();
                ClickFileTab(front);
                DeleteButton2();
                const std::string design = Concat({"view\t", pellam::FormDesignerViewIdentifier});
                WaitFor([&] {
                    return LiveLinesHold("form", Path("App/" + behind + ".sfm"), design) &&
                           LiveLinesHold("form", Path("App/" + front + ".sfm"), design) &&
                           LiveLinesHold("form", Path("App/" + front + ".sfm"), "front");
                });
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
        OpenTheSetAndSaveAll([&] {
            WaitFor([&] { return InFrontOn(front, "Design"); });
            ClickFileTab(behind);
            WaitFor([&] { return InFrontOn(behind, "Design"); });
        });
        EXPECT_THAT(Read("App/Unit1.sfm") + Read("App/Unit2.sfm"), Not(HasSubstr("Button2")));
    }
}

// A unit left on its Design tab with only its text changed comes back on that tab, its text as it was typed.
TEST_F(RecoverySet, AUnitWhoseTextAloneChangedComesBackOnTheDesignTabItWasLeftOn) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    RunUntilEnded(
        {"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")},
        [&] {
            ClickViewTab("Code");
            Source("App/Unit1.pas")->GetUndoableWriter()->Insert("{ typed }\n");
            DesignShowing("Button2");
            WaitFor([&] {
                return TheNamedCopyHolds(Path("App/Unit1.pas"), "{ typed }") &&
                       LiveLinesHold("text", Path("App/Unit1.pas"),
                                     Concat({"view\t", pellam::FormDesignerViewIdentifier}));
            });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    OpenTheSetAndSaveAll([&] {
        WaitFor([&] { return InFrontOn("Unit1", "Design"); });
        EXPECT_EQ(TextOf("App/Unit1.pas").find("{ typed }"), 0u);
    });
    EXPECT_EQ(Read("App/Unit1.pas").find("{ typed }"), 0u);
}

TEST_F(RecoverySet, AFormWhoseSaveIsOnItsWayToTheDiskStaysInTheSetWithItsUnit) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    Run({"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")}, [&] {
        DeleteButton2();
        // The unit and its form are written, but a kill before the writer has them on the disk leaves the old pair:
        // a set taken meanwhile, before the writer's report is served, must still hold both as the user had them.
        FindItem("FileSaveAllItem")->trigger();
        TDocModule* unit = FindDocModule(Path("App/Unit1.pas"));
        ASSERT_TRUE(unit && unit->Saves().AnyOnItsWay());
        const auto kept = [](TRecoveryKind kind, std::string_view name) {
            for (const TRecoveryItem& item : host::UnsavedWork())
                if (item.Kind == kind && item.Original.ends_with(name))
                    return std::optional(item.Whole());
            return std::optional<std::string>();
        };
        EXPECT_THAT(kept(TRecoveryKind::Text, "/Unit1.pas").value_or(""), Not(HasSubstr("Button2")));
        const auto form = kept(TRecoveryKind::Form, "/Unit1.sfm");
        ASSERT_TRUE(form) << "the form left the set before it was on the disk";
        EXPECT_THAT(*form, AllOf(HasSubstr("Button1"), Not(HasSubstr("Button2"))));

        WaitFor([&] { return !unit->Saves().AnyOnItsWay(); });
        EXPECT_FALSE(kept(TRecoveryKind::Text, "/Unit1.pas"));
        EXPECT_FALSE(kept(TRecoveryKind::Form, "/Unit1.sfm"));
    });
    EXPECT_THAT(Read("App/Unit1.sfm"), Not(HasSubstr("Button2")));
}

/// The project's file is on its way to the disk while the other saves of a Save All end, each taking a snapshot:
/// until the file stands, a kill must find the options in the set, as that save wrote them.
TEST_F(RecoverySet, ProjectOptionsWhoseSaveIsOnItsWayToTheDiskStayInTheSetAsTheSaveWroteThem) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    Run({"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")}, [&] {
        DefineInProjectOptions("ON_ITS_WAY");
        WaitForDialogs();
        FindItem("FileSaveAllItem")->trigger();
        TDocModule* project = FindDocModule(Path("App/App.sproj"));
        ASSERT_TRUE(project && project->Saves().OnItsWay());
        const auto kept = [] {
            for (const TRecoveryItem& item : host::UnsavedWork())
                if (item.Kind == TRecoveryKind::Options)
                    return std::optional(item.Whole());
            return std::optional<std::string>();
        };
        const auto onItsWay = kept();
        ASSERT_TRUE(onItsWay) << "the options left the set before they were on the disk";
        EXPECT_THAT(*onItsWay, HasSubstr("<ORMIC_Define>ON_ITS_WAY;"));
        // An option that a plug-in sets meanwhile is no part of that save: the set holds it too.
        const auto options = Supports<ICustomProject>(project)->GetOptions();
        options->SetOption("UnitDir", "changed_meanwhile");
        EXPECT_THAT(kept().value_or(""), AllOf(HasSubstr("ON_ITS_WAY"), HasSubstr("changed_meanwhile")));

        WaitFor([&] { return !project->Saves().AnyOnItsWay(); });
        EXPECT_EQ(Read("App/App.sproj"), *onItsWay) << "what the set held is what reached the disk";
        EXPECT_THAT(kept().value_or(""), HasSubstr("changed_meanwhile")) << "and the later change is still unsaved";
        ExpectMessage("Save changes to project", "NoButton");
    });
}

TEST_F(RecoverySet, AComponentAddedBeforeSigkillComesBackWithoutQuestionsAboutTheOthers) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    const std::string saved = SavedFiles();
    RunUntilEnded(
        {"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")},
        [&] {
            Press("F12");
            Ref<IDesigner> designer;
            WaitFor([&] { return (designer = ActiveDesigner()) && designer->FindComponent("Button2"); });
            designer->CreateComponent("TPanel", designer->GetRootComponent(), TRect{16, 96, 185, 41});
            // A breakpoint too, so that the set opens the project after the unit.
            DebugMgr->Breakpoints.Add(Path("App/Unit1.pas"), 20);
            WaitFor([] {
                const std::string sets = LiveSets();
                return ContainsStr(sets, "Unit1.pas") && ContainsStr(sets, "Unit1.sfm") && ContainsStr(sets, ".dsk");
            });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    EXPECT_EQ(SavedFiles(), saved);

    // No question about a field whose component the form has: any would fail the run, and its Yes would take the
    // field out of the unit.
    OpenTheSetAndSaveAll([&] {
        const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit1.pas")));
        ASSERT_TRUE(root && root->GetDesigner());
        // The recovered form is set once the design library is ready, which may be after the start.
        WaitFor([&] {
            const auto designer = root->GetDesigner();
            return designer->FindComponent("Button1") != nullptr && designer->FindComponent("Button2") != nullptr &&
                   designer->FindComponent("Panel1") != nullptr;
        });
    });
    // The unit also uses what the panel needs, as it would have had the IDE lived to save it.
    EXPECT_THAT(Read("App/Unit1.pas"), AllOf(HasSubstr("Button1: TButton;"), HasSubstr("Button2: TButton;"),
                                             HasSubstr("Panel1: TPanel;"), HasSubstr("ExtCtrls")));
    EXPECT_THAT(Read("App/Unit1.sfm"), AllOf(HasSubstr("Button2"), HasSubstr("Panel1")));
}

/// A double-click on a button makes its handler in the unit and assigns it in the form, with no typing after: the unit
/// and its form reach the live set together within two seconds of the click, and come back after SIGKILL agreeing, the
/// handler declared and its body made, and the button's OnClick naming it; Save All then writes the two in agreement.
TEST_F(RecoverySet, AHandlerMadeByADoubleClickComesBackWithItsAssignmentInTheForm) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    const std::string saved = SavedFiles();
    KillSoonAfter(
        [](IDesigner& designer) {
            auto& surface = Get<design::TDesignSurface>("DesignSurface");
            const auto* item = surface.Layout().Find(designer.FindComponent("Button1"));
            if (!item)
                throw Exception("The surface does not show Button1");
            QTest::mouseDClick(
                surface.Overlay(), Qt::LeftButton, {},
                {item->Bounds.Left + item->Bounds.Width / 2, item->Bounds.Top + item->Bounds.Height / 2});
        },
        "procedure TForm1.Button1Click(Sender: TObject);", "Button1Click");
    EXPECT_EQ(SavedFiles(), saved);

    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit1.pas")));
        ASSERT_TRUE(root && root->GetDesigner());
        // The form comes back once the design library is ready, which may be after the start.
        WaitFor([&] {
            const auto button = root->GetDesigner()->FindComponent("Button1");
            return button && button->GetPropValue("OnClick") == "Button1Click" && RecoveryCopies().empty();
        });
        EXPECT_THAT(TextOf("App/Unit1.pas"),
                    AllOf(HasSubstr("    procedure Button1Click(Sender: TObject);\n"),
                          HasSubstr("procedure TForm1.Button1Click(Sender: TObject);\nbegin\n\nend;\n")));
        if (!HasFatalFailure())
            Menu("FileSaveAllItem");
    });
    // A handler left empty goes as the unit is saved, and its assignment with it: the two agree still.
    EXPECT_THAT(Read("App/Unit1.pas"), Not(HasSubstr("Button1Click")));
    EXPECT_THAT(Read("App/Unit1.sfm"), Not(HasSubstr("Button1Click")));
}

/// A button renamed in the Object Inspector with nothing typed after: the unit, whose field the rename changed, and its
/// form reach the live set within two seconds of the rename, and come back after SIGKILL agreeing.
TEST_F(RecoverySet, AButtonRenamedInTheInspectorComesBackWithItsFieldRenamed) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    const std::string saved = SavedFiles();
    KillSoonAfter([](IDesigner& designer) { RenameInTheInspector(designer, "Button1", "OkButton"); },
                  "OkButton: TButton;", "OkButton");
    EXPECT_EQ(SavedFiles(), saved);

    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit1.pas")));
        ASSERT_TRUE(root && root->GetDesigner());
        WaitFor([&] { return root->GetDesigner()->FindComponent("OkButton") != nullptr && RecoveryCopies().empty(); });
        EXPECT_THAT(TextOf("App/Unit1.pas"), AllOf(HasSubstr("OkButton: TButton;"), Not(HasSubstr("Button1"))));
        if (!HasFatalFailure())
            Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("App/Unit1.pas"), AllOf(HasSubstr("OkButton: TButton;"), Not(HasSubstr("Button1"))));
    EXPECT_THAT(Read("App/Unit1.sfm"), AllOf(HasSubstr("object OkButton: TButton"), Not(HasSubstr("Button1"))));
}

/// A button and the form renamed in the Object Inspector, and the unit typed into after: the recovered unit declares
/// the form's new class as the recovered form names it, and the pair comes back without an error, designable, for
/// Save All to write as it was at the kill; whether the set opens at once, while the form waits for the design
/// library, or once the user has the unit open on its Design tab.
TEST_F(RecoverySet, ARenamedFormComesBackWithItsUnitWithoutAnError) {
    for (const bool designedFirst : {false, true}) {
        SCOPED_TRACE(designedFirst ? "opened over the unit on its Design tab" : "opened at the start");
        ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
        const std::string saved = SavedFiles();
        KillWithTheFormAndAButtonRenamed();
        EXPECT_EQ(SavedFiles(), saved);

        // Any error or question while the set opens would fail the run.
        ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
        Run({"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")}, [&] {
            const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit1.pas")));
            ASSERT_TRUE(root && root->GetDesigner());
            if (designedFirst) {
                ClickViewTab("Design");
                WaitFor([&] { return root->GetDesigner()->FindComponent("Button1") != nullptr; });
            }
            Click("RecoveryShowButton");
            Ref<IDesigner> designer;
            WaitFor([&] {
                designer = root->GetDesigner();
                return designer->GetRootComponent()->GetName() == "MainForm" && designer->FindComponent("OkButton");
            });
            EXPECT_EQ(TextOf("App/Unit1.pas").find("{ typed after the rename }"), 0u);
            // The form takes a drop as any other.
            designer->CreateComponent("TPanel", designer->GetRootComponent(), TRect{16, 96, 185, 41});
            WaitFor([&] { return designer->FindComponent("Panel1") != nullptr; });
            if (!HasFatalFailure())
                Menu("FileSaveAllItem");
        });
        EXPECT_THAT(Read("App/Unit1.sfm"),
                    AllOf(StartsWith("object MainForm: TMainForm"), HasSubstr("object OkButton: TButton"),
                          HasSubstr("object Panel1: TPanel"), Not(HasSubstr("Button1"))));
        EXPECT_THAT(Read("App/Unit1.pas"),
                    AllOf(StartsWith("{ typed after the rename }"), HasSubstr("TMainForm = class(TForm)"),
                          HasSubstr("OkButton: TButton;"), HasSubstr("Panel1: TPanel;"),
                          HasSubstr("MainForm: TMainForm;"), Not(HasSubstr("TForm1")), Not(HasSubstr("Button1"))));
        EXPECT_THAT(Read("App/App.spr"), HasSubstr("Application.CreateForm(TMainForm, MainForm);"));
        EXPECT_TRUE(RecoveryCopies().empty());
    }
}

/// Edit > Undo on the recovered form takes back its reading as a step of the form: form and unit are back at the
/// names of the form on the disk, and Save All writes the two in agreement.
TEST_F(RecoverySet, UndoOnARecoveredRenamedFormTakesItsUnitBackToTheOldNames) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    KillWithTheFormAndAButtonRenamed();
    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    Run({"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")}, [&] {
        const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit1.pas")));
        ASSERT_TRUE(root && root->GetDesigner());
        Click("RecoveryShowButton");
        WaitFor([&] { return root->GetDesigner()->FindComponent("OkButton") != nullptr; });
        ClickViewTab("Design");
        Menu("EditUndoItem");
        WaitFor([&] { return root->GetDesigner()->FindComponent("Button1") != nullptr; });
        EXPECT_EQ(root->GetDesigner()->GetRootComponent()->GetName(), "Form1");
        if (!HasFatalFailure())
            Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("App/Unit1.sfm"), AllOf(StartsWith("object Form1: TForm1"), HasSubstr("object Button1: TButton")));
    EXPECT_THAT(Read("App/Unit1.pas"),
                AllOf(StartsWith("{ typed after the rename }"), HasSubstr("TForm1 = class(TForm)"),
                      HasSubstr("Button1: TButton;"), HasSubstr("Form1: TForm1;"), Not(HasSubstr("MainForm")),
                      Not(HasSubstr("OkButton"))));
}

/// A form's copy that no longer reads as a form fails to come back, and the user is told; its unit's typing comes
/// back all the same, and the form's copy stays on offer.
TEST_F(RecoverySet, TheUnitOfAFormWhoseCopyIsDamagedStillComesBackAndTheFailureIsShown) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    ASSERT_NO_FATAL_FAILURE(KillWithButton2DeletedAndTextTyped());
    WriteFile(FormCopy(), "not a form\n");

    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        ExpectMessage("This is no form file");
        // The unit as typed into and the form as saved, which still has the button that the unit has no more.
        ExpectMessage("names the component Button2, for which TForm1 in Unit1.pas declares no field");
        Click("OpenButton");
        Click("CloseButton");
    });
    Run({"-NS"}, [&] {
        ASSERT_NO_FATAL_FAILURE(ShowTheOfferAndSeeTheUnitBack());
        ExpectMessage("Save changes to project App", "NoButton");
    });
    const std::vector<TRecoveryCopy> left = RecoveryCopies();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().Kind, TRecoveryKind::Form);
}

/// A form's copy cut short reads in part; Cancel in its read error is no form recovered: the unit's typing comes back,
/// the user is told that the form was not recovered, the form shows as its file has it, and the form's copy stays on
/// offer, in the dialog and on the bar, where the unit's, back in its editor, is offered no more.
TEST_F(RecoverySet, CancelOnTheReadErrorOfAFormCutShortKeepsTheFormOnOffer) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    ASSERT_NO_FATAL_FAILURE(KillWithButton2DeletedAndTextTyped());
    const std::string formCopy = CutTheFormsCopyShort();

    ExpectTheFormsCopyToFailOnOpen("CancelButton", "was not recovered", [] {
        // Still listed, alone: the dialog is open, and Close leaves the form's copy to the bar.
        EXPECT_EQ(Get<QListWidget>("RecoveryList").count(), 1);
    });
    Run({"-NS"}, [&] {
        ASSERT_NO_FATAL_FAILURE(ShowTheOfferAndSeeTheUnitBack());
        const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit1.pas")));
        ASSERT_TRUE(root);
        ExpectTheFormAsItsFileHasItAndTheBar(*root);
        ExpectMessage("Save changes to project App", "NoButton");
    });
    ExpectTheFormsCopyAloneOnOffer(formCopy);
}

/// A form whose Design tab was never shown sleeps in its stream once the forms were put to sleep, as packages that
/// load put them: a copy of it, cut short, is read only as the user turns to it. Cancel in its read error then is no
/// form recovered: the user is told, the form shows as its file has it, and its copy stays on offer, where the unit's,
/// back in its editor, is offered no more.
TEST_F(RecoverySet, CancelOnTheReadErrorOfASleepingFormShownLaterKeepsItsCopyOnOffer) {
    ASSERT_NO_FATAL_FAILURE(KillWithUnit2AndItsFormChanged());
    const std::string formCopy = CutTheFormsCopyShort();
    RunWithUnit1InFront([&] {
        const auto root = OpenTheSetIntoUnit2sSleepingForm();
        ASSERT_TRUE(root);
        ExpectDialog("ReadErrorDlg", [&](QWidget&) { Click("CancelButton"); });
        ExpectMessage("was not recovered");
        ShowEditor(*FindEditBuffer(Path("App/Unit2.pas")), true);
        ClickViewTab("Design");
        WaitForDialogs();
        ExpectTheFormAsItsFileHasItAndTheBar(*root);
        ExpectMessage("Save changes to project App", "NoButton");
    });
    ExpectTheFormsCopyAloneOnOffer(formCopy);
}

/// A plug-in that wakes the sleeping form, as through the editor's services, wakes it as the user's turning to it
/// would: the form reads its copy then and asks what the reading asks, and what the recovery tells comes as it would;
/// the plug-in's call ends as for any dormant form, whether the copy read or not. With `cutShort`, the copy reads in
/// part, and Cancel is pressed in its read error.
void RecoverySet::WakeUnit2sSleepingFormFromAPlugIn(bool cutShort) {
    ASSERT_NO_FATAL_FAILURE(KillWithUnit2AndItsFormChanged());
    const std::string formCopy = cutShort ? CutTheFormsCopyShort() : FormCopy();
    RunWithUnit1InFront([&] {
        const auto root = OpenTheSetIntoUnit2sSleepingForm();
        ASSERT_TRUE(root);
        if (cutShort) {
            ExpectDialog("ReadErrorDlg", [&](QWidget&) { Click("CancelButton"); });
            ExpectMessage("was not recovered");
        }
        const Ref<IInterface> context = Service<IOTAModuleServices>()->FindModule(Path("App/Unit2.pas"));
        const auto services = Service<IOTAEditorViewServices>();
        ASSERT_TRUE(context && services);
        bool woken = false;
        EXPECT_NO_THROW(woken = services->ContextResurrect(context));
        EXPECT_TRUE(woken);
        WaitForDialogs();
        WaitFor([&] { return !root->GetIsDormant() && root->GetDesigner()->FindComponent("Button1"); });
        EXPECT_EQ(root->GetDesigner()->FindComponent("Button2") != nullptr, cutShort)
            << "the form as its copy has it, or as its file has it where the copy did not read";
        if (cutShort)
            EXPECT_TRUE(FindComponent<QWidget>(&MainWindow(), "RecoveryBar"));
        else
            WaitFor([] { return !FindComponent<QWidget>(&MainWindow(), "RecoveryBar"); });
        ExpectMessage("Save changes to project App", "NoButton");
    });
    if (cutShort)
        ExpectTheFormsCopyAloneOnOffer(formCopy);
    else
        EXPECT_TRUE(RecoveryCopies().empty());
}

TEST_F(RecoverySet, ASleepingFormWokenByAPlugInReadsItsCopyAsTheUsersShowingWould) {
    WakeUnit2sSleepingFormFromAPlugIn(false);
}

TEST_F(RecoverySet, ASleepingFormWokenByAPlugInTellsOfACopyThatDidNotReadAsTheUsersShowingWould) {
    WakeUnit2sSleepingFormFromAPlugIn(true);
}

/// What ends the sleeping form before it read its copy is no failure to read it, and tells nothing: the copy stays on
/// offer, on the bar and on the disk.
void RecoverySet::EndUnit2sSleepingFormBeforeItReads(const std::function<void(TDocModule& unit)>& end) {
    ASSERT_NO_FATAL_FAILURE(KillWithUnit2AndItsFormChanged());
    const std::string formCopy = FormCopy();
    RunWithUnit1InFront([&] {
        const auto root = OpenTheSetIntoUnit2sSleepingForm();
        ASSERT_TRUE(root);
        TDocModule* unit = FindDocModule(Path("App/Unit2.pas"));
        ASSERT_TRUE(unit);
        end(*unit);
        Settle();
        EXPECT_TRUE(FindComponent<QWidget>(&MainWindow(), "RecoveryBar"));
    });
    ExpectTheFormsCopyAloneOnOffer(formCopy);
}

/// A reload of the form's file, changed on the disk meanwhile, reads the file and not the copy: the user chose to
/// read the module's files over what it holds, not to drop the copy.
TEST_F(RecoverySet, ASleepingFormWhoseFileIsReloadedKeepsItsUnreadCopyOnOffer) {
    EndUnit2sSleepingFormBeforeItReads([this](TDocModule& unit) {
        const std::string form = Path("App/Unit2.sfm");
        const std::string moved = ReplaceStr(Read("App/Unit2.sfm"), "Top = 48", "Top = 96");
        const TTimeStamp before = FileAge(form);
        do
            Write("App/Unit2.sfm", moved);
        while (FileAge(form) == before);
        AnswerReload(form, TReloadQuestion::OverChangesInMemory);
        const auto root = Supports<IRoot>(&unit);
        ASSERT_TRUE(root);
        EXPECT_THAT(root->GetStream(true), AllOf(HasSubstr("Button2"), HasSubstr("Top = 96")))
            << "the form as its file has it now";
        // The question said that what the module holds would be read over, and so it is, the unit's typing with it.
        EXPECT_EQ(TextOf("App/Unit2.pas"), Read("App/Unit2.pas"));
        EXPECT_FALSE(unit.GetModified());
    });
}

TEST_F(RecoverySet, ASleepingFormClosedUnsavedKeepsItsUnreadCopyOnOffer) {
    EndUnit2sSleepingFormBeforeItReads([this](TDocModule& unit) {
        const std::string name = unit.GetFileName();
        ShowEditor(*FindEditBuffer(name), true);
        ExpectMessage("Save changes to Unit2.pas?", "NoButton");
        Menu("FileCloseItem");
        WaitForDialogs();
        EXPECT_FALSE(FindDocModule(name));
    });
}

/// A second copy given to a sleeping form, as a second set that holds the same form is opened, takes the first one's
/// place quietly: the form reads the later one as it wakes, and the earlier one is neither told as a failure nor
/// counted as back, so it stays on offer.
TEST_F(RecoverySet, ASecondCopyGivenToASleepingFormTakesTheFirstOnesPlaceWithoutAFailure) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram(true));
    const std::string form = Path("App/Unit2.sfm");
    const std::string first = Write("first.sfm", ReplaceStr(Read("App/Unit2.sfm"), "Top = 48", "Top = 64"));
    const std::string second = Write("second.sfm", ReplaceStr(Read("App/Unit2.sfm"), "Top = 48", "Top = 80"));
    RunWithUnit1InFront([&] {
        DesignShowing("Button2");
        const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit2.pas")));
        ASSERT_TRUE(root);
        MakeModulesDormant();
        ASSERT_TRUE(root->GetIsDormant());
        struct THeard {
            bool Ended = false;
            std::vector<TRecoveryCopy> Back;
            std::exception_ptr Failure;
        } heard[2];
        const std::string copies[] = {first, second};
        for (int index = 0; index < 2; ++index)
            host::RestoreRecoveryCopies({{.Original = form, .Copy = copies[index], .Kind = TRecoveryKind::Form}},
                                        [&, index](std::vector<TRecoveryCopy> back, std::exception_ptr failure) {
                                            heard[index] = {true, std::move(back), failure};
                                        });
        ASSERT_TRUE(heard[0].Ended) << "the first copy made way for the second";
        EXPECT_FALSE(heard[0].Failure) << "and nothing of it failed";
        EXPECT_TRUE(heard[0].Back.empty()) << "nor did it come back";
        EXPECT_FALSE(heard[1].Ended) << "the second waits for the form to wake";
        ShowEditor(*FindEditBuffer(Path("App/Unit2.pas")), true);
        ClickViewTab("Design");
        WaitFor([&] { return heard[1].Ended; });
        EXPECT_FALSE(heard[1].Failure);
        EXPECT_EQ(heard[1].Back.size(), 1u);
        EXPECT_THAT(root->GetStream(true), AllOf(HasSubstr("Top = 80"), Not(HasSubstr("Top = 64"))));
        ExpectMessage("Save changes to project App", "NoButton");
    });
}

/// A form's copy that fails to read with an error, not with Cancel, is told of once: that the form was not recovered,
/// and why.
TEST_F(RecoverySet, AFormCopyThatFailsToReadWithAnErrorIsToldOfInOneMessage) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    ASSERT_NO_FATAL_FAILURE(KillWithButton2DeletedAndTextTyped());
    CutTheFormsCopyShort();

    ExpectTheFormsCopyToFailOnOpen("IgnoreButton", "was not recovered: ");
    Run({"-NS"}, [&] {
        ASSERT_NO_FATAL_FAILURE(ShowTheOfferAndSeeTheUnitBack());
        ExpectMessage("Save changes to project App", "NoButton");
    });
    EXPECT_EQ(RecoveryCopies().size(), 1u);
}

/// The unit that came back is offered no more while its form's copy, which failed, still is: the offer opened again
/// brings back the form, mended meanwhile, and leaves the unit's newer typing as it is; then nothing is left on offer.
TEST_F(RecoverySet, TypingAfterAFormFailedToComeBackOutlivesOpeningTheOfferAgain) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    ASSERT_NO_FATAL_FAILURE(KillWithButton2DeletedAndTextTyped());
    const std::string whole = ReadFile(FormCopy());
    CutTheFormsCopyShort();

    ExpectTheFormsCopyToFailOnOpen("CancelButton", "was not recovered");
    Run({"-NS"}, [&] {
        ASSERT_NO_FATAL_FAILURE(ShowTheOfferAndSeeTheUnitBack());
        Source("App/Unit1.pas")->GetUndoableWriter()->Insert("{ typed later }\n");
        WriteFile(FormCopy(), whole);
        ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
        Click("RecoveryShowButton");
        WaitForDialogs();
        const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit1.pas")));
        ASSERT_TRUE(root);
        WaitFor([&] { return !FindComponent<QWidget>(&MainWindow(), "RecoveryBar"); });
        EXPECT_FALSE(root->GetDesigner()->FindComponent("Button2")) << "the form as the copy has it";
        EXPECT_TRUE(TextOf("App/Unit1.pas").starts_with("{ typed later }\n{ typed }\nunit Unit1;"));
        ExpectMessage("Save changes to project App", "NoButton");
    });
    EXPECT_TRUE(RecoveryCopies().empty());
}

TEST_F(RecoverySet, AFormViewedAsTextComesBackAfterSigkillWithTheUnsavedCodeOfItsUnit) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    const std::string saved = SavedFiles();
    RunUntilEnded(
        {"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")},
        [&] {
            const auto writer = TypeThenViewTheFormAsText();
            ASSERT_TRUE(writer);
            writer->Insert("  Caption = 'Recovered'\n");
            // The form may have had a copy before the change: wait for a set that names one that holds it.
            WaitFor([&] {
                const std::string sets = LiveSets();
                return ContainsStr(sets, "text\t" + std::string(Path("App/Unit1.pas"))) &&
                       ContainsStr(sets, "form\t" + std::string(Path("App/Unit1.sfm"))) &&
                       TheNamedCopyHolds(Path("App/Unit1.sfm"), "Recovered");
            });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    EXPECT_EQ(SavedFiles(), saved);

    OpenTheSetAndSaveAll([&] {
        const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit1.pas")));
        ASSERT_TRUE(root);
        EXPECT_THAT(root->GetStream(true), AllOf(HasSubstr("Caption = 'Recovered'"), HasSubstr("object Button2")));
        EXPECT_THAT(TextOf("App/Unit1.pas"), HasSubstr("{ typed before the swap }"));
    });
    EXPECT_THAT(Read("App/Unit1.pas"), AllOf(HasSubstr("{ typed before the swap }"), HasSubstr("Button2: TButton;")));
    EXPECT_THAT(Read("App/Unit1.sfm"), AllOf(HasSubstr("Recovered"), HasSubstr("Button2")));
}

TEST_F(RecoverySet, AFormTextThatDoesNotReadAsAFormComesBackAsTextAfterSigkill) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    RunUntilEnded(
        {"-NS", Path("App/App.sproj"), Path("App/Unit1.pas")},
        [&] {
            // Half way through an edit, the text is no form.
            const auto writer = TypeThenViewTheFormAsText();
            ASSERT_TRUE(writer);
            writer->Insert("  Caption = 'Recovered'\n  Tag = )\n");
            WaitFor([&] { return ContainsStr(LiveSets(), "text\t" + std::string(Path("App/Unit1.sfm"))); });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);

    OpenTheSetAndSaveAll([&] {
        // The form is shown as the text it was, to be mended there.
        TEditBuffer* text = FindEditBuffer(Path("App/Unit1.sfm"));
        ASSERT_TRUE(text);
        EXPECT_THAT(text->GetText(), AllOf(HasSubstr("Caption = 'Recovered'"), HasSubstr("Tag = )")));
        EXPECT_TRUE(text->GetIsModified());
        text->SetText(ReplaceStr(text->GetText(), "Tag = )", "Tag = 7"));
        ShowEditor(*text, true);
        Press("Alt+F12");
        const auto root = Supports<IRoot>(FindDocModule(Path("App/Unit1.pas")));
        ASSERT_TRUE(root);
        EXPECT_THAT(root->GetStream(true), AllOf(HasSubstr("Caption = 'Recovered'"), HasSubstr("Tag = 7")));
        EXPECT_THAT(TextOf("App/Unit1.pas"), HasSubstr("{ typed before the swap }"));
    });
    EXPECT_THAT(Read("App/Unit1.pas"), HasSubstr("{ typed before the swap }"));
    EXPECT_THAT(Read("App/Unit1.sfm"), HasSubstr("Recovered"));
}

TEST_F(RecoverySet, ANewApplicationThatWasNeverSavedComesBackWholeAfterSigkill) {
    RunUntilEnded(
        {"-NS"},
        [&] {
            NewApplicationWithAButton();
            // The project's source is edited as the application is made, in no page.
            ASSERT_EQ(PagedFiles(), TStrings{"Unit1.pas"});
            // The first copies may be of the new application alone: the button's change is copied after them.
            // A copy is written before the set that names it: only a copy that the set names comes back.
            WaitFor([] {
                const std::string sets = LiveSets();
                return ContainsStr(sets, "Unit1.sfm") && ContainsStr(sets, ".sproj") &&
                       std::ranges::any_of(LiveCopies(), [](const TLiveCopy& copy) {
                           const auto bytes =
                               copy.Copy.ends_with("Unit1.pas") ? ReadUnlessReplaced(copy.Copy) : std::nullopt;
                           return bytes && ContainsStr(*bytes, "Button1: TButton;");
                       });
            });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    const auto copies = RecoveryCopies();
    ASSERT_FALSE(copies.empty());
    std::string folder;
    for (const auto& copy : copies) {
        EXPECT_FALSE(FileExists(copy.Original)) << copy.Original << " was never saved";
        folder = ExtractFilePath(copy.Original);
    }

    // Nothing was on disk to open the copies into: they become the project's files, its compiled resources too, and
    // open as unsaved edits. Neither that start nor their save waits on the main thread for the disk. A form put back
    // whose bytes cannot reach the disk is shown as failed once, and opens all the same, unsaved.
    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    auto failing = FailSavesOf(JoinPath(folder, "Unit1.sfm"), TSaveStep::Sync, EIO);
    ExpectMessage(std::strerror(EIO));
    const uint64_t syncs = MainThreadDiskSyncs();
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the recovered files put back waited for the disk";
        EXPECT_TRUE(RecoveryCopies().empty());
        const auto root = Supports<IRoot>(FindDocModule(JoinPath(folder, "Unit1.pas")));
        ASSERT_TRUE(root && root->GetDesigner());
        WaitFor([&] { return root->GetDesigner()->FindComponent("Button1") != nullptr; });
        WaitForDialogs();
        EXPECT_TRUE(root->GetModified());
        EXPECT_EQ(PagedFiles(), TStrings{"Unit1.pas"}) << "the pages that the session had open, and no other";
        const TEditBuffer* source = FindEditBuffer(JoinPath(folder, "Project1.spr"));
        EXPECT_TRUE(source && source->GetIsModified()) << "the project's source comes back unsaved all the same";
        failing.reset();
        Menu("FileSaveAllItem");
        WaitFor([&] { return !FindDocModule(JoinPath(folder, "Unit1.pas"))->GetModified(); });
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the recovered files' save waited for the disk";
    });
    failing.reset();
    EXPECT_THAT(ReadFile(JoinPath(folder, "Unit1.pas")), HasSubstr("Button1: TButton;"));
    EXPECT_TRUE(FileExists(JoinPath(folder, "Unit1.sfm")));
    EXPECT_TRUE(FileExists(JoinPath(folder, "Project1.sproj")));
    EXPECT_TRUE(FileExists(JoinPath(folder, "Project1.res")));
}

/// The files of a new application that recovery put back hold its work, which the user never saved: a start killed
/// again before they were saved offers them again, though the disk holds them as the copies do, and once Save All
/// wrote them nothing is offered.
TEST_F(RecoverySet, ANewApplicationPutBackAndKilledAgainUnsavedIsOfferedAgainUntilSaved) {
    RunUntilEnded(
        {"-NS"},
        [&] {
            NewApplicationWithAButton();
            WaitFor([] {
                return ContainsStr(LiveSets(), "Unit1.sfm") &&
                       std::ranges::any_of(LiveCopies(), [](const TLiveCopy& copy) {
                           return copy.Original.ends_with("/Unit1.pas") &&
                                  TheNamedCopyHolds(copy.Original, "Button1: TButton;");
                       });
            });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    const std::string folder = FolderOnOffer();
    ASSERT_FALSE(folder.empty());
    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    RunUntilEnded(
        {"-NS"},
        [&] {
            Click("RecoveryShowButton");
            WaitFor([&] { return FindDocModule(JoinPath(folder, "Unit1.pas")) != nullptr; });
            WaitForDialogs();
            // Nothing more is typed: the set of this start holds what the files put back hold.
            WaitFor([&] {
                return FileExists(JoinPath(folder, "Unit1.sfm")) && FileExists(JoinPath(folder, "Unit1.pas")) &&
                       LiveLinesHold("text", JoinPath(folder, "Unit1.pas"), "recovered") &&
                       LiveLinesHold("form", JoinPath(folder, "Unit1.sfm"), "recovered");
            });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    EXPECT_EQ(FolderOnOffer(), folder) << "the work put back was never saved";
    OpenTheNewApplicationOnOfferAndSaveIt(folder);
    EXPECT_TRUE(RecoveryCopies().empty()) << "saved, it is the user's";
    EXPECT_THAT(ReadFile(JoinPath(folder, "Unit1.pas")), HasSubstr("Button1: TButton;"));
}

/// A new application run before it was ever saved has no resource file of its own to miss: it comes back after a kill
/// without a warning that one was lost.
TEST_F(RecoverySet, ANewApplicationRunBeforeSigkillComesBackWithoutAWarningOfALostResourceFile) {
    RunUntilEnded(
        {"-NS"},
        [&] {
            NewApplicationWithAButton();
            Tolerate("ProgressForm");
            Press("F9");
            WaitFor([] { return tavrin::DebugMgr->GetProcessCount() > 0; });
            WaitFor([] {
                const std::string sets = LiveSets();
                return ContainsStr(sets, "Unit1.sfm") && ContainsStr(sets, ".sproj");
            });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    const std::string folder = FolderOnOffer();
    ASSERT_FALSE(folder.empty());
    OpenTheNewApplicationOnOfferAndSaveIt(folder);
    EXPECT_TRUE(FileExists(JoinPath(folder, "Project1.res")));
}

/// The source of a new application that a page showed comes back in its page, beside its unit's.
TEST_F(RecoverySet, TheSourceOfANewApplicationThatAPageShowedComesBackInItsPage) {
    RunUntilEnded(
        {"-NS"},
        [&] {
            NewApplicationWithAButton();
            Menu("ProjectViewSourceItem");
            ASSERT_EQ(PagedFiles(), (TStrings{"Project1.spr", "Unit1.pas"}));
            WaitFor([] {
                const std::string sets = LiveSets();
                return ContainsStr(sets, "Project1.spr\t") && ContainsStr(sets, "Unit1.pas\t") &&
                       !ContainsStr(sets, "nopage");
            });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    const std::string folder = FolderOnOffer();
    ASSERT_FALSE(folder.empty());
    OpenTheNewApplicationOnOfferAndSaveIt(folder,
                                          [] { EXPECT_EQ(PagedFiles(), (TStrings{"Project1.spr", "Unit1.pas"})); });
}

TEST_F(RecoverySet, AUnitWithoutTheFieldOfAComponentOfItsFormIsReportedWhenOpened) {
    ASSERT_NO_FATAL_FAILURE(WriteFormProgram());
    // As a unit saved without its form once left it.
    Write("App/Unit1.pas", ReplaceStr(Read("App/Unit1.pas"), "    Button2: TButton;\n", ""));
    // The message comes once the unit's module is whole: open in its window, with its form.
    ExpectDialog("MessageDialog", [&](QWidget&) {
        EXPECT_THAT(Text(&Get("Message")),
                    HasSubstr("The form Unit1.sfm names the component Button2, for which TForm1 in Unit1.pas "
                              "declares no field"));
        TDocModule* module = FindDocModule(Path("App/Unit1.pas"));
        EXPECT_TRUE(module && module->HasEditView() && Supports<IRoot>(module));
        Click("OKButton");
    });
    // The form reads its components once the design library is there, which may be after the window is up.
    Run({"-NS", Path("App/Unit1.pas")}, [&] { WaitForDialogs(); });
}

TEST_F(Recovery, AMainThreadThatIsStuckStillEndsBySigtermWithItsCopies) {
    Write("c.txt", "c\n");
    RunUntilEnded(
        {"-NS", Path("c.txt")},
        [&] {
            Source("c.txt")->GetUndoableWriter()->Insert("kept ");
            WaitFor([] { return !ListDirectory(RecoveryDirectory(), "*.set").empty(); });
            kill(getpid(), SIGTERM);
            // As a component's setter that loops for ever holds it.
            for (volatile unsigned spins = 0;; spins = spins + 1) {
            }
        },
        0, 128 + SIGTERM);
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFile(copies.front().Copy), "kept c\n");
}

/// The X server goes with the session, and Qt, losing its connection, says so and ends the process: what was typed a
/// moment before, too soon for the copy that follows a change, is kept, and the next start offers it.
TEST_F(Recovery, TypingJustBeforeTheConnectionToTheDisplayIsLostComesBackAtTheNextStart) {
    Write("d.txt", "d\n");
    RunUntilEnded(
        {"-NS", Path("d.txt")},
        [&] {
            Source("d.txt")->GetUndoableWriter()->Insert("early ");
            WaitFor([] { return !ListDirectory(RecoveryDirectory(), "*.set").empty(); });
            Source("d.txt")->GetUndoableWriter()->Insert("late ");
            // As Qt does where the server is gone.
            qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            _exit(1);
        },
        0, 1);
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFile(copies.front().Copy), "late early d\n");

    ExpectDialog("RecoveryDialog", [](QWidget&) { Click("OpenButton"); });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_EQ(TextOf("d.txt"), "late early d\n");
        ExpectMessage("Save changes to d.txt?", "NoButton");
    });
    EXPECT_EQ(Read("d.txt"), "d\n");
}

/// A logout that the IDE does not answer, its main thread held by a component's setter, takes the X server with it: the
/// IDE ends all the same, with what was typed before, and lets the next start offer it, where it stayed on without a
/// display and kept its copies from every later start.
TEST_F(Recovery, AMainThreadThatIsStuckWhenTheDisplayGoesStillEndsWithItsCopies) {
    const TDesktop desktop(TDesktop::TWindowManager::Absent);
    UseDisplay(desktop.Display());
    Write("e.txt", "e\n");
    RunUntilEnded(
        {"-NS", Path("e.txt")},
        [&] {
            Source("e.txt")->GetUndoableWriter()->Insert("kept ");
            WaitFor([] { return !ListDirectory(RecoveryDirectory(), "*.set").empty(); });
            desktop.EndServer();
            for (volatile unsigned spins = 0;; spins = spins + 1) {
            }
        },
        0, 1);
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFile(copies.front().Copy), "kept e\n");
}

TEST_F(Recovery, AStartClearsTheTemporaryFoldersOfKilledIDEs) {
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string stale = Path(Format("tmp/orvo-%d-abcdef", gone)), kept = Path("tmp/orvo-other");
    Write(stale + "/Unit1.pas", "a copy of the sources");
    Write(kept + "/mine", "not the IDE's");
    const std::string oldTemporaries = GetEnvironmentVariable("TMPDIR");
    SetEnvironmentVariable("TMPDIR", Path("tmp"));
    Run({"-NS"}, [&] { WaitFor([&] { return !DirectoryExists(stale); }); });
    SetEnvironmentVariable("TMPDIR", oldTemporaries);
    EXPECT_TRUE(FileExists(kept + "/mine"));
}

}  // namespace

/// A new application that was never saved, closed by Close All: answered No, its copies go with the answer, and a kill
/// at once leaves nothing for the next start to offer; cancelled, they stay, and the next start offers them.
TEST_F(RecoverySet, ANewApplicationClosedUnsavedOnPurposeIsNotOfferedAfterAKillButOneLeftOpenIs) {
    for (const std::string answer : {"NoButton", "CancelButton"}) {
        SCOPED_TRACE(answer);
        RunUntilEnded(
            {"-NS"},
            [&] {
                NewApplicationWithAButton();
                WaitFor([] { return ContainsStr(LiveSets(), "Unit1.sfm") && ContainsStr(LiveSets(), ".sproj"); });
                // The writer is done with its sets: one that it is still at as the answer comes leaves the copies to
                // the next, which comes a moment later.
                WaitFor(host::RecoveryCopiesSettled);
                ExpectMessage("Save changes to project", answer);
                Menu("FileCloseAllItem");
                WaitForDialogs();
                Settle();
                if (answer == "NoButton")
                    EXPECT_EQ(LiveSets(), "") << "the copies outlived the answer";
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
        if (answer == "CancelButton") {
            // What the next start would offer.
            std::string offered;
            for (const auto& copy : RecoveryCopies())
                offered += ExtractFileName(copy.Original) + " ";
            EXPECT_THAT(offered, AllOf(HasSubstr("Unit1.pas"), HasSubstr("Unit1.sfm"), HasSubstr("Project1.sproj")));
        } else {
            EXPECT_TRUE(RecoveryCopies().empty());
            Run({"-NS"}, [&] { EXPECT_FALSE(FindDocModule(Path("Documents/Lintera/Projects/Unit1.pas"))); });
        }
    }
}
