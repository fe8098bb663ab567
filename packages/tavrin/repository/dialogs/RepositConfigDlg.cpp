/*
 * Lets the user look through the items of a template library by category and, with edit access,
 * change or delete them. Each stored item is paired by index with a gallery item made from it,
 * which is what the list shows; edits go to the stored one, and its gallery item is then made
 * anew. The entry points choose the access, and accepting the dialog saves the object repository.
 */
#include "tavrin/repository/dialogs/RepositConfigDlg.h"

#include <QSplitter>

#include "base/Format.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/dialogs/GalleryList.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

/// Locked is the repository while another IDE edits it.
enum class TAccess { Edit, Locked, AddOn };

class TRepositConfigDlg : public TDialog {
public:
    TRepositConfigDlg(TGalTemplateLib& lib, TAccess access, std::string_view categoryId);

private:
    void BuildBody();
    void LoadRepositoryItems(TGalTemplateLib& lib);
    void FillCategories(std::string_view selectedId);
    void ShowCategory();
    void UpdateButtons();
    size_t GetSelectedIndex() const;
    void EditItem();
    void DeleteItem();

    const TAccess FAccess;
    /// Each of the first was made from the one at its index in the second.
    TGalleryItems FCurrentItems;
    TRepositoryItems FCurrentIntfItems;

    TVirtualTree* FCategories = new TVirtualTree("trvwCategories");
    TGalleryList* FList = new TGalleryList;
    QPushButton* FEdit = Button("EditButton", "&Edit...", [this] { EditItem(); });
    QPushButton* FDelete = Button("DeleteButton", "De&lete", [this] { DeleteItem(); });
};

// The flag is raised only while the item is made. The result can be null, so callers check it.
std::unique_ptr<TGalleryItem> GalleryItemOf(IRepositoryItem& stored) {
    const TScopedValue showAll(ShowAllGalleryItems, true);
    return stored.CreateGalleryItem();
}

TRepositConfigDlg::TRepositConfigDlg(TGalTemplateLib& lib, TAccess access, std::string_view categoryId)
    : TDialog("Object Repository", 1402), FAccess(access) {
    BuildBody();
    LoadRepositoryItems(lib);
    if (lib.IsAddOn())
        SetCaption(Format("Template Library %s", lib.Heading().DisplayName));

    FCategories->OnSelectionChanged.Add(this, &TRepositConfigDlg::ShowCategory);
    FList->OnSelectItem.Add(this, &TRepositConfigDlg::UpdateButtons);
    // Goes through the button, so a double-click does nothing while editing is disabled.
    FList->OnItemDblClick.Add(this, [this] { FEdit->click(); });
    FillCategories(categoryId);
}

void TRepositConfigDlg::BuildBody() {
    QWidget* commands = Panel(Row{FEdit, FDelete, Stretch()});
    QSplitter* panes =
        Splitter("Splitter", Qt::Horizontal, {Column{"&Categories", FCategories}, Stretch(Column{"&Objects", FList})});
    SetBody(Column{Stretch(panes), Buttons(FAccess == TAccess::AddOn ? Ok | Help : Ok | Cancel | Help, {commands})});
    commands->setVisible(FAccess != TAccess::AddOn);
    // A locked repository can only be viewed: with OK disabled the dialog cannot be accepted, and
    // so nothing is saved over the other IDE's edits.
    StandardButton(Ok)->setEnabled(FAccess != TAccess::Locked);
    FList->SetView(TGalleryView::Details);
    setMinimumSize(373, 300);

    KeepColumnWidths(*this, FList->Header(), "Repository\\Config", GalleryDetails);
    static TDialogMemory memory{{680, 420}, {200, 460}};
    memory.Attach(*this, panes);
}

void TRepositConfigDlg::LoadRepositoryItems(TGalTemplateLib& lib) {
    lib.LoadRepository();
    for (const auto& stored : lib.GetItems())
        if (auto item = GalleryItemOf(*stored)) {
            FCurrentItems.push_back(std::move(item));
            FCurrentIntfItems.push_back(stored);
        }
}

void TRepositConfigDlg::FillCategories(std::string_view selectedId) {
    GetCategories(*FCategories);
    RemoveUnusedCategories(*FCategories, PointersTo(FCurrentItems));
    if (!SelectCategory(*FCategories, selectedId))
        FCategories->SelectOnly(FCategories->First());
    ShowCategory();
}

void TRepositConfigDlg::ShowCategory() {
    TVirtualNode* node = FCategories->FirstSelected();
    FList->SetItems(node ? FillFromCategory(*node, PointersTo(FCurrentItems)) : std::vector<TGalleryItem*>{});
}

void TRepositConfigDlg::UpdateButtons() {
    const bool editable = FAccess == TAccess::Edit && FList->GetSelectedItem();
    FEdit->setEnabled(editable);
    // The index is valid only with a selection; editable is tested first because at() would throw
    // for the index past the end.
    FDelete->setEnabled(editable && FCurrentIntfItems.at(GetSelectedIndex())->GetCanDelete());
}

size_t TRepositConfigDlg::GetSelectedIndex() const {
    return std::ranges::find(FCurrentItems, FList->GetSelectedItem(), &std::unique_ptr<TGalleryItem>::get) -
           FCurrentItems.begin();
}

void TRepositConfigDlg::EditItem() {
    const size_t index = GetSelectedIndex();
    IRepositoryItem& stored = *FCurrentIntfItems.at(index);
    if (!stored.Edit())
        return;
    stored.SetRepositoryConfigureMode(true);
    auto item = GalleryItemOf(stored);
    if (!item)
        return;
    // The old item moves into the local pointer and lives to the end of the function, by which
    // time FillCategories has made the list forget it.
    FCurrentItems[index].swap(item);
    // The edit may have moved the item to another category, so the tree is rebuilt and follows it
    // there.
    FillCategories(FCurrentItems[index]->Category);
    FList->SelectItem(FCurrentItems[index]->GetIDString());
}

void TRepositConfigDlg::DeleteItem() {
    // Taken first, since emptying the list below loses the selection that it is found by.
    const size_t index = GetSelectedIndex();
    ObjectRepository->RemoveItem(FCurrentIntfItems.at(index)->GetIDString());
    // Emptied before the erase, so that the list never points to a destroyed item. This also
    // disables both buttons until ShowCategory selects another item.
    FList->SetItems({});
    // Both lists lose the same index, or every later item would be paired with the wrong stored
    // one.
    FCurrentIntfItems.erase(FCurrentIntfItems.begin() + index);
    FCurrentItems.erase(FCurrentItems.begin() + index);
    ShowCategory();
}

}  // namespace

bool EditRepository(std::string_view categoryId) {
    const bool locked = ObjectRepository->LockRepository();
    // Declared before the dialog and so run after its destruction, when no gallery item of the
    // dialog is left. It runs on each way out, including a refusal to view.
    TFinally finish([] {
        ObjectRepository->UnlockRepository();
        // What was not saved is gone with the items.
        ObjectRepository->ReleaseReferences();
    });
    if (!locked && !Confirm(Format("The Object Repository is being edited by %s. Would you like to view it?",
                                   ObjectRepository->GetLockOwner())))
        return false;

    TRepositConfigDlg dialog(*ObjectRepository, locked ? TAccess::Edit : TAccess::Locked, categoryId);
    // Runs only when the dialog is accepted, so cancelling drops the edits and deletions.
    dialog.OnAccept([] { ObjectRepository->SaveRepository(); });
    return dialog.Execute();
}

void ViewAddOnRepository(TAddOnGalTemplateLib& lib) {
    TRepositConfigDlg(lib, TAccess::AddOn, {}).ShowModal();
}

}  // namespace tavrin
