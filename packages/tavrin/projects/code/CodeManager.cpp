#include "tavrin/projects/code/CodeManager.h"

#include "base/Scope.h"
#include "tavrin/projects/code/Scanner.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/services/parser/ParserThread.h"

namespace tavrin {

TCodeLock::~TCodeLock() {
    if (!FManager)
        return;
    --FManager->FHolds;
    FManager->FLock.unlock();
}

TCodeManager::TCodeManager(const Ref<IModule>& module) : FModule(module) {}

TCodeLock TCodeManager::Lock() const {
    if (TCodeLock held = TryLock(); held.owns_lock())
        return held;
    if (IsMainThread()) {
        ++FGiveWay;
        TFinally asked([this] { --FGiveWay; });
        FLock.lock();
    } else {
        FLock.lock();
    }
    ++FHolds;
    return TCodeLock(this);
}

TCodeLock TCodeManager::TryLock() const {
    if (!FLock.try_lock())
        return TCodeLock(nullptr);
    ++FHolds;
    return TCodeLock(this);
}

Ref<IModule> TCodeManager::Module() const {
    return FModule.Lock();
}

void TCodeManager::RegisterSource(Ref<ISource> source, TParseRoutine parseRoutine,
                                  std::function<bool()> readsTheStartOnly) {
    auto lock = Lock();
    FSources.push_back({std::move(source), std::move(parseRoutine), std::move(readsTheStartOnly)});
}

void TCodeManager::UnregisterSource(const Ref<ISource>& source) {
    auto lock = Lock();
    if (auto file = std::ranges::find(FSources, source, &TSourceFile::Source); file != FSources.end())
        FSources.erase(file);
}

void TCodeManager::CheckParsed() {
    if (const TParseResult failure = TryParse())
        throw failure->Error();
}

TParseResult TCodeManager::TryParse() {
    for (;;) {
        const auto lock = Lock();
        if (FParsing || IsParsed())
            return {};
        const unsigned version = FVersion;
        try {
            if (TParseResult failure = ParseSources())
                return failure;
        } catch (...) {
            // The main thread waits for the lock and parses the text itself: this thread takes what it found once
            // the lock is back, or parses what has changed since.
            if (!GiveWayAsked())
                throw;
            continue;
        }
        FParsedVersion = version;
        AfterParse();
        Validated();
        return {};
    }
}

TParseResult TCodeManager::ParseSources() {
    TScopedValue parsing(FParsing, true);
    for (const TSourceFile& file : std::vector(FSources)) {  // A copy, since a routine may unregister its source.
        FLastScanned = file.Source;
        TFinally stop([this] {
            FScanner->StopScanner();
            // A unit of a million lines kept a copy of 18 MB beside the editor's own for as long as it was open, after
            // each save had parsed its start. No folds or marks are asked of a source that large.
            FScanner->LetLargeTextGo(MaxBackgroundParseSize);
        });
        TParseResult failure;
        if (file.ReadsTheStartOnly && file.ReadsTheStartOnly()) {
            // An edited unit of a million lines was copied whole for the parse of each save, which reads its heading;
            // and so it was where its heading or uses clauses went on a little past the first lines read.
            FScanner->StartScannerAtStart(file.Source);
            failure = file.ParseRoutine();
            while (FScanner->RanIntoCut()) {
                FScanner->StopScanner();
                FScanner->StartScannerFurther(file.Source);
                failure = file.ParseRoutine();
            }
        } else {
            FScanner->StartScanner(file.Source);
            failure = file.ParseRoutine();
        }
        if (failure)
            return failure;
    }
    return {};
}

void TCodeManager::Validated() {
    if (auto listener = Supports<ISourceValidated>(Module()))
        listener->SourceValidated();
    SourceValidated.Send(*this);
}

bool TCodeManager::SourceIsValid() {
    try {
        return !TryParse() || IsParsed();
    } catch (const std::exception&) {
        return IsParsed();
    }
}

void TCodeManager::Validate() {
    // The parse is not held inside a hold of the lock, which would keep it from giving way to the main thread.
    const auto showWhere = [this] {
        const auto lock = Lock();
        if (FScanner->Token() != tk::EndOfFile && FLastScanned)
            FLastScanned->ShowSource(FScanner->GetTokenPos());
    };
    TParseResult failure;
    try {
        failure = TryParse();
    } catch (const EParseError&) {
        showWhere();
        throw;
    }
    if (failure) {
        showWhere();
        throw failure->Error();
    }
}

}  // namespace tavrin
