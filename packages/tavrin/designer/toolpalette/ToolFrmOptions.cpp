// The Tool Palette's options, its stored layout and the categories' collapsed states.

#include <QScreen>
#include <QToolButton>

#include "base/Scope.h"
#include "base/Threads.h"
#include "controls/CategoryButtons.h"
#include "tavrin/designer/palette/PaletteLayout.h"
#include "tavrin/designer/toolpalette/CategoriesPopup.h"
#include "tavrin/designer/toolpalette/ColorSaver.h"
#include "tavrin/designer/toolpalette/PaletteLoader.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace tavrin {

// Reads the layout mapping and the category colours from storage. FLoading is on meanwhile, so
// SaveOptions and PaletteCategoryCollapse return at once and nothing half read is written back.
// The option values themselves are applied by LoadOptions, which is not called from here.
void TToolForm::LoadInitialOptions() {
    FLoading = true;
    FCurrentLayout->LoadMapping(AppIniFile(), ToolFormMappingSection);
    FCategoryColors->LoadOptions();
    FLoading = false;
}

// Works in two halves. When ToolPaletteFirstLoad is set, the options are first filled with
// defaults and saved; then, in either case, the option values are handed to the form, the palette
// and the loader. It can run again at any time, as PaletteOptionsChanged does after a change on an
// options page.
void TToolForm::LoadOptions() {
    auto& options = EnvironmentOptions();
    if (options.ToolPaletteFirstLoad.Value()) {
        // The values change together: the palette applies them below, not once for each.
        const TScopedValue holding(options.Editing, true);
        // The saved category colours go before the default scheme is set, so that none of the old
        // ones outlives the reset.
        FCategoryColors->Clear();
        std::vector<Ref<IOTAPaletteColorScheme>> schemes;
        // Without palette services the list stays empty and the scheme is null: the colour and
        // look options then keep their values, and just the plain defaults below are written.
        if (FPalServices)
            schemes = FPalServices->GetColorSchemes();
        const Ref<IOTAPaletteColorScheme> scheme = schemes.empty() ? nullptr : schemes.front();
        FCategoryColors->SetColorScheme(scheme);
        options.ToolPaletteButtonHeight.Set(22);
        if (scheme) {
            const TOTAPaletteButtonColors buttons = scheme->GetButtonColors();
            options.ToolPaletteRegularButtonColor.SetColor(buttons.RegularColor);
            options.ToolPaletteHotButtonColor.SetColor(buttons.HotColor);
            options.ToolPaletteSelectedButtonColor.SetColor(buttons.SelectedColor);
            const TOTAPaletteOptions look = scheme->GetOptions();
            options.ToolPaletteBackgroundColor.SetColor(look.BackgroundColor);
            options.ToolPaletteBackgroundGradientColor.SetColor(look.BackgroundGradientColor);
            options.ToolPaletteBackgroundGradientDirection.Set(look.BackgroundGradientDirection);
            options.ToolPaletteCategoryGradientDirection.Set(look.CategoryGradientDirection);
            options.ToolPaletteBoldCaptions.Set(look.BoldCaptions);
            options.ToolPaletteCaptionOnlyBorder.Set(look.CaptionOnlyBorder);
            options.ToolPaletteUsePlusMinus.Set(look.UsePlusMinus);
            // A scheme offers several category colours by number, while the options hold a single
            // set, so number 0 stands for all categories here.
            const TOTAPaletteColorItem category = scheme->GetColor(0);
            options.ToolPaletteCategoryColor.SetColor(category.StartColor);
            options.ToolPaletteCategoryGradientColor.SetColor(category.EndColor);
            options.ToolPaletteCategoryTextColor.SetColor(category.TextColor);
        }
        // Clearing the flag ends the seeding: later calls skip this block until
        // SetupDefaultPalette sets the flag again.
        options.ToolPaletteFirstLoad.Set(false);
        options.ToolPaletteFirstPopup.Set(true);
        options.ToolPaletteAutoCollapse.Set(true);
        options.ToolPaletteFullWidthButtons.Set(true);
        options.ToolPalettePaletteLocked.Set(false);
        options.ToolPaletteMRUHistory.Set("");
        options.ToolPaletteVerticalCaptions.Set(false);
        options.ToolPaletteVerticalFlow.Set(true);
        options.ToolPalettePersistentFilter.Set(false);
        options.ToolPaletteShowButtonHints.Set(true);
        options.ToolPaletteAlwaysShowDesignerOptions.Set(false);
        options.ToolPaletteShowPaletteWizards.Set(true);
        options.ToolPaletteOptions.SavePropValues();
    }
    // True in one case of four: designer items are to stay and palette wizards are not shown. With
    // both options on, it is false.
    FKeepDesignerItems =
        options.ToolPaletteAlwaysShowDesignerOptions.Value() && !options.ToolPaletteShowPaletteWizards.Value();
    SetFullWidth(options.ToolPaletteFullWidthButtons.Value());
    SetButtonSize(options.ToolPaletteButtonHeight.Value());
    // The list must be in place before a palette reload or the end of a search asks it which
    // categories to close.
    FCollapsedCats.SetCommaText(options.ToolPaletteCollapsedCategories.Value());
    LockPalette(options.ToolPalettePaletteLocked.Value());
    FFirstPopup = options.ToolPaletteFirstPopup.Value();
    FMRUHistory.SetCommaText(options.ToolPaletteMRUHistory.Value());
    // A popup that exists takes the stored size now. One that is still to be made takes it in
    // PopupCategories, and before the first opening there is no user size to apply.
    if (!FFirstPopup && FCategoriesPopup)
        FCategoriesPopup->resize(options.ToolPaletteCategoriesPopupWidth.Value(),
                                 options.ToolPaletteCategoriesPopupHeight.Value());
    SetAutoCollapse(options.ToolPaletteAutoCollapse.Value());
    SetVerticalCaptions(options.ToolPaletteVerticalCaptions.Value());
    SetVerticalFlowLayout(options.ToolPaletteVerticalFlow.Value());
    FPersistentFilter = options.ToolPalettePersistentFilter.Value();
    FPalette->ShowHints = options.ToolPaletteShowButtonHints.Value();

    // The options store a direction as a number: 1 is vertical, and whatever else is stored, 0
    // included, counts as horizontal.
    auto direction = [](int value) { return value == 1 ? Qt::Vertical : Qt::Horizontal; };
    FPalette->RegularButtonColor = ToQColor(options.ToolPaletteRegularButtonColor.GetColor());
    FPalette->HotButtonColor = ToQColor(options.ToolPaletteHotButtonColor.GetColor());
    // An invalid colour means none is set: the palette then keeps the selected colour it already
    // has, whereas the other colours are handed over even when invalid.
    if (const QColor selected = ToQColor(options.ToolPaletteSelectedButtonColor.GetColor()); selected.isValid())
        FPalette->SelectedButtonColor = selected;
    FPalette->BackgroundColor = ToQColor(options.ToolPaletteBackgroundColor.GetColor());
    FPalette->BackgroundGradientColor = ToQColor(options.ToolPaletteBackgroundGradientColor.GetColor());
    FPalette->BackgroundGradientDirection = direction(options.ToolPaletteBackgroundGradientDirection.Value());
    FPalette->CategoryGradientDirection = direction(options.ToolPaletteCategoryGradientDirection.Value());
    FPalette->BoldCaptions = options.ToolPaletteBoldCaptions.Value();
    FPalette->CaptionOnlyBorder = options.ToolPaletteCaptionOnlyBorder.Value();
    FPalette->UsePlusMinus = options.ToolPaletteUsePlusMinus.Value();
    FPalette->viewport()->update();
    FLastPaletteState.clear();
}

// Works as a toggle: a second call while the popup is visible closes it. A palette without
// categories has nothing to list, so that case ends in HidePopups too.
void TToolForm::PopupCategories() {
    if ((FCategoriesPopup && FCategoriesPopup->isVisible()) || FPalette->CategoryCount() == 0)
        return HidePopups();
    FPalette->setFocus();
    const bool made = !FCategoriesPopup;
    if (made)
        FCategoriesPopup = new TCategoriesPopup(this);
    // The popup's top left corner goes just under the button's bottom left corner, in screen
    // coordinates.
    QPoint at = FCategoriesButton->mapToGlobal(QPoint(0, FCategoriesButton->height()));
    FCategoriesPopup->SetCategoryButtons(*FPalette);
    if (FFirstPopup) {
        // The first opening fits a row to each category; from then on the size the user gives it is kept.
        FCategoriesPopup->resize(FCategoriesPopup->Snapped(
            {FCategoriesPopup->width(), FCategoriesPopup->HeightOfRows(FPalette->CategoryCount())}));
        // The flag must be cleared before SaveOptions, which stores the popup's size just when
        // FFirstPopup is false. In the other order the fitted size would not be written.
        FFirstPopup = false;
        SaveOptions();
    } else if (made) {
        // A popup made in this call starts with the size stored in the options; one made earlier
        // still has its own size and is left alone.
        auto& options = EnvironmentOptions();
        FCategoriesPopup->resize(FCategoriesPopup->Snapped(
            {options.ToolPaletteCategoriesPopupWidth.Value(), options.ToolPaletteCategoriesPopupHeight.Value()}));
    }
    // The button's own screen: below a button on a screen's last row lies no screen, or the next one.
    if (const QScreen* screen =
            tessel::ScreenNearest(FCategoriesButton->mapToGlobal(FCategoriesButton->rect().center()))) {
        // The available area leaves out task bars and docks, so the popup is not put beneath them.
        const QRect area = screen->availableGeometry();
        // Too tall a popup is shortened, not moved up, so that it does not cover the button. With
        // the area's bottom at 1039, the popup's top at 900 and rows of 20, it gets 1039 - 900 -
        // 20 = 119 before Snapped adjusts it.
        if (at.y() + FCategoriesPopup->height() > area.bottom())
            FCategoriesPopup->resize(FCategoriesPopup->Snapped(
                {FCategoriesPopup->width(), area.bottom() - at.y() - FCategoriesPopup->RowHeight()}));
        // Too wide a popup is moved left, but not past the area's left edge. With a right edge of
        // 1919 and a width of 300, a left of 1800 becomes 1619.
        if (at.x() + FCategoriesPopup->width() > area.right())
            at.setX(std::max(area.left(), area.right() - FCategoriesPopup->width()));
    }
    // Set at each opening, so that a lock switched on or off since the last one is respected.
    FCategoriesPopup->SetReorder(!FPaletteLocked);
    FCategoriesPopup->Popup(at);
}

void TToolForm::HidePopups() {
    if (FCategoriesPopup)
        FCategoriesPopup->hide();
}

// Brings the defaults back by raising the first-load flag and letting LoadOptions seed the options
// again. The inner scope puts Editing back to its former value before LoadOptions starts its own
// held change.
void TToolForm::SetupDefaultPalette() {
    {
        const TScopedValue holding(EnvironmentOptions().Editing, true);
        EnvironmentOptions().ToolPaletteFirstLoad.Set(true);
    }
    LoadOptions();
}

// Copies what the user can alter on the palette itself, such as sizes, collapsed categories and
// history, back to the options and stores them. During loading it does nothing, since the form's
// state is then still incomplete.
void TToolForm::SaveOptions() {
    if (FLoading)
        return;
    auto& options = EnvironmentOptions();
    options.ToolPaletteButtonHeight.Set(FPalette->ButtonSize());
    options.ToolPaletteFirstPopup.Set(FFirstPopup);
    // Until the first opening the popup has no size worth keeping, and the stored one stays as it
    // is.
    if (!FFirstPopup && FCategoriesPopup) {
        options.ToolPaletteCategoriesPopupWidth.Set(FCategoriesPopup->width());
        options.ToolPaletteCategoriesPopupHeight.Set(FCategoriesPopup->height());
    }
    options.ToolPaletteCollapsedCategories.Set(FCollapsedCats.CommaText());
    options.ToolPaletteMRUHistory.Set(FMRUHistory.CommaText());
    options.ToolPaletteOptions.SavePropValues();
}

// Writes the mapping at once, or during an update marks it dirty and posts one write. Of three
// calls in one update the first finds the flag false and posts; the other two find it true and add
// nothing.
void TToolForm::SaveLayoutMapping() {
    if (FUpdateCount > 0) {
        // Saved once, at the end of the update; but an update can stay open while the user works on, as it does while
        // held-back design packages load: what the user changed is then written as soon as the change is done, so
        // that an IDE that ends before the update does keeps it.
        if (!std::exchange(FLayoutMappingDirty, true))
            Post(this, [this] {
                // The flag is tested again when the posted call runs: a direct save in the
                // meantime has cleared it, and the mapping is then not written twice.
                if (std::exchange(FLayoutMappingDirty, false))
                    FCurrentLayout->SaveMapping(AppIniFile(), ToolFormMappingSection);
            });
        return;
    }
    FLayoutMappingDirty = false;
    FCurrentLayout->SaveMapping(AppIniFile(), ToolFormMappingSection);
}

// The mapping is brought up to date first, because the save writes what the mapping holds and does
// not look at the palette.
void TToolForm::UpdateLayout() {
    FCurrentLayout->UpdateMapping();
    SaveLayoutMapping();
}

void TToolForm::SetFullWidth(bool on) {
    FPalette->SetFullWidth(on);
}

void TToolForm::SetVerticalCaptions(bool on) {
    FPalette->SetVerticalCaptions(on);
}

void TToolForm::SetVerticalFlowLayout(bool on) {
    FPalette->SetVerticalFlow(on);
}

// Accepts the three sizes the options page offers and turns any other number into the smallest: a
// stored 25 gives 22.
void TToolForm::SetButtonSize(int height) {
    FPalette->SetButtonSize(height == 22 || height == 30 || height == 38 ? height : 22);
}

// The lock covers both dragging to reorder and dragging to copy. FPaletteLocked keeps it for the
// categories popup, which asks at its next opening.
void TToolForm::LockPalette(bool locked) {
    FPaletteLocked = locked;
    FPalette->AllowReorder = !locked;
    FPalette->AllowCopy = !locked;
}

// Switching on closes all categories but the current one; switching off leaves them as they are.
// An unchanged value returns early, so that a repeated LoadOptions does not close what the user
// has opened since.
void TToolForm::SetAutoCollapse(bool on) {
    if (on == FPaletteLoader->AutoCollapse())
        return;
    FPaletteLoader->SetAutoCollapse(on);
    if (!on)
        return;
    // The current category is the selected one or, when a button is selected instead, the category
    // that holds it. It is found before the loop changes anything.
    TButtonCategory* current = FPalette->SelectedCategory();
    if (!current && FPalette->SelectedButton())
        current = FPalette->SelectedButton()->Category;
    // Tells PaletteCategoryCollapse that these are not the user's doing, so they are neither
    // recorded nor saved. Declared before the update's guard, it is released after it: EndUpdate
    // still runs with the flag on.
    const TScopedValue collapsing(FCollapsingAll, true);
    FPalette->BeginUpdate();
    TFinally ending([this] { FPalette->EndUpdate(); });
    for (int index = 0; index < FPalette->CategoryCount(); ++index)
        FPalette->SetCollapsed(FPalette->Category(index), true);
    if (current) {
        FPalette->SetCollapsed(*current, false);
        // The loader has to know which category is open now, as this one was opened here and not
        // through a click.
        FPaletteLoader->SetLastUnCollapsedCategory(current->Caption);
    }
}

void TToolForm::PaletteOptionsChanged() {
    LoadOptions();
    Modified();
}

// Brings FCollapsedCats in line with the palette, touching just the categories now in it. With a
// list of A and B, and a palette of an open A and a collapsed C, the result is B and C: B is not
// in the palette and stays listed.
void TToolForm::RecordCollapsedStates() {
    for (int index = 0; index < FPalette->CategoryCount(); ++index) {
        const TButtonCategory& category = FPalette->Category(index);
        const int at = FCollapsedCats.IndexOf(category.Caption);
        if (category.Collapsed && at < 0)
            FCollapsedCats.Add(category.Caption);
        else if (!category.Collapsed && at >= 0)
            FCollapsedCats.Delete(at);
    }
}

// Keeps a collapse or opening made by the user. FSettingFilter matters at the end of a search: the
// filter is already empty while SetCurrentFilter puts the old states back, and those calls must
// not be taken for the user's.
void TToolForm::PaletteCategoryCollapse(TButtonCategory& category) {
    // While a search runs every category is open for it: what the user collapses then is not kept.
    if (FSettingFilter || !FCurrentFilter.empty() || FLoading || FCollapsingAll)
        return;
    AddCategoryCollapsedState(category);
    SaveOptions();
}

}  // namespace tavrin
