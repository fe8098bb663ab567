/*
 * Two pages of the environment options set up the Tool Palette: one for appearance and behaviour,
 * one for colours. Their captions come from constant tables, looked up by control name, and their
 * controls are bound to the option fields. The first page writes sizes and settings to the options
 * and stores them on accept. The colour page also has the open palette apply a change at once, by
 * way of PaletteOptionsChanged, and so it remembers the colour scheme it started from for a
 * cancel. InitToolFrmSht registers both pages and DoneToolFrmSht takes them away.
 */
#include "tavrin/designer/toolpalette/ToolFrmSht.h"

#include <QComboBox>
#include <QRadioButton>

#include "base/Scope.h"
#include "controls/ColorBox.h"
#include "controls/PropControls.h"
#include "controls/PropertySheets.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/designer/toolpalette/ColorSaver.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/ui/OptionAreas.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using K = TControlKind;

// One row for each control: kind, name, caption and the group it sits in. The sheet finds captions
// by these names, so a name changed here must change in the constructor too. The letters after "&"
// are the access keys, and no two rows share one: a new caption needs a letter that is still free.
constexpr TDescribedControl OptionControls[] = {
    {K::Group, "gbAppearance", " Appearance "},
    {K::Label, "lButtonSize", "Button size:", "gbAppearance"},
    {K::RadioButton, "rdbtnSmall", "&Small", "gbAppearance"},
    {K::RadioButton, "rdbtnMedium", "&Medium", "gbAppearance"},
    {K::RadioButton, "rdbtnLarge", "&Large", "gbAppearance"},
    {K::CheckBox, "cbShowButtonCaptions", "Show button &captions", "gbAppearance"},
    {K::CheckBox, "cbBoldCaptions", "Bold ca&ptions *", "gbAppearance"},
    {K::CheckBox, "cbVerticalFlowLayout", "V&ertical flow layout", "gbAppearance"},
    {K::CheckBox, "cbCaptionOnlyBorder", "Caption only b&order *", "gbAppearance"},
    {K::CheckBox, "cbVerticalCategoryCaptions", "&Vertical category captions", "gbAppearance"},
    {K::CheckBox, "cbUsePlusMinusIcons", "&Use +/- icons *", "gbAppearance"},
    {K::Label, "lblColorResetNote", "* These options may be reset when switching color schemes.", "gbAppearance"},
    {K::Group, "gbBehavior", " Behavior "},
    {K::CheckBox, "cbAutoCollapseCategories", "&Auto collapse categories", "gbBehavior"},
    {K::CheckBox, "cbAlwaysShowDesignerItems", "Always show &designer items", "gbBehavior"},
    {K::CheckBox, "cbShowButtonHints", "Show button &hints", "gbBehavior"},
    {K::CheckBox, "cbShowPaletteWizards", "Show palette &wizards", "gbBehavior"},
    {K::CheckBox, "cbPersistentFilter", "Persistent search &filter", "gbBehavior"},
    {K::CheckBox, "cbLockPaletteReordering", "Lock palette &reordering", "gbBehavior"},
    {K::CheckBox, "cbDesignerInsight", "Typing on a form opens Designer &Insight", "gbBehavior"},
};

// A label without a name of its own carries the name of its field as a fifth entry, and FieldLabel
// finds it by that. The radio button rows have named labels instead, as they belong to no single
// field. Here too the access keys differ from row to row.
constexpr TDescribedControl ColorControls[] = {
    {K::Label, "", "&Color schemes:", "", "cmbxColorSchemes"},
    {K::Group, "gbCategoryColors", " Category colors "},
    {K::Label, "", "&Base color:", "gbCategoryColors", "clrbxCategoryColor"},
    {K::Label, "", "&Gradient color:", "gbCategoryColors", "clrbxCategoryGradientColor"},
    {K::Label, "", "&Text color:", "gbCategoryColors", "clrbxCategoryTextColor"},
    {K::Label, "lblCatGradDir", "Gradient direction:", "gbCategoryColors"},
    {K::RadioButton, "rdbtnCatGradVert", "&Vertical", "gbCategoryColors"},
    {K::RadioButton, "rdbtnCatGradHoriz", "H&orizontal", "gbCategoryColors"},
    {K::Group, "gbButtonColors", " Button colors "},
    {K::Label, "", "&Normal color:", "gbButtonColors", "clrbxButton"},
    {K::Label, "", "&Selected color:", "gbButtonColors", "clrbxSelected"},
    {K::Label, "", "&Hot color:", "gbButtonColors", "clrbxHighlighted"},
    {K::Group, "gbBackgroundColors", " Background colors "},
    {K::Label, "", "B&ase color:", "gbBackgroundColors", "clrbxBackgroundColor"},
    {K::Label, "", "G&radient color:", "gbBackgroundColors", "clrbxBackgroundGradientColor"},
    {K::Label, "lblBackGradDir", "Gradient direction:", "gbBackgroundColors"},
    {K::RadioButton, "rdbtnBackGradHoriz", "Hori&zontal", "gbBackgroundColors"},
    {K::RadioButton, "rdbtnBackGradVert", "Vert&ical", "gbBackgroundColors"},
};

/// A label before a row of radio buttons names the row, not the first button: it takes none of them as its buddy, so
/// that each button keeps its own caption for the search.
QLabel* RowLabel(const TPageDescription& page, std::string_view name) {
    QLabel* label = Label(page, name);
    label->setWordWrap(true);
    return label;
}

// The appearance and behaviour of the palette

class TToolFormOptionsSheet : public TPropertySheet {
public:
    // Builds the page with its controls already tied to the option fields. What the user changes
    // goes to the options, and the accept handler at the end stores them.
    TToolFormOptionsSheet() : TPropertySheet(ToolFormOptionsPage) {
        setMinimumSize(350, 260);
        auto& options = EnvironmentOptions();
        const TPageDescription& d = ToolFormOptionsPage;
        // One name serves both the control and its caption in the table, so the two cannot drift
        // apart.
        auto box = [&](const char* name, TBooleanPropField& field) {
            return new TPropCheckBox(name, d.CaptionOf(name), field);
        };
        // These two boxes are made ahead of the layout because the handler below has to reach the
        // hints box.
        auto* captions = box("cbShowButtonCaptions", options.ToolPaletteFullWidthButtons);
        auto* hints = box("cbShowButtonHints", options.ToolPaletteShowButtonHints);
        // Buttons without captions keep their hints, or nothing would name them.
        Connect(captions, &QAbstractButton::clicked, this, [hints](bool checked) {
            if (!checked) {
                // Both steps are needed: the option is written directly, and the box is ticked so
                // that it shows the same value.
                EnvironmentOptions().ToolPaletteShowButtonHints.Set(true);
                hints->setChecked(true);
            }
        });

        const int height = options.ToolPaletteButtonHeight.Value();
        // Small stands for whatever is neither 30 nor 38, just as TToolForm::SetButtonSize falls
        // back to 22. A stored height of 25 thus shows as Small, and one of the three is checked
        // in all cases.
        QRadioButton* sizes[] = {RadioButton(d, "rdbtnSmall", height != 30 && height != 38),
                                 RadioButton(d, "rdbtnMedium", height == 30),
                                 RadioButton(d, "rdbtnLarge", height == 38)};
        const int heights[] = {22, 30, 38};
        // The handler takes its height by value, since the array is gone once the constructor
        // returns. Index 1, the medium button, writes 30.
        for (int index = 0; index < 3; ++index)
            Connect(sizes[index], &QAbstractButton::clicked, this,
                    [size = heights[index]] { EnvironmentOptions().ToolPaletteButtonHeight.Set(size); });

        QWidget* appearance = Panel(Column{
            Row{RowLabel(d, "lButtonSize"), sizes[0], sizes[1], sizes[2], Stretch()},
            Grid{{captions, box("cbBoldCaptions", options.ToolPaletteBoldCaptions)},
                 {box("cbVerticalFlowLayout", options.ToolPaletteVerticalFlow),
                  box("cbCaptionOnlyBorder", options.ToolPaletteCaptionOnlyBorder)},
                 {box("cbVerticalCategoryCaptions", options.ToolPaletteVerticalCaptions),
                  box("cbUsePlusMinusIcons", options.ToolPaletteUsePlusMinus)}},
            Label(d, "lblColorResetNote")});
        QWidget* behavior =
            Panel(Grid{{box("cbAutoCollapseCategories", options.ToolPaletteAutoCollapse),
                        box("cbAlwaysShowDesignerItems", options.ToolPaletteAlwaysShowDesignerOptions)},
                       {hints, box("cbShowPaletteWizards", options.ToolPaletteShowPaletteWizards)},
                       {box("cbPersistentFilter", options.ToolPalettePersistentFilter),
                        box("cbLockPaletteReordering", options.ToolPalettePaletteLocked)},
                       {box("cbDesignerInsight", options.DesignerInsightVisible)}});
        SetBody(Column{Group(d, "gbAppearance", appearance), Group(d, "gbBehavior", behavior), Stretch()});
        // Designer Insight is kept in an option group of its own, so storing the palette's group
        // would leave that one box unsaved.
        OnAccept([] {
            EnvironmentOptions().ToolPaletteOptions.SavePropValues();
            EnvironmentOptions().DesignerInsight.SavePropValues();
        });
    }
};

// The colours

/// A drop-down of colours bound to one colour of the palette options. Picking one writes it and tells the page.
class TPaletteColorBox : public TColorBox {
public:
    // The box keeps a reference to the option field, so the field must outlive it. With offerNone
    // the list also has an entry for no colour.
    TPaletteColorBox(std::string_view name, TColorPropField& field, bool offerNone, std::function<void()> changed)
        : TColorBox(name, {.OfferNone = offerNone}), FField(field), FChanged(std::move(changed)) {
        // The field is written before the page is told, because the page's reaction has the
        // palette read the options again.
        OnChange = [this](TColor color) {
            FField.SetColor(color);
            FChanged();
        };
    }

    /// Shows the colour without writing it.
    void Show(TColor color) { SetColor(color); }
    // Brings the box back in line with the option after the field was changed elsewhere.
    void ShowValue() { Show(FField.GetColor()); }
    // Changes box and field together but does not call FChanged. Applying a scheme needs this: the
    // reaction of a category colour would set the scheme list back to its empty entry.
    void SetColorQuietly(TColor color) {
        Show(color);
        FField.SetColor(color);
    }

private:
    TColorPropField& FField;
    std::function<void()> FChanged;
};

// The page previews on the open palette: a change goes to the options, and RefreshCategories then
// has the form apply it. FSchemes and FColorSchemes run in step, shifted by one for the empty
// entry at the top of the list.
class TToolFormColorSheet : public TPropertySheet {
public:
    // Makes the boxes and radio buttons, links them to their fields and lays them out. The values
    // are filled in later, when the page is shown.
    TToolFormColorSheet() : TPropertySheet(ToolFormColorPage) {
        setMinimumSize(320, 356);
        auto& o = EnvironmentOptions();
        const TPageDescription& d = ToolFormColorPage;
        // A category colour set by hand stands for no scheme.
        auto category = [this] {
            // The index must be 0 before the refresh, as RefreshCategories drops the scheme on
            // seeing it. Setting it from code does not raise activated, so ColorSchemesSelect does
            // not run.
            FSchemes->setCurrentIndex(0);
            RefreshCategories();
        };
        // Button and background colours may be changed while the scheme stays chosen, since the
        // categories still take their colours from it.
        auto other = [this] { RefreshCategories(); };
        FCategoryColor = new TPaletteColorBox("clrbxCategoryColor", o.ToolPaletteCategoryColor, true, category);
        FCategoryGradientColor =
            new TPaletteColorBox("clrbxCategoryGradientColor", o.ToolPaletteCategoryGradientColor, true, category);
        // The text colour offers no empty choice, unlike the other boxes.
        FCategoryTextColor =
            new TPaletteColorBox("clrbxCategoryTextColor", o.ToolPaletteCategoryTextColor, false, category);
        FButton = new TPaletteColorBox("clrbxButton", o.ToolPaletteRegularButtonColor, true, other);
        FSelected = new TPaletteColorBox("clrbxSelected", o.ToolPaletteSelectedButtonColor, true, other);
        FHighlighted = new TPaletteColorBox("clrbxHighlighted", o.ToolPaletteHotButtonColor, true, other);
        FBackgroundColor = new TPaletteColorBox("clrbxBackgroundColor", o.ToolPaletteBackgroundColor, true, other);
        FBackgroundGradientColor =
            new TPaletteColorBox("clrbxBackgroundGradientColor", o.ToolPaletteBackgroundGradientColor, true, other);

        FCatGradVert = RadioButton(d, "rdbtnCatGradVert");
        FCatGradHoriz = RadioButton(d, "rdbtnCatGradHoriz");
        FBackGradHoriz = RadioButton(d, "rdbtnBackGradHoriz");
        FBackGradVert = RadioButton(d, "rdbtnBackGradVert");
        // Makes the handler that both buttons of a pair share. It looks at the vertical button
        // alone, so it does not matter which of the two was clicked: checked gives 1, otherwise 0,
        // the numbers LoadOptions turns into directions.
        auto direction = [this](TIntegerPropField& field, QRadioButton* vertical) {
            return [this, &field, vertical] {
                if (FLoadingState)
                    return;
                field.Set(vertical->isChecked() ? 1 : 0);
                RefreshCategories();
            };
        };
        for (QRadioButton* button : {FCatGradVert, FCatGradHoriz})
            Connect(button, &QAbstractButton::clicked, this,
                    direction(o.ToolPaletteCategoryGradientDirection, FCatGradVert));
        for (QRadioButton* button : {FBackGradHoriz, FBackGradVert})
            Connect(button, &QAbstractButton::clicked, this,
                    direction(o.ToolPaletteBackgroundGradientDirection, FBackGradVert));
        // Activated is raised when the user picks an entry, not when code sets the index, so
        // filling the list and showing the page do not apply a scheme.
        Connect(FSchemes, &QComboBox::activated, this, [this](int index) { ColorSchemesSelect(index); });

        auto directions = [](QWidget* label, QRadioButton* first, QRadioButton* second) {
            return Panel(Row{label, first, second, Stretch()});
        };
        SetBody(Column{
            Form{{FieldLabel(d, "cmbxColorSchemes"), FSchemes}},
            Group(d, "gbCategoryColors",
                  Column{Form{{FieldLabel(d, "clrbxCategoryColor"), FCategoryColor},
                              {FieldLabel(d, "clrbxCategoryGradientColor"), FCategoryGradientColor},
                              {FieldLabel(d, "clrbxCategoryTextColor"), FCategoryTextColor}},
                         directions(RowLabel(d, "lblCatGradDir"), FCatGradVert, FCatGradHoriz)}),
            Group(d, "gbButtonColors", Form{{FieldLabel(d, "clrbxButton"), FButton},
                                            {FieldLabel(d, "clrbxSelected"), FSelected},
                                            {FieldLabel(d, "clrbxHighlighted"), FHighlighted}}),
            Group(d, "gbBackgroundColors",
                  Column{Form{{FieldLabel(d, "clrbxBackgroundColor"), FBackgroundColor},
                              {FieldLabel(d, "clrbxBackgroundGradientColor"), FBackgroundGradientColor}},
                         directions(RowLabel(d, "lblBackGradDir"), FBackGradHoriz, FBackGradVert)}),
            Stretch()});

        // Showing fills the controls, and the close message ends the preview: it is either stored
        // or taken back, depending on whether the dialog was accepted.
        OnShow.Add(this, [this] { PropertySheetShow(); });
        On<TCloseMessage>([this](const TCloseMessage& message) { PropertySheetBroadcast(message.Accepted); });
    }

private:
    // Fills the scheme list. Once the page has been shown and the list has entries, it is kept, so
    // that indexes and selection stay valid when the user returns to the page.
    void LoadColorSchemes() {
        if (FPageShown && FSchemes->count() > 0)
            return;
        // Without palette services the vector is empty, and the list holds just the entry for
        // custom colours.
        FColorSchemes = PaletteServices ? PaletteServices->GetColorSchemes() : decltype(FColorSchemes){};
        FSchemes->clear();
        FSchemes->addItem("");  // custom colours
        for (const auto& scheme : FColorSchemes)
            FSchemes->addItem(ToQt(scheme->GetName()));
        // Lets the list open at full length without scrolling; the count includes the empty entry.
        FSchemes->setMaxVisibleItems(FSchemes->count());
    }

    // Brings the controls in line with the options and the form's scheme on each visit.
    // LoadColorSchemes comes before FPageShown is set, because that flag is what tells it to keep
    // an existing list.
    void PropertySheetShow() {
        LoadColorSchemes();
        // Read before the flag is raised on the next line, or the first visit could not be told
        // from later ones.
        const bool first = !FPageShown;
        FPageShown = true;
        TToolForm* form = ToolForm();
        if (!form)
            return;
        const auto scheme = form->CategoryColors().GetColorScheme();
        // Taken on the first visit alone: on a later one the form may already have a scheme tried
        // out on this page, and a cancel would then bring back the wrong one.
        if (first)
            FOriginalColorScheme = scheme;
        int index = 0;
        // The scheme is found by its name. An unknown name gives -1, which becomes 0, the entry
        // for custom colours.
        if (scheme)
            index = std::max(0, FSchemes->findText(ToQt(scheme->GetName()), Qt::MatchExactly));
        FSchemes->setCurrentIndex(index);
        for (TPaletteColorBox* box : {FCategoryColor, FCategoryGradientColor, FCategoryTextColor, FButton, FSelected,
                                      FHighlighted, FBackgroundColor, FBackgroundGradientColor})
            box->ShowValue();
        UpdateGradientButtons();
    }

    // Checks the buttons that match the stored directions. FLoadingState is on until the method
    // returns, and the direction handlers do nothing while it is.
    void UpdateGradientButtons() {
        const TScopedValue loading(FLoadingState, true);
        auto& o = EnvironmentOptions();
        (o.ToolPaletteCategoryGradientDirection.Value() == 1 ? FCatGradVert : FCatGradHoriz)->setChecked(true);
        (o.ToolPaletteBackgroundGradientDirection.Value() == 1 ? FBackGradVert : FBackGradHoriz)->setChecked(true);
    }

    // Applies the scheme the user picked: first to the form, then to the options and controls,
    // with one refresh at the end. Nothing happens when there is no Tool Palette form.
    void ColorSchemesSelect(int index) {
        TToolForm* form = ToolForm();
        if (!form)
            return;
        // With three schemes, 1 to 3 are valid, and 2 means FColorSchemes[1]. Index 0 is the empty
        // entry: the scheme is dropped, while the colours in the options stay as the starting
        // point for custom ones.
        if (index <= 0 || index > static_cast<int>(FColorSchemes.size())) {
            form->CategoryColors().SetColorScheme(nullptr);
            return RefreshCategories();
        }
        const auto& scheme = FColorSchemes[index - 1];
        form->CategoryColors().SetColorScheme(scheme);
        auto& o = EnvironmentOptions();
        const TOTAPaletteButtonColors buttons = scheme->GetButtonColors();
        // Written quietly, so that the palette is not refreshed once for each colour and the
        // chosen entry in the list is not reset.
        Write(*FButton, buttons.RegularColor);
        Write(*FSelected, buttons.SelectedColor);
        Write(*FHighlighted, buttons.HotColor);
        const TOTAPaletteOptions look = scheme->GetOptions();
        o.ToolPaletteBoldCaptions.Set(look.BoldCaptions);
        o.ToolPaletteCaptionOnlyBorder.Set(look.CaptionOnlyBorder);
        o.ToolPaletteUsePlusMinus.Set(look.UsePlusMinus);
        Write(*FBackgroundColor, look.BackgroundColor);
        Write(*FBackgroundGradientColor, look.BackgroundGradientColor);
        o.ToolPaletteCategoryGradientDirection.Set(look.CategoryGradientDirection);
        o.ToolPaletteBackgroundGradientDirection.Set(look.BackgroundGradientDirection);
        // Reads the directions back from the options, so it has to follow the two lines that set
        // them.
        UpdateGradientButtons();
        // The page shows one set of category colours, so the scheme's colour 0 fills it, as in the
        // form's LoadOptions.
        const TOTAPaletteColorItem first = scheme->GetColor(0);
        Write(*FCategoryColor, first.StartColor);
        Write(*FCategoryGradientColor, first.EndColor);
        Write(*FCategoryTextColor, first.TextColor);
        RefreshCategories();
    }

    /// Writes the colour without the page's reaction to a colour the user picks.
    static void Write(TPaletteColorBox& box, TColor color) { box.SetColorQuietly(color); }

    /// Every category takes its colours again, from the scheme or, without one, from the options.
    void RefreshCategories() {
        TToolForm* form = ToolForm();
        if (!form)
            return;
        // Keeps form and list in agreement: with the empty entry chosen, or no entry at all, no
        // scheme may go on colouring the categories.
        if (FSchemes->currentIndex() <= 0)
            form->CategoryColors().SetColorScheme(nullptr);
        // The colours kept for the categories are dropped before the form reloads; otherwise they
        // would hide the new ones.
        form->CategoryColors().Clear();
        form->PaletteOptionsChanged();
    }

    // Ends the preview. A page that was not shown has changed nothing and has no original scheme
    // to give back, so it leaves at once.
    void PropertySheetBroadcast(bool accepted) {
        if (!FPageShown)
            return;
        if (accepted) {
            EnvironmentOptions().ToolPaletteOptions.SavePropValues();
            return;
        }
        // On cancel the form first reads its stored layout and category colours again. After that
        // the scheme from the first visit returns and the category colours are cleared, so that
        // they are taken from it anew; in the other order the reading could overwrite the scheme.
        // Modified comes last, when all is in place.
        if (TToolForm* form = ToolForm()) {
            form->LoadInitialOptions();
            form->CategoryColors().SetColorScheme(FOriginalColorScheme);
            form->CategoryColors().Clear();
            form->Modified();
        }
    }

    // Made by its initializer, and so there before the constructor body, where it is connected and
    // laid out. The pointers below get their values in that body.
    QComboBox* FSchemes = ComboBox("cmbxColorSchemes");
    TPaletteColorBox* FCategoryColor;
    TPaletteColorBox* FCategoryGradientColor;
    TPaletteColorBox* FCategoryTextColor;
    TPaletteColorBox* FButton;
    TPaletteColorBox* FSelected;
    TPaletteColorBox* FHighlighted;
    TPaletteColorBox* FBackgroundColor;
    TPaletteColorBox* FBackgroundGradientColor;
    QRadioButton* FCatGradVert;
    QRadioButton* FCatGradHoriz;
    QRadioButton* FBackGradHoriz;
    QRadioButton* FBackGradVert;
    // Holds references to the schemes for as long as the list shows them. Entry n of the list is
    // element n - 1 here.
    std::vector<Ref<IOTAPaletteColorScheme>> FColorSchemes;
    // The scheme in use at the page's first showing, null when there was none; a cancel returns to
    // it.
    Ref<IOTAPaletteColorScheme> FOriginalColorScheme;
    // On while code, not the user, sets the direction buttons.
    bool FLoadingState = false;
    // Stays true from the first showing on, and so also marks that the page has something to store
    // or take back.
    bool FPageShown = false;
};

}  // namespace

// Ties the sheet's class name and title to its place in the options and to its table of controls.
// The sheet's constructor reads this, so it runs when a sheet is made, after these constants
// exist.
const TPageDescription ToolFormOptionsPage{"TToolFormOptionsSheet", "Tool Palette", EnvironmentOptionsArea, 2081,
                                           OptionControls};
// The place given here is the first page's area and title, which puts the colours beneath the Tool
// Palette page.
const TPageDescription ToolFormColorPage{"TToolFormColorSheet", "Colors", "Environment Options.Tool Palette", 2082,
                                         ColorControls};

// Makes both pages known to the options dialog. The sheets themselves are built later from the
// registered types.
void InitToolFrmSht() {
    RegisterPropertySheetClass<TToolFormOptionsSheet>(ToolFormOptionsPage);
    RegisterPropertySheetClass<TToolFormColorSheet>(ToolFormColorPage);
}

// Undoes InitToolFrmSht in reverse order, so the colour page goes before the page it is placed
// under. The class name in the description is the key.
void DoneToolFrmSht() {
    UnregisterPropertySheetClass(ToolFormColorPage.ClassName);
    UnregisterPropertySheetClass(ToolFormOptionsPage.ClassName);
}

}  // namespace tavrin
