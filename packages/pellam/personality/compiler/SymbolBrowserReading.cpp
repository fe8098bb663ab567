#include <algorithm>

#include "base/Files.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "compiler/SourceOutline.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "pellam/personality/compiler/SymbolBrowser.h"
#include "pellam/personality/compiler/SymbolBrowserParts.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/project/SourceOutlineReader.h"
#include "pellam/source-model/scanner/PascalScanner.h"
#include "pellam/source-model/semantics/UnitModelParse.h"
#include "tavrin/services/parser/ParserThread.h"

namespace pellam {

using namespace ormic::insight;
using browsing::CompiledUnitFolders;

namespace {

/// A text larger than this has its declarations read behind as it opens rather than by the first question.
constexpr int64_t LargestSourceReadAhead = int64_t{1} << 20;

}  // namespace

void TSymbolBrowser::ReadAhead(const TKibitzRequest& request) {
    std::lock_guard lock(FLock);
    auto compiled = FCompiledSet ? FCompiled : DefaultCompiledUnitSource();
    if (!compiled || request.FileName.empty())
        return;
    // A huge file leaves the compiler's own units to the first request. Its declarations are read behind instead,
    // which that request would otherwise do while the user waits.
    if (const auto info = GetFileInfo(request.FileName); info && info->Size > LargestSourceReadAhead) {
        if (info->Size <= tavrin::MaxBackgroundParseSize)
            ReadBehind(request.FileName, FReader(request.FileName));
        return;
    }
    auto text = FReader(request.FileName);
    if (text && std::ssize(*text) > LargestSourceReadAhead)
        return ReadBehind(request.FileName, std::move(text));
    if (!text)
        return;
    TReadAheadJob job{*text, {}, CompiledUnitFolders(request.Options), std::move(compiled)};
    for (const auto& unit : request.Units)
        job.ProjectUnits.push_back(unit.UnitName);
    // Only the text is taken here: what it names is found out behind, off the caller's thread.
    QueueReadAhead(std::move(job));
}

void TSymbolBrowser::ReadUnitsAhead(const TKibitzRequest& request, std::vector<std::string> unitNames) {
    std::lock_guard lock(FLock);
    auto compiled = FCompiledSet ? FCompiled : DefaultCompiledUnitSource();
    if (!compiled || unitNames.empty())
        return;
    TReadAheadJob job{{}, {}, CompiledUnitFolders(request.Options), std::move(compiled), std::move(unitNames)};
    for (const auto& unit : request.Units)
        job.ProjectUnits.push_back(unit.UnitName);
    QueueReadAhead(std::move(job));
}

void TSymbolBrowser::QueueReadAhead(TReadAheadJob job) {
    std::lock_guard jobs(FReadAheadLock);
    FReadAheadJobs.push_back(std::move(job));
    if (!FReadAheadWorker)
        FReadAheadWorker = std::make_unique<TWorkerThread>("units read ahead", [this](TWorkerThread& self) {
            std::unique_lock lock(FReadAheadLock);
            for (;;) {
                FReadAheadArrived.wait(lock, [&] { return !FReadAheadJobs.empty() || self.Terminated(); });
                if (self.Terminated())
                    return;
                TReadAheadJob next = std::move(FReadAheadJobs.front());
                FReadAheadJobs.pop_front();
                lock.unlock();
                ReadAheadUnitsOf(next);
                lock.lock();
            }
        });
    FReadAheadArrived.notify_one();
}

void TSymbolBrowser::ReadAheadUnitsOf(const TReadAheadJob& job) {
    // Only a file that names units has them read now: one that names none leaves even the compiler's own units to
    // the first request. ObjPas, which the mode brings in, does not count. A unit that the file does not name is
    // not read: its compile never sees it, and a reading costs megabytes while it runs.
    std::vector<std::string> names = job.Named;
    if (names.empty()) {
        ormic::TSourceOutline outline;
        ReadSourceOutline(job.Text, outline);
        names = {"System", "ObjPas"};
        bool namesUnits = false;
        for (const auto& used : outline.Units) {
            namesUnits = namesUnits || (!SameIdent(used.Name, "System") && !SameIdent(used.Name, "ObjPas"));
            if (std::ranges::none_of(names, [&](const std::string& name) { return SameIdent(name, used.Name); }))
                names.emplace_back(used.Name);
        }
        if (!namesUnits)
            return;
    }
    for (const std::string& name : names)
        if (std::ranges::none_of(job.ProjectUnits, [&](const std::string& unit) { return SameIdent(unit, name); }))
            try {
                job.Compiled->ReadAhead(name, job.SearchPath);
            } catch (const std::exception&) {
                // Asked for again by the request that needs it.
            }
}

void TSymbolBrowser::ReadBehind(const std::string& fileName, std::shared_ptr<const std::string> text) {
    std::erase_if(FReadingAhead, [](const auto& worker) { return worker->Finished(); });
    // The text is taken where its buffer may be read; only the parse runs behind, without the lock.
    // A text too large for the background parser is parsed only once the user asks of it: its parse would hold a
    // worker, and the IDE's end, for as long as it takes.
    if (!text || std::ssize(*text) > tavrin::MaxBackgroundParseSize || FCache.contains(fileName))
        return;
    // Where the editor has parsed this text already, only the model is made from its parse.
    std::optional<TUnitParse> editors = FParseFinder ? FParseFinder(fileName, *text) : std::nullopt;
    const size_t hash = std::hash<std::string>{}(*text);
    FReadBehind[fileName] = hash;
    FReadingAhead.push_back(std::make_unique<TWorkerThread>(
        "Declarations", [this, fileName, hash, generation = FReaderGeneration, editors = std::move(editors),
                         text = std::move(text), alive = std::weak_ptr(FAlive)](TWorkerThread& worker) mutable {
            auto entry = std::make_shared<TCachedUnit>();
            entry->Hash = hash;
            entry->Size = text->size();
            entry->Parsed = std::make_shared<semantics::TParsedUnit>(
                semantics::ParseUnitModel(std::move(text), fileName, editors ? &*editors : nullptr));
            std::lock_guard lock(FLock);
            if (const auto behind = FReadBehind.find(fileName); behind != FReadBehind.end() && behind->second == hash)
                FReadBehind.erase(behind);
            if (worker.Terminated())
                return;
            // A request that came first has read the file itself, perhaps edited since.
            if (generation == FReaderGeneration && !FCache.contains(fileName))
                FCache[fileName] = std::move(entry);
            if (std::exchange(FSendsWhenReadBehind, false))
                Post(nullptr, [alive] {
                    if (const auto self = alive.lock())
                        (*self)->SourceRead.Send();
                });
        }));
}

void TSymbolBrowser::ReadLargeSource(const std::string& fileName, std::shared_ptr<const std::string> text, size_t hash,
                                     std::shared_ptr<TCachedUnit> previous) {
    // One is read at a time. A text of an edit ago, or another file's, is read to its end all the same: the question
    // asked again then starts from its model, which an edit inside a routine's statements only moves.
    if (FSourceReading && !*FSourceReading->Ended)
        return;
    FSourceReading.reset();
    // Only a model that nobody else holds may be moved with an edit; one that a list still shows is read again whole.
    std::shared_ptr<const semantics::TParsedUnit> start;
    if (previous && previous->Parsed.use_count() == 1)
        start = std::move(previous->Parsed);
    previous.reset();
    auto ended = std::make_shared<bool>(false);
    FSourceReading.emplace(TSourceReading{fileName, hash, ended, nullptr});
    FSourceReading->Worker = std::make_unique<TWorkerThread>(
        "Large source",
        [this, fileName, hash, generation = FReaderGeneration, start = std::move(start), text = std::move(text),
         ended = std::move(ended), alive = std::weak_ptr(FAlive)](TWorkerThread& worker) mutable {
            auto entry = std::make_shared<TCachedUnit>();
            entry->Hash = hash;
            entry->Size = text->size();
            // The IDE's end, or the browser's, asks it to stop: it then stops within a few hundred tokens, where the
            // whole read would hold the end for as long as it takes.
            const TStopScansWhen stop([&worker] { return worker.Terminated(); });
            try {
                entry->Parsed = std::make_shared<semantics::TParsedUnit>(
                    start ? semantics::ParseUnitModelAfterEdit(*start, std::move(text), fileName, nullptr)
                          : semantics::ParseUnitModel(std::move(text), fileName, nullptr));
            } catch (const std::exception&) {
                entry.reset();
            }
            start.reset();
            if (worker.Terminated())
                return;
            {
                std::lock_guard lock(FLock);
                if (entry && generation == FReaderGeneration)
                    FCache[fileName] = std::move(entry);
                *ended = true;
            }
            Post(nullptr, [alive] {
                if (const auto self = alive.lock())
                    (*self)->SourceRead.Send();
            });
        });
}

bool TSymbolBrowser::ReadsSource() {
    std::lock_guard lock(FLock);
    return FReadsSource;
}

bool TSymbolBrowser::ReadingAhead() {
    std::lock_guard lock(FLock);
    return std::ranges::any_of(FReadingAhead, [](const auto& worker) { return !worker->Finished(); });
}

}  // namespace pellam
