/*
 * Turns the user's commands to add and remove project files into calls on the project, with the
 * dialogs and open documents they involve. An added file is either opened as a document or handed
 * to the project's AddModule. A removal first closes the file's document, and only then does the
 * project drop the entry. So a refusal to close or save leaves the project as it was.
 */
#include <ranges>

#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "tavrin/project-manager/dialogs/RemovMod.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/source/SourceModule.h"
#include "ui/Dialogs.h"

/// Adding and removing files as the user does it: with dialogs, and with the files' documents.
namespace pellam {
namespace {

int AddDialogFilterIndex = 1;

}  // namespace

TCanAddRemove TPascalProjectUpdater::CanAddRemoveModule() {
    // While the project compiles in the background, neither command is offered. Removing needs at
    // least one entry in the list as well.
    const bool canAdd = !FProjectMgr->Project()->GetProjectState().Has(TProjectState::BackGroundCompiling);
    return {canAdd, canAdd && !List().Entries().empty()};
}

void TPascalProjectUpdater::AddUnits(const TStrings& fileNames) {
    using enum TUsesFormType;
    // Only the first file that is opened gets true here. The exchange runs only in that branch, so
    // a leading file of another type, which goes to AddModule, does not use it up.
    bool first = true;
    for (const auto& fileName : fileNames) {
        if (TUsesFormTypes{Form, DataModule, ProjUnit, Unit, TypeLib}.Has(GetUsesFormType(fileName)))
            OpenFile(fileName, false, std::exchange(first, false), FindDocModule(FSource->GetFileName()));
        else
            FProjectMgr->Project()->AddModule(
                {.FileName = fileName, .ModuleName = ExtractFileName(fileName), .CreateForm = true});
    }
}

void TPascalProjectUpdater::AddProjectModule() {
    std::string filter = "Sarvik unit (*.pas)|*.pas|";
    if (const std::string more = tavrin::ContainerManager().GetAdditionalFilters(); !more.empty())
        filter += more + "|";
    TFileDialog dialog{.Title = "Add to Project",
                       .Filter = filter + "Any file (*.*)|*.*",
                       .FilterIndex = AddDialogFilterIndex,
                       .InitialDir = ExtractFileDir(FSource->GetFileName()),
                       .DefaultExt = "pas"};
    const TStrings files = dialog.OpenMany();
    // An empty list means that nothing was chosen, and the remembered filter index then keeps its
    // old value.
    if (files.empty())
        return;
    AddDialogFilterIndex = dialog.FilterIndex;
    if (const TWeak project = dynamic_cast<TBaseProject*>(FindDocModule(FSource->GetFileName())))
        project->AddProjectModuleFiles(files);
}

void TPascalProjectUpdater::RemoveProjectModule() {
    const auto project = As<ICustomProject>(FProjectMgr->Project());
    const auto chosen = tavrin::SelectModulesToRemove(tavrin::GetRemovableEntries(*project), tavrin::ActiveModule());
    for (const auto& entry : chosen | std::views::reverse) {
        // An entry without a file name can only go by its unit name. That works just where this
        // object also implements IRemoveUnitName, as the package updater does. Elsewhere the entry
        // is passed over.
        if (!entry->FileName().empty())
            RemoveFileName(entry->FileName(), false);
        else if (auto byName = Supports<IRemoveUnitName>(this))
            byName->RemoveUnitName(entry->ModuleName(), false);
    }
}

bool TPascalProjectUpdater::ListedByAnotherProject(std::string_view fileName) const {
    const auto ours = Supports<ICustomProject>(FProjectMgr->Project());
    for (TDocModule* module : tavrin::GetProjectList())
        if (const auto project = Supports<ICustomProject>(module);
            project && project != ours && project->FileInProject(fileName))
            return true;
    return false;
}

bool TPascalProjectUpdater::CloseDocument(std::string_view fileName) const {
    // Another open project that has the file keeps its document open, as closing a project leaves it.
    if (ListedByAnotherProject(fileName))
        return true;
    const TWeak document = FindDocModule(fileName);
    // CheckLinks comes first, so nothing is saved when it refuses. Save is called only for a
    // modified document, and either refusal leaves the document open and returns false.
    if (document && (!document->CheckLinks() || (document->GetModified() && !document->Save(false, false))))
        return false;
    if (document)
        document->Close(true);
    return true;
}

void TPascalProjectUpdater::RemoveFileName(std::string_view name, bool ask) {
    const std::string fileName(name);  // The name may belong to the entry that goes.
    // The null test matters: when neither the file nor the project source has a document, both
    // lookups give null and would compare equal.
    if (TDocModule* document = FindDocModule(fileName); document && document == FindDocModule(FSource->GetFileName()))
        throw EModuleError("The project's main module cannot be removed");
    // The question comes before the document is closed, so that answering no has no effect on it.
    if ((ask && !Confirm(Format("Remove %s?", fileName))) || !CloseDocument(fileName))
        return;
    FProjectMgr->Project()->RemoveModule(fileName);
    // The type library that the source refers to bears the project's own name: for Foo.dpr,
    // removing Foo.tlb also takes its directive out of the source.
    if (SameFileName(fileName, ChangeFileExt(FSource->GetFileName(), ".tlb")))
        RemoveTypeLibraryRef();
}

void TPascalPackageCodeUpdater::RemoveUnitName(std::string_view unitName, bool) {
    // The entry names no file: the unit's document is that of the file the package finds for it, which another
    // project may list as well, or may not, having a unit of the same name elsewhere.
    const std::string fileName = FPackageState ? FPackageState->ContainedUnitFile(unitName) : "";
    // With no file known for the unit there is no document to close, and the entry is removed by
    // its name alone.
    if (fileName.empty() || CloseDocument(fileName))
        FProjectMgr->Project()->RemoveModule(std::string(unitName));
}

}  // namespace pellam
