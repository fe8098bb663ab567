#include <dlfcn.h>
#include <unistd.h>
#include <QtCore/QObject>
#include <QtCore/QtGlobal>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Packages.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/services/packages/IDEPackages.h"
#include "tests/plugins/Trace.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/Application.h"

/// The table of hooks that QtCore keeps for tools that follow its objects, as it exports it.
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace tavrin {
namespace {

using namespace testing;

struct TRecordingList : TOptionsPackageList {
    void HandleError(const std::exception& error, int) override { Errors.push_back(error.what()); }
    TStrings Errors;
};

/// What a test loads goes with it.
struct IDEPackages : Test {
    ~IDEPackages() override {
        Packages().Clear();
        TakeTrace();
    }
};

TEST(PackageInfo, IsReadWithoutRunningThePackage) {
    const auto info = TPackageInfo::Read(TestPackage("Alpha"));
    EXPECT_EQ(info.Description, "The first");
    EXPECT_THAT(info.ImplicitUnits, ElementsAre("Linked"));
    EXPECT_EQ(TakeTrace(), "");

    EXPECT_EQ(TPackageFlags{0x0C000006}.Producer(), ppSarvik4);
    EXPECT_EQ(TPackageFlags{0x0C000006}.Consumer(), pcCompat);
    EXPECT_EQ(TPackageFlags{0x08000000}.Consumer(), pcTosk);
    EXPECT_EQ(TPackageFlags{0x08100000}.Consumer(), pcSarvik);

    // Flags by name, as a package's author writes them.
    const auto runtime = TPackageInfo::Read(TestPackage("DesignRuntime"));
    EXPECT_EQ(runtime.Flags.Bits, 0x0C000004u);
    EXPECT_TRUE(runtime.Flags.RuntimeOnly());
    EXPECT_EQ(runtime.Flags.Producer(), ppSarvik4);
    EXPECT_TRUE(TPackageInfo::Read(TestPackage("DesignForeign")).Flags.DesigntimeOnly());
}

TEST_F(IDEPackages, RegisterTheirUnitsLastFirstAndOnlyOnce) {
    const auto alpha = LoadIDEPackage(TestPackage("Alpha"));
    LoadIDEPackage(TestPackage("Alpha"));
    EXPECT_EQ(TakeTrace(), "+Alpha Second First");
    for (const char* name : {"Alpha.qpl", "ALPHA.QPL", "alphasyms"})
        EXPECT_TRUE(Packages().FindPackage(name) == alpha) << name;
}

TEST_F(IDEPackages, AreFoundByWhatTheyHoldAndOnlyThen) {
    LoadIDEPackage(TestPackage("Alpha"));
    TLibraryModule* alpha = FindLoadedPackage("Alpha.qpl");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(PackageHolding(alpha->Units().data()), alpha);
    EXPECT_EQ(PackageHolding(reinterpret_cast<const void*>(alpha->Units().front().Init)), alpha);
    // The units that its information names, then those of its table that it does not.
    TStrings contained;
    for (const auto& unit : alpha->Information().Contains)
        contained.push_back(unit.Name);
    EXPECT_THAT(contained, ElementsAre("Linked", "Weak", "First", "Second"));
    // The program's own code and data, and the stack, are of no package.
    const int local = 0;
    EXPECT_EQ(PackageHolding(&local), nullptr);
    EXPECT_EQ(PackageHolding(reinterpret_cast<const void*>(&TakeTrace)), nullptr);
    EXPECT_EQ(PackageHolding(&typeid(TRecordingList)), nullptr);
}

TEST_F(IDEPackages, ARequiredOneGoesWithTheLastThatNeedsIt) {
    const auto beta = LoadIDEPackage(TestPackage("Beta")), gamma = LoadIDEPackage(TestPackage("Gamma"));
    EXPECT_EQ(TakeTrace(), "+Alpha +Beta +Gamma");
    EXPECT_FALSE(Packages().FindPackage("Alpha.qpl")->GetInstalled());

    const auto alpha = LoadIDEPackage(TestPackage("Alpha"));
    EXPECT_EQ(TakeTrace(), "Second First");
    alpha->Release();
    beta->Release();
    EXPECT_EQ(TakeTrace(), "-Beta");
    EXPECT_TRUE(alpha->IsLoaded());
    gamma->Release();
    EXPECT_EQ(TakeTrace(), "-Gamma -Alpha");
    EXPECT_THAT(Packages().Items(), IsEmpty());
}

TEST_F(IDEPackages, MakeWayForACompileAndComeBack) {
    const auto alpha = LoadIDEPackage(TestPackage("Alpha"));
    LoadIDEPackage(TestPackage("Beta"));
    TakeTrace();
    Packages().UnloadForCompile(*alpha);
    EXPECT_EQ(TakeTrace(), "-Beta -Alpha");
    Packages().ReloadPackages(false, false);
    EXPECT_EQ(TakeTrace(), "+Alpha Second First +Beta");
    Packages().Clear();
    EXPECT_EQ(TakeTrace(), "-Beta -Alpha");
    EXPECT_THAT(Packages().Items(), IsEmpty());
}

// A package that the process holds already under another name of its file, as it holds the libraries that its program
// was linked with, is the copy that loads, though a build has written the file anew since: a second copy would run
// on statics of its own, beside those that the program and the packages loaded before it use.
TEST_F(IDEPackages, OneHeldUnderAnotherNameOfItsFileLoadsAsHeldThoughABuildWroteTheFileAnew) {
    const TTempDirectory folder;
    const std::string file = folder / "Alpha.qpl";
    CopyFile(TestPackage("Alpha"), file);
    void* held = dlopen(Concat({folder.Path(), "/./Alpha.qpl"}).c_str(), RTLD_NOW | RTLD_NODELETE);
    ASSERT_TRUE(held) << dlerror();
    TFinally close([&] { dlclose(held); });
    // Written beside it and renamed over it, as the linker writes a library.
    CopyFile(TestPackage("Alpha"), file + ".new");
    ASSERT_EQ(std::rename((file + ".new").c_str(), file.c_str()), 0);
    TLibraryModule& module = LoadPackage(file);
    TFinally unload([&] { UnloadPackage(module); });
    EXPECT_TRUE(module.Owns(dlsym(held, "PackageUnits")));
}

TEST_F(IDEPackages, FailuresAndTheFilterLeaveTheOthersLoading) {
    TRecordingList list;
    list.Add(TestPackage("Missing"), "");
    list.Add(TestPackage("Faulty"), "");
    list.Add(TestPackage("Beta"), "", "Tosk");
    list.Add(TestPackage("Gamma"), "", "Sarvik.Win32");
    const TScopedCommandLine arguments({"file.pas", "-pother,sarvik.win32;x", "-PTosk"});
    LoadIDEPackages(list, GetPackageFilter());
    EXPECT_EQ(TakeTrace(), "+Alpha +Gamma");
    EXPECT_THAT(list.Errors, ElementsAre(StartsWith("Can't load package Missing.qpl."),
                                         "Registration procedure, FaultyReg.IDERegister in package " +
                                             TestPackage("Faulty") + " raised exception class EConvertError: No good"));
}

// A package that only offers services waits, through the window's showing and the IDE's idle moments, for a caller of
// them to need it, and then loads once.
TEST_F(IDEPackages, OnesLoadedWhenNeededWaitForWhoNeedsThem) {
    NeedApplication();
    struct TWaitingList : TRecordingList {
        bool LoadsWhenNeeded(int index) const override { return GetFile(index) == TestPackage("Beta"); }
    } list;
    list.Add(TestPackage("Beta"), "");
    list.Add(TestPackage("Gamma"), "");
    LoadIDEPackages(list, std::nullopt);
    EXPECT_EQ(TakeTrace(), "+Alpha +Gamma");
    MainFormShown().Send();
    Application().Idle.Send();
    EXPECT_EQ(TakeTrace(), "");
    LoadIDEPackagesWhenNeeded();
    EXPECT_EQ(TakeTrace(), "+Beta");
    LoadIDEPackagesWhenNeeded();
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_TRUE(Packages().FindPackage("Beta.qpl")->GetInstalled());
    EXPECT_THAT(list.Errors, IsEmpty());
}

// The question after a package that fails is asked of a user; with nobody to answer it, as in a test or on no screen,
// the failure is reported where the errors go and the next run tries the package again. (The answered question is
// the start-up journey's.)
TEST_F(IDEPackages, AFailureThatNobodyCanBeAskedAboutIsReportedAndTriedAgainTheNextTime) {
    InitAppIniFile();
    TStrings reported;
    auto previous = SetErrorReporter([&](const std::exception& error) { reported.push_back(error.what()); });
    TFinally restored([&] { SetErrorReporter(std::move(previous)); });
    TIDEPackageList list;
    list.Clear();  // of the IDE's own, which the settings may list
    list.Add(TestPackage("Missing"), "");
    LoadIDEPackages(list, std::nullopt);
    EXPECT_THAT(reported, ElementsAre(StartsWith("Can't load package Missing.qpl.")));
    EXPECT_THAT(AppIniFile().ReadSectionValues(DisabledIDEPackagesKey), IsEmpty());
}

/// Whether the system's loader has the file mapped in this process.
bool Mapped(const std::string& fileName) {
    std::ostringstream maps;
    maps << std::ifstream("/proc/self/maps").rdbuf();
    return maps.str().find(fileName) != std::string::npos;
}

TEST_F(IDEPackages, TheNextStartMapsAheadOnlyWhatThisOneLoadedFromTheInstallation) {
    const std::string list = JoinPath(CacheDirectory(), "Olvanta/start-packages");
    EXPECT_EQ(MapStartPackagesAhead(), nullptr);
    // The list would have the next start of this run map ahead what this test wrote.
    const TFinally forgotten([&] { DeleteFile(list); });

    const auto before = LoadedPackages();
    LoadIDEPackage(TestPackage("Beta"));
    NoteStartPackages(before);
    FinishWritesAside();
    // Beta needs Alpha: in the order of their loads, which a package loaded in an earlier test of the run changes.
    EXPECT_THAT(SplitLines(ReadFile(list)), UnorderedElementsAre(TestPackage("Alpha"), TestPackage("Beta")));

    // The test packages lie outside the installation's bin/, where another installation's might: left to their loads.
    WriteFile(list, TestPackage("Outsider") + "\n");
    MapStartPackagesAhead().reset();
    EXPECT_FALSE(Mapped(TestPackage("Outsider")));
}

// The system's loader would end the process on a library cut short, as one is while a build writes it; the load that
// follows reads its section table first and reports it.
TEST(PackagesMappedAhead, LeaveALibraryCutShortToItsLoad) {
    const TTempDirectory folder;
    const std::string whole = ReadFile(TestPackage("Alpha")), cut = folder / "Alpha.qpl";
    WriteFile(cut, whole.substr(0, whole.size() * 2 / 3));
    MapLibraryAhead(cut);
    EXPECT_FALSE(Mapped(cut));
    EXPECT_THROW(LoadPackage(cut), EPackageError);
}

/// Counts the objects that Qt makes, through the hook that Qt keeps for tools that follow its objects.
struct TQObjectCount {
    static constexpr int AddQObject = 3;
    using THook = void (*)(QObject*);

    TQObjectCount() : FPrevious(reinterpret_cast<THook>(qtHookData[AddQObject])) {
        Self = this;
        qtHookData[AddQObject] = reinterpret_cast<quintptr>(&Added);
    }
    ~TQObjectCount() { qtHookData[AddQObject] = reinterpret_cast<quintptr>(FPrevious); }
    TQObjectCount(const TQObjectCount&) = delete;
    TQObjectCount& operator=(const TQObjectCount&) = delete;

    std::atomic<int> Count = 0;

private:
    static void Added(QObject* object) {
        ++Self->Count;
        if (Self->FPrevious)
            Self->FPrevious(object);
    }
    static inline TQObjectCount* Self = nullptr;
    THook FPrevious;
};

// A start maps its IDE packages on a worker while the main thread starts Qt and the core, so their static
// initializers run there, beside it: each may only make its own file's objects. One that made a Qt object, needed the
// application, its fonts or pixmaps (which Qt warns of off its thread), or registered with the core, would race
// with the main thread.
TEST(PackagesMappedAhead, RunNothingOfQtOrTheCoreAsTheyMap) {
    NeedApplication();
    TStrings messages;
    static TStrings* Messages;
    Messages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { Messages->push_back(text.toStdString()); });
    TFinally restored([&] { qInstallMessageHandler(previous); });
    const TQObjectCount objects;
    const size_t packages = LoadedPackages().size();

    // Those that the IDE lists as its own, in bin/ as a start finds them.
    for (const char* name : {"Pellam.qpl", "Drossel.qpl", "Sarvik.qpl", "Pellory.qpl", "Jostrin.qpl"}) {
        const std::string file = JoinPath(JoinPath(InstallDirectory(), "bin"), name);
        ASSERT_TRUE(FileExists(file)) << file;
        TWorkerThread("Start packages", [&](TWorkerThread&) { MapLibraryAhead(file); }).WaitFor();
        EXPECT_TRUE(Mapped(file)) << file;
    }
    EXPECT_EQ(objects.Count, 0);
    EXPECT_THAT(messages, IsEmpty());
    EXPECT_EQ(LoadedPackages().size(), packages);
}

/// Holds the system loader's locks on a thread of its own for a while: the thread maps a copy of the LoaderLatch
/// library, whose code that the loader runs as it binds it waits until Release. Both threads are made before it
/// holds them, as making a thread takes one of the locks. A step that waits for the loader ends only once it lets go,
/// after a few seconds at most, where `Released` tells it.
class TLoaderHeld {
public:
    TLoaderHeld() {
        CopyFile(TestPackage("LoaderLatch"), FLibrary);
        int holding[2], released[2];
        EXPECT_EQ(pipe(holding), 0);
        EXPECT_EQ(pipe(released), 0);
        // Where the library looks for them.
        dup2(holding[1], 254);
        dup2(released[0], 253);
        FHolding = holding[0], FRelease = released[1];
        for (const int fd : {holding[1], released[0]})
            close(fd);
        FWatch = std::thread([this] {
            std::unique_lock lock(FMutex);
            if (!FEnded.wait_for(lock, std::chrono::seconds(5), [this] { return FDone; }))
                LetGo(lock);
        });
        FMapper = std::thread([this] { dlopen(FLibrary.c_str(), RTLD_NOW); });
        char byte = 0;
        EXPECT_EQ(read(FHolding, &byte, 1), 1);
    }
    ~TLoaderHeld() {
        {
            std::unique_lock lock(FMutex);
            FDone = true;
            LetGo(lock);
        }
        FEnded.notify_all();
        FWatch.join();
        FMapper.join();
        for (const int fd : {FHolding, FRelease, 253, 254})
            close(fd);
    }
    TLoaderHeld(const TLoaderHeld&) = delete;
    TLoaderHeld& operator=(const TLoaderHeld&) = delete;

    bool Released() {
        const std::lock_guard lock(FMutex);
        return FReleased;
    }

private:
    void LetGo(std::unique_lock<std::mutex>&) {
        if (!std::exchange(FReleased, true))
            EXPECT_EQ(write(FRelease, "x", 1), 1);
    }

    TTempDirectory FFolder;
    std::string FLibrary = FFolder / "LoaderLatch.qpl";
    int FHolding = -1, FRelease = -1;
    std::mutex FMutex;
    std::condition_variable FEnded;
    bool FDone = false, FReleased = false;
    std::thread FWatch, FMapper;
};

// Making a thread waits for the loader, which a thread that maps a library holds for as long as it likes on a busy
// machine: work that the main thread hands over goes to a kept thread, or to one that another thread makes, and a
// worker thread that it starts is made by another thread too.
TEST(TheMainThreadWhileALibraryMaps, HandsWorkOverWithoutWaitingForTheLoader) {
    TKeptWorkers workers("test workers");
    std::atomic<int> ran = 0;
    std::unique_ptr<TKeptJob> first, second;
    std::optional<TWorkerThread> worker;
    {
        TLoaderHeld held;
        // Two at once: neither thread exists yet.
        first = workers.Run("first", [&](const TKeptJob&) { ++ran; });
        second = workers.Run("second", [&](const TKeptJob& job) { job.Sleep(TMilliseconds(10)), ++ran; });
        worker.emplace("third", [&](TWorkerThread&) { ++ran; });
        EXPECT_FALSE(held.Released());
    }
    EXPECT_TRUE(first->WaitFor(TMilliseconds(10'000)));
    EXPECT_TRUE(second->WaitFor(TMilliseconds(10'000)));
    EXPECT_TRUE(worker->WaitFor(TMilliseconds(10'000)));
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(workers.ThreadCount(), 2u);
    // One that ends before it has begun is waited for all the same.
    for (int each = 0; each < 20; ++each)
        TWorkerThread("short", [](TWorkerThread&) {});
}

// A long piece of work, such as opening a large file with its progress, starts while a library maps.
TEST(TheMainThreadWhileALibraryMaps, StartsLongWork) {
    NeedApplication();
    std::atomic<bool> worked = false;
    bool wentOn = false;
    // As the start does, before anything maps aside: the kept workers, and the thread that makes their threads, are
    // made first.
    SharedWorkers();
    {
        TLoaderHeld held;
        WorkThenGoOn("Working", [&](const TWorkProgress&) { worked = true; }, [&] { wentOn = true; });
        EXPECT_FALSE(held.Released());
    }
    EXPECT_TRUE(WaitUntil([&] { return wentOn; }));
    EXPECT_TRUE(worked);
}

// A package that was mapped ahead, with the one it requires, loads on the main thread asking the loader nothing, while
// another library maps: its handle and table of units are those that the mapping found.
TEST(TheMainThreadWhileALibraryMaps, LoadsAPackageMappedAhead) {
    const TTempDirectory folder;
    for (const char* name : {"Alpha.qpl", "Beta.qpl"})
        CopyFile(JoinPath(ExtractFileDir(TestPackage("Alpha")), name), folder / name);
    const std::string beta = folder / "Beta.qpl";
    TWorkerThread("Mapping", [&](TWorkerThread&) { MapLibraryAhead(beta); }).WaitFor();
    TakeTrace();
    TLibraryModule* loaded = nullptr;
    {
        TLoaderHeld held;
        loaded = &LoadPackage(beta);
        EXPECT_FALSE(held.Released());
    }
    EXPECT_EQ(TakeTrace(), "+Alpha +Beta");
    EXPECT_THAT(loaded->Information().Contains, Contains(Field(&TPackageInformation::TContainedUnit::Name, "Beta")));
    EXPECT_NE(loaded->FindSymbol("PackageUnits"), nullptr);
    EXPECT_EQ(loaded->FindSymbol("NoSuchSymbol"), nullptr);
    UnloadPackage(*loaded);
    EXPECT_EQ(TakeTrace(), "-Beta -Alpha");
}

TEST(PackageList, KeepsSubKeysAndHiddenEntriesAndForgetsRemovedOnes) {
    SetEnvironmentVariable(RootMacEnv, fnRootDir());
    TRegistryIniFile& ini = InitAppIniFile();
    ini.WriteString("Known", "$(ORVO)\\bin\\A.qpl", "Ay");
    ini.WriteString("Known\\Tosk", "$(ORVO)\\bin\\A.qpl", "Other");
    ini.WriteString("Known", "/b.qpl", "");
    ini.WriteString("Known", "/c.qpl", "__Missing");
    ini.WriteString("Known\\_Old", "/d.qpl", "Dee");

    TKnownPackages list;
    list.Load(ini, "Known");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetFile(0), fnBinDir() + "A.qpl");
    EXPECT_EQ(list.GetDescription(1), "");
    list.Remove("/b.qpl");
    list.Save(ini, "Known");

    EXPECT_THAT(ini.ReadSectionValues("Known"),
                ElementsAre(Pair("/c.qpl", "__Missing"), Pair("$(ORVO)/bin/A.qpl", "Ay")));
    EXPECT_THAT(ini.ReadSectionValues("Known\\Tosk"), ElementsAre(Pair("$(ORVO)/bin/A.qpl", "Ay")));
    EXPECT_TRUE(ini.ValueExists("Known\\_Old", "/d.qpl"));
}

}  // namespace
}  // namespace tavrin
