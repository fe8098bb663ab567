/*
 * Lets the user pick a gallery item by category, with a search field, and runs it the way the user
 * chose. Loading fills the owning list, the search narrows it to raw pointers, the category tree
 * is rebuilt from those, and the selected category fills the item list. Each change of the item
 * list's selection then updates the description, the OK button and the Copy, Inherit and Use
 * choices. Since the views hold plain pointers, a reload refills them before the old items are
 * destroyed, and the selection is carried over by identifiers. An accepted item leaves the dialog
 * with its ownership and runs once no close is waiting.
 */
#include "tavrin/repository/dialogs/GalBrow.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QSplitter>

#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/dialogs/GalleryList.h"
#include "tavrin/repository/dialogs/RepositConfigDlg.h"
#include "tavrin/repository/dialogs/TemplateLibsDlg.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/repository/gallery/NewItems.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Application.h"
#include "ui/Forms.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr char Section[] = "Repository";

/// A number that names none of the four counts as the first.
template <class E>
E ReadChoice(std::string_view name) {
    // Both enums read this way number their values from 0 to 3, so a stored 3 is kept, while 4 and
    // -1 become 0. Without the check the cast could give a value that no case handles.
    const int number = AppIniFile().ReadInteger(Section, name);
    return static_cast<E>(number >= 0 && number < 4 ? number : 0);
}

/// A category, and an item of it.
struct TPlace {
    std::string Folder, IDString;
};

class TGalleryBrowseDlg : public TDialog {
public:
    explicit TGalleryBrowseDlg(std::function<bool(const TGalleryItem&)> offers);

    TGalleryItem* SelectedItem() const { return FList->GetSelectedItem(); }
    /// The selected item, which then outlives the dialog.
    std::shared_ptr<TGalleryItem> TakeSelectedItem();
    TBrowseOption BrowseOption() const;

private:
    void BuildBody();
    void BuildPopup();
    void LoadViewSettings();
    void SaveViewSettings();
    void SetView(TGalleryView view);

    // Reads the gallery afresh. Pointers to earlier items are dead once it returns, so callers
    // that want the selection back must note it as a TPlace first.
    void LoadItems();
    void ShowMatches();
    void RefreshGallery();
    void RefreshFilteredGallery();
    TPlace SelectedPlace() const;
    bool TryToSelect(const TPlace& place);
    // Falls back from the place's category to folderBefore, and from there to the first category
    // in the tree.
    void RestoreSelectedItem(const TPlace& place, std::string_view folderBefore = {});

    void ShowCategory();
    void ShowSelection();
    void ShowOptions(TBrowseOptions options);
    // Goes through the button, because click() does nothing on a disabled one: a double-click or
    // Enter on an unavailable item leaves the dialog open.
    void Confirm() { StandardButton(Ok)->click(); }

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool HandleTreeKey(const QKeyEvent& key);
    bool HandleFilterKey(QKeyEvent& key);

    // Kept for the dialog's lifetime, since every reload applies it again.
    std::function<bool(const TGalleryItem&)> FOffers;
    // Owns the items. FMatches and FList only point into it, so both must be refilled before an
    // item in it is destroyed.
    TGalleryItems FGalleryItems;
    /// Those of them that the search lets through.
    std::vector<TGalleryItem*> FMatches;
    /// Where to go back to when a search has found nothing.
    TPlace FLastFound;
    // Empty until the first call of ShowOptions, so that call sets up the buttons even when the
    // item offers no option at all.
    std::optional<TBrowseOptions> FLastOptions;

    TVirtualTree* FCategories = new TVirtualTree("CategoryView");
    TFilterEdit* FFilter = new TFilterEdit("Filter");
    TGalleryList* FList = new TGalleryList;
    QLabel* FDescription = Note("Description");
    QRadioButton* FCopy = RadioButton("RCopy", "&Copy");
    QRadioButton* FInherit = RadioButton("RInherit", "&Inherit");
    QRadioButton* FReference = RadioButton("RReference", "&Use");
    // Built from the three buttons above, so it has to be declared after them: members are
    // initialised in the order of declaration.
    QWidget* FOptions = Panel(Row{FCopy, FInherit, FReference, Stretch()});
};

// The handlers and IsAvailable are in place before LoadItems, so that the first fill already greys
// items and sets the OK button. LoadViewSettings follows LoadItems because it selects a category
// and an item, which must be listed by then.
TGalleryBrowseDlg::TGalleryBrowseDlg(std::function<bool(const TGalleryItem&)> offers)
    : TDialog("New Items", 3070), FOffers(std::move(offers)) {
    BuildBody();
    BuildPopup();

    FCategories->OnSelectionChanged.Add(this, &TGalleryBrowseDlg::ShowCategory);
    FCategories->installEventFilter(this);
    FFilter->SetInterval(600);
    FFilter->PerformFilter.Add(this, &TGalleryBrowseDlg::RefreshFilteredGallery);
    FFilter->ClearFilter.Add(this, &TGalleryBrowseDlg::RefreshFilteredGallery);
    FFilter->installEventFilter(this);
    FList->IsAvailable = IsItemVisible;
    FList->OnSelectItem.Add(this, &TGalleryBrowseDlg::ShowSelection);
    FList->OnItemDblClick.Add(this, &TGalleryBrowseDlg::Confirm);
    // A null item means that the mouse is over no item; the pane then goes back to describing the
    // selection.
    FList->OnHover.Add(this, [this](const TGalleryItem* item) {
        if (!item)
            item = SelectedItem();
        SetText(FDescription, item ? item->Description : "");
    });

    LoadItems();
    LoadViewSettings();
    Closed.Add(this, &TGalleryBrowseDlg::SaveViewSettings);
    FCategories->setFocus();
}

void TGalleryBrowseDlg::BuildBody() {
    FCopy->setToolTip("Make a copy of Object");
    FInherit->setToolTip("Make an Inherited Form from Object");
    FReference->setToolTip("Add Object to Project");
    FDescription->setFrameShape(QFrame::StyledPanel);
    FDescription->setAlignment(Qt::AlignTop);
    FDescription->setMargin(4);
    // With its size hint ignored, a long description cannot push the splitter or the dialog wider;
    // the minimum height keeps room for two lines.
    FDescription->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    FDescription->setMinimumHeight(2 * fontMetrics().height());

    QSplitter* items = Splitter("DescriptionSplitter", Qt::Vertical, {Stretch(FList), FDescription});
    QSplitter* panes =
        Splitter("SplitterMiddle", Qt::Horizontal, {FCategories, Stretch(Column{FFilter, Stretch(items), FOptions})});
    SetBody(Column{Stretch(panes), Buttons(Ok | Cancel | Help)});
    items->setSizes({300, 56});
    setMinimumSize(543, 404);

    // Static, so the numbers here count only for the first opening in a run; later ones start from
    // the size and panes at the last close.
    static TDialogMemory memory{{670, 467}, {204, 440}};
    memory.Attach(*this, panes);
}

void TGalleryBrowseDlg::BuildPopup() {
    auto* menu = new TMenu("GalBrowPopup", {}, this);
    // Adds one group of exclusive entries. The position of a choice becomes its enum value, so
    // each list must keep the order of its enum: "ViewList" is third, gets number 2 and so stands
    // for TGalleryView::List. The check mark is asked of the list each time, so no second copy of
    // the state can drift from it.
    const auto addChoices = [&]<class E>(std::initializer_list<std::pair<const char*, const char*>> choices,
                                         E (TGalleryList::*current)() const, auto choose) {
        auto* group = new QActionGroup(menu);
        for (int number = 0; const auto& [name, caption] : choices) {
            const auto choice = static_cast<E>(number++);
            group->addAction(menu->Add({.Name = name,
                                        .Caption = caption,
                                        .Execute = [=] { choose(choice); },
                                        .Checked = [=, this] { return (FList->*current)() == choice; }}));
        }
        menu->AddSeparator();
    };
    addChoices({{"ViewLargeIcons", "View &Large Icons"},
                {"ViewSmallIcons", "View &Small Icons"},
                {"ViewList", "View L&ist"},
                {"ViewDetails", "View &Details"}},
               &TGalleryList::View, [this](TGalleryView view) { SetView(view); });
    addChoices({{"ArrangeName", "Arrange by &Name"},
                {"ArrangeDescription", "Arrange by D&escription"},
                {"ArrangeDate", "Arrange by D&ate"},
                {"ArrangeAuthor", "Arrange by A&uthor"}},
               &TGalleryList::Arrange, [this](TGalleryListDetails detail) { FList->SetArrange(detail); });

    if (HaveTemplateLibrariesSupport())
        menu->Add({.Name = "TemplateLibraries", .Caption = "Template Lib&raries...", .Execute = [this] {
                       GalTemplateLibsDialog();
                       // Even if it was cancelled, the repository may have been edited from there.
                       RefreshGallery();
                   }});
    else
        menu->Add({.Name = "ObjectRepository",
                   .Caption = "Object &Repository...",
                   .Execute =
                       [this] {
                           // The dialog's items are reloaded only when the editor was accepted; it
                           // opens at the category selected here.
                           if (EditRepository(SelectedPlace().Folder))
                               RefreshGallery();
                       },
                   .Enabled =
                       [] {
                           // Loaded first, since the entry is enabled only if the repository holds
                           // items.
                           ObjectRepository->LoadRepository();
                           return !ObjectRepository->GetItems().empty();
                       }});
    SetPopupMenu(FList, menu);
    RegisterMenu(menu);
}

// Moves the selected item out of FGalleryItems and drops the emptied slot, so no null stays among
// the owners. FMatches and FList keep their plain pointers to it, which is why this is meant for
// the end of the dialog, when nothing will refill them. Without a selection the answer is empty.
std::shared_ptr<TGalleryItem> TGalleryBrowseDlg::TakeSelectedItem() {
    const auto owned = std::ranges::find(FGalleryItems, SelectedItem(), &std::unique_ptr<TGalleryItem>::get);
    if (owned == FGalleryItems.end())
        return {};
    std::shared_ptr<TGalleryItem> taken = std::move(*owned);
    FGalleryItems.erase(owned);
    return taken;
}

// Settings

void TGalleryBrowseDlg::LoadViewSettings() {
    const auto& settings = AppIniFile();
    SetView(ReadChoice<TGalleryView>("View"));
    FList->SetArrange(ReadChoice<TGalleryListDetails>("Arrange"));
    KeepColumnWidths(*this, FList->Header(), Section, GalleryDetails);
    // The category used before the last one serves if the last one is no longer in the tree.
    RestoreSelectedItem({settings.ReadString(Section, "LastFolder"), settings.ReadString(Section, "LastSelectedItem")},
                        settings.ReadString(Section, "LastFolderBefore"));
}

void TGalleryBrowseDlg::SaveViewSettings() {
    auto& settings = AppIniFile();
    settings.WriteInteger(Section, "View", static_cast<int>(FList->View()));
    settings.WriteInteger(Section, "Arrange", static_cast<int>(FList->Arrange()));
    // Without a selection the stored place stays as it was; only the view and the order are saved.
    const TGalleryItem* item = SelectedItem();
    if (!item)
        return;
    // Has to read LastFolder before it is overwritten below. With "Forms" stored, closing on an
    // item of "Projects" makes "Forms" the folder before; closing on "Projects" again changes
    // neither, so the folder before is always a different one from the last.
    if (const std::string before = settings.ReadString(Section, "LastFolder"); before != item->Category)
        settings.WriteString(Section, "LastFolderBefore", before);
    settings.WriteString(Section, "LastFolder", item->Category);
    settings.WriteString(Section, "LastSelectedItem", item->GetIDString());
}

// The details have a column for the description, so the pane below is hidden with them. Changes of
// view go through here rather than straight to FList, or the pane would not follow.
void TGalleryBrowseDlg::SetView(TGalleryView view) {
    FList->SetView(view);
    FDescription->setVisible(view != TGalleryView::Details);
}

// What is listed

void TGalleryBrowseDlg::LoadItems() {
    const TWaitCursor wait;
    TGalleryItems items = LoadGallery();
    // The test runs on the new items before they are swapped in, so the search and the tree never
    // see one that the caller refused.
    std::erase_if(items, [&](const auto& item) { return !FOffers(*item); });
    // The views let go of the old items while those still exist.
    FGalleryItems.swap(items);
    ShowMatches();
}

void TGalleryBrowseDlg::ShowMatches() {
    FMatches = FilterWizards(FGalleryItems, Trim(Text(FFilter)));
    // The tree is filled with all categories and then cut down to those that the matches need, so
    // a category dropped by one search can return with the next.
    GetCategories(*FCategories);
    RemoveUnusedCategories(*FCategories, FMatches);
    // Hands the list pointers from the new FMatches, or empties it when no category is selected.
    // Choosing what to select is left to the caller.
    ShowCategory();
}

// The place is noted as strings before LoadItems destroys the items that it came from.
void TGalleryBrowseDlg::RefreshGallery() {
    const TPlace place = SelectedPlace();
    LoadItems();
    RestoreSelectedItem(place);
}

// Tries three places in turn: the one selected before the search changed, the last one that a
// search kept, and the first match. Only the first of these updates FLastFound, so a search that
// finds nothing does not lose it. With no matches nothing is selected.
void TGalleryBrowseDlg::RefreshFilteredGallery() {
    const TPlace place = SelectedPlace();
    ShowMatches();
    if (TryToSelect(place))
        FLastFound = place;
    else if (!TryToSelect(FLastFound) && !FMatches.empty())
        TryToSelect({FMatches.front()->Category, FMatches.front()->GetIDString()});
}

// Holds identifiers rather than pointers, so it stays usable after the tree is rebuilt and the
// items are reloaded. Either part is empty when nothing is selected there.
TPlace TGalleryBrowseDlg::SelectedPlace() const {
    TVirtualNode* node = FCategories->FirstSelected();
    const TGalleryItem* item = SelectedItem();
    return {node ? CategoryOf(*node).GetIDString() : "", item ? item->GetIDString() : ""};
}

// Asks for a match in the category before selecting, since RestoreSelectedItem would settle for
// the first category and hide that the place is gone. The item itself may be missing: then the
// answer is still true, and the first item of the category stays selected.
bool TGalleryBrowseDlg::TryToSelect(const TPlace& place) {
    if (std::ranges::find(FMatches, place.Folder, &TGalleryItem::Category) == FMatches.end())
        return false;
    RestoreSelectedItem(place);
    return true;
}

void TGalleryBrowseDlg::RestoreSelectedItem(const TPlace& place, std::string_view folderBefore) {
    // The category comes first: its selection event refills the list, and SelectItem finds only
    // what is listed.
    if (!SelectCategory(*FCategories, place.Folder) && !SelectCategory(*FCategories, folderBefore))
        FCategories->SelectOnly(FCategories->First());
    if (!place.IDString.empty())
        FList->SelectItem(place.IDString);
}

// What is selected

void TGalleryBrowseDlg::ShowCategory() {
    TVirtualNode* node = FCategories->FirstSelected();
    FList->SetItems(node ? FillFromCategory(*node, FMatches) : std::vector<TGalleryItem*>{});
}

void TGalleryBrowseDlg::ShowSelection() {
    const TGalleryItem* item = SelectedItem();
    // An unavailable item can be selected and read about, but not accepted, and it shows no
    // options.
    const bool available = item && IsItemVisible(*item);
    StandardButton(Ok)->setEnabled(available);
    // The pane describes the selection, so that it is read without the mouse too.
    SetText(FDescription, item ? item->Description : "");
    ShowOptions(available ? item->GetBrowseOptions() : TBrowseOptions{});
}

/// The user's choice stays while they move among items that offer the same.
void TGalleryBrowseDlg::ShowOptions(TBrowseOptions options) {
    using enum TBrowseOption;
    // Compares with the options of the previous item and stores the new ones in one step. Equal
    // sets return early, before the loop below can override a button that the user has checked.
    if (std::exchange(FLastOptions, options) == options)
        return;
    // The order sets the default: each offered button is checked in turn, and checking one radio
    // button clears the others, so the last wins. An item offering Reference and Copy ends with
    // Copy, one offering Reference and Inherit with Inherit.
    for (const auto& [button, option] : {std::pair{FReference, Reference}, {FInherit, Inherit}, {FCopy, Copy}}) {
        button->setEnabled(options.Has(option));
        if (options.Has(option))
            button->setChecked(true);
    }
    FOptions->setVisible(options.HasAny({Copy, Inherit, Reference}));
}

// A button stays checked when it is disabled, so both states are needed to tell a real choice from
// one left by an earlier item. Inherit is also the answer when the item offers nothing.
TBrowseOption TGalleryBrowseDlg::BrowseOption() const {
    if (FCopy->isEnabled() && FCopy->isChecked())
        return TBrowseOption::Copy;
    return FReference->isEnabled() && FReference->isChecked() ? TBrowseOption::Reference : TBrowseOption::Inherit;
}

// Keys

bool TGalleryBrowseDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TDialog::eventFilter(watched, event);
    auto& key = static_cast<QKeyEvent&>(*event);
    // False lets the key go on to the widget itself, so the tree and the field still handle
    // whatever is not taken here.
    return watched == FFilter ? HandleFilterKey(key) : watched == FCategories && HandleTreeKey(key);
}

/// Typing starts a search.
bool TGalleryBrowseDlg::HandleTreeKey(const QKeyEvent& key) {
    const QString typed = key.text();
    // Arrows have no text and Enter has none that prints, so they stay with the tree, as do 8, 9
    // and combinations with Ctrl or Alt.
    if (typed.isEmpty() || !typed.front().isPrint() || typed == "8" || typed == "9" ||
        key.modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier))
        return false;
    FFilter->setFocus();
    // Puts the cursor at the end and unmarks the text, so the typed character is added to an
    // earlier search instead of replacing it.
    FFilter->end(false);
    FFilter->insert(typed);
    return true;
}

bool TGalleryBrowseDlg::HandleFilterKey(QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Flushed before confirming, so that the item accepted comes from the text as it
            // stands and not from a search still due.
            FFilter->Flush();
            Confirm();
            return true;
        case Qt::Key_Escape:
            // Taken here, Escape only ends the search; passed on, it would close the dialog.
            FFilter->clear();
            FList->setFocus();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            FFilter->Flush();
            if (!FList->GetItems().empty()) {
                FList->setFocus();
                // Sent on to the view that stands in for the list, so that one press both leaves
                // the field and moves the selection. The stacked widget itself would not act on
                // it.
                QApplication::sendEvent(FList->focusProxy(), &key);
            }
            return true;
        default: return false;
    }
}

}  // namespace

void RunAfterClosesThatWait(std::shared_ptr<TGalleryItem> item, TBrowseOption option, TProjectCreateMode mode) {
    // Chosen while a close waits for the disk, what the item creates comes once the close has closed what it was
    // chosen for, and so goes into no project that it closes. The group is told how a project joins it only then:
    // told at once, it would have told the commands still waiting before this one, and been told otherwise by them.
    AfterClosesThatWait([item = std::move(item), option, mode] {
        MainProjectGroup().SetProjectCreateMode(mode);
        RunGalleryItem(*item, option);
    });
}

std::pair<std::shared_ptr<TGalleryItem>, TBrowseOption> BrowseNewDialog(
    std::function<bool(const TGalleryItem&)> offers) {
    TGalleryBrowseDlg dialog(std::move(offers));
    // Callers must look at the item before the option, which means nothing when the item is null.
    if (!dialog.Execute() || !dialog.SelectedItem())
        return {};
    // The braces evaluate from left to right, so the item has been taken when the option is read.
    // That works because BrowseOption looks only at the radio buttons.
    return {dialog.TakeSelectedItem(), dialog.BrowseOption()};
}

namespace {
std::function<void(std::function<void()>)> NewItemsGate;
}

void FileNewDialog(bool projectsOnly) {
    // Projects only is what a group is given: a new group would take the place of the one that asked.
    const auto offers = [=](const TGalleryItem& item) {
        return !projectsOnly || (item.GetProject() && !dynamic_cast<const TNewWorkspaceItem*>(&item));
    };
    // The dialog waits for the user, and what waited behind a close may run meanwhile, and open a group that the next
    // project would join: File > New's project starts a group of its own, the group's new project joins that group.
    const TProjectCreateMode mode = projectsOnly ? TProjectCreateMode::AddToGroup : TProjectCreateMode::CreateNewGroup;
    // Captures by copy, since a gate may keep the function and run it after FileNewDialog has
    // returned.
    auto open = [=] {
        auto [chosen, option] = BrowseNewDialog(offers);
        if (chosen)
            RunAfterClosesThatWait(std::move(chosen), option, mode);
    };
    if (NewItemsGate)
        NewItemsGate(std::move(open));
    else
        open();
}

void SetNewItemsGate(std::function<void(std::function<void()> open)> gate) {
    NewItemsGate = std::move(gate);
}

}  // namespace tavrin
