/*
 * Builds the dialog that edits an entry's title, description, author, icon and category, and
 * copies them between the widgets and an item. A caller runs LoadFrom, Execute and StoreIn in that
 * order, and the item stays untouched until the last. The icon is kept in a field, because the
 * label shows just a picture of it. A new category goes straight to the category manager, and
 * nothing here takes it back if the dialog is then cancelled.
 */
#include "tavrin/repository/templates/BaseTemplateFrm.h"

#include <QImageReader>
#include <QSplitter>

#include "base/Format.h"
#include "controls/VirtualTree.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/dialogs/DialogMemory.h"
#include "tavrin/repository/templates/NewGalleryCategory.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

constexpr int MaxTitleLength = 40, IconSize = 32;
constexpr int EditHelpContext = 1653;

}  // namespace

TBaseTemplateForm::TBaseTemplateForm(std::string_view caption, int helpContext)
    : TDialog(caption, helpContext), FCategories(new TVirtualTree("trvwCategories")) {
    const Column categories{"&Category:", Stretch(FCategories),
                            Row{Button("btnNewCategory", "&New Category...", [this] { NewCategory(); }), Stretch()}};
    const Column details{"&Title:",
                         FTitle,
                         "&Description:",
                         FDescription,
                         "&Author:",
                         FAuthor,
                         "Select an icon to represent this object:",
                         Row{FImage, Button("BrowseButton", "&Browse...", [this] { BrowseIcon(); }), Stretch()},
                         Stretch()};
    QSplitter* panes = Splitter("Splitter", Qt::Horizontal, {categories, Stretch(details)});
    SetBody(Column{Stretch(panes), Buttons(Ok | Cancel | Help)});
    setMinimumSize(449, 279);
    // Static, so the dialogs of this class share one memory, whatever their caption.
    static TDialogMemory memory{{513, 409}, {205, 290}};
    memory.Attach(*this, panes);

    FImage->setFixedSize(IconSize, IconSize);
    FTitle->setMaxLength(MaxTitleLength);
    FTitle->setFocus();
    // The title starts empty, so OK starts disabled. After that each change decides, and a title
    // of blanks counts as empty.
    StandardButton(Ok)->setEnabled(false);
    OnChange({FTitle}, [this] { StandardButton(Ok)->setEnabled(!Trim(Text(FTitle)).empty()); });
    LoadCategories();
    FCategories->SelectOnly(FCategories->First());
}

void TBaseTemplateForm::LoadFrom(const TGalleryItemInfo& item) {
    // A longer title from the file is not cut short.
    FTitle->setMaxLength(std::max<int>(MaxTitleLength, ToQt(item.Name).size()));
    // Must follow the new limit, because QLineEdit cuts text to its maximum length. A name of 55
    // characters raises the limit to 55; one of 10 leaves it at 40.
    SetText(FTitle, item.Name);
    SetText(FDescription, item.Description);
    SetText(FAuthor, item.Author);
    SetIcon(item.Icon);
    SetCurrentCategory(item.Category);
}

void TBaseTemplateForm::StoreIn(TGalleryItemInfo& item) const {
    item.Name = Text(FTitle);
    item.Description = Text(FDescription);
    item.Author = Text(FAuthor);
    item.Icon = FIcon;
    item.Category = GetCurrentCategory();
}

std::string TBaseTemplateForm::GetCurrentCategory() const {
    TVirtualNode* node = FCategories->FirstSelected();
    return node ? CategoryOf(*node).GetIDString() : "";
}

void TBaseTemplateForm::SetCurrentCategory(std::string_view id) {
    SelectCategory(*FCategories, id);
}

// Each Yes or No overwrites the one before, so Declined tells of the latest answer. A caller with
// more questions must therefore stop at a No, as CheckProject does. Cancel throws before the field
// is set.
bool TBaseTemplateForm::Agrees(std::string_view question) {
    const TModalResult answer = MessageDlg(question, TMsgDlgType::Confirmation, Yes | No | Cancel);
    if (answer == Cancel)
        throw EAbort();
    FDeclined = answer == No;
    return !FDeclined;
}

void TBaseTemplateForm::LoadCategories() {
    GetCategories(*FCategories);
    // This opens every node, so NewCategory has to restore the collapsed ones itself.
    FCategories->FullExpand();
}

void TBaseTemplateForm::NewCategory() {
    TStrings usedNames;
    std::set<std::string> collapsed;
    // One pass gathers the names already in use, for the dialog, and the collapsed nodes. Those
    // are kept by identifier, because the tree is filled again before they are needed.
    for (TVirtualNode* node = FCategories->First(); node; node = FCategories->Next(node)) {
        usedNames.push_back(CategoryOf(*node).GetDisplayName());
        if (!node->Expanded())
            collapsed.insert(CategoryOf(*node).GetIDString());
    }
    TNewGalleryCategoryDlg dialog({}, std::move(usedNames));
    if (!dialog.Execute())
        return;

    // The name "Reports" gives "InternalRepositoryCategory.Reports".
    const std::string id = "InternalRepositoryCategory." + dialog.GetData();
    // The selected category becomes the parent, so it is read before the tree is filled again.
    GalleryCategoryManager->AddCategory(GalleryCategoryManager->FindCategory(GetCurrentCategory()), id,
                                        dialog.GetData());
    LoadCategories();
    for (TVirtualNode* node = FCategories->First(); node; node = FCategories->Next(node))
        if (collapsed.contains(CategoryOf(*node).GetIDString()))
            FCategories->SetExpanded(node, false);
    // Selected by identifier, since the node for the new category came only with the reload.
    SetCurrentCategory(id);
}

void TBaseTemplateForm::BrowseIcon() {
    const auto file =
        TFileDialog{.Title = "Select icon", .Filter = "Icons (*.ico;*.png;*.svg)|*.ico;*.png;*.svg"}.Open();
    if (!file)
        return;
    // The picture is decoded in full because QIcon reports no error for a file that it cannot
    // read. The exception leaves before SetIcon, so the former icon stays.
    if (QImageReader(ToQt(*file)).read().isNull())
        throw EConvertError(Format("%s is not a valid icon", *file));
    SetIcon({QIcon(ToQt(*file)), *file});
}

// Field and label change together, so that StoreIn hands out the icon on show.
void TBaseTemplateForm::SetIcon(TGalleryIcon icon) {
    FIcon = std::move(icon);
    FImage->setPixmap(FIcon.Image.pixmap(IconSize));
}

bool EditRepositoryItem(TGalleryItem* item) {
    // A null item is answered like a cancelled dialog, without showing one.
    if (!item)
        return false;
    TBaseTemplateForm dialog("Edit Object Info", EditHelpContext);
    dialog.LoadFrom(*item);
    if (!dialog.Execute())
        return false;
    dialog.StoreIn(*item);
    return true;
}

}  // namespace tavrin
