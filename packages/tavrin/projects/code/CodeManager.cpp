#include "tavrin/projects/code/CodeManager.h"

#include "base/Scope.h"
#include "tavrin/projects/code/Scanner.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/services/parser/ParserThread.h"

namespace tavrin {

TCodeManager::TCodeManager(const Ref<IModule>& module) : FModule(module) {}

Ref<IModule> TCodeManager::Module() const {
    return FModule.Lock();
}

void TCodeManager::RegisterSource(Ref<ISource> source, TParseRoutine parseRoutine) {
    auto lock = Lock();
    FSources.push_back({std::move(source), std::move(parseRoutine)});
}

void TCodeManager::UnregisterSource(const Ref<ISource>& source) {
    auto lock = Lock();
    if (auto file = std::ranges::find(FSources, source, &TSourceFile::Source); file != FSources.end())
        FSources.erase(file);
}

void TCodeManager::CheckParsed() {
    auto lock = Lock();
    if (FParsing || IsParsed())
        return;
    const unsigned version = FVersion;
    ParseSources();
    FParsedVersion = version;
    AfterParse();
    Validated();
}

void TCodeManager::ParseSources() {
    TScopedValue parsing(FParsing, true);
    for (const TSourceFile& file : std::vector(FSources)) {  // A copy, since a routine may unregister its source.
        FLastScanned = file.Source;
        TFinally stop([this] {
            FScanner->StopScanner();
            // A unit of a million lines kept a copy of 18 MB beside the editor's own for as long as it was open, after
            // each save had parsed its start. No folds or marks are asked of a source that large.
            FScanner->LetLargeTextGo(MaxBackgroundParseSize);
        });
        FScanner->StartScanner(file.Source);
        file.ParseRoutine();
    }
}

void TCodeManager::Validated() {
    if (auto listener = Supports<ISourceValidated>(Module()))
        listener->SourceValidated();
    SourceValidated.Send(*this);
}

bool TCodeManager::SourceIsValid() {
    try {
        CheckParsed();
        return true;
    } catch (const std::exception&) {
        return IsParsed();
    }
}

void TCodeManager::Validate() {
    auto lock = Lock();
    try {
        CheckParsed();
    } catch (const EParseError&) {
        if (FScanner->Token() != tk::EndOfFile && FLastScanned)
            FLastScanned->ShowSource(FScanner->GetTokenPos());
        throw;
    }
}

}  // namespace tavrin
