#include "tavrin/projects/history/FileHist.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/utils/StringUtils.h"

namespace tavrin {
namespace {

constexpr int DefaultFileCapacity = 15;
constexpr int DefaultProjectCapacity = 10;
constexpr int MaxCapacity = 100;
constexpr char CapacityName[] = "Max Closed Files";

std::vector<TClosedFileType> ClosedFileTypeList;
int UpdateLockCount = 0;
TEventsSlot<IClosedFileEvents> Events;

struct TStoredList {
    TClosedFileList& List;
    const char* Section;
    int DefaultCapacity;
};

TStoredList Stored(TClosedList which) {
    if (which == TClosedList::Files)
        return {ClosedFileList, "Closed Files", DefaultFileCapacity};
    return {ClosedProjectList, "Closed Projects", DefaultProjectCapacity};
}

std::string EntryName(int index) {
    return Format("File_%d", index);
}

/// Nothing for a line of an unknown type.
std::unique_ptr<TClosedFile> ParseEntry(std::string_view line) {
    TDelimitedString items(line);
    for (const auto& type : ClosedFileTypeList) {
        if (SameText(type.HandlerName, items.GetItem(0))) {
            auto entry = type.CreateEmpty();
            entry->LoadState(items);
            return entry;
        }
    }
    return nullptr;
}

}  // namespace

TClosedFileList ClosedFileList(DefaultFileCapacity), ClosedProjectList(DefaultProjectCapacity);

TClosedFileList& ClosedListFor(bool isProject) {
    return isProject ? ClosedProjectList : ClosedFileList;
}

void TClosedFile::LoadState(const TDelimitedString& items) {
    HandlerName = items.GetItem(0);
    FileName = items.GetItem(1);
    IsProject = StrToIntDef(items.GetItem(2), 0) != 0;
}

std::string TClosedFile::SaveState() const {
    return Format("%s,%s,%d", HandlerName, QuotedStr(FileName), int{IsProject});
}

bool TClosedFile::GetValid() const {
    return FileExists(FileName);
}

void TClosedFileList::SetCapacity(int capacity) {
    FCapacity = std::clamp(capacity, 0, MaxCapacity);
    if (std::ssize(FItems) > FCapacity)
        FItems.resize(FCapacity);
}

void TClosedFileList::AddFirst(std::unique_ptr<TClosedFile> entry) {
    Extract(entry->FileName);
    FItems.insert(FItems.begin(), std::move(entry));
    SetCapacity(FCapacity);
}

void TClosedFileList::AddLast(std::unique_ptr<TClosedFile> entry) {
    if (std::ssize(FItems) < FCapacity && !Find(entry->FileName))
        FItems.push_back(std::move(entry));
}

TClosedFile* TClosedFileList::Find(std::string_view fileName) const {
    auto found =
        std::ranges::find_if(FItems, [&](const auto& entry) { return SameFileName(entry->FileName, fileName); });
    return found == FItems.end() ? nullptr : found->get();
}

std::unique_ptr<TClosedFile> TClosedFileList::Extract(std::string_view fileName) {
    auto found =
        std::ranges::find_if(FItems, [&](const auto& entry) { return SameFileName(entry->FileName, fileName); });
    if (found == FItems.end())
        return nullptr;
    auto entry = std::move(*found);
    FItems.erase(found);
    return entry;
}

void TClosedFileList::RemoveIf(const std::function<bool(const TClosedFile&)>& matches) {
    std::erase_if(FItems, [&](const auto& entry) { return matches(*entry); });
}

void RegisterClosedFileType(TClosedFileType type) {
    ClosedFileTypeList.push_back(std::move(type));
}

void UnregisterClosedFileType(std::string_view handlerName) {
    auto isNamed = [&](const auto& item) { return SameText(item.HandlerName, handlerName); };
    ClosedFileList.RemoveIf(isNamed);
    ClosedProjectList.RemoveIf(isNamed);
    std::erase_if(ClosedFileTypeList, isNamed);
}

const TClosedFileType* FindClosedFileType(TDocModule& module) {
    auto type =
        std::ranges::find_if(ClosedFileTypeList, [&](const auto& each) { return each.CanHandleModule(module); });
    return type == ClosedFileTypeList.end() ? nullptr : &*type;
}

void UpdateFileReopenMenu() {
    if (UpdateLockCount == 0)
        Events.Send(&IClosedFileEvents::EvChanged);
}

void LockClosedFileUpdates() {
    ++UpdateLockCount;
}

void UnlockClosedFileUpdates() {
    if (UpdateLockCount > 0 && --UpdateLockCount == 0)
        UpdateFileReopenMenu();
}

void LoadClosedHistory(const TCustomIniFile& iniFile, TClosedList which, bool keepCapacity) {
    auto [list, section, defaultCapacity] = Stored(which);
    TFinally update(UpdateFileReopenMenu);
    list.Clear();
    if (!keepCapacity)
        list.SetCapacity(iniFile.ReadInteger(section, CapacityName, defaultCapacity));
    for (int index = 0; index < list.Capacity(); ++index)
        if (auto entry = ParseEntry(iniFile.ReadString(section, EntryName(index))))
            list.AddLast(std::move(entry));
}

void StoreClosedHistory(TCustomIniFile& iniFile, TClosedList which, bool keepCapacity) {
    TStoredList stored = Stored(which);
    iniFile.EraseSection(stored.Section);
    if (!keepCapacity)
        iniFile.WriteInteger(stored.Section, CapacityName, stored.List.Capacity());
    for (int index = 0; const auto& entry : stored.List.Items())
        iniFile.WriteString(stored.Section, EntryName(index++), entry->SaveState());
}

TClosedFileList SaveClosedProjectFiles() {
    TClosedFileList copy(ClosedProjectList.Capacity());
    for (const auto& entry : ClosedProjectList.Items())
        if (auto twin = ParseEntry(entry->SaveState()))
            copy.AddLast(std::move(twin));
    return copy;
}

void SetClosedProjectFiles(TClosedFileList list) {
    ClosedProjectList = std::move(list);
}

void InitClosedFileLists() {
    Events.Add();
}

void FreeClosedFileLists() {
    Events.Remove();
    ClosedFileList.Clear();
    ClosedProjectList.Clear();
    ClosedFileTypeList.clear();
}

}  // namespace tavrin
