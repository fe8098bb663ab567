#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMainWindow>
#include <QTimer>

#include "base/Environment.h"
#include "controls/VirtualTree.h"
#include "host/Host.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/packages/PascalPackage.h"
#include "tests/support/DesignLibrary.h"
#include "ui/WidgetApplication.h"

namespace {

constexpr char StandardDescription[] = "Tessel standard components";

/// A user who works with components before any project is open, and after the last one closed.
class StartUpPackages : public PascalPackageUser {
protected:
    static bool StandardShown() { return PaletteItem("TButton") && PaletteItem("TTimer"); }
    static bool StandardGone() { return !PaletteItem("TButton") && !PaletteItem("TTimer"); }
    /// The packages of the start are loaded once the IDE has the standard package installed.
    static bool StandardLoaded() {
        const auto package = tavrin::Packages().FindPackage("TesselStd.qpl");
        return package && package->GetInstalled();
    }

    /// The line of the standard package in the list of the dialog in front.
    static QListWidgetItem& StandardLine() {
        auto& list = Get<QListWidget>("DesignPackageList");
        const auto lines = list.findItems(StandardDescription, Qt::MatchExactly);
        if (lines.size() != 1)
            throw Exception(Format("%d lines for the standard package", lines.size()));
        return *lines.front();
    }
};

// The ancestors are the design library's classes: the library that the last session kept loads after the start.
TEST_F(StartUpPackages, WithNoProjectOpenNewComponentOffersTheStandardComponentsAsAncestors) {
    // Also on a first start, before any form was designed and a design library kept.
    Run({"-NS"}, [&] {
        ExpectDialog("New Component", [&](QWidget&) {
            auto& list = Get<TVirtualTree>("ListView");
            WaitFor([&] { return list.RootNodeCount() > 0; });
            EXPECT_TRUE(list.Find([&](TVirtualNode& row) { return list.OnGetText(row, 0) == "TButton"; }));
            Click("CancelButton");
        });
        WaitFor(StandardLoaded);
        Menu("ComponentNewItem");
    });
}

// The start's packages wait for its first idle moment, so that what the user types as the window shows comes first;
// whoever needs one of their components before then has them installed at once.
TEST_F(StartUpPackages, AComponentAskedForBeforeTheFirstIdleMomentHasTheStartsPackagesInstalledAtOnce) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        ApplyEnvironmentVariablesToProcess();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        alarm(120);
        SetCommandLine({"-NS"});
        TWidgetApplication application;
        // Timers are held from the moment the window shows, so no idle moment comes.
        class TTimersHeld : public QObject {
            bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }
        } timersHeld;
        int result = 1;
        class TFirstPaint : public QObject {
        public:
            explicit TFirstPaint(int& result) : FResult(result) {}
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() != QEvent::Paint)
                    return false;
                watched->removeEventFilter(this);
                QMetaObject::invokeMethod(
                    qApp,
                    [this] {
                        if (StandardLoaded())
                            FResult = 2;
                        else {
                            // As the designer asks when a form opens; with the cache, the class itself comes with
                            // the design library.
                            tavrin::Packages().GetComponentClass("TButton");
                            FResult = StandardLoaded() ? 0 : 3;
                        }
                        tavrin::QuorvelIDE->GetMainForm()->close();
                    },
                    Qt::QueuedConnection);
                return false;
            }

        private:
            int& FResult;
        } firstPaint(result);
        const auto holdTimers = tavrin::MainFormShown().Add([&] {
            application.installEventFilter(&timersHeld);
            tavrin::QuorvelIDE->GetMainForm()->installEventFilter(&firstPaint);
        });
        const bool ended = host::RunIDE() == EXIT_SUCCESS;
        tavrin::MainFormShown().Remove(holdTimers);
        application.removeEventFilter(&timersHeld);
        _exit(!ended ? 1 : result);
    }
    int status = 0;
    ASSERT_EQ(TEMP_FAILURE_RETRY(waitpid(child, &status, 0)), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the IDE failed or was not painted; 2: the packages loaded before the "
                                         "first idle moment; 3: they were not installed when asked for";
}

TEST_F(StartUpPackages, WithNoProjectOpenDesignPackagesShowsTheStandardPackageLoaded) {
    Run({"-NS"}, [&] {
        WaitFor(StandardLoaded);
        ExpectDialog("DlgPackageCheckList", [&](QWidget&) {
            EXPECT_EQ(StandardLine().checkState(), Qt::Checked);
            Click("CancelButton");
        });
        Menu("ComponentDesignPackagesItem");
    });
}

// A program that leaves the standard package out takes its pages away while it is open, and only then.
TEST_F(StartUpPackages, ClosingTheLastProjectBringsBackThePackagesItLeftOut) {
    const std::string program = WriteProgram("App/App.spr", "");
    Run({"-NS", program}, [&] {
        WaitForDesignLibrary();
        WaitFor(StandardShown);
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget&) {
            StandardLine().setCheckState(Qt::Unchecked);
            Click("OKButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
        WaitForDesignLibrary();
        WaitFor(StandardGone);
        ExpectMessage("Save changes to project App?", "YesButton");
        Menu("FileCloseAllItem");
        WaitForDialogs();
        WaitForDesignLibrary();
        WaitFor(StandardShown);
        // Opened again, the program still leaves it out.
        ExpectFileDialog({Path("App/App.sproj")});
        Menu("FileOpenItem");
        WaitForDesignLibrary();
        WaitFor(StandardGone);
    });
}

}  // namespace
