/*
 * Keeps the registered file filters and picks the one that reads a given file. Adding or removing
 * a filter rebuilds a flat ask order, which GetFilterHandler walks until a filter accepts the
 * stream, falling back to the default. Entries are emptied and not erased, so an index handed out
 * by AddFileFilter keeps its meaning. InitFileFilters fills a manager before offering it as a
 * service, and FindFileFilter looks filters up through that service.
 */
#include "tavrin/services/files/FileFilters.h"

#include <algorithm>

#include "base/Text.h"
#include "plugin-api/PackageGroups.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/EncodingFilters.h"

namespace tavrin {
namespace {

TOTAExtensionSlot ExtensionSlot;

bool IsFormFilter(const Ref<IOTAFileFilter>& filter) {
    return Supports<IInternalFormFileFilter>(filter) != nullptr;
}

Ref<IOTAFileFilter> FindIn(IOTAFileFilterServices& services, std::string_view id) {
    for (int index = 0; index < services.GetFileFilterCount(); ++index)
        if (auto filter = services.GetFileFilter(index); filter && SameText(filter->GetIDString(), id))
            return filter;
    return nullptr;
}

}  // namespace

TFileFilterManager::TFileFilterManager() {
    NotifyGroupChange().Add(this, &TFileFilterManager::RemoveGroup);
}

// Answers null when no filter accepts the file and the default has been removed or was never set.
Ref<IOTAFileFilter> TFileFilterManager::GetFilterHandler(std::string_view fileName, TStream& stored) {
    const int64_t start = stored.Position();
    for (const auto& filter : FAskOrder) {
        const bool handles = filter->HandlesStream(fileName, stored);
        // Done before the answer is looked at, so that the next filter, or the caller, finds the
        // stream where it was.
        stored.Seek(start);
        if (handles)
            return filter;
    }
    return FDefFilter;
}

// Form filters come first; within each half, filters by name precede those by bytes, and later
// places precede earlier ones.
void TFileFilterManager::SortAskOrder() {
    FAskOrder.clear();
    for (bool formFilters : {true, false})
        for (const auto* places : {&FNamesIndices, &FBytesIndices})
            for (auto place = places->rbegin(); place != places->rend(); ++place)
                if (const auto& entry = FFilterList[*place]; entry.Filter && entry.IsForm == formFilters)
                    FAskOrder.push_back(entry.Filter);
}

Ref<IOTAFileFilter> TFileFilterManager::GetFileFilter(int index) {
    return index >= 0 && index < GetFileFilterCount() ? FFilterList[index].Filter : nullptr;
}

// Answers the new index, or -1 if a filter with the same identifier is already held.
int TFileFilterManager::AddFileFilter(Ref<IOTAFileFilter> filter) {
    if (FindIn(*this, filter->GetIDString()))
        return -1;
    const int index = GetFileFilterCount();
    FFilterList.push_back({CurrentGroup, filter, IsFormFilter(filter)});

    auto& places = Supports<IOTAFileFilterByName>(filter) ? FNamesIndices : FBytesIndices;
    // Takes over a removed filter's turn, though not its index. With places 0, 1, 2 and filter 1
    // removed, a new filter gets index 3 and the places become 0, 3, 2, asked as 2, 3, 0.
    const auto vacant = std::ranges::find_if(places, [this](int held) { return !GetFileFilter(held); });
    if (vacant != places.end())
        *vacant = index;
    else
        places.push_back(index);
    SortAskOrder();
    return index;
}

void TFileFilterManager::RemoveFileFilter(int index) {
    const auto filter = GetFileFilter(index);
    if (!filter)
        return;
    // The default is held apart from the list, so it has to be dropped here too or it would
    // outlive its removal.
    if (FDefFilter && SameText(FDefFilter->GetIDString(), filter->GetIDString()))
        FDefFilter = nullptr;
    FFilterList[index].Filter = nullptr;
    SortAskOrder();
}

void TFileFilterManager::RemoveGroup(int group) {
    for (int index = GetFileFilterCount() - 1; index >= 0; --index)
        if (FFilterList[index].Group == group)
            RemoveFileFilter(index);
}

void InitFileFilters() {
    const auto manager = New<TFileFilterManager>();
    RegisterEncodingFilters(*manager);
    ExtensionSlot.Add(manager);
}

void DoneFileFilters() {
    ExtensionSlot.Remove();
}

Ref<IOTAFileFilter> FindFileFilter(std::string_view id) {
    const auto services = Service<IOTAFileFilterServices>();
    return services ? FindIn(*services, id) : nullptr;
}

}  // namespace tavrin
