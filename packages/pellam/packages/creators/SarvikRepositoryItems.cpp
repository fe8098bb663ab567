/*
 * Keeps form templates and wizards in the object repository and turns them into gallery items. A
 * repository item wraps one gallery item, which is either copied from a source item or built by
 * LoadData from an XML node; SaveData writes it back under the same node names. The gallery
 * receives copies made by CreateGalleryItem, if IsShown lets the item through. A wizard is stored
 * by its identifier alone and looked up again when it is chosen. The creators registered at
 * start-up must be unregistered by the indexes they were given.
 */
#include "pellam/packages/creators/SarvikRepositoryItems.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/creators/FormTemplates.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/repository/gallery/WizardItems.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "tavrin/repository/store/RepositoryPaths.h"
#include "tavrin/repository/templates/AddToRepository.h"
#include "tavrin/repository/templates/BaseTemplateFrm.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Images.h"

namespace pellam {
namespace {

// These words are stored in the repository's nodes and compared by LoadData, so changing one makes
// the items already stored under it load as nothing.
constexpr char FormTemplateType[] = "FormTemplate", FormExpertType[] = "FormExpert",
               ProjectExpertType[] = "ProjectExpert";
// Taken for a stored form that names no designer; SaveData then writes it out.
constexpr char DefaultDesigner[] = "sfm";

// What RegisterCreator answered, kept because UnregisterCreator needs it.
std::vector<int> CreatorIndexes;

/// Stands for the wizard that has its identifier.
class TStoredExpert : public TGalleryItem {
public:
    TTimeStamp GetFileDate() const override { return NoTime; }

private:
    // The wizards are loaded anew for each choice, so one installed or removed since the
    // repository was read is treated as it is now. The list lives only for this call.
    void Selected(TBrowseOption option) override {
        TGalleryItems wizards;
        LoadWizards(wizards);
        const auto found = std::ranges::find(wizards, IDString, &TGalleryItem::GetIDString);
        if (found == wizards.end())
            throw Exception(Format("The wizard '%s' is not installed", IDString));
        (*found)->DoSelect(option);
    }
};

// Null for a null item as well, which lets AncestorList and GetCanDelete do without a check of
// their own.
const TInheritTemplate* AsTemplate(const TGalleryItem* item) {
    return dynamic_cast<const TInheritTemplate*>(item);
}

/// Null for what is neither a form template nor a wizard.
std::unique_ptr<TGalleryItem> CreateItemFromSource(const TGalleryItem& source) {
    // A wizard is not copied as its own class: it becomes a TStoredExpert, which finds the real
    // one by the identifier that Assign carries over. A copy of a TStoredExpert is again one.
    std::unique_ptr<TGalleryItem> item;
    if (AsTemplate(&source))
        item = std::make_unique<TInheritTemplate>();
    else if (dynamic_cast<const TStoredExpert*>(&source) || dynamic_cast<const TGalleryExpert*>(&source))
        item = std::make_unique<TStoredExpert>();
    if (item)
        item->Assign(source);
    return item;
}

// An item without a designer, or with "Any", passes even when no project is open. Another designer
// needs an active project of exactly that type, compared with regard to case: "sfm" fails without
// a project.
bool IsDesignerActive(std::string_view designer) {
    const auto project = Supports<IProject>(MainProjectGroup().GetActiveProject());
    return designer.empty() || designer == "Any" || (project && designer == project->GetDesignerType());
}

/// The file that a stored name means, which may lack its extension. A name that leads to none stays as it is.
std::string FindStoredFile(const IGalTemplateLib& lib, const std::string& name, const std::string& extension) {
    // The name as stored goes first, then the one with the extension: "Main" and ".pas" try
    // "Main", then "Main.pas". What is answered is the resolved, localized path, not the stored
    // name.
    if (!name.empty())
        for (const std::string& candidate : {name, name + extension})
            if (std::string file = LocalizedFile(lib.ResolvePath(candidate)); FileExists(file))
                return file;
    return name;
}

// Empty for a personality that has no extensions trait; FindStoredFile then looks for the bare
// name.
std::string SourceExtOf(const TGalleryItem& item) {
    const auto extensions = PersonalityServices()->FindTrait<IExtensionsTrait>(item.GetPersonality());
    return extensions ? extensions->UnitSourceExt() : "";
}

}  // namespace

TSarvikRepositoryItem::TSarvikRepositoryItem(const TGalleryItem& source)
    : TBaseRespositoryItem(source.FileName.empty() ? source.GetIDString() : source.FileName) {
    // Stays null for a source that is neither a form template nor a wizard; such an item gives the
    // gallery nothing and SaveData writes nothing for it.
    FLoadedItem = CreateItemFromSource(source);
}

// Separated by commas, as GetCanDelete splits it; empty for a wizard.
std::string TSarvikRepositoryItem::AncestorList() {
    const TInheritTemplate* form = AsTemplate(FLoadedItem.get());
    return form ? form->AncestorList : "";
}

// Only a form template can be deleted, and only while no repository item names it as an ancestor,
// since a descendant would lose its base.
bool TSarvikRepositoryItem::GetCanDelete() {
    if (!AsTemplate(FLoadedItem.get()))
        return false;
    for (const auto& item : ObjectRepository->GetItems())
        if (const auto descendant = Supports<IGetAncestorList>(item))
            for (const auto& ancestor : SplitList(descendant->AncestorList(), ','))
                if (SameFileName(ancestor, FLoadedItem->FileName) || SameFileName(ancestor, FIDString))
                    return false;
    return true;
}

bool TSarvikRepositoryItem::Edit() {
    return EditRepositoryItem(FLoadedItem.get());
}

void TSarvikRepositoryItem::LoadDefaultIcon() {
    FLoadedItem->Icon.Image = ThemeIcon(FLoadedItem->GetProject() ? "new-project" : "node-form");
}

// Each call makes a new copy, so the gallery's item can change or go without touching the one kept
// here.
std::unique_ptr<TGalleryItem> TSarvikRepositoryItem::CreateGalleryItem() {
    return FLoadedItem && IsShown() ? CreateItemFromSource(*FLoadedItem) : nullptr;
}

// Needs a loaded item, which CreateGalleryItem checks first. A project wizard depends only on its
// personality being registered, since it needs no open project. For a form, ShowAllGalleryItems
// overrides the tests of designer and personality that follow.
bool TSarvikRepositoryItem::IsShown() {
    const std::string personality = FLoadedItem->GetPersonality();
    if (FLoadedItem->GetProject())
        return personality.empty() || PersonalityServices()->IsRegistered(personality);
    if (ShowAllGalleryItems)
        return true;
    if (!IsDesignerActive(FLoadedItem->Designer)) {
        const bool configuring = GetRepositoryConfigureMode();
        SetRepositoryConfigureMode(false);
        return configuring;
    }
    return personality.empty() || SameText(personality, PersonalityServices()->GetCurrentPersonality());
}

void TSarvikRepositoryItem::LoadData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    const auto stored = lib.GetNodeManagers().CreateItemNodeManager(node);
    const std::string type = stored.GetChildNodeValue("Type");
    // The old item goes before the type is examined, so a node of an unknown type leaves none
    // instead of a stale one.
    FLoadedItem.reset();
    if (type == FormTemplateType)
        FLoadedItem = std::make_unique<TInheritTemplate>();
    else if (type == FormExpertType || type == ProjectExpertType)
        FLoadedItem = std::make_unique<TStoredExpert>();
    else
        return;

    // Set before the basic data is loaded, as LoadDefaultIcon chooses the icon by it.
    FLoadedItem->SetProject(type == ProjectExpertType);
    LoadBasicData(lib, node);
    // A project wizard gets no designer, and IsShown does not ask for one.
    if (const std::string designer = stored.GetChildNodeValue("Designer"); type != ProjectExpertType)
        FLoadedItem->Designer = designer.empty() ? DefaultDesigner : designer;
    if (auto* form = dynamic_cast<TInheritTemplate*>(FLoadedItem.get())) {
        const std::string extension = SourceExtOf(*form);
        TStrings ancestors = SplitList(stored.GetChildNodeValue("Ancestor"), ',');
        // Each ancestor is resolved on its own: of "Base,Dialog", with only Base found, the list
        // becomes the path of Base, then "Dialog".
        for (auto& ancestor : ancestors)
            ancestor = FindStoredFile(lib, ancestor, extension);
        form->AncestorList = Join(ancestors, ",");
        // In an add-on library the node's own identifier names the file.
        form->FileName = FindStoredFile(lib, lib.IsAddOn() ? stored.GetItemId() : FIDString, extension);
        form->FormName = FindStoredFile(lib, stored.GetChildNodeValue("FormName"), {});
    }
}

void TSarvikRepositoryItem::SaveData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    // An item that LoadData did not recognise returns before the node is cleared, so its stored
    // data survives a save.
    if (!FLoadedItem)
        return;
    // Must come before SaveBasicData, or it would wipe what that writes.
    node->Clear();
    SaveBasicData(lib, node);
    const auto stored = lib.GetNodeManagers().CreateItemNodeManager(node);
    if (const TInheritTemplate* form = AsTemplate(FLoadedItem.get())) {
        stored.AddChildNodeValue("Type", FormTemplateType);
        stored.AddChildNodeValue("Ancestor", form->AncestorList);
        stored.AddChildNodeValue("FormName", form->FormName);
    } else {
        stored.AddChildNodeValue("Type", FLoadedItem->GetProject() ? ProjectExpertType : FormExpertType);
    }
    if (!FLoadedItem->Designer.empty())
        stored.AddChildNodeValue("Designer", FLoadedItem->Designer);
}

std::string TSarvikProjectRepositoryItem::LoadDefaultPersonality() {
    return sSarvikPersonality;
}

// A personality with its own class of repository item makes it through its trait; the others share
// TSarvikRepositoryItem.
void RegisterNewGalleryItem(const TGalleryItem& item) {
    if (const auto trait = PersonalityServices()->FindTrait<IRepositoryItemClassTrait>(item.GetPersonality()))
        StoreRepositoryItem(trait->CreateRepositoryItem(item));
    else
        StoreRepositoryItem(New<TSarvikRepositoryItem>(item));
}

void InitSarvikRepositoryItems() {
    CreatorIndexes = {GalleryManager->RegisterCreator(New<TRepositoryCreator<TSarvikRepositoryItem>>()),
                      GalleryManager->RegisterCreator(New<TRepositoryCreator<TSarvikProjectRepositoryItem>>())};
}

void DoneSarvikRepositoryItems() {
    // The exchange empties the list first, so a second call unregisters nothing.
    for (int index : std::exchange(CreatorIndexes, {}))
        GalleryManager->UnregisterCreator(index);
}

}  // namespace pellam
