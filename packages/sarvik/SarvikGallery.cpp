/*
 * Fills the IDE's gallery of new items with the Pascal entries and takes them out again. Each
 * entry is an item class that supplies the creator of a project, form or source module, and
 * InitSarvikGallery registers these classes under categories, the one for files nested in the one
 * for projects. The category for projects has to be added before anything is registered in it.
 * DoneSarvikGallery finds it again by its identifier, so no state is kept between the two calls.
 */
#include "sarvik/SarvikGallery.h"

#include "pellam/packages/creators/NewThrd.h"
#include "pellam/packages/creators/PasCrtrs.h"
#include "pellam/packages/creators/SarvikGalleryItems.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/repository/GalleryCategories.h"

namespace sarvik {
namespace {

// InitSarvikGallery adds the category under this identifier and DoneSarvikGallery looks it up by
// the same one, so the two must go on sharing the constant.
constexpr char ProjectsCategory[] = "Quorvel.Sarvik.New";

// Joins a gallery item with the creator of its project, so that a further kind of project needs no
// more than an alias.
template <class TBase, class TCreator>
class TProjectItem : public TPascalItem<TBase> {
protected:
    // The base depends on a template parameter, so GetProjectFileName is found only when it is
    // named through this.
    Ref<IProjectCreator> GetProjectCreator() override { return New<TCreator>(this->GetProjectFileName()); }
};

using TNewConsoleItem = TProjectItem<TNewApplicationItem, TPascalConsoleCreator>;
using TNewWindowedItem = TProjectItem<TNewApplicationItem, TPascalApplicationCreator>;
using TNewLibraryItem = TProjectItem<TNewSarvikProjectItem, TPascalLibraryCreator>;
using TNewPascalPackageItem = TProjectItem<TNewPackageItem, TPascalPackageCreator>;

class TNewTesselFormItem : public TNewPascalFormItem {
protected:
    TBlankFormMaker BlankFormMaker() const override {
        return [](const Ref<ICustomProject>& project, std::string_view ancestor) {
            // A project that does not offer the interface gives a null owner; the form unit is
            // then made without one rather than not at all.
            const auto owner = Supports<TCodeIDocModule>(project);
            TDocModule* module = NewFormUnit(owner ? owner->Module() : nullptr, ancestor);
            module->Show();
            return module;
        };
    }
};

// Inherits the maker of blank forms unchanged; only the name handed over on selection differs.
class TNewTesselFrameItem : public TNewTesselFormItem {
protected:
    void Selected(TBrowseOption) override { CreateFormOnceLoaded("Frame"); }
};

class TNewUnitItem : public TCreatorTemplate {
protected:
    Ref<ISourceCreator> GetCreator() override { return New<TPascalUnitCreator>(); }
};

/// A program on Linux starts a thread only with a thread manager, whose unit comes first in its uses clause. A program
/// with forms is given one when it is built; any other gets the unit named.
void NameThreadManager(TDocModule* project) {
    using enum TModuleTarget;
    // Without a valid updater there is no source to edit, and the project stays as it is.
    const auto updater = Supports<TPascalProjectUpdater>(project);
    if (!updater || !updater->IsValid())
        return;
    // A library is treated like a program here; any other target is left alone.
    if (const TModuleTarget target = updater->GetModuleTarget();
        target != Program && target != ConsoleApp && target != Library)
        return;
    // Either sign is enough to count as having forms: the unit in the uses clause, or a form in
    // the list.
    if (updater->ProjectManager().UsesUnit("Forms") || !updater->GetFormList().empty())
        return;
    // Units are initialised in the order of the uses clause, so the thread manager must be in
    // place before another unit can start a thread.
    updater->UseFirst("cthreads");
}

/// Asks for the class and, if wanted, the name the debugger lists the thread by.
class TNewThreadItem : public TCreatorTemplate {
protected:
    Ref<ISourceCreator> GetCreator() override {
        std::string className, threadName;
        // Both names are filled in by the call. When it answers false the result is null, which
        // Selected takes as nothing to create.
        if (!CreateNewThreadModule(className, threadName, true))
            return nullptr;
        return New<TPascalThreadModuleCreator>("", className, threadName);
    }

    void Selected(TBrowseOption) override {
        const auto creator = GetCreator();
        if (!creator)
            return;
        // The project is read once, before the new module is shown, so that the thread's unit and
        // the change to the uses clause go to the same project.
        TDocModule* project = ActiveProjectModule();
        NewModule<TSourceModule>(creator, project)->Show();
        NameThreadManager(project);
    }
};

}  // namespace

void InitSarvikGallery() {
    using enum TGalleryItemOperation;
    const auto projects = GalleryCategoryManager->AddCategory({}, ProjectsCategory, "Sarvik Projects");
    RegisterNewHandler(projects, "Application", "new-application", "Sarvik.Application", ItemClass<TNewWindowedItem>,
                       CreatesProject, "A program with windows: a main form that opens when it starts.");
    RegisterNewHandler(projects, "Console Application", "new-console-application", "Sarvik.ConsoleApplication",
                       ItemClass<TNewConsoleItem>, CreatesProject,
                       "A program that runs in a terminal, reading its input and writing its output there.");
    RegisterNewHandler(projects, "Library", "new-library", "Sarvik.Library", ItemClass<TNewLibraryItem>,
                       CreatesProject, "A shared library (lib<name>.so) whose routines other programs call.");
    RegisterNewHandler(projects, "Package", "new-package", "Sarvik.Package", ItemClass<TNewPascalPackageItem>,
                       CreatesProject, "A package of units that programs and the IDE can share.");
    const auto files = GalleryCategoryManager->AddCategory(projects, "Quorvel.Sarvik.NewFiles", "Sarvik Files");
    RegisterNewHandler(files, "Form", "new-form", "Sarvik.Form", ItemClass<TNewTesselFormItem>, AddsToProject,
                       "A unit with a new, empty form, which the program creates when it starts.");
    RegisterNewHandler(files, "Frame", "new-frame", "Sarvik.Frame", ItemClass<TNewTesselFrameItem>, AddsToProject,
                       "A unit with a new, empty frame: a group of controls that forms place through \"Frames\".");
    GalleryCategoryManager->AddCategory(projects, InheritableItemsCategory, "Inheritable Items");
    RegisterProjFormTemplateClass([] { return std::make_unique<TPascalProjectFormTemplate>(); }, sSarvikPersonality);
    // Units and thread objects can go into a folder as well as a project, while forms and frames
    // go into a project only.
    RegisterNewHandler(files, "Unit", "new-unit", "Sarvik.Unit", ItemClass<TNewUnitItem>,
                       {AddsToProject, AddsToFolder}, "A new Pascal unit.");
    RegisterNewHandler(files, "Thread Object", "new-thread", "Sarvik.ThreadObject", ItemClass<TNewThreadItem>,
                       {AddsToProject, AddsToFolder},
                       "A unit with a class of its own thread, whose Execute runs beside the program's main thread.");
}

// Takes the template class back by the same personality it was registered for, then deletes the
// outer category, beneath which the others were added.
void DoneSarvikGallery() {
    UnregisterProjFormTemplateClass(sSarvikPersonality);
    GalleryCategoryManager->DeleteCategory(GalleryCategoryManager->FindCategory(ProjectsCategory));
}

}  // namespace sarvik
