/*
 * Puts the active project or an open source module into the object repository as a template. Both
 * ways run inside WithRepositoryLocked, which locks and loads before the dialog opens, so the lock
 * is held for as long as the dialog is. Both end in StoreRepositoryItem, which replaces the entry,
 * saves, and drops what was loaded. The project's dialog also saves the project on OK, so the
 * names in its entry are read only after the dialog has closed.
 */
#include "tavrin/repository/templates/AddToRepository.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor/actions/RepositoryAddHandlers.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/repository/GalleryTemplateFiles.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "tavrin/repository/templates/BaseTemplateFrm.h"
#include "tavrin/repository/templates/ProjectTemplateExpert.h"
#include "tavrin/repository/templates/SourceTemplate.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

void AddSourceModule(const TSourceModule& module) {
    TSourceTemplate info;
    info.Icon.Image = ThemeIcon("new-unit");
    TBaseTemplateForm dialog;
    dialog.LoadFrom(info);
    if (!dialog.Execute())
        return;
    dialog.StoreIn(info);
    // The item is made inside the try as well, so a failure there is shown in the same way as a
    // failed save.
    try {
        StoreRepositoryItem(New<TSourceRepositoryItem>(module, info));
    } catch (const Exception& error) {
        ShowError("Error saving to Gallery.\n" + error.Message());
    }
}

class TAddModuleToRepositoryHandler : public IAddModuleToRepository {
public:
    // Add relies on this test: its cast to a reference throws std::bad_cast for any other kind of
    // module.
    bool CanAdd(TDocModule& module) override { return dynamic_cast<TSourceModule*>(&module) && !module.HasForm(); }
    void Add(TDocModule& module) override {
        WithRepositoryLocked([&] { AddSourceModule(dynamic_cast<TSourceModule&>(module)); });
    }
};

// The index is -1 while no handler is registered.
int HandlerIndex = -1;

/// On OK it has the project saved, and asks before an entry is replaced.
class TSaveProjectTemplate : public TBaseTemplateForm {
public:
    explicit TSaveProjectTemplate(ICustomProject& project)
        : TBaseTemplateForm("Add to Repository", 3000), FProject(project) {
        OnAccept([this] { CheckProject(); });
    }

    // "/p/App.proj" gives "/p/App". Project entries are stored and looked up under this name,
    // without the extension.
    std::string ProjectFileName() const { return ChangeFileExt(FProject.GetFileName(), ""); }

private:
    void CheckProject() {
        // The IDE's own save goes on its way to the disk, where a plug-in's waits for it: the entry needs the files
        // written, not yet durable.
        const auto document = Supports<IDocModule>(&FProject);
        TDocModule* module = document ? document->GetDocModule()->Module() : nullptr;
        // A project with a module goes by the module's state, one without by its own modified
        // flag. An unnamed project is saved in either case, because the entry takes its name from
        // the file.
        if ((module ? module->Saves().Needed() : FProject.GetIsModified()) || FProject.GetIsUnnamed()) {
            // No ends the check without an exception, so OK goes through; AddProject then sees
            // Declined and stores nothing.
            if (!Agrees(Format("%s must be saved before adding to Repository. Save now?",
                               ExtractFileName(ProjectFileName()))))
                return;
            // A save that does not succeed aborts OK, just as Cancel does in Agrees.
            if (!(module ? module->Save(false, true) : FProject.Save(false, true)))
                throw EAbort();
        }
        // Asked after the save, which may have given the project another name. The result can be
        // ignored here, because Agrees records a No for Declined.
        if (ItemInRepository(ProjectFileName()))
            Agrees(Format("%s is already in the Repository. Replace it?", ProjectFileName()));
    }

    ICustomProject& FProject;
};

// A personality that is not listed gives an empty string, that is, no preset.
std::string PresetCategory(std::string_view personality) {
    static const TTextMap<std::string> categories{{sSarvikPersonality, "Quorvel.Sarvik.New"},
                                                  {"CSharp.Personality", "Quorvel.CSharp.New"},
                                                  {"SarvikDotNet.Personality", "Quorvel.Sarvik.NET.New"}};
    const auto found = categories.find(personality);
    return found == categories.end() ? "" : found->second;
}

void AddProject(const Ref<ICustomProject>& project) {
    TProjectTemplate entry;
    entry.Personality = project->GetPersonality();
    entry.Category = PresetCategory(entry.Personality);
    entry.Icon.Image = ThemeIcon("new-project");
    TSaveProjectTemplate dialog(*project);
    dialog.LoadFrom(entry);
    if (!dialog.Execute() || dialog.Declined())
        return;
    dialog.StoreIn(entry);

    // Only now are the names final: saving may have changed them.
    entry.FileName = dialog.ProjectFileName();
    // For "/p/App.proj" this is the full name, while FileName is "/p/App", the one that
    // ItemInRepository compares.
    entry.ProjectName = project->GetFileName();
    // Both interfaces are optional: a project without them leaves the lists as they are.
    if (const auto files = Supports<IGalleryTemplateFiles>(project))
        std::ranges::move(files->GetTemplateFiles(), std::inserter(entry.FileList, entry.FileList.end()));
    if (const auto folders = Supports<IGalleryTemplateFolders>(project))
        std::ranges::move(folders->GetTemplateFolders(), std::inserter(entry.FolderList, entry.FolderList.end()));
    try {
        StoreRepositoryItem(New<TProjectRepositoryItem>(entry));
    } catch (const Exception& error) {
        ShowError(Format("Error creating form: %s.", error.Message()));
    }
}

}  // namespace

// The lock comes before the load, so that no other IDE that honours it changes the file between
// reading and saving. It is released even when the work throws.
void WithRepositoryLocked(const std::function<void()>& work) {
    if (!ObjectRepository->LockRepository())
        return ShowMessage(Format("Objects cannot be added to the Repository. It is being edited by %s.",
                                  ObjectRepository->GetLockOwner()));
    TFinally unlock([] { ObjectRepository->UnlockRepository(); });
    // Loaded directly, so that an unreadable repository throws here and the work does not start;
    // LoadRepositories would report it and go on.
    ObjectRepository->LoadRepository();
    // The libraries bring their categories.
    GalleryManager->LoadRepositories();
    work();
}

void StoreRepositoryItem(Ref<IRepositoryItem> item) {
    // Runs on success and on failure. After a failure it discards the half-made change; after a
    // success the next load reads what was saved.
    TFinally reload([] { ObjectRepository->ReleaseReferences(); });
    // This has to come first: it takes out the loaded item that has the identifier, and AddItem
    // then clears the mark for deletion. The identifier is also read before the item is moved
    // away.
    ObjectRepository->RemoveItem(item->GetIDString());
    ObjectRepository->AddItem(std::move(item));
    ObjectRepository->SaveRepository();
}

bool ItemInRepository(std::string_view fileName) {
    GalleryManager->LoadRepositories();
    return std::ranges::any_of(GalleryManager->GetAllItems(), [&](const auto& stored) {
        // An entry that yields no gallery item cannot match and is passed over.
        const auto item = stored->CreateGalleryItem();
        return item && SameFileName(item->FileName, fileName);
    });
}

void SaveProjectTemplate() {
    if (const auto own = Supports<IGalleryAddProjectToRepository>(MainProjectGroup().GetActiveProject()))
        own->AddProjectToRepository();
    else
        DefaultAddProjectToRepository();
}

// Without an active project it does nothing, and does not even take the lock.
void DefaultAddProjectToRepository() {
    if (const auto project = MainProjectGroup().GetActiveProject())
        WithRepositoryLocked([&] { AddProject(project); });
}

// The creators must be registered before the first load. LoadRepository passes over entries whose
// creator it cannot find, and does not read an unchanged file again to pick them up.
void InitTemplates() {
    GalleryManager->RegisterCreator(New<TRepositoryCreator<TProjectRepositoryItem>>());
    GalleryManager->RegisterCreator(New<TRepositoryCreator<TProjectTemplateRepositoryItem>>());
    GalleryManager->RegisterCreator(New<TRepositoryCreator<TSourceRepositoryItem>>());
    HandlerIndex = RegisterRepositoryAddHandler(New<TAddModuleToRepositoryHandler>());
    InitTemplateWizardForms();
}

void DoneTemplates() {
    DoneTemplateWizardForms();
    UnregisterRepositoryAddHandler(std::exchange(HandlerIndex, -1));
}

}  // namespace tavrin
