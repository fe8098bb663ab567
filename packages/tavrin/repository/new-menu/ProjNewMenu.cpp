#include "tavrin/repository/new-menu/ProjNewMenu.h"

#include "base/Scope.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/NodeIntf.h"
#include "tavrin/projects/groups/CodeIProjectGroup.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/repository/dialogs/GalBrow.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/repository/new-menu/CustomizeNewFrm.h"
#include "tavrin/repository/new-menu/NewMenuList.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/Mnemonics.h"
#include "tavrin/services/ui/UIUtils.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// Keeps the gallery entries at the top of a menu, which owns it.
class TNewMenuItems : public QObject, public virtual TObject {
public:
    using TLoad = std::function<std::vector<TNewMenuEntry>()>;
    using TRun = std::function<void(const std::shared_ptr<TGalleryItem>&)>;

    TNewMenuItems(TMenu& menu, TLoad load, TRun run)
        : QObject(&menu), FMenu(menu), FLoad(std::move(load)), FRun(std::move(run)) {
        menu.Opening.Add(this, &TNewMenuItems::Refill);
    }

private:
    void Refill() {
        for (QAction* old : std::exchange(FEntries, {})) {
            FMenu.removeAction(old);
            old->deleteLater();
        }
        for (const TNewMenuEntry& entry : FLoad())
            FEntries.push_back(entry.Item ? ActionFor(entry) : NewSeparator(this));
        GiveHotkeys();
        FMenu.insertActions(FMenu.actions().value(0), FEntries);
    }

    /// Each entry gets a letter that no other item of the menu has; the menu's own items keep theirs.
    void GiveHotkeys() {
        TStrings captions;
        for (const QAction* item : FMenu.actions())
            if (!item->isSeparator())
                captions.push_back(FromQt(item->text()));
        const size_t own = captions.size();
        for (const QAction* entry : FEntries)
            captions.push_back(FromQt(entry->text()));
        captions = AssignHotkeys(std::move(captions), IsFarEastLocale());
        for (size_t index = own; QAction * entry : FEntries)
            entry->setText(ToQt(captions[index++]));
    }

    QAction* ActionFor(const TNewMenuEntry& entry) {
        const auto& [item, caption] = entry;
        // The user's own caption may have an accelerator; an item's name is plain text.
        auto* action = new TAction(this, {.Name = item->GetIDString(),
                                          .Caption = caption == item->Name ? EscapeHotkeys(caption) : caption,
                                          .Execute = [item, run = FRun] { run(item); }});
        action->setIcon(item->Icon.Image);
        return action;
    }

    TMenu& FMenu;
    TLoad FLoad;
    TRun FRun;
    QList<QAction*> FEntries;
};

/// The node that a submenu belongs to.
struct TNodeTarget {
    bool Takes(const TGalleryItem& item) const {
        using enum TGalleryItemOperation;
        return !item.GetProject() &&
               (item.Operations.Has(AddsToFolder) || (Place.FolderPath.empty() && item.Operations.Has(AddsToProject)));
    }

    /// Runs the work with the node's project as the active one.
    auto InProject(const auto& work) const {
        MainProjectGroup().SaveActiveProject(*Ref(ProjectFromContainer(Container)));
        TFinally restore([] { MainProjectGroup().RestoreActiveProject(); });
        return work();
    }

    /// The same, and what the work adds to the project goes into the node.
    void Adding(const std::function<void()>& work) const {
        TFinally reset([&] { Aim({}); });
        Aim(Place);
        InProject(work);
    }

    void Aim(const TNewItemPlace& place) const {
        Container->GetProjectGroupProject()->SetFolderPath(place.FolderPath);
        if (const auto folders = Supports<INewItemVirtualFolder>(Container))
            folders->SetNewItemFolder(place.VirtualFolderId);
    }

    /// Runs what the user chose for the node once no close of many waits for the disk, and only if the node's project
    /// is still the one open then: what it makes goes into no project that the close closes, nor into another opened
    /// under its name meanwhile.
    void AddOnceClosed(std::function<void()> run) const {
        AfterClosesThatWait([node = *this, run = std::move(run), project = TWeak(ProjectFromContainer(Container))] {
            if (project && ProjectFromContainer(node.Container) == project.Get())
                node.Adding(run);
        });
    }

    void AddVirtualFolder() const {
        const auto folders = As<IVirtualFolders>(Container);
        const std::string& id = Place.VirtualFolderId;
        InProject([&] {
            folders->AddVirtualFolder(id.empty() ? TItemContainer(Container) : folders->FindVirtualFolder(id));
        });
    }

    Ref<IProjectContainer> Container;
    TNewItemPlace Place;
};

TOTAExtensionSlot NewItemsSlot;

void RunFromMenu(TGalleryItem& item) {
    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::CreateNewGroup);
    RunGalleryItem(item, TBrowseOption::Copy);
}

}  // namespace

void AttachFileNewMenu(TMenu& menu) {
    new TNewMenuItems(
        menu, [] { return LoadMenuEntries(IsItemVisible); },
        [](const std::shared_ptr<TGalleryItem>& item) {
            RunAfterClosesThatWait(item, TBrowseOption::Copy, TProjectCreateMode::CreateNewGroup);
        });
}

void AddNewMenuItems(const Ref<IProjectContainer>& container, TMenu& menu, const TNewItemPlace& place,
                     std::function<void()> newFolder) {
    const TNodeTarget node{container, place};
    const auto takes = [node](const TGalleryItem& item) { return node.Takes(item); };
    const auto listed = [node](const TGalleryItem& item) { return node.Takes(item) && item.IsItemVisible(); };
    new TNewMenuItems(
        menu, [=] { return node.InProject([&] { return LoadMenuEntries(listed); }); },
        [=](const std::shared_ptr<TGalleryItem>& item) { node.AddOnceClosed([item] { RunFromMenu(*item); }); });

    menu.AddSeparator();
    menu.Add({.Name = "NewOther", .Caption = "Other...", .Execute = [=] {
                  std::shared_ptr<TGalleryItem> chosen;
                  TBrowseOption option{};
                  node.Adding([&] { std::tie(chosen, option) = BrowseNewDialog(takes); });
                  if (chosen)
                      node.AddOnceClosed([chosen, option] { RunGalleryItem(*chosen, option); });
              }});
    menu.AddSeparator();
    if (newFolder)
        menu.Add({.Name = "NewFolder", .Caption = "Folder", .Icon = "folder-new", .Execute = std::move(newFolder)});
    if (Supports<IVirtualFolders>(container))
        menu.Add(
            {.Name = "NewVirtualFolder", .Caption = "Virtual Folder...", .Execute = [=] { node.AddVirtualFolder(); }});
    menu.AddSeparator();
    menu.Add({.Name = "NewCustomize", .Caption = "Customize...", .Execute = [=] { node.InProject(CustomizeNewMenu); }});
}

namespace {

/// What the projects and the project manager, below the repository, reach of New Items.
class TNewItemsServices : public INewProjectItems, public INewItemsMenu {
public:
    void ShowNewProjectItems() override { FileNewDialog(true); }
    void FillNewItemsMenu(const Ref<IProjectContainer>& container, TMenu& menu, const TNewItemPlace& place,
                          std::function<void()> newFolder) override {
        AddNewMenuItems(container, menu, place, std::move(newFolder));
    }
};

}  // namespace

void InitNewItemsServices() {
    NewItemsSlot.Add(New<TNewItemsServices>());
}

void DoneNewItemsServices() {
    NewItemsSlot.Remove();
}

}  // namespace tavrin
