#include "pellam/packages/designpackages/ProfileAside.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "base/Threads.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/PackageCache.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {
namespace {

std::string ProfilerProgram() {
    return JoinPath(InstallDirectory(), "bin/orvo");
}

void CopyKey(const TSettingsStore& from, TSettingsStore& to, const std::string& key) {
    to.CreateKey(key);
    for (const std::string& name : from.ValueNames(key))
        if (std::optional<TSettingValue> value = from.Find(key, name))
            to.Write(key, name, std::move(*value));
    for (const std::string& subKey : from.SubKeyNames(key))
        CopyKey(from, to, JoinKey(key, subKey));
}

/// The switches of this IDE that choose the settings the process reads; it shows no splash screen.
TStrings ProfilerSwitches() {
    TStrings switches{"-NS"};
    if (const auto product = FindCmdLineSwitchValue("r"); product && !product->empty())
        switches.push_back("-r" + *product);
    if (tavrin::PackageCacheReport)
        switches.push_back("-cachereport");
    return switches;
}

/// This process's variables, but that the process never needs a display: it shows no window.
TStrings ProfilerEnvironment() {
    TStrings environment = EnvironmentBlock();
    constexpr std::string_view platform = "QT_QPA_PLATFORM=";
    std::erase_if(environment, [&](const std::string& entry) {
        return entry.starts_with(platform) && !entry.substr(platform.size()).starts_with("offscreen");
    });
    if (std::ranges::none_of(environment, [&](const std::string& entry) { return entry.starts_with(platform); }))
        environment.push_back(std::string(platform) + "offscreen");
    return environment;
}

/// Why a run that ended with the code wrote no cache: the error that it told last, else how it ended.
std::string RunFailure(int exitCode, std::string_view output) {
    std::string told;
    for (const std::string& line : Split(output, "\n"))
        if (line.starts_with("Error: "))
            told = TrimRight(line.substr(7));
    if (!told.empty())
        return told;
    if (exitCode > 128)
        return Format("The process that loaded it ended with signal %d (%s).", exitCode - 128,
                      strsignal(exitCode - 128));
    return Format("The process that loaded it ended with code %d.", exitCode);
}

/// What the runs brought back from the worker to the main thread: what they wrote, and the failures of packages that
/// ended a run, under the same keys.
struct TOutcome {
    TSettingsStore Written;
};

/// A run that goes on longer is taken to hang in the package that it loads.
constexpr TMilliseconds RunLimit{120'000};

/// Runs the process over the packages, into `outcome`; one that a package ends runs again over those after it, so
/// that such a package costs only its own entry. On a worker.
void ProfileOnWorker(TWorkerThread& worker, TProcessOptions options, const std::string& cacheFile,
                     const TStrings& switches, TStrings files, TOutcome& outcome) {
    const size_t program = options.Arguments.size();
    while (!files.empty() && !worker.Terminated()) {
        options.Arguments.resize(program);
        const TStrings arguments = tavrin::PackageProfileArguments({cacheFile, switches, files});
        options.Arguments.insert(options.Arguments.end(), arguments.begin(), arguments.end());
        const auto started = std::chrono::steady_clock::now();
        std::string failure;
        int exitCode = 0;
        std::string output;
        try {
            const TProcessResult result = RunProcess(options, {}, [&] {
                return worker.Terminated() || std::chrono::steady_clock::now() - started > RunLimit;
            });
            exitCode = result.Cancelled ? 128 + SIGKILL : result.ExitCode;
            output = result.Output;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        TSettingsStore written;
        if (FileExists(cacheFile)) {
            if (written.SetText(ReadFile(cacheFile)) != 0 && failure.empty() && exitCode == 0)
                failure = "The package cache that the process wrote cannot be read.";
            DeleteFile(cacheFile);
        }
        if (worker.Terminated())
            return;
        for (const std::string& key : written.SubKeyNames({}))
            if (key != tavrin::sPackageProfileProgressKey)
                CopyKey(written, outcome.Written, key);
        if (failure.empty() && exitCode == 0)
            return;
        // The cache written whole, with no package left loading, and then the process ended badly as it went: every
        // package loaded, and what they registered is in the cache; how it ended is no failure of theirs to load.
        const bool wroteAll = failure.empty() && !written.SubKeyNames({}).empty() &&
                              !written.KeyExists(tavrin::sPackageProfileProgressKey);
        if (wroteAll)
            return;
        if (failure.empty())
            failure = RunFailure(exitCode, output);
        const auto loading = written.Find(tavrin::sPackageProfileProgressKey, "Loading");
        const auto culprit = loading ? std::ranges::find(files, loading->Data) : files.end();
        if (culprit == files.end()) {
            // It ended before any package, or said too little: none of them is learnt.
            const std::string all = Join(files, ", ");
            outcome.Written.Write(tavrin::sPackageProfileFailuresKey, all,
                                  TSettingValue::String(Format("Can't load package %s.\r\n%s", all, failure)));
            return;
        }
        outcome.Written.Write(tavrin::sPackageProfileFailuresKey, *culprit,
                              TSettingValue::String(Format("Can't load package %s.\r\n%s", *culprit, failure)));
        files.erase(files.begin(), culprit + 1);
    }
}

class TDesignPackageProfiler : public tavrin::IDesignPackageProfiler {
public:
    void ProfilePackage(const std::string& file, TRegistryIniFile& cache) override {
        TRegistryIniFile* const before = std::exchange(tavrin::ComponentPackageCache, &cache);
        TFinally restore([&] { tavrin::ComponentPackageCache = before; });
        LoadDesignPackage(file);
    }
};

tavrin::TOTAExtensionSlot ProfilerSlot;
/// The runs that were no longer wanted, ending: their processes are killed as their workers see it.
std::vector<std::unique_ptr<TWorkerThread>> Ending;
/// From InitPackageProfiler to DonePackageProfiler, which waits for the runs still ending.
bool Serving = false;

}  // namespace

TProfileAsideResult TakeProfile(const TSettingsStore& written, TRegistryIniFile& cache, const TStrings& files) {
    TProfileAsideResult result;
    const std::string packages = JoinKey(cache.BaseKey(), sPackageCacheKey);
    for (const std::string& package : written.SubKeyNames(packages))
        cache.Store().DeleteKey(JoinKey(packages, package));
    if (written.KeyExists(cache.BaseKey()))
        CopyKey(written, cache.Store(), cache.BaseKey());
    for (const std::string& file : files)
        if (written.KeyExists(JoinKey(packages, ExtractFileName(file))))
            result.Profiled.push_back(file);
    for (const std::string& file : written.ValueNames(tavrin::sPackageProfileFailuresKey))
        if (const auto message = written.Find(tavrin::sPackageProfileFailuresKey, file))
            result.Failures.emplace_back(file, message->Data);
    return result;
}

bool TProfileAside::Available() {
    return FileExists(ProfilerProgram());
}

TProfileAside::TProfileAside(TStrings files, std::function<void(const TProfileAsideResult&)> done) {
    TProcessOptions options;
    options.Arguments = {ProfilerProgram()};
    options.Environment = ProfilerEnvironment();
    // A package that crashes it takes nothing else with it; its core is of no use to the user.
    options.CoreDumps = false;
    static int runs = 0;
    const std::string name = Format("package-profile-%d.settings", ++runs);
    FWorker = std::make_unique<TWorkerThread>(
        "Package profile", [receiver = TWeak<const TObject>(&FReceiver), options = std::move(options), name,
                            switches = ProfilerSwitches(), files = std::move(files),
                            done = std::move(done)](TWorkerThread& worker) mutable {
            auto outcome = std::make_shared<TOutcome>();
            Guarded([&] {
                ProfileOnWorker(worker, std::move(options), JoinPath(PrivateTempDirectory(), name), switches, files,
                                *outcome);
            });
            if (worker.Terminated())
                return;
            // Looked at on the main thread, where the run may have been given up meanwhile.
            Post(nullptr, [receiver, outcome, files = std::move(files), done = std::move(done)] {
                if (!receiver)
                    return;
                Guarded([&] {
                    TProfileAsideResult result;
                    if (tavrin::ComponentPackageCache)
                        result = TakeProfile(outcome->Written, *tavrin::ComponentPackageCache, files);
                    done(result);
                });
            });
        });
}

TProfileAside::~TProfileAside() {
    // Not waited for here: its worker ends on its own, and what it posts finds the receiver gone. Without the
    // profiler, nothing would wait for it before the process ends: then it is waited for now.
    std::erase_if(Ending, [](const auto& worker) { return worker->Finished(); });
    FWorker->Terminate();
    if (Serving)
        Ending.push_back(std::move(FWorker));
}

void InitPackageProfiler() {
    ProfilerSlot.Add(New<TDesignPackageProfiler>());
    Serving = true;
}

void DonePackageProfiler() {
    Serving = false;
    ProfilerSlot.Remove();
    Ending.clear();
}

}  // namespace pellam
