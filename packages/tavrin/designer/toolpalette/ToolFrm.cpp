#include "tavrin/designer/toolpalette/ToolFrm.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <optional>

#include "base/Format.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "controls/CategoryButtons.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/HelpServices.h"
#include "plugin-api/IDEInsight.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PaletteLayout.h"
#include "tavrin/designer/toolpalette/CategoriesPopup.h"
#include "tavrin/designer/toolpalette/ColorSaver.h"
#include "tavrin/designer/toolpalette/PaletteLoader.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "ui/Actions.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Images.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"
#include "ui/TextBoxPaste.h"

namespace tavrin {

/// Hands the services' notifications to the form for as long as the form is there.
class TToolFormNotifier : public IOTAPaletteNotifier {
public:
    explicit TToolFormNotifier(TToolForm& form) : FForm(&form) {}
    void Detach() { FForm = nullptr; }

    void Destroyed() override {
        if (FForm)
            FForm->Destroyed();
    }
    void Modified() override {
        if (FForm)
            FForm->Modified();
    }
    void ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) override {
        if (FForm)
            FForm->ItemAdded(group, item);
    }
    void ItemRemoved(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) override {
        if (FForm)
            FForm->ItemRemoved(group, item);
    }
    void SelectedToolChanged(const Ref<IOTABasePaletteItem>& item) override {
        if (FForm)
            FForm->SelectedToolChanged(item);
    }
    void BeginUpdate() override {
        if (FForm)
            FForm->BeginServicesUpdate();
    }
    void EndUpdate() override {
        if (FForm)
            FForm->EndUpdate();
    }

private:
    TToolForm* FForm;
};

namespace {

constexpr int ToolPaletteHelp = 2318;
constexpr int PaintIconPixels[] = {16, 24, 32};

TUnitWindow<TToolForm> Form;
std::optional<TObject> Listener;

Ref<IOTABasePaletteItem> ItemOf(const TButtonItem* button) {
    return button ? Supports<IOTABasePaletteItem>(button->Data) : nullptr;
}

void MainIDEFormInitialized() {
    try {
        TToolForm& form = Form.Get();
        SetMenuItemName(form.ViewToolPaletteCommand, "ViewToolPaletteItem");
        constexpr std::string_view after[] = {"ViewPrjMgrItem"};
        AddToViewMenu(form.ViewToolPaletteCommand, after);
    } catch (...) {
        Form.Reset();
        throw;
    }
}

}  // namespace

TToolForm* ToolForm() {
    return Form.Find();
}

TToolForm::TToolForm()
    : TDockableForm(ToolFormSection, "Tool Palette"),
      ViewToolPaletteCommand(DockActionList->Add({.Name = "ViewToolPaletteCommand",
                                                  .Caption = "Too&l Palette",
                                                  .Category = "View",
                                                  .Hint = "View Tool Palette",
                                                  .Execute = [this] { ViewToolPaletteCommandExecute(); }})),
      actnlstPalette(Named<TActionList>("actnlstPalette", this)),
      actnSelector(actnlstPalette->Add({.Name = "actnSelector",
                                        .Caption = "Selector",
                                        .Icon = "edit-select",
                                        .Hint = "Deselect the current Tool Palette item",
                                        .Execute = [this] { SelectorExecute(); }})),
      actnToolsBtn(actnlstPalette->Add({.Name = "actnToolsBtn",
                                        .Caption = "Categories",
                                        .Icon = "view-list-details",
                                        .Hint = "Show palette categories",
                                        .Execute = [this] { PopupCategories(); },
                                        .Enabled = [this] { return FPalette->CategoryCount() > 0; }})),
      FToolBar(Named<QToolBar>("ToolBar1")),
      FSelectorButton(Named<QToolButton>("tbSelector")),
      FFilterEdit(Named<QLineEdit>("FilterEdit")),
      FClearFilter(new QAction(ThemeIcon("edit-clear"), "", FFilterEdit)),
      FPalette(new TCategoryButtons("Palette")),
      FCurrentLayout(New<TMappedComponentGroup>()),
      // The colours that categories were given are kept, so that each keeps its colour from one start to the next.
      FCategoryColors(std::make_unique<TColorSaver>(AppIniFile(), true)),
      FCategoriesButton(Named<QToolButton>("tbCategories")) {
    DefaultEdge = TDockEdge::Right;
    SetHelpContext(this, ToolPaletteHelp);
    resize(236, 475);

    actnSelector->setCheckable(true);
    actnSelector->setChecked(true);
    FSelectorButton->setDefaultAction(actnSelector);
    FFilterEdit->setPlaceholderText("Search");
    FFilterEdit->addAction(ThemeIcon("edit-find"), QLineEdit::LeadingPosition);
    FClearFilter->setObjectName("FilterEditClear");
    FClearFilter->setToolTip("Clear");
    FFilterEdit->addAction(FClearFilter, QLineEdit::TrailingPosition);
    // Hidden only once it is in the box, which shows each action that it receives.
    FClearFilter->setVisible(false);
    Connect(FClearFilter, &QAction::triggered, this, [this] {
        RemoveCurrentFilter();
        FPalette->setFocus();
    });
    Connect(FFilterEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { FClearFilter->setVisible(!text.isEmpty()); });
    FFilterEdit->setMinimumWidth(10);
    FFilterEdit->setMaximumWidth(120);
    FFilterEdit->installEventFilter(this);
    FCategoriesButton->setDefaultAction(actnToolsBtn);
    FToolBar->addWidget(FCategoriesButton);
    FToolBar->addWidget(FSelectorButton);
    FToolBar->addWidget(FFilterEdit);
    SetBody(Tight(Column{FToolBar, Stretch(FPalette)}));
    setFocusProxy(FPalette);

    FPalette->SelectedButtonColor = QColor(0xC5, 0xC5, 0xC7);
    FPalette->OnButtonClicked = [this](TButtonItem& button, Qt::KeyboardModifiers modifiers) {
        PaletteButtonClicked(button, modifiers);
    };
    FPalette->OnCategoryClicked = [this] { FLastClickedButton = nullptr; };
    FPalette->OnSelectedItemChange = [this](TButtonItem* button) { PaletteSelectedItemChange(button); };
    FPalette->OnSelectedCategoryChange = [this](TButtonCategory* category) { PaletteSelectedCategoryChange(category); };
    FPalette->OnCategoryCollapse = [this](TButtonCategory& category) { PaletteCategoryCollapse(category); };
    FPalette->OnKeyDown = [this](QKeyEvent& event) { return PaletteKeyDown(event); };
    FPalette->OnKeyPress = [this](const QString& text) { return PaletteKeyPress(text); };
    FPalette->OnBeginDrag = [this](TButtonItem&) { BeginOleDrag(); };
    FPalette->OnDraggedButton = [this](const QMimeData& data) -> TButtonItem* {
        auto item = DraggedPaletteItem(data);
        for (int index = 0; item && index < FPalette->CategoryCount(); ++index)
            for (auto& button : FPalette->Category(index).Items)
                if (ItemOf(button.get()) == item)
                    return button.get();
        return nullptr;
    };
    FPalette->OnReorderButton = [this](TButtonItem& button, TButtonCategory& target, int index) {
        PaletteReorderButton(button, target, index);
    };
    FPalette->OnDrawText = [this](TButtonItem& button, QPainter& painter, QRect rect, TCategoryButtons::TDrawState) {
        PaletteDrawText(button, painter, rect);
    };
    FPalette->OnDrawIcon = [this](TButtonItem& button, QPainter& painter, QRect rect, TCategoryButtons::TDrawState) {
        return PaletteDrawIcon(button, painter, rect);
    };
    Connect(FFilterEdit, &QLineEdit::textEdited, this,
            [this] { SetCurrentFilter(LowerCase(FromQt(FFilterEdit->text()))); });

    CreatePaletteMenu();
    FCollapsedCats.SetCaseSensitive(false);
    FPaletteLoader = std::make_unique<TPaletteLoader>(*FCategoryColors, &FCollapsedCats, *FPalette);
    FPalServices = Service<IOTAPaletteServices>();
    if (FPalServices) {
        FNotifier = New<TToolFormNotifier>(*this);
        FNotifierSlot.Add(FPalServices, FNotifier);
        FComponentsGroup = FPalServices->GetBaseGroup();
    }
    LoadInitialOptions();
    LoadOptions();
    EnvironmentOptions().EvToolPaletteOptionsChanged.Add(this, [this] { PaletteOptionsChanged(); });
    PackageUnloading().Add(this, [this](TLibraryModule& module) { ToolFormModuleUnloaded(module); });
    if (auto insight = Service<INTAIDEInsightService>())
        FIDEInsightActionListIndex = insight->AddActionList(actnlstPalette, "", "Tool Palette");
}

TToolForm::~TToolForm() {
    disconnect(FAwaitedEditGone);
    // A change that waits for an update to end, or for its posted save, is not lost with the window.
    if (FLayoutMappingDirty)
        FCurrentLayout->SaveMapping(AppIniFile(), ToolFormMappingSection);
    if (FIDEInsightActionListIndex != -1)
        if (auto insight = Service<INTAIDEInsightService>())
            insight->RemoveActionList(FIDEInsightActionListIndex);
    if (FNotifier)
        FNotifier->Detach();
    FNotifierSlot.Remove();
}

// Filling the palette

void TToolForm::LoadPalette() {
    if (!FPalServices)
        return;
    const std::string state = FPalServices->GetPaletteState();
    if (!FSettingFilter && !FLastPaletteState.empty() && FKeepDesignerItems &&
        ContainsStr(state, CodeEditorActiveState))
        return;
    const std::string timed = ReplaceStr(ReplaceStr(ReplaceStr(state, "\r", ""), "\n", ""), ",", ";");
    TScopedTimer timer("TToolForm.LoadPalette: " + timed, "IDE Operation");
    FLoading = true;
    FPalette->BeginUpdate();
    // A package that loads while the palette's menu is open fills the palette again: what the user chooses from the
    // menu acts on the category and the button that it was opened over, found again by their names.
    const std::string overCategory = FMouseOverCategory ? FMouseOverCategory->Caption : std::string();
    const std::string overButton = ButtonItemId(FMouseOverButton);
    // A category that the user selected stays selected.
    std::string selectedCategory = std::exchange(FLastSelectedCategory, {});
    if (selectedCategory.empty())
        selectedCategory = SelectedCategoryCaption();
    ForgetButtons();
    FPalette->Clear();
    FCurrentLayout->Clear();
    // The user's own categories stay while nothing is in them yet; a search shows only what it found. Placed first,
    // they keep their places before the groups that the layout does not know yet.
    if (FCurrentFilter.empty() && (FUpdateCount == 0 || FSettingFilter))
        FCurrentLayout->PlaceEmptyGroups([this](const Ref<IOTAPaletteGroup>& group, int groupIndex) {
            FPaletteLoader->CategoryOf(group, groupIndex);
        });
    for (int index = 0; index < FComponentsGroup->GetCount(); ++index) {
        auto group = Supports<IOTAPaletteGroup>(FComponentsGroup->GetItem(index));
        if (!group)
            continue;
        for (int child = 0; child < group->GetCount(); ++child)
            ItemAdded(group, group->GetItem(child));
    }
    if (FCurrentFilter.empty()) {
        auto copies = FCurrentLayout->GetCopiedItems();
        for (int index = 0; index < copies->GetCount(); ++index)
            ItemAdded(copies, copies->GetItem(index));
    }
    if (!overCategory.empty())
        FMouseOverCategory = FPalette->FindCategory(overCategory);
    if (FMouseOverCategory && !overButton.empty())
        for (auto& button : FMouseOverCategory->Items)
            if (ButtonItemId(button.get()) == overButton)
                FMouseOverButton = button.get();
    if (TButtonCategory* category = selectedCategory.empty() ? nullptr : FPalette->FindCategory(selectedCategory))
        FPalette->SetSelectedCategory(category);
    FLastPaletteState = state;
    // What an update's end loads is known to it; a load of another kind is not told apart, and the next update's end
    // loads again.
    FLoadedContent.clear();
    FLoading = false;
    FPalette->EndUpdate();
}

std::string TToolForm::PaletteContent() const {
    if (!FPalServices)
        return {};
    std::string content = FPalServices->GetPaletteState();
    // The items by themselves, as the buttons hold them: an item made again under the same name is another one. An
    // item's id and hint are its own for as long as it lives; its name and whether it shows are not.
    const auto add = [&content](const Ref<IOTAPaletteGroup>& group) {
        if (!group)
            return;
        content += '\n';
        content += group->GetName();
        for (int child = 0; child < group->GetCount(); ++child) {
            const auto item = group->GetItem(child);
            if (!item)
                continue;
            const auto* address = static_cast<const void*>(item.Get());
            content += item->GetVisible() ? '\t' : '\v';
            content.append(reinterpret_cast<const char*>(&address), sizeof address);
            content += item->GetName();
        }
    };
    for (int index = 0; index < FComponentsGroup->GetCount(); ++index)
        add(Supports<IOTAPaletteGroup>(FComponentsGroup->GetItem(index)));
    add(FCurrentLayout->GetCopiedItems());
    content += '\n';
    content += FCurrentLayout->GetHiddenItems().CommaText();
    return content;
}

bool TToolForm::ShowItem(const Ref<IOTABasePaletteItem>& item) {
    // While an update goes on, the items that arrive wait for its end; a search typed meanwhile narrows the items
    // that were there as it began and are there still.
    if (FUpdateCount > 0 && !(FLoading && FSettingFilter && FItemsInUpdate.contains(item->GetIDString())))
        return false;
    if (FCurrentLayout->GetHiddenItems().Contains(item->GetIDString()))
        return false;
    return FCurrentFilter.empty() || ContainsStr(LowerCase(item->GetName()), FCurrentFilter);
}

TButtonItem* TToolForm::AddButton(const Ref<IOTAPaletteGroup>& mapped, const Ref<IOTABasePaletteItem>& item,
                                  int groupIndex, int itemIndex) {
    const bool made = !FPalette->FindCategory(mapped->GetName());
    TButtonItem* button = FPaletteLoader->ItemAdded(mapped, item, groupIndex, itemIndex);
    // A search shows every category open.
    if (made && !FCurrentFilter.empty())
        button->Category->Collapsed = false;
    return button;
}

void TToolForm::ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) {
    if (!item->GetVisible() || !ShowItem(item))
        return;
    int itemIndex;
    int groupIndex;
    auto mapped = FCurrentLayout->ItemAdded(group, item, itemIndex, groupIndex);
    TButtonItem* button = AddButton(mapped, item, groupIndex, itemIndex);
    const std::string id = item->GetIDString();
    if (!FLastSelectedItem.empty() && FLastSelectedItem == id) {
        FPalette->SetSelectedButton(button);
        FLastSelectedItem.clear();
        FLastFocusedItem.clear();
    }
    if (!FLastFocusedItem.empty() && FLastFocusedItem == id) {
        FPalette->SetFocusedButton(button);
        FLastFocusedItem.clear();
    }
}

void TToolForm::ItemRemoved(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>& item) {
    if (ShowItem(item)) {
        const int groups = FCurrentLayout->GetCount();
        auto mapped = FCurrentLayout->ItemRemoved(item);
        if (!mapped && groups != FCurrentLayout->GetCount()) {
            Modified();
        } else if (mapped) {
            if (TButtonCategory* category = FPalette->FindCategory(mapped->GetName()))
                for (auto& button : category->Items)
                    if (ItemOf(button.get()) == item) {
                        DeleteButton(button.get());
                        break;
                    }
        }
    }
    // A designer must not place what is gone, also when the palette did not show it.
    if (FPalServices && FPalServices->GetSelectedTool() == item) {
        FToolLocked = false;
        FPalServices->SetSelectedTool(nullptr);
    }
    actnSelector->setChecked(!FPalette->SelectedButton());
    // The item's stored place stays: when its package is built again, it comes back where the user put it.
}

void TToolForm::DeleteButton(TButtonItem* button) {
    // A button made later may take its place in memory: a click on it is no second click.
    if (button == FLastClickedButton)
        FLastClickedButton = nullptr;
    if (button == FMouseOverButton)
        FMouseOverButton = nullptr;
    FPalette->DeleteButton(button);
}

void TToolForm::Modified() {
    BeginUpdate();
    EndUpdate();
}

void TToolForm::BeginUpdate() {
    BeginServicesUpdate();
    FReloadAtEnd = true;
}

void TToolForm::BeginServicesUpdate() {
    if (FUpdateCount == 0) {
        FReloadAtEnd = false;
        // The palette shows what it showed, search and all, until the update ends: the keys that come meanwhile walk
        // the buttons that the user sees, and the reload at the end goes on from where they got to.
        const std::string picked = ButtonItemId(FPalette->SelectedButton());
        FCurrentLayout->SetDirty(false);
        FPalette->BeginUpdate();
        if (!FLastPaletteState.empty())
            FSavedScrollPos[FLastPaletteState] = FPalette->ScrollPosition();
        // The tool that the user picked is picked again by its item's id, and with it whether it stays for several
        // drops.
        FPickedInUpdate = picked;
        FLockedInUpdate = FToolLocked && !picked.empty();
        RecordItemsInUpdate();
    }
    ++FUpdateCount;
}

void TToolForm::EndUpdate() {
    if (FUpdateCount <= 0 || --FUpdateCount > 0 || QApplication::closingDown())
        return;
    // The reload would take away the category whose caption the user is typing, and the new name with it: it waits
    // until the edit has ended, renamed or not.
    if (QLineEdit* editor = FPalette->CategoryEditor()) {
        ++FUpdateCount;
        FAwaitedEdit = editor;
        editor->installEventFilter(this);
        FAwaitedEditGone = Connect(editor, &QObject::destroyed, this, [this] { EditEnded(); });
        return;
    }
    // The start's packages come one in each turn, each in an update of its own, and most of them bring nothing to
    // the palette: what shows stays, unpainted, unless the user changed it meanwhile.
    std::string content = PaletteContent();
    if (!std::exchange(FReloadAtEnd, false) && !FLayoutMappingDirty && !FCurrentLayout->GetDirty() &&
        !FLoadedContent.empty() && content == FLoadedContent) {
        FEndingUpdate = true;
        FPalette->EndUpdateUnchanged();
        RepickTool();
        FLastSelectedItem.clear();
        FLastFocusedItem.clear();
        FLastSelectedCategory.clear();
        FItemsInUpdate.clear();
        FEndingUpdate = false;
        return;
    }
    FEndingUpdate = true;
    // What the keys reached, in the search or not: the header, or the focused button and the selected one.
    const TKeyPlace place{SelectedCategoryCaption(), ButtonItemId(FPalette->FocusedButton())};
    const std::string selected = ButtonItemId(FPalette->SelectedButton());
    // The items are filled in without the search, which the user typed and sees again over the new ones; the box
    // keeps what was typed, and with it its undo steps. The categories that the user closed in the search stay
    // closed in it.
    FFilterInUpdate = FCurrentFilter.empty() ? QString() : FFilterEdit->text();
    TStringList closedInSearch;
    if (!FCurrentFilter.empty()) {
        for (int index = 0; index < FPalette->CategoryCount(); ++index)
            if (FPalette->Category(index).Collapsed)
                closedInSearch.Add(FPalette->Category(index).Caption);
        DropCurrentFilter();
    }
    FLastSelectedCategory = place.Category;
    FLastFocusedItem = place.Focused;
    FLastSelectedItem = selected;
    LoadPalette();
    FLoadedContent = std::move(content);
    auto scroll = FSavedScrollPos.find(FLastPaletteState);
    FPalette->SetScrollPosition(scroll == FSavedScrollPos.end() ? 0 : scroll->second);
    FPalette->EndUpdate();
    if (std::exchange(FLayoutMappingDirty, false))
        SaveLayoutMapping();
    if (FCurrentLayout->GetDirty())
        UpdateLayout();
    if (const QString text = std::exchange(FFilterInUpdate, {}); !text.isEmpty()) {
        SetCurrentFilter(LowerCase(FromQt(text)));
        for (int index = 0; index < FPalette->CategoryCount(); ++index)
            if (TButtonCategory& category = FPalette->Category(index); closedInSearch.Contains(category.Caption))
                FPalette->SetCollapsed(category, true);
        if (FFilterEdit->text() != text) {
            FFilterEdit->setText(text);
            FFilterEdit->setCursorPosition(text.size());
        }
    }
    RepickTool();
    RestoreKeyPlace(place);
    FItemsInUpdate.clear();
    FEndingUpdate = false;
}

void TToolForm::RecordItemsInUpdate() {
    FItemsInUpdate.clear();
    auto record = [this](const Ref<IOTAPaletteGroup>& group) {
        for (int child = 0; group && child < group->GetCount(); ++child)
            if (auto item = group->GetItem(child))
                FItemsInUpdate.insert(item->GetIDString());
    };
    if (FComponentsGroup)
        for (int index = 0; index < FComponentsGroup->GetCount(); ++index)
            record(Supports<IOTAPaletteGroup>(FComponentsGroup->GetItem(index)));
    record(FCurrentLayout->GetCopiedItems());
}

void TToolForm::RestoreKeyPlace(const TKeyPlace& place) {
    FLastSelectedCategory.clear();
    FLastFocusedItem.clear();
    if (!place.Category.empty()) {
        if (TButtonCategory* category = FPalette->FindCategory(place.Category)) {
            FPalette->SetSelectedCategory(category);
            FPalette->SetFocusedButton(nullptr);
        }
        return;
    }
    if (TButtonItem* focused = place.Focused.empty() ? nullptr : FindButton(place.Focused))
        FPalette->SetFocusedButton(focused);
}

TButtonItem* TToolForm::FindButton(std::string_view itemId) const {
    for (int index = 0; index < FPalette->CategoryCount(); ++index)
        for (auto& button : FPalette->Category(index).Items)
            if (ButtonItemId(button.get()) == itemId)
                return button.get();
    return nullptr;
}

void TToolForm::RepickTool() {
    const std::string picked = std::exchange(FPickedInUpdate, {});
    const bool locked = std::exchange(FLockedInUpdate, false);
    // A tool that the reload did not find again is gone from the palette: the arrow is what stays picked.
    FLastSelectedItem.clear();
    if (picked.empty())
        return;
    TButtonItem* button = FindButton(picked);
    if (!button)
        return;
    if (FPalette->SelectedButton() != button)
        FPalette->SetSelectedButton(button);
    if (locked != FToolLocked) {
        FToolLocked = locked;
        FPalette->viewport()->update();
    }
}

void TToolForm::EditEnded() {
    if (FAwaitedEdit)
        FAwaitedEdit->removeEventFilter(this);
    FAwaitedEdit = nullptr;
    disconnect(std::exchange(FAwaitedEditGone, {}));
    // After the edit's own end, which renames; a caption still open then is waited for again.
    Post(this, [this] { Guarded([this] { EndUpdate(); }); });
}

std::string TToolForm::SelectedCategoryCaption() const {
    const TButtonCategory* selected = FPalette->SelectedButton() ? nullptr : FPalette->SelectedCategory();
    return selected ? selected->Caption : std::string();
}

void TToolForm::ForgetButtons() {
    FLastClickedButton = nullptr;
    FMouseOverButton = nullptr;
    FMouseOverCategory = nullptr;
}

void TToolForm::Destroyed() {
    ForgetButtons();
    FPalette->Clear();
    FCurrentLayout->Clear();
    FComponentsGroup = nullptr;
    FPalServices = nullptr;
    // The services are ending and hear nothing more: nothing is left to remove.
    FNotifierSlot.Forget();
}

std::string TToolForm::ButtonItemId(const TButtonItem* button) const {
    auto item = ItemOf(button);
    return item ? item->GetIDString() : std::string();
}

void TToolForm::showEvent(QShowEvent* event) {
    TDockableForm::showEvent(event);
    if (FPalette->CategoryCount() == 0)
        Modified();
}

// Picking tools

void TToolForm::PaletteSelectedItemChange(TButtonItem* button) {
    if (FPalServices) {
        if (button) {
            FPalServices->SetSelectedTool(ItemOf(button));
        } else {
            FPalServices->SetSelectedTool(nullptr);
            FToolLocked = false;
            // A tool that an update takes away, or its reload drops, leaves the search that the user typed.
            if (!FSettingFilter && !FPersistentFilter && !FEndingUpdate && !FUnpickingInUpdate)
                RemoveCurrentFilter();
        }
    }
    actnSelector->setChecked(!FPalette->SelectedButton());
}

void TToolForm::PaletteSelectedCategoryChange(TButtonCategory* category) {
    if (FPalServices)
        FPalServices->SetSelectedTool(category ? Supports<IOTABasePaletteItem>(category->Data) : nullptr);
    FToolLocked = false;
    actnSelector->setChecked(!FPalette->SelectedButton());
}

void TToolForm::PaletteButtonClicked(TButtonItem& button, Qt::KeyboardModifiers modifiers) {
    const bool locked = modifiers & Qt::ShiftModifier;
    if (locked != FToolLocked) {
        FToolLocked = locked;
        FPalette->viewport()->update();
    }
    if (&button == FLastClickedButton && FLastClickTime.isValid() &&
        FLastClickTime.elapsed() <= QApplication::doubleClickInterval()) {
        DoItemExecute(button);
        FocusActiveDesigner();
    } else {
        FLastClickTime.start();
    }
    FLastClickedButton = &button;
}

void TToolForm::FocusActiveDesigner() {
    const auto designer = ActiveDesigner();
    if (!designer || !FPalServices)
        return;
    for (const auto& acceptor : FPalServices->GetDragAcceptors())
        if (const auto target = Supports<IDesignDropTarget>(acceptor); target && target->GetDesigner() == designer)
            if (QWidget* handle = acceptor->GetHandle(); handle && handle->isVisible()) {
                handle->activateWindow();
                handle->setFocus(Qt::OtherFocusReason);
                return;
            }
}

void TToolForm::SelectorExecute() {
    if (FPalServices)
        FPalServices->SetSelectedTool(nullptr);
    FPalette->SetSelectedButton(nullptr);
    FPalette->setFocus();
    actnSelector->setChecked(true);
}

void TToolForm::SelectedToolChanged(const Ref<IOTABasePaletteItem>& item) {
    // What is picked while an update is open is what the update's end picks again.
    const bool inUpdate = FUpdateCount > 0 && !FEndingUpdate;
    if (item) {
        const std::string id = item->GetIDString();
        if (inUpdate) {
            // The same tool picked again, as a package's load does once its item is back, stays for several drops
            // if it did.
            if (!SameText(FPickedInUpdate, id))
                FLockedInUpdate = false;
            FPickedInUpdate = FLastSelectedItem = id;
        }
        if (ItemOf(FPalette->SelectedButton()) == item)
            return;
        for (int index = 0; index < FPalette->CategoryCount(); ++index)
            for (auto& button : FPalette->Category(index).Items)
                if (auto own = ItemOf(button.get()); own && SameText(own->GetIDString(), id)) {
                    FPalette->SetCollapsed(FPalette->Category(index), false);
                    FPalette->SetSelectedButton(button.get());
                    return;
                }
        return;
    }
    if (FToolLocked && FPalette->SelectedButton()) {
        FPalServices->SetSelectedTool(ItemOf(FPalette->SelectedButton()));
        return;
    }
    // A tool picked for several drops stays picked for after the update, as it does outside one.
    if (FLockedInUpdate && inUpdate)
        return;
    // A package that loads unpicks the tool: a header that the keys reached picks none and stays selected.
    if (FPalette->SelectedButton()) {
        const bool unpicking = std::exchange(FUnpickingInUpdate, FUpdateCount > 0);
        FPalette->SetSelectedButton(nullptr);
        FUnpickingInUpdate = unpicking;
    }
    if (!FEndingUpdate) {
        FLastFocusedItem = FLastSelectedItem;
        FLastSelectedItem.clear();
        FPickedInUpdate.clear();
        FLockedInUpdate = false;
    }
}

void TToolForm::DoItemExecute(TButtonItem& button) {
    if (auto item = ItemOf(&button))
        item->Execute();
    if (FPersistentFilter) {
        FPalette->SetSelectedButton(nullptr);
        FFilterEdit->selectAll();
    } else {
        RemoveCurrentFilter();
    }
}

// Keys

bool TToolForm::PaletteKeyDown(QKeyEvent& event) {
    if (event.keyCombination() == QKeyCombination(Qt::Key_F2) && FPalette->SelectedCategory()) {
        FPalette->EditCategoryCaption(*FPalette->SelectedCategory());
        return true;
    }
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && FPalette->FocusedButton()) {
        DoItemExecute(*FPalette->FocusedButton());
        return true;
    }
    return false;
}

void TToolForm::keyPressEvent(QKeyEvent* event) {
    if (event->keyCombination() == QKeyCombination(Qt::Key_F1) && FormHelp())
        return event->accept();
    if (event->key() != Qt::Key_Escape)
        return TDockableForm::keyPressEvent(event);
    if (FPalette->SelectedButton())
        FPalette->SetSelectedButton(nullptr);
    else
        RemoveCurrentFilter();
}

bool TToolForm::FormHelp() {
    // A request while one is served goes to the window's own help.
    if (FInHelpRequest)
        return false;
    FInHelpRequest = true;
    TFinally served([this] { FInHelpRequest = false; });
    const TWaitCursor wait;
    auto item = ItemOf(FPalette->SelectedButton());
    auto help = Service<IOTAHelpServices>();
    if (!item || item->GetHelpName().empty() || !help)
        return false;
    help->ShowKeywordHelp(item->GetName());
    return true;
}

void TToolForm::ToolFormModuleUnloaded(const TLibraryModule& module) {
    // The test module of the package tests holds nothing of the palette's.
    if (SameFileName(ExtractFileName(module.FileName()), "fendrow.qpl"))
        return;
    // No button may keep an item of the module that goes.
    FLastPaletteState.clear();
    RemoveCurrentFilter();
    ForgetButtons();
    // While an update is open, as Install Packages holds one, the palette holds still but for the module's own items:
    // emptied, it would stay empty until the update ends.
    if (FUpdateCount > 0 && !FEndingUpdate) {
        std::vector<TButtonItem*> owned;
        for (int index = 0; index < FPalette->CategoryCount(); ++index)
            for (const auto& button : FPalette->Category(index).Items)
                if (const auto item = ItemOf(button.get())) {
                    const IOTABasePaletteItem& made = *item;
                    if (PackageHolding(&typeid(made)) == &module)
                        owned.push_back(button.get());
                }
        for (TButtonItem* button : owned)
            FPalette->DeleteButton(button);
        return;
    }
    FPalette->Clear();
    FCurrentLayout->Clear();
}

void TToolForm::ViewToolPaletteCommandExecute() {
    FocusWindow(*this);
    if (!FFilterEdit->text().isEmpty()) {
        FFilterEdit->setFocus();
        FFilterEdit->selectAll();
    } else {
        FPalette->setFocus();
    }
}

bool TToolForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FFilterEdit && event->type() == QEvent::KeyPress)
        return FilterEditKeyDown(*static_cast<QKeyEvent*>(event));
    if (FAwaitedEdit && watched == FAwaitedEdit && event->type() == QEvent::Hide)
        EditEnded();
    return TDockableForm::eventFilter(watched, event);
}

TEditState TToolForm::GetEditState() {
    if (!FFilterEdit->hasFocus())
        return {};
    using enum TEditAbility;
    return {CanUndo, CanCut, CanCopy, CanPaste, CanDelete};
}

bool TToolForm::EditAction(TEditAction action) {
    if (!FFilterEdit->hasFocus())
        return false;
    switch (action) {
        case TEditAction::Undo: FFilterEdit->undo(); break;
        case TEditAction::Cut: FFilterEdit->cut(); break;
        case TEditAction::Copy: FFilterEdit->copy(); break;
        case TEditAction::Paste: PasteIntoTextBox(*FFilterEdit); break;
        case TEditAction::Delete: FFilterEdit->del(); break;
        default: return false;
    }
    SetCurrentFilter(LowerCase(FromQt(FFilterEdit->text())));
    return true;
}

// Drawing

int TToolForm::PaletteDrawIcon(TButtonItem& button, QPainter& painter, QRect rect) {
    // A tool that stays picked after a drop has a blue frame.
    if (FToolLocked && &button == FPalette->SelectedButton()) {
        painter.save();
        painter.setPen(QColor(0, 0, 0xFF));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
    auto icon = Supports<INTAPalettePaintIcon>(button.Data);
    if (!icon)
        return 0;
    const int height = FPalette->ButtonSize();
    const int size = height == 22 ? 0 : height == 30 ? 1 : 2;
    const int pixels = PaintIconPixels[size];
    const int offset = (rect.height() - pixels - 2) / 2;
    const int y = std::max(rect.top(), rect.top() + offset + 1);
    const int x = FPalette->FullWidth() ? rect.left() + 6 : std::max(rect.left(), rect.left() + offset + 1);
    icon->Paint(painter, x, y, size);
    return pixels + 4;
}

void TToolForm::PaletteReorderButton(TButtonItem& button, TButtonCategory& target, int index) {
    if (FPaletteLocked || !FCurrentFilter.empty())
        return;
    auto item = ItemOf(&button);
    auto source = Supports<IOTAPaletteGroup>(button.Category->Data);
    auto destination = Supports<IOTAPaletteGroup>(target.Data);
    if (!item || !source || !destination)
        return;
    // That category shows what was used last: nothing is placed into it, or taken from it, by hand.
    for (const auto& group : {source, destination})
        if (group->GetName() == MostRecentlyUsedCategory) {
            Modified();
            throw EPaletteException(
                Format("Items can not be moved to, from, or inside the %s category", MostRecentlyUsedCategory));
        }
    if (source == destination && index > source->IndexOf(item))
        --index;
    FCurrentLayout->MoveItem(source, destination, item, index);
    TButtonCategory* from = button.Category;
    const std::string caption = button.Caption;
    const std::string hint = button.Hint;
    FPalette->BeginUpdate();
    DeleteButton(&button);
    TButtonItem* moved = FPalette->AddButton(target, caption, hint, item, index);
    FPalette->EndUpdate();
    FPalette->SetSelectedButton(moved);
    UpdateLayout();
    // A category that lost its last button goes with the next load.
    if (from->Items.empty())
        Modified();
}

void InitToolFrm() {
    RegisterDesktopFormClass(ToolFormSection, ToolFormSection, [] { return &Form.Get(); });
    Listener.emplace();
    MainFormCreated().Add(&*Listener, MainIDEFormInitialized);
    MainFormDestroyed().Add(&*Listener, [] { Form.Reset(); });
}

void DoneToolFrm() {
    Listener.reset();
    UnregisterDesktopFormClass(ToolFormSection);
    Form.Reset();
}

}  // namespace tavrin
