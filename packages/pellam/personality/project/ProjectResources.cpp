/*
 * Keeps the resource file of a project in memory, loading it when a parse asks for it and writing
 * it back when it differs from the disk. UpdateResourceFile drives this: it loads at most once
 * until Forget clears the attempt, and Load fills in a main icon and, for an unnamed project, a
 * manifest. SetResourceFile is the single place where the file is swapped, so that the change
 * handler is always moved from the old file to the new one.
 */
#include "pellam/personality/project/ProjectResources.h"

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Resources.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "tavrin/projects/code/ProjectUpdaters.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/modules/Creators.h"
#include "tavrin/services/resources/ResUtils.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr uint16_t ManifestResType = 24, ApplicationManifestId = 1;

}  // namespace

TProjectResources::TProjectResources(TBaseSarvikProject& project) : FProject(&project) {}

bool TProjectResources::GetHasResourceRef() {
    const auto updater = Supports<IProjectUpdater>(FProject);
    return updater && updater->HasResourceRef();
}

std::string TProjectResources::GetResourceFileName() {
    return FProject ? ChangeFileExt(FProject->GetMainSourceName(), ".res") : "";
}

void TProjectResources::SetResourceFile(std::shared_ptr<TResFile> file) {
    if (file == FResFile)
        return;
    if (FResFile)
        FResFile->EvChange.Remove(this);
    FResFile = std::move(file);
    if (!FResFile || !FProject)
        return;
    // Done before the handler is added, so that filling in the version information does not itself
    // mark the project as modified.
    if (const auto options = Supports<IProjectOptions>(FProject->GetOptions()))
        options->UpdateVersionInfo(FResFile.get());
    FResFile->EvChange.Add(this, [this] {
        if (FProject)
            FProject->Modified();
    });
}

void TProjectResources::Forget() {
    SetResourceFile(nullptr);
    FLoadTried = false;
}

void TProjectResources::UpdateResourceFile(bool create) {
    if (!create)
        return Forget();
    // Its version information comes from the options.
    if (FResFile || !FProject || !FProject->GetOptions() || std::exchange(FLoadTried, true))
        return;
    try {
        Load();
    } catch (const Exception& error) {
        SetResourceFile(nullptr);
        ShowError(Format("Invalid resource file: %s", error.Message()));
    }
}

void TProjectResources::Load() {
    const auto file = std::make_shared<TResFile>();
    const std::string name = FindPathIgnoringCase(GetResourceFileName());
    const bool onDisk =
        !FProject->IsUnnamed && (FileExists(FProject->GetFileName()) || FileExists(FProject->GetMainSourceName()));
    // A saved project without its resource file. An unnamed project is not on disk, so it starts
    // with an empty file and no warning.
    const bool lost = onDisk && !FileExists(name);
    if (onDisk && !lost) {
        file->LoadFromFile(name);
        FStoredName = name;
    }
    // An icon already in the file wins; the project's own is added only where none is found.
    if (const TResId mainIcon("MAINICON"); !file->Find(IconGroupResType, mainIcon))
        if (const std::string icon = FProject->GetMainIcon(); !icon.empty())
            file->AddIco(mainIcon, icon);
    // A file read for a saved project is left without a manifest if it has none.
    if (FProject->IsUnnamed && !FindManifestInfo(*file))
        AddManifest(*file);
    SetResourceFile(file);
    if (const auto tool = Supports<IToolProjectCreator>(FProject->GetProjectCreator()))
        tool->NewProjectResource(*file);
    if (lost) {
        FProject->Modified();
        ShowWarning(Format("Cannot find resource file: %s.  Recreated.", name));
    }
}

void TProjectResources::Save() {
    const std::string name = GetResourceFileName();
    // Writes when the content changed, the name changed or the file is missing. After a rename
    // from A to B the names A.res and B.res differ, so even an unmodified file is written beside
    // the new source.
    if (!FResFile || (!FResFile->Modified() && name == FStoredName && FileExists(name)))
        return;
    FResFile->SaveToFile(name);
    FStoredName = name;
}

bool TProjectResources::FindManifestInfo(TResFile& file) {
    return std::ranges::any_of(std::views::iota(0, file.GetCount()),
                               [&](int index) { return file.GetEntries(index).ResType() == ManifestResType; });
}

void TProjectResources::AddManifest(TResFile& file) {
    file.Add(std::make_unique<TResEntry>(ManifestResType, ApplicationManifestId, LoadResource("pascal/Manifest.xml")));
}

void TProjectResources::RemoveManifest(TResFile& file) {
    if (const TResEntry* entry = file.Find(ManifestResType, ApplicationManifestId))
        file.Remove(*entry);
}

}  // namespace pellam
