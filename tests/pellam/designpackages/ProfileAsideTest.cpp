/*
 * Checks that design packages can be profiled in a process apart and that the result is taken into
 * this process's package cache. The fixture sets up the palette services, a settings store with a
 * cache over it, and a home of its own; ProfileAsideOf starts a run and waits for its answer. The
 * tests then look at the settings below BaseKey after good packages, broken ones and ones that end
 * their process. The last test feeds TakeProfile two stores filled by hand.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <optional>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/ProfileAside.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/pellam/palette/PaletteServices.h"
#include "tests/plugins/Trace.h"
#include "tests/support/Gui.h"
#include "tests/support/SettingsDump.h"

namespace pellam {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// The key of the settings of a start without "-r", below which the process writes the cache.
constexpr char BaseKey[] = "\\Software\\Olvanta\\Orvo\\8.0";

struct ProfileAside : ::testing::Test {
    ProfileAside() {
        NeedApplication();
        Services->EndUpdate();
        QuorvelIDEServices = Services;
        InitCompPalMgr();
        tavrin::ComponentPackageCache = &Cache;
        // The process is the IDE, started in a home of the test's own.
        SetEnvironmentVariable("HOME", Home.Path());
    }
    ~ProfileAside() override {
        SetEnvironmentVariable("HOME", HomeBefore);
        // The packages go while the palette manager and the cache are still there, and the globals
        // are cleared before the members they point at are destroyed.
        tavrin::Packages().Clear();
        DoneCompPalMgr();
        QuorvelIDEServices = nullptr;
        tavrin::ComponentPackageCache = nullptr;
    }

    // Gives nothing, and fails the test, when no answer comes within 120,000 ms, so callers assert
    // on the result before they read it. The callback writes to result by reference, which is why
    // result is declared before the run.
    std::optional<TProfileAsideResult> ProfileAsideOf(TStrings files) {
        std::optional<TProfileAsideResult> result;
        const TProfileAside aside(std::move(files), [&](const TProfileAsideResult& done) { result = done; });
        EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, TMilliseconds(120'000)));
        return result;
    }

    // Members are initialised before the constructor's body changes HOME, so this holds the value
    // that the destructor puts back.
    const std::string HomeBefore = GetEnvironmentVariable("HOME");
    const TTempDirectory Home;
    Ref<TPaletteServices> Services = New<TPaletteServices>();
    TSettingsStore Store;
    TRegistryIniFile Cache{BaseKey, Store};
};

TEST_F(ProfileAside, LearnsInAProcessOfItsOwnWhatALoadHereWritesAndTellsWhatFailedThere) {
    ASSERT_TRUE(TProfileAside::Available());
    const std::string gauges = TestPackage("DesignGauges"), broken = TestPackage("DesignBroken");
    LoadDesignPackage(gauges);
    // What a load in this process writes is the measure. Packages and key are then cleared, so
    // that the later dump cannot owe anything to this load.
    const std::string here = Dump(Store, BaseKey);
    ASSERT_THAT(here, HasSubstr("TGauge"));
    tavrin::Packages().Clear();
    // An entry of an older build of the package: nothing of it stays.
    Store.DeleteKey(BaseKey);
    Cache.WriteBool("Package Cache\\DesignGauges.qpl\\Components", "Samples|||TOldGauge|0", true);

    const auto result = ProfileAsideOf({gauges, broken});
    ASSERT_TRUE(result);
    EXPECT_THAT(result->Profiled, ElementsAre(gauges));
    ASSERT_EQ(result->Failures.size(), 1u);
    EXPECT_EQ(result->Failures[0].first, broken);
    EXPECT_THAT(result->Failures[0].second, HasSubstr("Gauge broken"));
    // Equality also proves the stale entry gone: a TOldGauge left beside TGauge would make the
    // dumps differ.
    EXPECT_EQ(Dump(Store, BaseKey), here);
    // Taken in, it registers the package from the cache: its library stays out of this process.
    EXPECT_TRUE(RegistersFromCache(Cache, gauges));
    EXPECT_FALSE(LoadDesignPackage(gauges)->IsLoaded());
}

TEST_F(ProfileAside, APackageThatEndsTheProcessCostsOnlyItsOwnEntry) {
    const std::string crash = TestPackage("DesignCrash"), gauges = TestPackage("DesignGauges");
    // The crashing package comes first, so a profiled gauges shows that the run went on after it.
    const auto result = ProfileAsideOf({crash, gauges});
    ASSERT_TRUE(result);
    EXPECT_THAT(result->Profiled, ElementsAre(gauges));
    ASSERT_EQ(result->Failures.size(), 1u);
    EXPECT_EQ(result->Failures[0].first, crash);
    EXPECT_THAT(result->Failures[0].second,
                HasSubstr("Can't load package " + crash + ".\r\nThe process that loaded it ended with signal"));
    EXPECT_TRUE(RegistersFromCache(Cache, gauges));
    EXPECT_FALSE(Store.KeyExists(JoinKey(BaseKey, "Package Cache\\DesignCrash.qpl")));
}

// A process that ends with a signal once it has written the cache whole, with no package left loading, learnt them all.
TEST_F(ProfileAside, APackageThatEndsTheProcessOnlyAfterItsLoadIsLearnt) {
    const std::string endsBadly = TestPackage("DesignEndsBadly"), gauges = TestPackage("DesignGauges");
    const auto result = ProfileAsideOf({gauges, endsBadly});
    ASSERT_TRUE(result);
    EXPECT_THAT(result->Profiled, ElementsAre(gauges, endsBadly));
    EXPECT_TRUE(result->Failures.empty());
    EXPECT_TRUE(RegistersFromCache(Cache, gauges));
    EXPECT_TRUE(RegistersFromCache(Cache, endsBadly));
}

// A run given up once the profiler is done is not left running until the process ends: its worker has ended.
TEST_F(ProfileAside, ARunGivenUpOnceTheProfilerIsDoneEndsWithIt) {
    // Counts this process's threads by name through Linux's /proc. The kernel keeps 15 characters
    // of a thread's name, and "Package profile" has just 15; a longer one would be cut and match
    // nothing. A thread that ends before its name is read gives an empty name and is not counted.
    const auto workers = [] {
        int count = 0;
        for (const TFileInfo& task : ListDirectory("/proc/self/task")) {
            std::string name;
            std::getline(std::ifstream(JoinPath(JoinPath("/proc/self/task", task.Name), "comm")), name);
            count += name == "Package profile";
        }
        return count;
    };
    InitPackageProfiler();
    DonePackageProfiler();
    {
        const TProfileAside aside({TestPackage("DesignGauges")}, [](const TProfileAsideResult&) {});
        // It names its thread as it starts.
        ASSERT_TRUE(WaitUntil([&] { return workers() == 1; }));
    }
    // Nothing waits here, so the destructor at the end of the block must not return before the
    // worker has ended.
    EXPECT_EQ(workers(), 0);
}

TEST(ProfileTaking, ReplacesEachWrittenEntryAndLeavesTheOthers) {
    TSettingsStore written, cache;
    TRegistryIniFile fromProcess(BaseKey, written), into(BaseKey, cache);
    into.WriteString("Package Cache\\Old.qpl\\Components", "Page|||TStale|0", "1");
    into.WriteString("Package Cache\\Other.qpl", "Package Size", "12");
    // The entry goes by the file's name: /p/Old.qpl stands under Old.qpl. TFresh has to replace
    // TStale, not join it, while Other.qpl, which the process did not write, keeps its size of 12.
    fromProcess.WriteString("Package Cache\\Old.qpl\\Components", "Page|||TFresh|0", "1");
    fromProcess.WriteString("Palette Cache\\Old\\.TFresh", "Package Name", "Old");
    written.Write(tavrin::sPackageProfileFailuresKey, "/p/Bad.qpl", TSettingValue::String("Bad is broken"));

    const TProfileAsideResult result = TakeProfile(written, into, {"/p/Old.qpl", "/p/Bad.qpl"});
    EXPECT_THAT(result.Profiled, ElementsAre("/p/Old.qpl"));
    EXPECT_THAT(result.Failures, ElementsAre(std::pair<std::string, std::string>("/p/Bad.qpl", "Bad is broken")));
    EXPECT_THAT(into.ReadSection("Package Cache\\Old.qpl\\Components"), ElementsAre("Page|||TFresh|0"));
    EXPECT_EQ(into.ReadString("Package Cache\\Other.qpl", "Package Size"), "12");
    EXPECT_EQ(into.ReadString("Palette Cache\\Old\\.TFresh", "Package Name"), "Old");
    EXPECT_FALSE(cache.KeyExists(tavrin::sPackageProfileFailuresKey));
}

}  // namespace
}  // namespace pellam
