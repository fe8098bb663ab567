/*
 * Ties each highlighter to a syntax id through a container that the edit engine calls as its
 * tokenizer. Adding registers the container; removing empties it and moves it to the free list, so
 * the engine can go on calling it and gets plain text. The id of a returning highlighter is found
 * by id string in the two lists, then in the map for the whole run. InitHighlightMgr fills a
 * manager with the built-in highlighters and offers it as a service until DoneHighlightMgr.
 */
#include "tavrin/editor-core/highlight/HighlightMgr.h"

#include "base/Text.h"
#include "plugin-api/PackageGroups.h"
#include "tavrin/editor-core/highlight/Highlighters.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

TOTAExtensionSlot ExtensionSlot;
/// The syntax ids that the edit engine has given out, by id string: the engine keeps them for the whole run, so a
/// manager made again gives an id string the id it had before. Main thread only.
TTextMap<uint8_t> GivenSyntaxIDs;

int IndexWhere(const auto& containers, const auto& matches) {
    const auto found = std::ranges::find_if(containers, [&](const auto& container) { return matches(*container); });
    return found == containers.end() ? -1 : static_cast<int>(found - containers.begin());
}

// The first group has fixed syntax ids. The others go through AddHighlighter, which finds or makes
// an id from the id string.
void RegisterBuiltInHighlighters(THighlightManager& manager) {
    manager.AddInternalHighlighter(New<TNoHighlighter>(), slNone);
    manager.AddInternalHighlighter(New<TPascalHighlighter>(), slPascal);
    manager.AddInternalHighlighter(New<TCppHighlighter>(), slCpp);
    manager.AddInternalHighlighter(New<TIDLHighlighter>(), slIDL);
    manager.AddInternalHighlighter(New<TCSharpHighlighter>(), slCSharp);
    manager.AddInternalHighlighter(New<TSQLHighlighter>(), slSQL);
    manager.AddHighlighter(New<THTMLHighlighter>());
    manager.AddHighlighter(New<TCSSHighlighter>());
    manager.AddHighlighter(New<TPHPHighlighter>());
    manager.AddHighlighter(New<TJavaScriptHighlighter>());
    manager.AddHighlighter(New<TIniHighlighter>());
}

}  // namespace

/// What the engine calls. A highlighter that is gone, or throws, gives plain text.
class THighlightManager::THighlighterContainer : public TTokenizer {
public:
    // The id string is read through the member, since the parameter has been moved from;
    // Highlighter must therefore stay declared before IDString. The copy is kept because
    // NewSyntaxID still compares it after the highlighter is gone.
    THighlighterContainer(Ref<IOTAHighlighter> highlighter, uint8_t syntaxId)
        : Highlighter(std::move(highlighter)), IDString(Highlighter->GetIDString()), SyntaxID(syntaxId) {}

    void Tokenize(uint8_t startClass, std::string_view text, std::span<uint8_t> codes) override try {
        if (Highlighter)
            Highlighter->Tokenize(startClass, text, codes);
        else
            std::ranges::fill(codes, scPlainText);
    } catch (...) {
        // Overwrites all codes, including those painted before the exception.
        std::ranges::fill(codes, scPlainText);
    }

    uint8_t CalcLineClass(uint8_t startClass, std::string_view text) override try {
        return Highlighter ? Highlighter->TokenizeLineClass(startClass, text) : 0;
    } catch (...) {
        return 0;
    }

    std::optional<TScanPoint> ScanOn(std::string_view line, TScanPoint from, size_t until, size_t spacing,
                                     std::span<uint8_t> codes, std::vector<TScanPoint>& points) override try {
        // The cast gives null for a highlighter not built on TGenericHighlighter and for one that
        // is gone; both get no scan point.
        auto* own = dynamic_cast<TGenericHighlighter*>(Highlighter.Get());
        return own ? own->ScanOn(line, from, until, spacing, codes, points) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }

    Ref<IOTAHighlighter> Highlighter;
    const std::string IDString;
    const uint8_t SyntaxID;
    // The group that is current when the container is made, by which RemoveGroup later finds it.
    const int Group = CurrentGroup;
};

THighlightManager::THighlightManager() {
    NotifyGroupChange().Add(this, &THighlightManager::RemoveGroup);
}

THighlightManager::~THighlightManager() {
    for (const auto& container : FContainerList)
        container->Highlighter = nullptr;  // The engine keeps the containers.
}

Ref<IOTAHighlighter> THighlightManager::GetHighlighter(int index) {
    return index >= 0 && index < GetHighlighterCount() ? FContainerList[index]->Highlighter : nullptr;
}

int THighlightManager::AddHighlighter(Ref<IOTAHighlighter> highlighter) {
    // A null highlighter is refused with -1 before its id string is asked for.
    return highlighter ? AddInternalHighlighter(highlighter, NewSyntaxID(highlighter->GetIDString())) : -1;
}

int THighlightManager::AddInternalHighlighter(Ref<IOTAHighlighter> highlighter, uint8_t syntaxId) {
    FContainerList.push_back(std::make_shared<THighlighterContainer>(std::move(highlighter), syntaxId));
    // The id is in use again, so emptied containers under it need not be kept for lookup.
    std::erase_if(FFreeContainerList, [&](const auto& container) { return container->SyntaxID == syntaxId; });
    // slNone gets no tokenizer and sends no event.
    if (syntaxId != slNone) {
        EditKernel().EkRegisterTokenizer(syntaxId, FContainerList.back());
        HighlighterChanged.Send(syntaxId);
    }
    return GetHighlighterCount() - 1;
}

// The local reference keeps the highlighter alive until Destroyed is called at the end. The
// container is emptied before the event goes out, so listeners that colour again already get the
// new state.
void THighlightManager::RemoveHighlighter(int index) {
    const auto highlighter = GetHighlighter(index);
    if (!highlighter)
        return;
    const auto container = FFreeContainerList.emplace_back(FContainerList[index]);
    FContainerList.erase(FContainerList.begin() + index);
    container->Highlighter = nullptr;
    // Two highlighters with the same id string share a syntax id. When one goes, the other's
    // container is registered for it. The lookup must follow the erase, or it could find the
    // container being removed.
    if (const int replaced = LookupHighlighter(container->SyntaxID); replaced >= 0)
        EditKernel().EkRegisterTokenizer(container->SyntaxID, FContainerList[replaced]);
    HighlighterChanged.Send(container->SyntaxID);
    highlighter->Destroyed();
}

int THighlightManager::LookupHighlighter(std::string_view idString) const {
    const auto matches = [&](const auto& container) { return SameText(container.IDString, idString); };
    return idString.empty() ? -1 : IndexWhere(FContainerList, matches);
}

int THighlightManager::LookupHighlighter(uint8_t syntaxId) const {
    return IndexWhere(FContainerList, [&](const auto& container) { return container.SyntaxID == syntaxId; });
}

uint8_t THighlightManager::GetSyntaxLangFromID(std::string_view idString) const {
    const int index = LookupHighlighter(idString);
    return index < 0 ? uint8_t{slNone} : FContainerList[index]->SyntaxID;
}

// The lists are searched first because fixed ids are not in the map: a highlighter with a
// built-in's id string gets the built-in's syntax id. Only an id string found nowhere makes the
// engine give out a new one, which is then recorded.
uint8_t THighlightManager::NewSyntaxID(std::string_view idString) const {
    for (const TContainers* containers : {&FFreeContainerList, &FContainerList})
        for (const auto& container : *containers)
            if (SameText(container->IDString, idString))
                return container->SyntaxID;
    if (const auto given = GivenSyntaxIDs.find(std::string(idString)); given != GivenSyntaxIDs.end())
        return given->second;
    return GivenSyntaxIDs[std::string(idString)] = EditKernel().EkMakeSyntaxID();
}

void THighlightManager::RemoveGroup(int group) {
    // Goes backwards, since RemoveHighlighter erases at the index and moves the later entries
    // down.
    for (int index = GetHighlighterCount() - 1; index >= 0; --index)
        if (FContainerList[index]->Group == group)
            RemoveHighlighter(index);
}

void InitHighlightMgr() {
    if (ExtensionSlot.Added())
        return;
    const auto manager = New<THighlightManager>();
    // Filled before it is offered, so whoever gets the service finds the built-in highlighters in
    // it.
    RegisterBuiltInHighlighters(*manager);
    ExtensionSlot.Add(manager);
}

void DoneHighlightMgr() {
    ExtensionSlot.Remove();
}

THighlightManager* HighlightManager() {
    // A bare pointer, which does not keep the manager alive.
    return Service<THighlightManager>().Get();
}

}  // namespace tavrin
