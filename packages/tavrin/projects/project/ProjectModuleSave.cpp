#include <algorithm>
#include <optional>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/WritesAside.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/NodeIntf.h"
#include "tavrin/projects/documents/ProjectTree.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/EditorStream.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

/// The open files of a project.
std::vector<TWeak<TDocModule>> MembersOf(TBaseProject& project) {
    auto members = ModuleSnapshot();
    std::erase_if(members, [&](const TWeak<TDocModule>& module) {
        return module->GetIsProject() || !project.FileInProject(module->GetFileName());
    });
    return members;
}

}  // namespace

void TBaseProject::Modified() {
    TDocModule::Modified();
    FFileAge = Now();
}

void TProjectFile::Modified() {
    const bool wasModified = FProject.GetModified();
    FProject.SetIsModified(true);
    FProject.IsDiscardable = false;
    FProject.FFileAge = Now();
    SendServiceEvent(&IModuleEvents::EvModuleModified, &FProject, FProject.GetFileName());
    if (!wasModified)
        UpdateModuleDisplay();
}

bool TBaseProject::PromptForSave() {
    // What is on its way to the disk is saved already.
    bool dirty = Saves().Needed() || Target().GetOptionsModified();
    bool discardable = IsDiscardable;
    if (GetIsValid()) {
        for (const auto& member : MembersOf(*this)) {
            dirty |= member->Saves().Needed();
            discardable &= member->IsDiscardable;
        }
    }
    return dirty && !discardable;
}

std::string TBaseProject::GetSaveFilter() {
    return Concat({XmlProjectFilter, "|", AnyFileFilter});
}

std::string TBaseProject::GetSaveFileDirectory() {
    if (!IsUnnamed)
        return ExtractFilePath(GetFileName());
    for (const auto& member : MembersOf(*this))
        if (!member->IsUnnamed && !member->Attributes.Has(TModuleAttribute::IgnorePath))
            return ExtractFilePath(member->GetFileName());
    return DirectoryServices->GetDefaultProjectsDirectory();
}

// Writing

bool TProjectFile::GuardWrite(const std::function<void()>& write) {
    try {
        write();
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        std::string text = Format(
            "Failed to save project \"%s\". The following error occurred while saving:\r\r%s\r\r"
            "Ingore this error and continue? If you choose \"YES\", your changes to this project may be lost",
            FProject.GetFileName(), error.what());
        if (MessageDlg(AdjustLineBreaks(text, "\n"), TMsgDlgType::Error, Yes | No, 0, No) != Yes)
            throw EAbort();
        return false;
    }
}

void TBaseProject::SaveFile() {
    FProjectFile.Store();
    // Saved alone, as a group is, the project file and its ".local" file reach the disk together and aside, the
    // window going on meanwhile: the project shows as saved once they are there, or modified again, with the
    // failure shown, once the old files are back. A personality's project saves them with its other files.
    std::optional<TSaveTogether> together;
    if (!TSaveTogether::Current() && GetFileSystemId().empty()) {
        together.emplace(ExtractFilePath(GetFileName()));
        const std::string planned[] = {FProjectFileName, FLocalFile.ToSave()};
        together->Expect(planned);
    }
    FProjectFile.GuardWrite([this] { FProjectFile.Write(); });
    FLocalFile.SaveLocalFile();
    if (together)
        Saves().Finish(*together, [] {}, [] {});
}

void TProjectFile::Store() {
    if (IProjectPart* part = FProject.Target().GetPart())
        part->Store();
    if (FProject.FSupportMSBuild && FProject.FProjectDocument)
        FProject.FMSProjectFile->SetPersonalityXml(GetCustomData(FProject.FProjectDocument));
}

void TProjectFile::LoadFrom(std::string_view fileName) {
    if (!FProject.FSupportMSBuild)
        throw Exception(Format("The project \"%s\" has no MSBuild file to read", FProject.GetFileName()));
    FProject.FMSProjectFile->SetFileName(fileName);
    const TFinally named([this] { FProject.FMSProjectFile->SetFileName(FProject.FProjectFileName); });
    FProject.FMSProjectFile->Reload();
    FProject.FProjectDocument = LoadXMLData(FProject.FMSProjectFile->GetPersonalityXml());
    if (IProjectPart* part = FProject.Target().GetPart())
        part->Load();
    NotifyProjectStorageLoading(FProject.GetProjectIntf().Get(), FProject.FProjectDocument);
}

void TProjectFile::Write() {
    const TTimeStamp before = FProject.FDiskAge;
    if (!FProject.FSupportMSBuild) {
        WriteEditorStream(FProject.FProjectFileName, *FProject.FFileSystem, FProject.FFileAge, FProject.FDiskAge,
                          [this](TStream& stream) { WriteProjectXml(stream, FProject.FProjectDocument->Xml()); });
        FProject.NoteDiskAge();
    } else {
        FProject.FMSProjectFile->SaveToFile(FProject.FProjectFileName);
        FProject.NoteDiskAge();
        FProject.FFileAge = FProject.FDiskAge;
    }
    // A save that is undone puts the old file back, with the time it had: the disk holds what it held before this
    // write, unless a later save has written the file since.
    FProject.Saves().WhenUndone([&project = FProject, before, written = FProject.FDiskAge] {
        if (project.FDiskAge != written)
            return;
        project.FDiskAge = before;
        // The old file that was put back, which may be a copy of the one read.
        project.FDiskFile = SignatureOf(project.FFileSystem->FileDetails(project.FProjectFileName));
    });
}

void TProjectFile::NotifyProjectStorageSaving() {
    tavrin::NotifyProjectStorageSaving(FProject.GetProjectIntf().Get(), FProject.LocalFile().Document());
    if (FProject.FProjectDocument)
        tavrin::NotifyProjectStorageSaving(FProject.GetProjectIntf().Get(), FProject.FProjectDocument);
}

bool TCustomProject::Save(bool changeName, bool forceSave) {
    if (AllowSave()) {
        if (!forceSave && PromptForSave()) {
            TModalResult answer =
                Saves().Declined() ? No : AskToSave(Format("Save changes to project %s?", GetModuleName()));
            if (answer != Yes)
                return answer == No;
            forceSave = true;
        }
        if (forceSave)
            return SaveMembers() && SaveProjectFile(changeName);
    }
    // An unnamed project has no place on the disk yet.
    if (!IsUnnamed) {
        tavrin::NotifyProjectStorageSaving(GetProjectIntf().Get(), LocalFile().Document());
        LocalFile().SaveLocalFile();
    }
    return true;
}

bool TCustomProject::SaveMembers() {
    return std::ranges::all_of(MembersOf(*this), [this](const TWeak<TDocModule>& member) {
        if (!member || !member->GetModified() ||
            (IsUnnamed && GetProjectIntf()->IsModuleOwned(member->GetModuleIntf())))
            return true;
        return member->Save(false, true);
    });
}

bool TCustomProject::SaveProjectFile(bool changeName) {
    ProjectFile().NotifyProjectStorageSaving();
    bool wasUnnamed = IsUnnamed;
    // The options count as saved once a save has taken them, which a personality's project does as it writes its
    // file; a save on its way took them as they stood then, and a change to them since is one that it does not hold.
    const bool optionsModified = Target().GetOptionsModified();
    if (optionsModified && Saves().OnItsWay())
        SetIsModified(true);
    // Should the save fail, they are modified again, as the project is.
    const auto unsaved = [project = TWeak<TBaseProject>(this), optionsModified] {
        if (const auto options = project && optionsModified ? project->GetOptions() : nullptr)
            options->SetModified(true);
    };
    try {
        if (!TDocModule::Save(changeName, true))
            return false;
    } catch (...) {
        unsaved();
        throw;
    }
    if (Saves().AnyOnItsWay())
        Saves().WhenSettled([unsaved](bool saved) {
            if (!saved)
                unsaved();
        });
    if (FFileAge != FDiskAge)
        SetIsModified(true);
    if (wasUnnamed && DirectoryServices) {
        DirectoryServices->SetSaveProjectDirectory(ExtractFilePath(GetFileName()));
        DirectoryServices->SetOpenProjectDirectory(ExtractFilePath(GetFileName()));
    }
    Ref<ICustomProject> project = GetProjectIntf();
    for (const auto& module : ModuleSnapshot())
        if (auto associated = Supports<IAssociatedModule>(module); associated && associated->IsAssociatedWith(project))
            associated->ProjectSaved(project);
    SendServiceEvent(&IProjectEvents::EvProjectSaved, this);
    return true;
}

// Reloading

void TBaseProject::NoteDiskAge() {
    FDiskAge = FFileSystem->FileAge(FProjectFileName);
    // With the bytes as read or written, for a rewrite in place that puts back the file's size and time.
    FDiskFile = WithContent(SignatureOf(FFileSystem->FileDetails(FProjectFileName)), FProjectFileName, RunAside);
}

bool TBaseProject::CheckFileDate() {
    if (FDiskAge != NoTime && !IsUnnamed) {
        const TTimeStamp age = FFileSystem->FileAge(FProjectFileName);
        // A file of the same time is another where the file system tells of another size or file.
        if (age != NoTime) {
            const std::optional<TFileSignature> file = SignatureOf(FFileSystem->FileDetails(FProjectFileName));
            const bool changed = std::exchange(FDiskAge, age) != age ||
                                 AnotherFile(FDiskFile, file, SameBytesOnDisk(FProjectFileName, FDiskFile));
            FDiskFile = changed ? file : Renoted(FDiskFile, file);
            if (changed)
                return true;
        }
    }
    return TDocModule::CheckFileDate();
}

void TBaseProject::ReloadFile() {
    // A build that runs reads the options being replaced: it is stopped, and the file read once it has ended.
    if (CompileThreadActive())
        return CancelBackgroundCompileThen(
            [project = TWeak<TBaseProject>(this)] {
                if (project && !project->IsBeingFreed())
                    project->ReloadFile();
            },
            &FFileAge);
    if (FSupportMSBuild) {
        // In place: the options and the build configurations hold this object.
        FMSProjectFile->Reload();
        FProjectDocument = LoadXMLData(FMSProjectFile->GetPersonalityXml());
        if (auto options = GetOptions())
            options->ReloadIDEOptions();
    } else {
        FProjectDocument = LoadXMLData(
            ReadDocumentStream(*FFileSystem->GetFileStream(FProjectFileName, TOpenMode::Read), FProjectFileName));
    }
    if (IProjectPart* part = FTarget.GetPart())
        part->Load();
    NoteDiskAge();
    FFileAge = FDiskAge;
    TProjectTreeUpdate update;
    FNodes.ClearChildLists();
    if (auto tree = Service<IProjectTree>())
        tree->StructureChanged();
    if (FSupportMSBuild)
        NotifyProjectStorageLoading(GetProjectIntf().Get(), FProjectDocument);
    TDocModule::ReloadFile();
}

}  // namespace tavrin
