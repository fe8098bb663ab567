/*
 * Keeps a registry of item classes and makes fresh gallery items from it whenever a list is
 * loaded. Packages fill the registry through RegisterNewHandler, and DoneNewItems empties it. The
 * built-in items below start a project group or a text file, and TNewProjectItem works out file
 * names for project items derived from it.
 */
#include "tavrin/repository/gallery/NewItems.h"

#include "base/Errors.h"
#include "base/Paths.h"
#include "tavrin/project-manager/dialogs/NewFileFrm.h"
#include "tavrin/projects/groups/CodeIProjectGroup.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/modules/ModuleCreation.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/MainCommands.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

struct TNewItem {
    std::string IDString, Name, Icon, Category;
    TNewTemplateClass Create;
    TGalleryItemOperations Operations;
    std::string Description;
};

// Kept in order of registration, which is the order in which LoadNewItems appends.
std::vector<TNewItem> Registry;

class TNewTextFile : public TNewQuorvelTemplate {
    void Selected(TBrowseOption) override {
        // Nothing is created when the dialog is cancelled.
        if (const auto choice = NewFileDialog())
            NewTextFile(choice->Extension, choice->AddToProject);
    }
};

/// Makes the group once the open one has closed.
void NewGroupForTheUser(TBrowseOption option) {
    // Carries this same call with the same option. It needs a name, as an unnamed temporary would
    // be destroyed before NewProjectGroup runs.
    const TOpenOnceClosed command([option] { NewGroupForTheUser(option); });
    NewProjectGroup();
    // An empty group is seen nowhere else.
    if (option != TBrowseOption::Internal)
        ExecuteMainCommand("ViewPrjMgrCommand");
}

}  // namespace

void TNewWorkspaceItem::Selected(TBrowseOption option) {
    // A build is stopped and the programs being debugged are ended first, asking the user about either; the group is
    // made once they have, and the open group has closed, the window going on meanwhile.
    static const bool waiter = false;
    // The lambda copies the option and the waiter is static, because both may be needed after this
    // method has returned.
    ChangeProjectsThen([option] { NewGroupForTheUser(option); }, &waiter);
}

// A source of another class leaves ProjectName as it was; the base copies the rest.
void TNewProjectItem::Assign(const TGalleryItem& source) {
    if (const auto* project = dynamic_cast<const TNewProjectItem*>(&source))
        ProjectName = project->ProjectName;
    TNewQuorvelTemplate::Assign(source);
}

std::string TNewProjectItem::GetApplicationDir() const {
    return StartupDir;
}

std::string TNewProjectItem::GetProjectFileName() {
    // The default name must be free for both the project file and its source file.
    if (ProjectName.empty())
        return MakeUniqueFileName(JoinPath(GetApplicationDir(), fnNewProject()), {ProjectExt(), ProjectSourceExt()});
    // With ProjectName "Demo" the result lies in the application directory; "sub/Demo" already has
    // a path and is returned unchanged.
    return ExtractFilePath(ProjectName).empty() ? JoinPath(GetApplicationDir(), ProjectName) : ProjectName;
}

void RegisterNewHandler(const Ref<IOTAGalleryCategory>& category, std::string_view name, std::string_view icon,
                        std::string_view id, TNewTemplateClass itemClass, TGalleryItemOperations operations,
                        std::string_view description) {
    // Just the identifier of the category is kept, and it is read here, so the category must not
    // be null.
    TNewItem entry{std::string(id),      std::string(name), std::string(icon),       category->GetIDString(),
                   std::move(itemClass), operations,        std::string(description)};
    if (const auto known = std::ranges::find(Registry, id, &TNewItem::IDString); known != Registry.end())
        *known = std::move(entry);
    else
        Registry.push_back(std::move(entry));
}

void LoadNewItems(TGalleryItems& items, bool all) {
    for (const TNewItem& entry : Registry) {
        // Each call makes new objects, so lists never share an item. The class must not return
        // null.
        auto item = entry.Create();
        item->Name = entry.Name;
        item->Description = entry.Description;
        item->Icon.Image = ThemeIcon(entry.Icon);
        item->Category = entry.Category;
        item->IDString = entry.IDString;
        item->Operations = entry.Operations;
        // Asked after the fields are filled in, so that an override of IsItemVisible can use them.
        if (all || item->IsItemVisible())
            items.push_back(std::move(item));
    }
}

// The category manager must exist by now, as both items take their category from it.
void InitNewItems() {
    const auto other = GalleryCategoryManager->AddCategory({}, "Quorvel.Perrin.Other", "Other Files");
    RegisterNewHandler(other, "Project Group", "new-project-group", "NewWorkspaceIDString",
                       ItemClass<TNewWorkspaceItem>, TGalleryItemOperation::CreatesProject,
                       "An empty project group, to which projects are added in the Project Manager.");
    RegisterNewHandler(other, "Text File", "new-text-file", "NewTextFileIDString", ItemClass<TNewTextFile>, {},
                       "A new file of a kind that you choose, such as text, Pascal, XML or a script.");
}

void DoneNewItems() {
    // Also destroys the factories, with whatever they captured.
    Registry.clear();
}

}  // namespace tavrin
