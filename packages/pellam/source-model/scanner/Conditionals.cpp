#include "pellam/source-model/scanner/Conditionals.h"

#include <mutex>

#include "base/Threads.h"
#include "compiler/TargetSymbols.h"
#include "plugin-api/Personalities.h"

namespace pellam {
namespace {

constexpr std::string_view ManagedPersonality = "SarvikDotNet.Personality";

TFindProjectDefines Finder;
std::mutex KnownDefinesLock;
std::map<std::string, TProjectDefines> KnownDefines;

std::optional<TProjectDefines> ProjectDefinesOf(const std::string& fileName) {
    if (fileName.empty())
        return std::nullopt;
    if (!IsMainThread()) {
        std::scoped_lock lock(KnownDefinesLock);
        const auto known = KnownDefines.find(fileName);
        return known == KnownDefines.end() ? std::nullopt : std::optional(known->second);
    }
    auto project = Finder ? Finder(fileName) : std::nullopt;
    std::scoped_lock lock(KnownDefinesLock);
    if (project)
        KnownDefines[fileName] = *project;
    else
        KnownDefines.erase(fileName);
    return project;
}

std::string DefaultPersonality() {
    auto services = PersonalityServices();
    if (!services)
        return sDefaultPersonality;
    const std::string current = services->GetCurrentPersonality();
    if (SameText(current, sSarvikPersonality) || SameText(current, ManagedPersonality))
        return current;
    for (std::string_view personality : {std::string_view(sSarvikPersonality), ManagedPersonality})
        if (services->PersonalityExists(personality))
            return std::string(personality);
    return sDefaultPersonality;
}

}  // namespace

void TConditionals::Apply(std::string_view directive, std::string_view symbol) {
    auto is = [directive](std::string_view name) { return SameText(directive, name); };
    // IFC, ELSEC and ENDC are the forms of the Mac Pascal syntax mode.
    if (is("IFDEF") || is("IF") || is("IFC"))
        Push(IsDefined(symbol));
    else if (is("IFNDEF"))
        Push(!IsDefined(symbol));
    else if (is("IFOPT"))
        Push(true);  // The switches are not known here, so the first branch stands for both.
    else if (is("ELSE") || is("ELSEC"))
        Push(!Pop());
    else if (is("ENDIF") || is("IFEND") || is("ENDC"))
        Pop();
    else if (is("DEFINE") && Active() && !symbol.empty())
        FCondSyms.emplace(symbol);
    else if (is("UNDEF") && Active())
        FCondSyms.erase(std::string(symbol));
}

void TConditionals::Push(bool active) {
    FCondStack.push_back(active);
    FInactiveLevels += !active;
}

bool TConditionals::Pop() {
    if (FCondStack.empty())
        return true;
    const bool active = FCondStack.back();
    FCondStack.pop_back();
    FInactiveLevels -= !active;
    return active;
}

void SetProjectDefinesFinder(TFindProjectDefines finder) {
    Finder = std::move(finder);
    std::scoped_lock lock(KnownDefinesLock);
    KnownDefines.clear();
}

TTextSet DefaultCondSyms(std::string_view fileName) {
    TTextSet symbols(std::begin(ormic::TargetSymbols), std::end(ormic::TargetSymbols));
    symbols.insert({"ORMIC150", "CONDITIONALEXPRESSIONS"});

    const auto project = ProjectDefinesOf(std::string(fileName));
    if (SameText(project ? project->Personality : DefaultPersonality(), ManagedPersonality))
        symbols.insert({"CIL", "MANAGEDCODE", "CLR"});
    else
        symbols.insert({"NATIVECODE", "ASSEMBLER", "UNICODE"});
    if (project)
        symbols.insert(project->Defines.begin(), project->Defines.end());
    return symbols;
}

}  // namespace pellam
