#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QTabBar>
#include <QTimer>
#include <functional>
#include <optional>

#include "base/Environment.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/FormDesignerLibrary.h"
#include "host/Host.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "pellam/packages/designpackages/ProjectPackages.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/PackageList.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/Journey.h"
#include "ui/QtText.h"
#include "ui/WidgetApplication.h"

namespace {

/// A user who names a unit with a form on the command line, with no project.
class UnitOnTheCommandLine : public Journey {
protected:
    std::string WriteUnit() {
        Write("Greeting.sfm",
              "object Greeter: TGreeter\n  object Button1: TButton\n    Caption = 'Hello'\n  end\nend\n");
        return Write("Greeting.pas",
                     "unit Greeting;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls;\n\ntype\n"
                     "  TGreeter = class(TForm)\n    Button1: TButton;\n  end;\n\nvar\n  Greeter: TGreeter;\n\n"
                     "implementation\n\n{$R *.sfm}\n\nend.\n");
    }

    /// The caption of the view tab in front of the edit window, empty while it shows none.
    static std::string ViewTabInFront() {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* tabs = qobject_cast<QTabBar*>(widget);
                tabs && tabs->objectName() == "ViewBar" && tabs->isVisible())
                return FromQt(tabs->tabText(tabs->currentIndex()));
        return {};
    }

    /// The unit's form, once its designer is made.
    static Ref<designer::TFormDesigner> Form() {
        auto* library = tavrin::LoadedFormDesigner();
        const auto open = library ? library->OpenDesigners() : std::vector<Ref<designer::TFormDesigner>>();
        return open.size() == 1 ? open.front() : nullptr;
    }

    /// The start's packages of no project have loaded once the standard components are installed.
    static bool StartsPackagesLoaded() {
        const auto package = tavrin::Packages().FindPackage("TesselStd.qpl");
        return package && package->GetInstalled();
    }

    /// Starts the IDE with the unit in a process of its own, where `check` watches it from when its window shows
    /// until it answers an outcome: 0 passes, any other fails with the outcome's text. With `holdTimers` every timer
    /// but the watch's is held from the window's show until `check` clears it, which holds the start's loads: they
    /// wait for the first idle moment, and go on in turns on timers. `created` runs as the main window is made.
    void RunWatched(const std::string& unit, bool holdTimers,
                    const std::function<std::optional<int>(bool& holdTimers)>& check, const char* outcomes,
                    const std::function<void()>& created = {}) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            ApplyEnvironmentVariablesToProcess();
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            alarm(120);
            SetCommandLine({"-NS", unit});
            TWidgetApplication application;
            QTimer watch;
            class TTimersHeld : public QObject {
            public:
                explicit TTimersHeld(QTimer& spared) : FSpared(spared) {}
                bool eventFilter(QObject* watched, QEvent* event) override {
                    return event->type() == QEvent::Timer && watched != &FSpared;
                }

            private:
                QTimer& FSpared;
            } timersHeld(watch);
            int outcome = 1;
            watch.setInterval(10);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                const std::optional<int> answer = check(holdTimers);
                if (!holdTimers)
                    application.removeEventFilter(&timersHeld);
                if (!answer)
                    return;
                outcome = *answer;
                watch.stop();
                application.removeEventFilter(&timersHeld);
                tavrin::QuorvelIDE->GetMainForm()->close();
            });
            const auto create = tavrin::MainFormCreated().Add([&] {
                if (created)
                    created();
            });
            const auto shown = tavrin::MainFormShown().Add([&] {
                if (holdTimers)
                    application.installEventFilter(&timersHeld);
                watch.start();
            });
            const bool ended = host::RunIDE() == EXIT_SUCCESS;
            tavrin::MainFormShown().Remove(shown);
            tavrin::MainFormCreated().Remove(create);
            application.removeEventFilter(&timersHeld);
            _exit(!ended ? 1 : outcome);
        }
        int status = 0;
        ASSERT_EQ(TEMP_FAILURE_RETRY(waitpid(child, &status, 0)), child);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << outcomes;
    }
};

// The start's packages of no project load after the unit has opened on its Design tab, its form waiting for them:
// the form opens with its components on that tab, which stays in front, however long the start took.
TEST_F(UnitOnTheCommandLine, StaysOnItsDesignTabWhileTheStartsPackagesLoadAfterItOpened) {
    const std::string unit = WriteUnit();
    // The first start learns what the packages register; the next answers from the cache, as most starts do.
    Run({"-NS"}, [] { Settle(); });
    RunWatched(
        unit, true,
        [](bool& holdTimers) -> std::optional<int> {
            const auto form = Form();
            if (holdTimers) {
                if (!form || !form->Waiting() || ViewTabInFront() != "Design")
                    return {};
                if (StartsPackagesLoaded())
                    return 2;
                holdTimers = false;
                return {};
            }
            // Watched at each turn of the watch while they load, and once the form has opened.
            if (ViewTabInFront() != "Design")
                return 3;
            if (!StartsPackagesLoaded() || form->Waiting() || !form->FindComponent("Button1"))
                return {};
            return 0;
        },
        "1: the IDE failed; 2: the packages loaded before the form opened; 3: the edit window turned from the Design "
        "tab");
}

// The unit's form is awake on its Design tab, a component selected, when the packages of no project load as a whole
// list, as the start's last turn loads them: they release nothing and take nothing from it, and it stays awake as the
// user left it, on that tab, with its selection.
TEST_F(UnitOnTheCommandLine, AnAwakeFormKeepsItsDesignTabAndItsSelectionWhenThePackagesOfNoProjectLoad) {
    const std::string unit = WriteUnit();
    Run({"-NS"}, [] { Settle(); });
    static bool loadedAgain = false;
    RunWatched(
        unit, false,
        [](bool&) -> std::optional<int> {
            const auto form = Form();
            if (!loadedAgain) {
                if (!form || form->Waiting() || form->GetIsDormant() || !StartsPackagesLoaded() ||
                    ViewTabInFront() != "Design")
                    return {};
                form->SelectComponent(form->FindComponent("Button1"));
                // The packages of no project, the known ones, the default options' less, as the start's last turn
                // loads them.
                tavrin::TOptionsPackageList known;
                known.Assign(tavrin::EnvironmentOptions().KnownPackages());
                pellam::LoadProjectPackages(known);
                loadedAgain = true;
            }
            // Watched at each turn of the watch from then on, and once the design library settled.
            if (ViewTabInFront() != "Design")
                return 2;
            if (!Form() || Form()->GetIsDormant())
                return 3;
            if (Form()->Waiting() || pellam::LoadedFormDesignEnvironment()->Loading())
                return {};
            const auto selection = Form()->GetSelection();
            return selection.size() == 1 && selection.front()->GetName() == "Button1" ? 0 : 4;
        },
        "1: the IDE failed; 2: the edit window turned from the Design tab; 3: the form was put to sleep; 4: the form "
        "lost its selection");
}

// The start's packages of no project have loaded before the unit's form is made: it opens on its Design tab with
// its components, and stays there.
TEST_F(UnitOnTheCommandLine, OpensOnItsDesignTabAndStaysThereWhenTheStartsPackagesLoadedBeforeItsForm) {
    const std::string unit = WriteUnit();
    Run({"-NS"}, [] { Settle(); });
    static std::optional<bool> loadedBefore;
    static const int waiter = 0;
    RunWatched(
        unit, false,
        [](bool&) -> std::optional<int> {
            const auto form = Form();
            if (!loadedBefore)
                return {};
            if (!*loadedBefore)
                return 2;
            if (!form || form->Waiting() || !form->FindComponent("Button1"))
                return {};
            return ViewTabInFront() == "Design" ? 0 : 3;
        },
        "1: the IDE failed; 2: the packages did not load before the form was made; 3: the form opened, but the edit "
        "window showed another tab",
        [] {
            // The first call to wait for the form designer's library, before the one that makes the unit's form: once
            // the window has had its first paint, from which the start's loads wait, a component class asked for, as a
            // form asks for its classes, has them done at once.
            tavrin::WhenFormDesignerMapped(
                [] {
                    // The test's own wait, inside the call: the IDE serves its events until the window's first paint.
                    while (!tavrin::Packages().LoadsPending())
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    tavrin::Packages().GetComponentClass("TButton");
                    loadedBefore = StartsPackagesLoaded() && !Form();
                },
                &waiter);
        });
}

}  // namespace
