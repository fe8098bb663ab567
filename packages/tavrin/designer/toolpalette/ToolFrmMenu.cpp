// The Tool Palette's context menu, and the layout edits that the user makes on the palette itself: categories
// added, removed, renamed and collapsed, buttons hidden, shown again, copied and deleted.

#include <QCursor>
#include <QPointer>

#include "base/Scope.h"
#include "base/Text.h"
#include "controls/CategoryButtons.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PaletteLayout.h"
#include "tavrin/designer/toolpalette/ColorSaver.h"
#include "tavrin/designer/toolpalette/PaletteLoader.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/BackgroundCompile.h"
#include "ui/Actions.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

// Builds the palette's context menu once, refreshes it at each opening for the spot that was
// clicked, and carries the chosen edit into both the stored layout and the visible buttons.
// PreparePaletteMenu puts what was hit into FMouseOverButton and FMouseOverCategory, and the hide,
// delete, remove and rename commands read them from there, so it has to run first. An edit changes
// FCurrentLayout, then saves it and either adjusts the control in place or calls Modified or
// UpdateLayout. Collapse states are kept by caption in FCollapsedCats, which is why a rename has
// to update that list as well.
constexpr int ResetPaletteHelp = 2317;
constexpr char ToolPaletteOptionsPath[] = "Environment Options.Tool Palette";

// Null when there is no button or when its data is no palette item, so callers test one result for
// both cases.
Ref<IOTABasePaletteItem> ItemOf(const TButtonItem* button) {
    return button ? Supports<IOTABasePaletteItem>(button->Data) : nullptr;
}

Ref<IOTAPaletteGroup> GroupOf(const TButtonCategory* category) {
    return category ? Supports<IOTAPaletteGroup>(category->Data) : nullptr;
}

/// A button's caption as a menu shows it: long ones cut, every "&" shown.
std::string MenuName(const std::string& caption) {
    // The cut comes before the escaping, so it can't split a doubled "&". A caption of 60
    // characters becomes its first 46 plus three dots, 49 in all; one of 49 stays whole.
    return EscapeHotkeys(caption.size() >= 50 ? caption.substr(0, 46) + "..." : caption);
}

std::string Quoted(std::string_view format, const std::string& name) {
    return ReplaceStr(std::string(format), "%s", name);
}

}  // namespace

// Enabled and Checked are callbacks that read the form's state when they are asked, so the actions
// can be made here once, before anything has been hit. Captions that name a button or category are
// filled in later by PreparePaletteMenu, which finds the actions by the names given here.
void TToolForm::CreatePaletteMenu() {
    auto add = [this](TActionInfo info) {
        info.Category = "Categories";
        return actnlstPalette->Add(std::move(info));
    };
    auto* newCategory = add({.Name = "actnNewCategory",
                             .Caption = "&Add New Category...",
                             .Execute = [this] { NewCategoryExecute(); }});
    // Hide and Delete have opposite conditions: an item that can be deleted offers Delete, any
    // other offers Hide. With no button under the mouse both are off.
    auto* hideButton = add({.Name = "actnHideButton",
                            .Caption = "&Hide Button",
                            .Execute = [this] { HideButtonExecute(); },
                            .Enabled = [this] { return FMouseOverButton && !ItemOf(FMouseOverButton)->GetCanDelete(); }});
    auto* resetPalette = add({.Name = "actnResetPalette",
                              .Caption = "&Reset Palette...",
                              .Execute = [this] { ResetPaletteExecute(); }});
    auto* removeCategory = add({.Name = "actnRemoveCategory",
                                .Caption = "Remove Category...",
                                .Execute = [this] { RemoveCategoryExecute(); },
                                .Enabled = [this] { return FMouseOverCategory != nullptr; }});
    auto* lockUnlock = add({.Name = "actnLockUnlock",
                            .Caption = "Lock Reordering",
                            .Execute = [this] { LockUnlockExecute(); },
                            .Checked = [this] { return FPaletteLocked; }});
    auto* deleteButton = add({.Name = "actnDeleteButton",
                              .Caption = "&Delete Button",
                              .Execute = [this] { DeleteButtonExecute(); },
                              .Enabled = [this] { return FMouseOverButton && ItemOf(FMouseOverButton)->GetCanDelete(); }});
    auto* autoCollapse = add({.Name = "actnAutoCollapse",
                              .Caption = "&Auto Collapse Categories",
                              .Execute = [this] { AutoCollapseExecute(); },
                              .Checked = [] { return EnvironmentOptions().ToolPaletteAutoCollapse.Value(); }});
    auto* collapseAll = add({.Name = "actnCollapseAll",
                             .Caption = "&Collapse All",
                             .Execute = [this] { CollapseAllExecute(true); }});
    // Off while auto collapse is on, since expanding one category then closes the others.
    auto* expandAll = add({.Name = "actnUnCollapseAll",
                           .Caption = "&Expand All",
                           .Execute = [this] { CollapseAllExecute(false); },
                           .Enabled = [] { return !EnvironmentOptions().ToolPaletteAutoCollapse.Value(); }});
    auto* options = add({.Name = "actnOptions", .Caption = "&Properties", .Execute = [this] { OptionsExecute(); }});
    auto* renameCategory = add({.Name = "actnRenameCategory",
                                .Caption = "Rename Category",
                                .Execute = [this] { RenameCategoryExecute(); },
                                .Enabled = [this] { return FMouseOverCategory != nullptr; }});
    popPalette = new TMenu("popPalette", {}, this);
    popPalette->Add(newCategory, "NewCategory1");
    popPalette->Add(removeCategory, "actnRemoveCategory1");
    popPalette->Add(renameCategory, "mnuRenameCategory");
    popPalette->AddSeparator("N5");
    popPalette->Add(deleteButton, "DeleteButton1");
    popPalette->Add(hideButton, "HideButton1");
    // The submenu and the two separators after it are kept in fields because PreparePaletteMenu
    // refills the submenu and uses the separators to bound the plug-ins' entries.
    mnuShowButton = popPalette->AddSubMenu("mnuShowButton", "Unhide &Button");
    mnuSeperatorTop = popPalette->AddSeparator("mnuSeperatorTop");
    mnuSeperatorBottom = popPalette->AddSeparator("mnuSeperatorBottom");
    popPalette->Add(autoCollapse, "AutoCollapse1");
    popPalette->Add(collapseAll, "CollapseAll1");
    popPalette->Add(expandAll, "UncollapseAll1");
    popPalette->AddSeparator("N3");
    popPalette->Add(lockUnlock, "actnLockUnlock1");
    popPalette->Add(resetPalette, "ResetPalette1");
    popPalette->Add(options, "mnuOptions");
    popPalette->AddSeparator("N4");
    // A right click leaves its point in FMenuPoint; a menu opened in another way has none and
    // takes the cursor's position. The point is cleared after use so that a later opening doesn't
    // act on an old click.
    popPalette->Opening.Add(this, [this] {
        PreparePaletteMenu(FMenuPoint.value_or(FPalette->viewport()->mapFromGlobal(QCursor::pos())));
        FMenuPoint.reset();
    });
    SetLocalMenu(popPalette);
    // A right click on the palette opens the menu for what it hit.
    FPalette->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point is in viewport coordinates, as Qt gives it for scroll areas, hence the mapping
    // through the viewport and not through the control itself.
    Connect(FPalette, &QWidget::customContextMenuRequested, this, [this](QPoint point) {
        FMenuPoint = point;
        popPalette->Popup(FPalette->viewport()->mapToGlobal(point));
    });

    FPalette->AllowCopy = true;
    FPalette->OnButtonCopied = [this](TButtonItem& source, TButtonItem& copy) { PaletteButtonCopied(source, copy); };
    FPalette->OnReorderCategory = [this](TButtonCategory& source, TButtonCategory* target) {
        PaletteReorderCategory(source, target);
    };
    // The result tells the control whether the new caption was taken.
    FPalette->OnCategoryEdited = [this](TButtonCategory& category, std::string caption) {
        return PaletteEdited(category, std::move(caption));
    };
}

// Sets the two mouse-over fields first, since the captions below and the actions' Enabled
// callbacks depend on them, then rebuilds the submenu of hidden buttons and the plug-ins' entries
// from scratch.
void TToolForm::PreparePaletteMenu(QPoint viewportPoint) {
    FMouseOverButton = FPalette->ButtonAt(viewportPoint);
    // A hit button decides the category. For a recently used button the category stays set even
    // though the button is dropped below, so the category commands still work there.
    FMouseOverCategory = FMouseOverButton ? FMouseOverButton->Category : FPalette->CategoryAt(viewportPoint);
    // A recently used button stands for another: it is not edited itself.
    if (auto item = ItemOf(FMouseOverButton); item && item->GetIDString().starts_with("MRUItem."))
        FMouseOverButton = nullptr;

    auto* hide = actnlstPalette->Find("actnHideButton");
    auto* remove = actnlstPalette->Find("actnDeleteButton");
    if (FMouseOverButton) {
        const std::string name = MenuName(FMouseOverButton->Caption);
        hide->SetCaption(Quoted("&Hide \"%s\" Button", name));
        remove->SetCaption(Quoted("&Delete \"%s\" Button", name));
    } else {
        hide->SetCaption("Hide Button");
        remove->SetCaption("Delete Button");
    }
    auto* removeCategory = actnlstPalette->Find("actnRemoveCategory");
    auto* renameCategory = actnlstPalette->Find("actnRenameCategory");
    if (FMouseOverCategory) {
        const std::string caption = EscapeHotkeys(FMouseOverCategory->Caption);
        removeCategory->SetCaption(Quoted("&Delete \"%s\" Category...", caption));
        renameCategory->SetCaption(Quoted("Re&name \"%s\" Category", caption));
    } else {
        removeCategory->SetCaption("Delete Category...");
        renameCategory->SetCaption("Rename Category");
    }

    // The hidden buttons, by the group that holds them; ids of items that are gone are dropped.
    mnuShowButton->Clear();
    // A reference to the layout's own list: deleting from it here changes the layout. The loop
    // runs backwards so that a deletion doesn't shift the entries still to be visited.
    TStringList& hidden = FCurrentLayout->GetHiddenItems();
    std::vector<std::pair<std::string, TMenu*>> groups;
    for (int index = hidden.Count() - 1; index >= 0; --index) {
        const std::string id = hidden[index];
        // Without the components group an id can't be looked up, so it is skipped and stays in the
        // list; it must not be taken for the id of an item that is gone.
        if (id.empty() || !FComponentsGroup)
            continue;
        Ref<IOTAPaletteGroup> group = FComponentsGroup->FindItemGroup(id);
        // An id that no components group holds may belong to a copy the user made, and those are
        // kept in the layout's copied items.
        if (!group)
            group = FCurrentLayout->GetCopiedItems();
        auto item = group->FindItem(id, false);
        if (!item) {
            hidden.Delete(index);
            continue;
        }
        // An item that is itself not visible gets no entry, but its id stays hidden for later.
        if (!item->GetVisible())
            continue;
        const std::string groupName = group->GetName();
        // Groups are matched by name, and a submenu is made when the first hidden item of its
        // group turns up, so no group gets an empty submenu.
        auto known = std::ranges::find(groups, groupName, &std::pair<std::string, TMenu*>::first);
        TMenu* submenu = known != groups.end() ? known->second
                                               : groups.emplace_back(groupName, mnuShowButton->AddSubMenu(
                                                                                    "", EscapeHotkeys(groupName)))
                                                     .second;
        auto* entry = submenu->addAction(ToQt(EscapeHotkeys(item->GetName())));
        // The id is captured by value, because the entry is triggered after this loop has ended.
        Connect(entry, &QAction::triggered, this, [this, id] { UnhideButton(id); });
    }
    mnuShowButton->menuAction()->setEnabled(!groups.empty());
    for (auto& [groupName, submenu] : groups) {
        submenu->addSeparator();
        auto* all = submenu->addAction("Show All Buttons");
        Connect(all, &QAction::triggered, this, [this, name = groupName] { UnhideAllInAGroup(name); });
    }
    if (!groups.empty()) {
        mnuShowButton->addSeparator();
        auto* all = mnuShowButton->addAction("Show All Buttons");
        Connect(all, &QAction::triggered, this, [this] { UnhideAllButtons(); });
    }

    // The plug-ins' entries, between the two separators, the last registered first.
    const auto actions = popPalette->actions();
    const auto top = actions.indexOf(mnuSeperatorTop);
    const auto bottom = actions.indexOf(mnuSeperatorBottom);
    for (auto index = top + 1; index < bottom; ++index)
        popPalette->removeAction(actions[index]);
    if (auto menu = Service<INTAPaletteContextMenu>())
        for (int index = 0; index < menu->GetCount(); ++index) {
            QAction* item = menu->GetMenuItem(index);
            // The list is read again for each entry because the insertion before it moved the
            // positions. Each entry goes right after the top separator; if nothing follows that
            // separator, null makes it the last one.
            const auto now = popPalette->actions();
            const auto after = now.indexOf(mnuSeperatorTop) + 1;
            popPalette->insertAction(after < now.size() ? now[after] : nullptr, item);
        }
}

// Buttons

void TToolForm::HideButtonExecute() {
    auto item = ItemOf(FMouseOverButton);
    if (!item)
        return;
    // Brings the stored mapping in line with the layout when their counts differ, before the
    // hidden item is added and the mapping saved.
    if (FCurrentLayout->GetItemMapping().Count() != FCurrentLayout->GetCount())
        FCurrentLayout->UpdateMapping();
    FCurrentLayout->AddHiddenItem(item);
    SaveLayoutMapping();
    // Taken before the button is deleted, because the button can't be asked for it afterwards. The
    // field is emptied in the same step as the deletion, so it doesn't keep a pointer to a deleted
    // button.
    TButtonCategory* category = FMouseOverButton->Category;
    DeleteButton(std::exchange(FMouseOverButton, nullptr));
    // An empty category shows nothing: it goes with its last button.
    if (category->Items.empty())
        Modified();
}

void TToolForm::DeleteButtonExecute() {
    auto item = ItemOf(FMouseOverButton);
    // Checked again here, so the command does nothing for an item that can't be deleted, however
    // it was started.
    if (!item || !item->GetCanDelete())
        return;
    // The button may go when its item is deleted, so the field is cleared first. The local
    // reference keeps the item itself alive through the call.
    FMouseOverButton = nullptr;
    item->Delete();
    SaveLayoutMapping();
    Modified();
}

// Takes the id off the hidden list and then adds just this one button through ItemAdded, where the
// two bulk commands below call Modified instead. If the item isn't found, the id is still removed
// and saved.
void TToolForm::UnhideButton(const std::string& id) {
    TStringList& hidden = FCurrentLayout->GetHiddenItems();
    if (const int at = hidden.IndexOf(id); at >= 0)
        hidden.Delete(at);
    Ref<IOTAPaletteGroup> group = FComponentsGroup ? FComponentsGroup->FindItemGroup(id) : nullptr;
    if (!group)
        group = FCurrentLayout->GetCopiedItems();
    if (auto item = group->FindItem(id, false)) {
        // FLoading marks the addition as the program's own work: PaletteReorderCategory, for one,
        // ignores what the control reports meanwhile.
        FLoading = true;
        ItemAdded(group, item);
        FLoading = false;
    }
    SaveLayoutMapping();
}

// Compares by group name, as the submenus do. Ids found neither in the components group nor among
// the copied items belong to no group and stay on the list.
void TToolForm::UnhideAllInAGroup(const std::string& groupName) {
    TStringList& hidden = FCurrentLayout->GetHiddenItems();
    for (int index = hidden.Count() - 1; index >= 0; --index) {
        Ref<IOTAPaletteGroup> group = FComponentsGroup ? FComponentsGroup->FindItemGroup(hidden[index]) : nullptr;
        if (!group)
            group = FCurrentLayout->GetCopiedItems()->FindItem(hidden[index], false) ? FCurrentLayout->GetCopiedItems()
                                                                                      : nullptr;
        if (group && group->GetName() == groupName)
            hidden.Delete(index);
    }
    SaveLayoutMapping();
    Modified();
}

void TToolForm::UnhideAllButtons() {
    FCurrentLayout->GetHiddenItems().Clear();
    SaveLayoutMapping();
    Modified();
}

// The control has already made the copy when this runs, so the layout has to follow. If the source
// has no item or the category no group, the new button is taken away again.
void TToolForm::PaletteButtonCopied(TButtonItem& source, TButtonItem& copy) {
    auto item = ItemOf(&source);
    auto group = GroupOf(copy.Category);
    if (!item || !group) {
        FPalette->DeleteButton(&copy);
        return;
    }
    // The position where the user dropped the copy. CopyItem isn't told of it, so the new item is
    // moved there afterwards within the same group.
    const int index = copy.Category->IndexOf(&copy);
    auto made = FCurrentLayout->CopyItem(item, group);
    // From here on the button stands for the new item, so that hiding or deleting it affects the
    // copy and not the source.
    copy.Data = made;
    FCurrentLayout->MoveItem(group, group, made, index);
    UpdateLayout();
}

// Categories

void TToolForm::NewCategoryExecute() {
    const auto answer = InputQuery("Create a new Category", "New Category Name:");
    // A cancelled dialog gives no answer and an empty name is no name: both leave the palette as
    // it was.
    if (!answer || answer->empty())
        return;
    const std::string& name = *answer;
    if (FPalette->FindCategory(name))
        throw EPaletteException(Quoted("A category named \"%s\" already exists", name));
    // Kept at once, empty as it is, after the categories shown now: a reload, which any package's load brings, shows
    // it again where it is, as does the next start.
    FCurrentLayout->UpdateMapping();
    Ref<IOTAPaletteGroup> group = FCurrentLayout->AddUserGroup(name);
    SaveLayoutMapping();
    TButtonCategory* category = FPalette->AddCategory(name, group);
    FPaletteLoader->ColorCategory(*category);
    FPalette->SetSelectedCategory(category);
    FPalette->viewport()->update();
}

void TToolForm::RemoveCategoryExecute() {
    // Kept in a local because removeIt clears the field.
    TButtonCategory* category = FMouseOverCategory;
    auto group = GroupOf(category);
    if (!group)
        return;
    // Shared by the empty and the filled case. The pointers into the control are cleared because
    // the buttons and category they refer to are going away, and the mapping is updated before it
    // is saved so that the stored one no longer has the category.
    auto removeIt = [&] {
        FCurrentLayout->RemoveItem(group->GetIDString(), false);
        // One that had buttons stays stored with their ids, so that unhidden they come back to it.
        FCurrentLayout->ForgetEmptyGroup(group->GetName());
        FMouseOverCategory = nullptr;
        FMouseOverButton = nullptr;
        FLastClickedButton = nullptr;
        FCurrentLayout->UpdateMapping();
        SaveLayoutMapping();
    };
    // Nothing would be lost from an empty category, so the user isn't asked.
    if (category->Items.empty()) {
        removeIt();
        Modified();
        return;
    }
    BeginUpdate();
    // Ends the update on every way out, also when the user says no.
    TFinally ending([this] { EndUpdate(); });
    if (!Confirm(Quoted("Would you like to remove all items in %s and then remove the category?", category->Caption)))
        return;
    // Records the group as hidden before removeIt takes it out of the layout.
    FCurrentLayout->AddHiddenItem(group);
    removeIt();
}

void TToolForm::RenameCategoryExecute() {
    // Only starts the editing in place. The typed text comes back through OnCategoryEdited to
    // PaletteEdited, which passes it on to RenameCategory.
    if (FMouseOverCategory)
        FPalette->EditCategoryCaption(*FMouseOverCategory);
}

bool TToolForm::PaletteEdited(TButtonCategory& category, std::string caption) {
    // Outer blanks don't count: " Data " becomes "Data", and blanks alone become an empty name,
    // which RenameCategory refuses.
    return RenameCategory(category, std::string(Trim(caption)));
}

// Returns false when nothing was changed and throws when another category has the name. Otherwise
// the layout, the collapse state and the visible caption all move to the new name, in that order.
bool TToolForm::RenameCategory(TButtonCategory& category, const std::string& newName) {
    if (newName.empty() || newName == category.Caption)
        return false;
    // A change of case alone is allowed: going from "data" to "Data" may find this very category,
    // and that is no clash.
    if (FPalette->FindCategory(newName) && !SameText(newName, category.Caption))
        throw EPaletteException(Quoted("A category named \"%s\" already exists", newName));
    auto old = GroupOf(&category);
    if (!old)
        return false;
    FPalette->BeginUpdate();
    TFinally ending([this] { FPalette->EndUpdate(); });
    // If AddGroup hands back the group already in use, setting its name is enough. Otherwise the
    // items move to the group it returned, which then takes the old one's place.
    auto renamed = FCurrentLayout->AddGroup(newName, newName);
    if (renamed == old) {
        old->SetName(newName);
    } else {
        // The count is fixed beforehand because the old group shrinks with every move, and for the
        // same reason the item taken is always the first. With A, B and C, A goes to 0, B to 1 and
        // C to 2, so the order is kept.
        const int count = old->GetCount();
        for (int index = 0; index < count; ++index)
            FCurrentLayout->MoveItem(old, renamed, old->GetItem(0), index);
        category.Data = renamed;
        int targetIndex;
        int itemIndex;
        // The old group must still be in the layout here, since its position is the target for the
        // new one. That is why it is removed only after MoveGroup.
        FindIndexesInGroup(*FCurrentLayout, renamed, targetIndex, itemIndex, old);
        FCurrentLayout->MoveGroup(itemIndex, targetIndex);
        FCurrentLayout->RemoveItem(old->GetIDString(), true);
        FCurrentLayout->ForgetEmptyGroup(old->GetName());
    }
    // A collapsed category stays collapsed under its new name.
    if (const int at = FCollapsedCats.IndexOf(category.Caption); at >= 0)
        FCollapsedCats.Put(at, newName);
    if (FPaletteLoader->LastUnCollapsedCategory() == category.Caption)
        FPaletteLoader->SetLastUnCollapsedCategory(newName);
    // Set last, because the two lookups above still need the old caption.
    category.Caption = newName;
    SaveOptions();
    UpdateLayout();
    return true;
}

void TToolForm::PaletteReorderCategory(TButtonCategory& source, TButtonCategory* target) {
    auto group = GroupOf(&source);
    // Reports that come while the palette is loading aren't the user's doing and must not change
    // the stored order.
    if (FLoading || !group)
        return;
    int targetIndex;
    int sourceIndex;
    // The layout is itself a group whose items are the categories' groups, so the same search
    // serves here. A null target, when the category was dropped past the others, means the last
    // place.
    FindIndexesInGroup(*FCurrentLayout, group, targetIndex, sourceIndex, GroupOf(target));
    FCurrentLayout->MoveGroup(sourceIndex, targetIndex);
    UpdateLayout();
}

// Finds both positions in one pass and stops once it has them; -1 means not found. In a group of
// A, B, C and D, item B with target D gives 1 and 3. Without a target the target index is the last
// one, here also 3, and -1 in an empty group.
void TToolForm::FindIndexesInGroup(IOTAPaletteGroup& group, const Ref<IOTABasePaletteItem>& item, int& targetIndex,
                                   int& itemIndex, const Ref<IOTABasePaletteItem>& target) {
    itemIndex = -1;
    targetIndex = target ? -1 : group.GetCount() - 1;
    const std::string itemId = item->GetIDString();
    const std::string targetId = target ? target->GetIDString() : std::string();
    for (int index = 0; index < group.GetCount() && (itemIndex == -1 || targetIndex == -1); ++index) {
        const std::string id = group.GetItem(index)->GetIDString();
        if (SameText(id, itemId))
            itemIndex = index;
        else if (target && id == targetId)
            targetIndex = index;
    }
}

// Collapsing

void TToolForm::AddCategoryCollapsedState(TButtonCategory& category) {
    // Looked up by caption, so that a category is listed once at most and can be taken off the
    // list when it opens.
    const int at = FCollapsedCats.IndexOf(category.Caption);
    if (category.Collapsed) {
        if (at < 0)
            FCollapsedCats.Add(category.Caption);
        return;
    }
    if (at >= 0)
        FCollapsedCats.Delete(at);
    FPaletteLoader->SetLastUnCollapsedCategory(category.Caption);
    // While a filter is set, opening one category leaves the others alone.
    if (FPaletteLoader->AutoCollapse() && FCurrentFilter.empty())
        AutoCollapseOtherCategories(category);
}

// The inner block ends the update and then puts FCollapsingAll back, both before the scrolling, so
// that the view scrolls to the first button in the new layout.
void TToolForm::AutoCollapseOtherCategories(TButtonCategory& category) {
    {
        const TScopedValue collapsing(FCollapsingAll, true);
        FPalette->BeginUpdate();
        TFinally ending([this] { FPalette->EndUpdate(); });
        for (int index = 0; index < FPalette->CategoryCount(); ++index)
            if (TButtonCategory& other = FPalette->Category(index); &other != &category && !other.Collapsed)
                FPalette->SetCollapsed(other, true);
    }
    if (!category.Items.empty())
        FPalette->ScrollIntoView(*category.Items.front());
}

void TToolForm::CollapseAllExecute(bool collapse) {
    {
        const TScopedValue collapsing(FCollapsingAll, true);
        FPalette->BeginUpdate();
        TFinally ending([this] { FPalette->EndUpdate(); });
        for (int index = 0; index < FPalette->CategoryCount(); ++index) {
            TButtonCategory& category = FPalette->Category(index);
            FPalette->SetCollapsed(category, collapse);
            // Collapsing done while a filter is being set isn't the user's choice, so the
            // remembered states stay as they were.
            if (!FSettingFilter) {
                const int at = FCollapsedCats.IndexOf(category.Caption);
                if (collapse && at < 0)
                    FCollapsedCats.Add(category.Caption);
                else if (!collapse && at >= 0)
                    FCollapsedCats.Delete(at);
            }
        }
    }
    SaveOptions();
}

void TToolForm::AutoCollapseExecute() {
    auto& options = EnvironmentOptions();
    BeginUpdate();
    TFinally ending([this] { EndUpdate(); });
    // The loader holds the state in force; the option takes the value read back from it after the
    // switch, so the two agree.
    SetAutoCollapse(!FPaletteLoader->AutoCollapse());
    options.ToolPaletteAutoCollapse.Set(FPaletteLoader->AutoCollapse());
    options.ToolPaletteOptions.SavePropValues();
}

// The palette as a whole

void TToolForm::LockUnlockExecute() {
    LockPalette(!FPaletteLocked);
    auto& options = EnvironmentOptions();
    // Read after LockPalette, so the stored option is the state now in force.
    options.ToolPalettePaletteLocked.Set(FPaletteLocked);
    options.ToolPaletteOptions.SavePropValues();
}

void TToolForm::ResetPaletteExecute() {
    if (!Confirm("Are you sure you would like to reset the palette to its original configuration?", ResetPaletteHelp))
        return;
    // Layout, collapsed categories and recently used items are cleared before the default palette
    // is set up, and saving comes after that, so what is stored is the new state and not the old
    // one.
    FCurrentLayout->Reset();
    FCollapsedCats.Clear();
    FMRUHistory.Clear();
    SetupDefaultPalette();
    SaveOptions();
    SaveLayoutMapping();
    FCategoryColors->SaveOptions();
    Modified();
}

void TToolForm::OptionsExecute() {
    // A build in the background is stopped first, if the user agrees, and the options show once its thread has
    // ended: the window goes on meanwhile.
    static const bool waiter = false;
    CancelBackgroundCompileThen(
        [palette = QPointer<TToolForm>(this)] {
            // The callback may run long after the menu command, and the form may be gone by then;
            // the QPointer turns null in that case. It is tested again at the end because the form
            // could also go while the options are open.
            if (!palette)
                return;
            palette->BeginUpdate();
            TFinally ending([palette] {
                if (palette)
                    palette->EndUpdate();
            });
            // Stores the palette's current settings before the options dialog opens on them.
            palette->SaveOptions();
            EnvironmentOptions().Edit(ToolPaletteOptionsPath);
        },
        &waiter, true);
}

}  // namespace tavrin
