/*
 * Presents a file entry of a project as rows of named closures that read and write through a
 * wrapper. Getters and setters all reach the entry through GetFileEntry, which looks it up again
 * by the saved name once the weak reference is empty. A rename must therefore update that saved
 * name too, or the next lookup would search for the old one. When no entry is found, getters
 * answer an empty string and setters do nothing.
 */
#include "tavrin/projects/files/FileEntryWrappers.h"

#include "plugin-api/Services.h"
#include "tavrin/projects/documents/ProjectTree.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/FileNames.h"

namespace tavrin {

TCustomFileEntryWrapper::TCustomFileEntryWrapper(TCustomFileEntry& entry)
    : FFileEntry(&entry), FFileNameSave(entry.FileName()), FProject(entry.Project()) {}

TCustomFileEntry* TCustomFileEntryWrapper::GetFileEntry() {
    // Both references are weak, so the wrapper keeps neither entry nor project alive. With the
    // project gone too, the answer is null.
    if (!FFileEntry && FProject)
        FFileEntry = FProject->FindFileEntry(FFileNameSave);
    return FFileEntry.Get();
}

std::vector<TFileEntryProperty> TCustomFileEntryWrapper::Properties() {
    TFileEntryProperty buildTool{"BuildTool", "Custom Build Tool", [this] { return GetBuildTool(); }};
    // Without a setter the row is read-only for a .pas file. This is decided as the rows are
    // built, so a later change of extension shows only in a new list.
    if (!HasExtension(GetFileName(), ".pas"))
        buildTool.Set = [this](std::string_view name) { SetBuildTool(name); };
    // Asks for the service at each call, so tools offered after the rows were built still appear.
    buildTool.Values = [] {
        const auto tools = Service<IBuildToolNames>();
        return tools ? tools->GetBuildToolNames() : TStrings{};
    };
    return {
        {"FileName", "File Name", [this] { return GetFileName(); },
         [this](std::string_view name) { SetFileName(name); }},
        {"FullPath", "Full Path", [this] { return GetFullPath(); }},
        buildTool,
    };
}

std::string TCustomFileEntryWrapper::GetFileName() {
    const TCustomFileEntry* entry = GetFileEntry();
    return entry ? ExtractFileName(entry->FileName()) : "";
}

void TCustomFileEntryWrapper::SetFileName(std::string_view name) {
    const TCustomFileEntry* entry = GetFileEntry();
    auto renamer = Supports<IProjectInplaceRename>(FProject);
    if (!entry || !renamer)
        return;
    // The entry may not survive the renaming.
    std::string oldName = entry->FileName();
    TProjectTreeUpdate update;
    // The saved name moves only when the rename succeeds; otherwise later lookups go on with the
    // old one.
    if (renamer->InplaceRename(oldName, name))
        FFileNameSave = QualifyPath(oldName, name);
}

std::string TCustomFileEntryWrapper::GetFullPath() {
    const TCustomFileEntry* entry = GetFileEntry();
    // The folder alone: C:\App\Main.rc gives C:\App.
    return entry ? ExtractFileDir(entry->FileName()) : "";
}

std::string TCustomFileEntryWrapper::GetBuildTool() {
    const TCustomFileEntry* entry = GetFileEntry();
    return entry ? entry->BuildToolName() : "";
}

void TCustomFileEntryWrapper::SetBuildTool(std::string_view name) {
    if (TCustomFileEntry* entry = GetFileEntry())
        entry->SetBuildToolName(name);
}

std::vector<TFileEntryProperty> TUsesEntryWrapper::Properties() {
    auto properties = TCustomFileEntryWrapper::Properties();
    properties.push_back({"DesignClass", "Design Class", [this] { return GetDesignClass(); }});
    properties.push_back({"FormName", "Form Name", [this] { return GetFormName(); }});
    return properties;
}

std::string TUsesEntryWrapper::GetDesignClass() {
    // Null for a missing entry and also for one of another kind, which a lookup by name could
    // return.
    auto* entry = dynamic_cast<TUsesEntry*>(GetFileEntry());
    return entry ? entry->DesignClass : "";
}

std::string TUsesEntryWrapper::GetFormName() {
    auto* entry = dynamic_cast<TUsesEntry*>(GetFileEntry());
    return entry ? entry->FormName : "";
}

// Each kind of entry makes its own wrapper.

Ref<TCustomFileEntryWrapper> TCustomFileEntry::CreateObjectInspectorWrapper() {
    return New<TCustomFileEntryWrapper>(*this);
}

Ref<TCustomFileEntryWrapper> TUsesEntry::CreateObjectInspectorWrapper() {
    return New<TUsesEntryWrapper>(*this);
}

}  // namespace tavrin
