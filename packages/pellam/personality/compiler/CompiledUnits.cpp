#include "pellam/personality/compiler/CompiledUnits.h"

#include <climits>
#include <map>
#include <mutex>
#include <optional>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "compiler/ppu/PpuUnitSource.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "pellam/source-model/semantics/ParsedUnit.h"
#include "pellam/source-model/semantics/UnitModelParse.h"
#include "plugin-api/DebugProcess.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Application.h"

namespace pellam {
namespace {

using namespace ormic::insight;

constexpr std::string_view UnitExtensions[] = {".pas", ".pp", ".p"};

/// The names that a unit's interface declares, with the values of its enumerations.
std::shared_ptr<const TTextSet> NamesOf(const TCodeUnit* unit) {
    auto names = std::make_shared<TTextSet>();
    if (unit)
        for (const TCodeSymbol& symbol : unit->Interface.Symbols) {
            names->insert(symbol.Name);
            if (symbol.IsType() && symbol.Definition && symbol.Definition->Kind == TTypeKind::Enumeration)
                for (const TCodeSymbol& value : symbol.Definition->Members)
                    names->insert(value.Name);
        }
    return names;
}

/// Where the compiler looks for the units that `fileName` uses: beside it, then in the unit folders and the unit
/// output folder of its project. Main thread.
std::vector<std::string> UnitFoldersOf(const std::string& fileName) {
    std::vector<std::string> folders;
    if (fileName.empty())
        return folders;
    folders.push_back(ExtractFilePath(fileName));
    const Ref<ICustomProject> project = FindProject(fileName, {});
    const auto configurations = ConfigurationsOf(project);
    if (!configurations)
        return folders;
    const std::string projectFolder = ExtractFilePath(project->GetFileName());
    TCompilerOptions options(configurations->GetActiveConfiguration());
    for (const auto& path : {options.Get(opt::UnitDir), options.Get(opt::UnitOutputDir)})
        for (const auto& part : Split(path, ";"))
            if (!Trim(part).empty())
                folders.push_back(ExpandFileName(Trim(part), projectFolder));
    return folders;
}

/// The source that the project of `fileName` lists for the unit (`Unit2 in '../lib/Unit2.pas'`), wherever it lies;
/// empty for none. Main thread.
std::string ProjectSourceOf(std::string_view unitName, const std::string& fileName) {
    const Ref<ICustomProject> project = fileName.empty() ? nullptr : FindProject(fileName, {});
    if (!project)
        return {};
    for (const auto& entry : project->GetProjectFileEntries())
        if (const auto* uses = dynamic_cast<const TUsesEntry*>(entry.Get());
            uses && uses->UsesFormType != TUsesFormType::PackageImport && SameText(uses->ModuleName(), unitName) &&
            !uses->FileName().empty() && FileExists(uses->FileName()))
            return uses->FileName();
    return {};
}

/// The first source of the unit in those folders, as its file spells it; empty for none.
std::string SourceOf(std::string_view unitName, const std::vector<std::string>& folders) {
    for (const auto& folder : folders)
        for (const auto extension : UnitExtensions)
            for (const std::string& name : {std::string(unitName), LowerCase(unitName)}) {
                std::string file = JoinPath(folder, name + std::string(extension));
                if (FileExists(file))
                    return file;
            }
    return {};
}

/// The editor's source of an open module; null for a file that is not open. Main thread.
Ref<ISource> OpenSourceOf(const std::string& fileName) {
    const auto modules = Service<IOTAModuleServices>();
    const auto module = modules ? modules->FindModule(fileName) : nullptr;
    if (const auto own = module ? Supports<IModule>(dynamic_cast<TObject*>(module.Get())) : nullptr)
        return own->GetSource();
    return nullptr;
}

/// How much of the start of an open source is read first for its interface, and how many times as much each time
/// that was too little.
constexpr int64_t FirstCut = 256 << 10, CutGrowth = 4;

/// What is read of an open source for its interface.
struct TBufferText {
    std::shared_ptr<const std::string> Text;
    /// Whether that is all of it; else it is the lines of the first `Cut` bytes.
    bool Whole = true;
    int64_t Cut = 0;
};

/// The text of an open source: its buffer's block where it shares one, else its whole lines within the first `cut`
/// bytes, or all of it where that is hardly more. A large unit in pieces is not copied whole for the few lines of its
/// interface. Main thread.
TBufferText BufferTextOf(ISource& source, int64_t cut) {
    const Ref<IReader> reader = source.GetReader();
    if (auto shared = reader->SharedBlock())
        return {std::move(shared)};
    if (const std::optional<int64_t> size = reader->TextSize(); !size || *size > 2 * cut)
        // A start without a line end, such as that of a long first comment, is read on until one comes.
        for (; cut < INT_MAX / CutGrowth; cut *= CutGrowth) {
            std::string start = reader->GetText(0, static_cast<int>(cut));
            if (static_cast<int64_t>(start.size()) < cut && reader->GetText(static_cast<int>(start.size()), 1).empty())
                return {std::make_shared<const std::string>(std::move(start))};
            if (const size_t lineEnd = start.find_last_of("\r\n"); lineEnd != std::string::npos) {
                start.resize(lineEnd + 1);
                return {std::make_shared<const std::string>(std::move(start)), false, cut};
            }
        }
    return {std::make_shared<const std::string>(ReadAllText(*reader))};
}

/// What the units that a source uses declare, for the conditions of every scan: a unit whose source its project
/// lists, or that lies beside that source or in its project's unit folders, is read aside, as code insight reads it;
/// one that exists only compiled is asked of the compiled units on the main thread. Neither is waited for; the names
/// are kept for the session, those of a source until its file changes. A source open in the editor is read from its
/// buffer, again after each change and save, so that the scans that asked are done again once it declares otherwise.
class TUnitNames : public std::enable_shared_from_this<TUnitNames> {
public:
    /// The scans that asked are told through `finder`'s event.
    TUnitNames(std::shared_ptr<ICompiledUnitSource> source, Ref<IUnitNamesFinder> finder, TOpenSourceFinder openSource)
        : FSource(std::move(source)),
          FFinder(std::move(finder)),
          FOpenSource(openSource ? std::move(openSource) : OpenSourceOf),
          FModuleEvents(Service<IModuleEvents>()) {
        if (!FModuleEvents)
            return;
        FModified = FModuleEvents->EvModuleModified.Add(
            [this](TDocModule*, const std::string& fileName) { SourceChanged(fileName, false); });
        FSaved = FModuleEvents->EvModuleSaved.Add(
            [this](TDocModule*, const std::string&, const std::string& fileName) { SourceChanged(fileName, true); });
    }
    ~TUnitNames() {
        if (!FModuleEvents)
            return;
        FModuleEvents->EvModuleModified.Remove(FModified);
        FModuleEvents->EvModuleSaved.Remove(FSaved);
    }

    /// Any thread: null while the unit is being read.
    std::shared_ptr<const TTextSet> Find(std::string_view unitName, std::string_view fileName) {
        // The same unit name may be another unit from another folder.
        std::string key = Concat({ExtractFilePath(fileName), "\n", LowerCase(unitName)});
        {
            std::scoped_lock lock(FLock);
            if (const auto known = FNames.find(key); known != FNames.end()) {
                if (known->second.Source.empty() || FileAge(known->second.Source) == known->second.Age)
                    return known->second.Names;
                FNames.erase(known);
                FAsked.erase(key);
            }
            if (!FAsked.emplace(key, TQuestion{std::string(unitName), std::string(fileName)}).second)
                return nullptr;
        }
        if (IsMainThread())
            return Ask(key, false);
        Post(nullptr, [weak = weak_from_this(), key] {
            if (const auto self = weak.lock())
                self->Ask(key, true);
        });
        return nullptr;
    }

    /// On the main thread, when the compiled units have read one that was asked for.
    void UnitRead(const std::string& unitName) {
        std::vector<std::string> keys;
        {
            std::scoped_lock lock(FLock);
            for (const auto& [key, question] : FAsked)
                if (SameText(question.UnitName, unitName) && !FNames.contains(key))
                    keys.push_back(key);
        }
        for (const auto& key : keys)
            Ask(key, true);
    }

private:
    struct TQuestion {
        std::string UnitName, FileName;
    };
    struct TKnown {
        std::shared_ptr<const TTextSet> Names;
        /// The unit's source and its time when it was read; empty for a compiled unit.
        std::string Source;
        TTimeStamp Age{};
    };

    /// Main thread. Null while the unit is being read; `late` tells the scans that asked before.
    std::shared_ptr<const TTextSet> Ask(const std::string& key, bool late) {
        TQuestion question;
        {
            std::scoped_lock lock(FLock);
            const auto asked = FAsked.find(key);
            if (asked == FAsked.end())
                return nullptr;
            question = asked->second;
        }
        std::vector<std::string> folders;
        try {
            folders = UnitFoldersOf(question.FileName);
        } catch (const std::exception&) {
            // The project's folders are a help: the compiler's own are still asked.
        }
        std::string source;
        try {
            source = ProjectSourceOf(question.UnitName, question.FileName);
        } catch (const std::exception&) {
            // As for the folders.
        }
        if (source.empty())
            source = SourceOf(question.UnitName, folders);
        if (!source.empty()) {
            ReadAside(key, std::move(source));
            return nullptr;
        }
        // The reader may finish between the two questions, and then no longer reads the unit: asked again, it has
        // it. Kept as declaring nothing, it would send every scan that asked down the other branch for the session.
        std::shared_ptr<const TCodeUnit> unit;
        for (int asked = 0; asked < 2 && !unit; ++asked) {
            try {
                unit = FSource->Find(question.UnitName, folders);
            } catch (const std::exception&) {
                break;
            }
            if (!unit && FSource->Reading(question.UnitName))
                return nullptr;
        }
        auto names = NamesOf(unit.get());
        Keep(key, {names, {}, {}});
        if (late)
            FFinder->Arrived.Send();
        return names;
    }

    /// Main thread: the text of a source may have changed in its buffer or been saved.
    void SourceChanged(const std::string& fileName, bool saved) {
        std::vector<std::pair<std::string, std::string>> changed;
        {
            std::scoped_lock lock(FLock);
            for (auto& [key, known] : FNames)
                if (!known.Source.empty() && SameFileName(known.Source, fileName)) {
                    changed.emplace_back(key, known.Source);
                    // What was read of the buffer holds for the file that it was saved to, until the read below
                    // says otherwise: the scans meanwhile need not wait for it.
                    if (saved)
                        known.Age = FileAge(known.Source);
                }
        }
        for (auto& [key, source] : changed)
            ReadAside(key, std::move(source));
    }

    /// Reads the interface of a unit's source on a thread of its own, from the editor's buffer where it is open. One
    /// read at a time for each: a change meanwhile has it read once more after it.
    void ReadAside(const std::string& key, std::string source) {
        if (const auto reading = FReading.find(key); reading != FReading.end()) {
            reading->second = true;
            return;
        }
        FReading.emplace(key, false);
        StartReader(key, std::move(source), FirstCut);
    }

    /// Main thread: starts the read of `ReadAside`, of an open source's first `cut` bytes at most. Where they end
    /// before its interface does, the read starts again on some four times as many.
    void StartReader(const std::string& key, std::string source, int64_t cut) {
        std::erase_if(FReaders, [](const auto& reader) { return reader->Finished(); });
        const TTimeStamp age = FileAge(source);
        std::optional<TBufferText> buffer;
        try {
            if (const Ref<ISource> open = FOpenSource(source))
                buffer = BufferTextOf(*open, cut);
        } catch (const std::exception&) {
            // A buffer that cannot be read now is read from its file; its next change reads it again.
        }
        FReaders.push_back(std::make_unique<TWorkerThread>(
            "unit names", [weak = weak_from_this(), key, source, age, buffer = std::move(buffer)](TWorkerThread&) {
                std::shared_ptr<const TTextSet> names;
                try {
                    const semantics::TParsedUnit parsed =
                        buffer ? semantics::ParseUnitModel(buffer->Text, source)
                               : semantics::ParseUnitModel(ReadDocumentFile(source), source);
                    if (buffer && !buffer->Whole &&
                        parsed.ImplementationPos >= static_cast<int64_t>(buffer->Text->size())) {
                        Post(nullptr, [weak, key, source, cut = buffer->Cut * CutGrowth] {
                            if (const auto self = weak.lock())
                                self->StartReader(key, source, cut);
                        });
                        return;
                    }
                    names = NamesOf(parsed.Unit.get());
                } catch (const std::exception&) {
                    // A source that cannot be read declares nothing, as the compiler would find.
                    names = NamesOf(nullptr);
                }
                Post(nullptr, [weak, key, source, age, names] {
                    if (const auto self = weak.lock())
                        self->SourceRead(key, source, age, names);
                });
            }));
    }

    /// Main thread. The scans are told only when the unit declares otherwise than they were told before.
    void SourceRead(const std::string& key, const std::string& source, TTimeStamp age,
                    std::shared_ptr<const TTextSet> names) {
        bool changed = true;
        {
            std::scoped_lock lock(FLock);
            if (const auto known = FNames.find(key); known != FNames.end() && *known->second.Names == *names) {
                // The same set, so that a scan that went by it is not done again.
                names = known->second.Names;
                changed = false;
            }
            FNames[key] = {std::move(names), source, age};
        }
        const bool again = FReading[key];
        FReading.erase(key);
        if (again)
            ReadAside(key, source);
        if (changed)
            FFinder->Arrived.Send();
    }

    void Keep(const std::string& key, TKnown known) {
        std::scoped_lock lock(FLock);
        FNames[key] = std::move(known);
    }

    const std::shared_ptr<ICompiledUnitSource> FSource;
    const Ref<IUnitNamesFinder> FFinder;
    const TOpenSourceFinder FOpenSource;
    /// What FModified and FSaved hear.
    const Ref<IModuleEvents> FModuleEvents;
    std::mutex FLock;
    std::map<std::string, TKnown> FNames;
    std::map<std::string, TQuestion> FAsked;
    /// Main thread: the sources being read aside, and whether each is to be read again after that.
    std::map<std::string, bool> FReading;
    TEventBase::THandlerId FModified = 0, FSaved = 0;
    /// Declared last: each is waited for before what it uses goes.
    std::vector<std::unique_ptr<TWorkerThread>> FReaders;
};

std::shared_ptr<TUnitNames> UnitNames;
TEventBase::THandlerId UnitReadHandler = 0;
TOTAExtensionSlot FinderSlot;

/// While the debugger starts a program, from its launch to its first stop, its end, or the time by which its window is
/// up, reading ahead keeps out of its way as it does of a build's: gdb and the program's start take the processors.
class TProgramStartHold {
public:
    /// The longest a start holds reading ahead, should the program neither stop nor end.
    static constexpr TMilliseconds Longest{2000};

    /// Main thread.
    void Begin() {
        {
            const std::scoped_lock lock(FMutex);
            FHeld = true;
        }
        FBound.StartOnce(Longest);
    }
    /// Main thread.
    void End() {
        FBound.Stop();
        std::function<void()> resume;
        {
            const std::scoped_lock lock(FMutex);
            FHeld = false;
            resume = std::exchange(FResume, {});
        }
        if (resume)
            resume();
    }
    /// Any thread.
    bool Held() {
        const std::scoped_lock lock(FMutex);
        return FHeld;
    }
    /// Any thread: whether a start holds reading ahead, and if so, what goes on when it ends.
    bool Holds(std::function<void()> resume) {
        const std::scoped_lock lock(FMutex);
        if (FHeld)
            FResume = std::move(resume);
        return FHeld;
    }

private:
    std::mutex FMutex;
    bool FHeld = false;
    std::function<void()> FResume;
    TTimer FBound{[this] { End(); }};
};

/// Shared with the source's workers, which ask it.
std::shared_ptr<TProgramStartHold> ProgramStart;
TEventBase::THandlerId ProgramLaunches = 0, ProcessStatesChange = 0, ProcessesEnd = 0;

void FollowProgramStarts() {
    if (!tavrin::DebugMgr || !ProgramStart || ProgramLaunches != 0)
        return;
    auto& debugger = *tavrin::DebugMgr;
    ProgramLaunches =
        debugger.EvBeforeProgramLaunch.Add(nullptr, [](const Ref<IOTAProject>&, bool integrated, bool shouldLaunch) {
            if (integrated && shouldLaunch)
                ProgramStart->Begin();
        });
    ProcessStatesChange = debugger.EvProcessStateChanged.Add(nullptr, [](const Ref<IOTAProcess>& process) {
        using enum TOTAProcessState;
        // The process that is being made has no state yet.
        const TOTAProcessState state = process ? process->GetProcessState() : NoProcess;
        if (state == Stopped || state == Fault || state == ResFault || state == Exception || state == Terminated)
            ProgramStart->End();
    });
    ProcessesEnd = debugger.EvProcessDestroyed.Add(nullptr, [](const Ref<IOTAProcess>&) { ProgramStart->End(); });
}

}  // namespace

void InitCompiledUnits() {
    ormic::ppu::TPpuSourceOptions options;
    // A later session reads the dumps of this one in place of running the dumper again.
    options.CacheFolder = ormic::ppu::CompiledUnitsCacheFolder();
    // What is read ahead of any request is read by a process of its own: the IDE's memory never holds the dump.
    options.AheadReader = JoinPath(InstallDirectory(), "bin/ppustore");
    // Reading ahead keeps out of a build's way, and goes on once the compiler is free.
    auto held = std::make_shared<std::weak_ptr<ormic::ppu::TPpuUnitSource>>();
    ProgramStart = std::make_shared<TProgramStartHold>();
    // The debugger's manager is made after the personality has loaded.
    if (tavrin::DebugMgr)
        FollowProgramStarts();
    else
        Post(nullptr, FollowProgramStarts);
    options.HoldAhead = [held, start = ProgramStart] {
        const auto resume = [held] {
            if (const auto source = held->lock())
                source->ResumeAhead();
        };
        if (CompilerBusy()) {
            WhenCompilerFree(resume, held.get());
            return true;
        }
        return start && start->Holds([resume] { Post(nullptr, resume); });
    };
    const auto source = std::make_shared<ormic::ppu::TPpuUnitSource>(std::move(options));
    *held = source;
    UseCompiledUnits(source);
}

void UseCompiledUnits(const std::shared_ptr<ICompiledUnitSource>& source, TOpenSourceFinder openSource) {
    ormic::insight::SetDefaultCompiledUnitSource(source);

    // `{$IF declared(TObject)}` asks what System declares, `{$IF declared(TThing)}` what the project's Unit2 does.
    // The finder answers for the names while they exist; a scan that asks after them learns that nothing is declared.
    auto names = std::make_shared<std::weak_ptr<TUnitNames>>();
    Ref<IUnitNamesFinder> finder =
        New<TUnitNamesFunction>([names](std::string_view unitName, std::string_view fileName) {
            const auto known = names->lock();
            return known ? known->Find(unitName, fileName) : std::make_shared<const TTextSet>();
        });
    UnitNames = std::make_shared<TUnitNames>(source, finder, std::move(openSource));
    *names = UnitNames;
    UnitReadHandler = source->Notices()->UnitRead.Add([weak = std::weak_ptr(UnitNames)](const std::string& name) {
        if (const auto known = weak.lock())
            known->UnitRead(name);
    });
    SetUnitNamesFinder(finder);
    FinderSlot.Add(finder);
}

void DoneCompiledUnits() {
    // The manager may have gone first, with its handlers.
    if (tavrin::DebugMgr) {
        tavrin::DebugMgr->EvBeforeProgramLaunch.Remove(ProgramLaunches);
        tavrin::DebugMgr->EvProcessStateChanged.Remove(ProcessStatesChange);
        tavrin::DebugMgr->EvProcessDestroyed.Remove(ProcessesEnd);
    }
    ProgramLaunches = ProcessStatesChange = ProcessesEnd = 0;
    if (const auto start = std::exchange(ProgramStart, nullptr))
        start->End();
    FinderSlot.Remove();
    SetUnitNamesFinder(nullptr);
    if (const auto source = ormic::insight::DefaultCompiledUnitSource())
        source->Notices()->UnitRead.Remove(UnitReadHandler);
    UnitNames.reset();
    ormic::insight::SetDefaultCompiledUnitSource(nullptr);
}

bool ProgramStartHoldsReadingAhead() {
    return ProgramStart && ProgramStart->Held();
}

}  // namespace pellam
