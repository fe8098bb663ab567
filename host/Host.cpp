#include "host/Host.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>
#include <cstdio>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <set>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "host/DebugHooks.h"
#include "host/Documents.h"
#include "host/MainForm.h"
#include "host/SessionEnd.h"
#include "host/SettingsSaver.h"
#include "host/ToolBars.h"
#include "plugin-api/DeskForm.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor/search/FileFind.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/packages/ExpertReg.h"
#include "tavrin/services/packages/ExptMain.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tavrin/workbench/desktop/DesktopStates.h"
#include "tavrin/workbench/options/EnvironmentFile.h"
#include "ui/Application.h"
#include "ui/Images.h"
#include "ui/LoopJobs.h"
#include "ui/Menus.h"
#include "ui/QtText.h"
#include "ui/SessionBus.h"

namespace host {
namespace {

using namespace tavrin;

/// A unit and its form that a killed IDE left half-saved in the folder of a recent file or project are put back as
/// they were, and the temporary files of its saves go.
void FinishInterruptedSavesOfKnownFiles() {
    std::set<std::string> folders;
    for (const TClosedFileList* list : {&ClosedFileList, &ClosedProjectList})
        for (const auto& entry : list->Items())
            folders.insert(ExtractFileDir(entry->FileName));
    for (const std::string& folder : folders)
        if (DirectoryExists(folder))
            Guarded([&] { FinishInterruptedSaves(folder); });
}

/// Builds need its files, but start-up need not wait for them, nor for clearing what killed IDEs left. Each comes in
/// a turn of its own, and the temporary folders of dead IDEs are cleared off the main thread, by the sweeper.
void SaveEnvOptionsWhenIdle(const TObject& receiver, std::unique_ptr<TKeptJob>& sweeper) {
    static TEventBase::THandlerId once;
    // The work belongs to this run of the IDE: closed before its first idle moment, it leaves nothing for a next one.
    once = Application().Idle.Add(&receiver, [&receiver, &sweeper] {
        Application().Idle.Remove(once);
        Guarded(SaveEnvOptions);
        Post(&receiver, [&receiver, &sweeper] {
            sweeper = SharedWorkers().Run("Temp sweeper", [](const TKeptJob& worker) {
                // The exceptions of the start are behind: the packages' tables go back to their files until another
                // is thrown. Reading the libraries' section tables for that takes a few milliseconds, which the
                // user's first keys need not wait for. So do the symbol tables, which the start's first calls read
                // again after the last package was loaded: the session's lookups read back the few pages they need.
                ReleaseExceptionTablePages();
                ReleaseSymbolTablePages();
                RemoveStaleTempDirectories();
                LoadImageFormatPlugIns();
                // The code that the start did not run, and the packages that load on demand (the designer's, as the
                // first form opens), would be read from the disk at their first call, a page at a time, while the
                // window waits: 150 ms for one page of the design runtime on a busy disk. Their files go to the
                // system's cache now, which the process's memory does not count.
                ReadFilesAhead(InstalledLibraryFiles(), [&worker] { return worker.Terminated(); });
            });
            Post(&receiver, FinishInterruptedSavesOfKnownFiles);
        });
    });
}

/// Qt's raster engine hands a fill of 96 runs of pixels or more to the global thread pool in bands, and waits for them:
/// the first frame's lines and edges of tall widgets, a few hundred pixels each, had the pool start four threads, on
/// the main thread, for work that one does as quickly. Until the first idle moment the pool keeps one; after it, the
/// size it had, for what else may hand it work. The pool makes a thread on the thread that hands it work and finds
/// none idle, and lets an idle one go after half a minute: a fill made it on the main thread then, which waits for the
/// process's memory map while another thread maps or reads in a file (a second under load). Its threads are made
/// aside, first the one and then the rest at the first idle moment, and kept.
struct TPooledThreadsAside {
    /// The threads that hand the pool its work, and which Qt then knows of as threads of its own: they end with the
    /// window, before the process does, as threads kept for the whole process would go on holding what Qt keeps of
    /// them until it ends.
    TKeptWorkers Makers{"pooled threads"};
    /// Ended with the window's loop, while the application and the pool that it owns are there: a job that a busy
    /// machine ran only after a short run would otherwise hand its work to a pool that is gone, and the exit, which
    /// waits for the job, would wait for ever.
    TLoopJob First, Rest;
    TObject Receiver;
};

void FillOnOnePooledThreadUntilIdle(TPooledThreadsAside& aside) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int size = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    const auto makeAside = [pool, &makers = aside.Makers](TLoopJob& making, int count,
                                                          std::shared_ptr<const TKeptJob> after) {
        making.Run(makers, "pooled threads", [pool, count, after](const TKeptJob& job) {
            // The rest come after the one, which a busy machine may start later: the one's size, set after theirs,
            // would leave those of the rest that are not started yet waiting behind those that wait for them.
            if (after)
                after->WaitFor();
            if (job.Terminated())
                return;
            pool->setMaxThreadCount(count);
            // Each waits for the others, so that none is handed the next and each is a thread of its own.
            const auto started = std::make_shared<std::latch>(count);
            for (int i = 0; i < count; ++i)
                pool->start([started] { started->arrive_and_wait(); });
        });
    };
    makeAside(aside.First, 1, nullptr);
    static TEventBase::THandlerId once;
    once = Application().Idle.Add(&aside.Receiver, [makeAside, size, &aside] {
        Application().Idle.Remove(once);
        makeAside(aside.Rest, size, aside.First.Job());
    });
}

void SwitchLayoutsWithDebugger() {
    // The debugger may or may not list the process at the time.
    auto countWith = [](const Ref<IOTAProcess>& process) {
        auto others = DebugMgr->GetProcesses();
        std::erase(others, process);
        return static_cast<int>(others.size()) + 1;
    };
    TDesktopStates& layouts = DesktopStates();
    DebugMgr->EvProcessCreated.Add(&layouts, [=, &layouts](const Ref<IOTAProcess>& process) {
        const auto debugger = DebugMgr->GetCurrentDebugger();
        layouts.ProcessCreated(countWith(process), debugger && debugger->GetStepping());
    });
    DebugMgr->EvProcessDestroyed.Add(
        &layouts, [=, &layouts](const Ref<IOTAProcess>& process) { layouts.ProcessTerminated(countWith(process)); });
}

/// Where menu wizards and experts show: below this item of the Help menu.
constexpr const char* ExpertsAnchor = "HelpProgGuideSeparater";
bool ExpertMenuBuilt = false;

void RebuildExpertMenu() {
    if (!ExpertMenuBuilt || !QuorvelIDE)
        return;
    if (TMenu* help = FindMenu(QuorvelIDE->GetMainForm(), "HelpMenu"))
        tavrin::ExpertServices->RebuildMenu(*help, TExpertStyle::Standard, FindMenuItem(help, ExpertsAnchor));
}

/// What packages register goes to the expert services, and into the Help menu once that is built.
class TExpertManager : public IIDEExpert {
public:
    void AddExpert(TIExpert* expert) override {
        tavrin::ExpertServices->AddExpert(expert);
        RebuildExpertMenu();
    }
    void RemoveExpert(TIExpert* expert) override { tavrin::ExpertServices->RemoveExpert(expert); }
    int AddWizard(const Ref<IOTAWizard>& wizard) override {
        const int index = tavrin::ExpertServices->AddWizard(wizard);
        RebuildExpertMenu();
        return index;
    }
    void RemoveWizard(int index) override { tavrin::ExpertServices->RemoveWizard(index); }
};

/// The expert libraries of the settings, whose menu wizards and experts get items in the Help menu.
void LoadExpertLibraries(TMainForm& mainForm) {
    tavrin::ExpertServices->LoadExperts(tavrin::AppIniFile());
    tavrin::ExpertServices->LoadWizards(tavrin::AppIniFile());
    TMenu* help = FindMenu(&mainForm, "HelpMenu");
    if (!help)
        return;
    tavrin::ExpertServices->InsertIntoMenu(*help, TExpertStyle::Standard, FindMenuItem(help, ExpertsAnchor));
    ExpertMenuBuilt = true;
    help->Opening.Add(help, [help] {
        if (tavrin::ExpertServices)
            tavrin::ExpertServices->UpdateMenuItems(*help);
    });
}

/// Whether the start hooks the debugger to the main window: its layouts and hooks are the IDE's, and the package
/// profiler has no use for them.
enum class TDebuggerHooks { Hooked, Left };

/// The start that the IDE and the package profiler share, then `run` with its main window. Each step is followed by
/// what undoes it, so shutting down is starting up in reverse, however far that got.
void StartCore(TDebuggerHooks debugger, const std::function<void(TMainForm& mainForm)>& run) {
    // Packages register their wizards as they load, so the experts come first and go last.
    tavrin::InitExpertInterface();
    TFinally doneExperts(tavrin::DoneExpertInterface);
    tavrin::InitExpertManager(New<TExpertManager>());
    TFinally doneExpertManager(tavrin::DoneExpertManager);

    TLibraryModule& core = LoadPackage("Tavrin.qpl");
    TFinally unloadCore([&] { UnloadPackage(core); });
    // While the main window is made, so that its first tab bar finds it made.
    const auto sessionBus = ConnectSessionBusAhead();

    InitDebug();
    TFinally doneDebug(DoneDebug);
    InitIDEServices();
    TFinally doneServices(DoneIDEServices);
    EnableTemplateLibraries();

    // The main menu is also where a package's commands go, which the package cache keeps.
    TMainForm mainForm;
    QuorvelIDE = &mainForm;
    TFinally releaseMainForm([] { QuorvelIDE = nullptr; });
    TFinally announceEnd([] { MainFormDestroyed().Send(); });
    MainFormCreated().Send();
    LoadToolBars(mainForm);
    const bool hooked = debugger == TDebuggerHooks::Hooked;
    if (hooked) {
        SwitchLayoutsWithDebugger();
        HookDebugger();
    }
    TFinally unhookDebugger([hooked] {
        if (hooked)
            UnhookDebugger();
    });
    LoadExpertLibraries(mainForm);
    TFinally forgetExpertMenu([] { ExpertMenuBuilt = false; });
    run(mainForm);
}

/// Shows the IDE's window and serves its loop until the user ends it.
void RunMainForm(TMainForm& mainForm, TSettingsSaver& settings) {
    // The packages have loaded, and the start has thrown the exceptions of their loading: the symbol and exception
    // tables that this read go back to their files while the window shows, rather than at the first idle moment, so
    // that they do not add to the memory of the first paint and the first keys. The sweeper gives back at idle what
    // is read of them after this. The user's first save would make the thread that writes aside otherwise, and wait
    // for the system to start it.
    ReleaseLoaderPagesAside(TLoaderPages::WithExceptionTables, StartWritingAside);

    TPooledThreadsAside pooledThreads;
    FillOnOnePooledThreadUntilIdle(pooledThreads);
    TDocumentKeeper documents;
    const TSessionGuard session(mainForm);
    TFinally stopSearch(TerminateFindInFiles);
    mainForm.show();
    if (SplashScreen)
        SplashScreen->Kill();
    const bool debugCommandLine = CheckDebugCommandLine();
    LoadStartupDesktop(!debugCommandLine);
    // The palette's services start inside an update, so that the packages fill it before any view loads.
    if (auto palette = Service<IOTAPaletteServices>())
        palette->EndUpdate();
    Guarded([&] { OfferRecoveryCopies(mainForm); });
    Guarded([] { MainFormShown().Send(); });
    NotifyMainFormShown();
    if (debugCommandLine)
        RunDebugCommandLine();

    settings.SaveWhenIdle();
    std::unique_ptr<TKeptJob> sweeper;
    const TObject idleWork;
    SaveEnvOptionsWhenIdle(idleWork, sweeper);
    Application().exec();
}

void Run() {
    // The process ends once the files written aside (the desktops among them) are on the disk.
    TFinally finishWrites(FinishWritesAside);
    TSettingsSaver settings;
    StartCore(TDebuggerHooks::Hooked, [&](TMainForm& mainForm) { RunMainForm(mainForm, settings); });
}

/// What the design packages register, for the request's file only.
void ProfileWithMainForm(const TPackageProfileRequest& request) {
    const auto profiler = Service<IDesignPackageProfiler>();
    if (!profiler)
        throw Exception("No personality loads design packages");
    TSettingsStore store(request.CacheFile);
    TRegistryIniFile cache(AppIniFile().BaseKey(), store);
    // The reports that the user asked of the cache are asked of this one too.
    for (const char* report : {"Report", "DetailedReport"})
        if (AppIniFile().ReadBool("Package Cache", report))
            cache.WriteBool("Package Cache", report, true);
    // On the disk before each load, so that a package that ends the process costs only its own entry.
    for (const std::string& file : request.Files) {
        store.Write(sPackageProfileProgressKey, "Loading", TSettingValue::String(file));
        store.Flush();
        try {
            profiler->ProfilePackage(file, cache);
        } catch (const std::exception& error) {
            store.Write(sPackageProfileFailuresKey, file, TSettingValue::String(error.what()));
        }
    }
    store.DeleteKey(sPackageProfileProgressKey);
    store.Flush();
}

/// The start of Run as far as the design packages need it, with no window shown, no desktop, no recovery and no
/// saving of the settings: what the packages register reaches the request's file only.
void ProfilePackages(const TPackageProfileRequest& request) {
    TFinally finishWrites(FinishWritesAside);
    StartCore(TDebuggerHooks::Left, [&](TMainForm&) { ProfileWithMainForm(request); });
}

/// Nobody sees this process: a dialog that would wait for the user is refused as it shows, and what it said goes to
/// standard error, as does what the start reports.
class TNoDialogs : public QObject {
public:
    TNoDialogs() : FReporter(SetErrorReporter([](const std::exception& error) { Tell("Reported", error.what()); })) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TNoDialogs() override { SetErrorReporter(std::move(FReporter)); }
    TNoDialogs(const TNoDialogs&) = delete;
    TNoDialogs& operator=(const TNoDialogs&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = event->type() == QEvent::Show ? dynamic_cast<QDialog*>(watched) : nullptr;
        if (!dialog)
            return false;
        std::string text;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                text += (text.empty() ? "" : " ") + FromQt(label->text());
        Tell("Refused", text);
        Post(nullptr, [shown = QPointer<QDialog>(dialog)] {
            if (shown)
                shown->reject();
        });
        return false;
    }

private:
    static void Tell(std::string_view what, std::string_view text) {
        std::fputs(Format("%s: %s\n", what, ReplaceStr(std::string(text), "\r\n", " ")).c_str(), stderr);
    }

    TErrorReporter FReporter;
};

}  // namespace

int RunIDE() {
    Application().setQuitOnLastWindowClosed(false);
    return Guarded(Run) ? EXIT_SUCCESS : EXIT_FAILURE;
}

int ProfileDesignPackages(const TPackageProfileRequest& request) {
    const TNoDialogs noDialogs;
    try {
        ProfilePackages(request);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fputs(Format("Error: %s\n", error.what()).c_str(), stderr);
        return EXIT_FAILURE;
    }
}

}  // namespace host
