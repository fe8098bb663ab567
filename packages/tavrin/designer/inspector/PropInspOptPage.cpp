/*
 * Shows the object inspector's colours and check boxes for editing, and works out which ready-made
 * set, if any, they amount to. The page passes itself to the set functions as an IPresetTarget, so
 * these compare and change what is on screen, not the stored options. A click on a box or a picked
 * colour ends in Figure, which moves the drop-down to the matching set; choosing a set runs the
 * other way, through ApplySpeedSetting into Set. Fields are matched by address, so the page and
 * the table of sets must refer to the same field objects in EnvironmentOptions.
 */
#include "tavrin/designer/inspector/PropInspOptPage.h"

#include <QColorDialog>
#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <map>

#include "base/Scope.h"
#include "controls/PropControls.h"
#include "controls/PropertySheets.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/ui/OptionAreas.h"
#include "ui/Components.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

using K = TControlKind;
// The page's constructor looks its captions up by these names, so a control renamed here has to be
// renamed there too.
constexpr TDescribedControl OptionControls[] = {
    {K::Label, "", "Pre&set:", "", "cbSpeedSettings"},
    {K::Group, "gbColors", " Colors "},
    {K::Group, "gbOptions", " Options "},
    {K::CheckBox, "cbShowStatusBar", "Show status &bar", "gbOptions"},
    {K::CheckBox, "cbShowInstanceList", "Show &instance list", "gbOptions"},
    {K::CheckBox, "cbShowGridLines", "Render background &grid", "gbOptions"},
    {K::CheckBox, "cbIntegralHeight", "I&ntegral height (when not docked)", "gbOptions"},
    {K::CheckBox, "cbShowClassnames", "Show &classname in instance list", "gbOptions"},
    {K::CheckBox, "cbShowReadOnlyProps", "Show &read only properties", "gbOptions"},
    {K::CheckBox, "cbBoldNonDefault", "B&old non default values", "gbOptions"},
    {K::CheckBox, "cbShowGutter", "Show g&utter", "gbOptions"},
    {K::Group, "gbReferences", " References "},
    {K::CheckBox, "cbReferenceExpandable", "E&xpand inline", "gbReferences"},
    {K::CheckBox, "cbReferenceOnEvents", "Show on events &page", "gbReferences"},
};

// Stands in the order of TSpeedSetting, because the drop-down's index is cast to the enum and
// back: index 3 is Classic in both. A new set needs its place in both lists.
constexpr const char* SpeedSettingNames[] = {"Custom colors and settings", "Default colors and settings",
                                             "Traditional colors and settings", "Classic colors and settings",
                                             "Visual Studio (TM) emulation"};

/// The colours the picker offers by name, beside any the user mixes.
constexpr TColor PickerColors[] = {
    clBlack,     clMaroon,    clGreen,     clOlive,      clNavy,          clPurple,   clTeal,      clGray,
    clSilver,    clRed,       clLime,      clYellow,     clBlue,          clFuchsia,  clAqua,      clWhite,
    clMoneyGreen, clSkyBlue,  clCream,     clMedGray,    clWindow,        clWindowText, clHighlight, clHighlightText,
    clBtnFace,   clBtnShadow, clGrayText,  clBtnText,    clBtnHighlight,  clInfoText, clInfoBk,    clHotLight,
};

/// The name a user reads: "Window Text" for clWindowText, or the number for a mixed colour.
std::string PrettyColorName(TColor color) {
    std::string name = ColorToString(color);
    if (!name.starts_with("cl"))
        return name;
    // Drops the "cl" and puts a space before each later capital: "clBtnFace" gives "BtnFace", then
    // "Btn Face". The empty check keeps a space from the front.
    std::string pretty;
    for (char c : name.substr(2)) {
        if (!pretty.empty() && std::isupper(static_cast<unsigned char>(c)))
            pretty += ' ';
        pretty += c;
    }
    return pretty;
}

/// The labels of the colour list, by stored value name.
const std::map<std::string, std::string, TLessText>& ColorLabels() {
    // A colour field with no entry here still gets a row, labelled with its own field name; see
    // LoadColors.
    static const std::map<std::string, std::string, TLessText> labels = {
        {"Background Color", "Background"},
        {"Column Name Color", "Name"},
        {"Column Value Color", "Value"},
        {"Category Color", "Categories"},
        {"Edit Background Color", "Edit Background"},
        {"Instance List Name Color", "Instance List Name"},
        {"Instance List Classname Color", "Instance List Classname"},
        {"Edit Value Color", "Edit Value"},
        {"SubProperties Color", "SubProperties"},
        {"Reference Color", "References"},
        {"Readonly Property Color", "Readonly"},
        {"Non Default Color", "Non Default Value"},
        {"Gutter Color", "Gutter Color"},
        {"Gutter Edge Color", "Gutter Edge Color"},
        {"Highlight Color", "Highlight Color"},
        {"Highlight Font Color", "Highlight Font Color"},
    };
    return labels;
}

// Compares by the field's kind, so that both variants are read as the same type. Any field that
// isn't Boolean is read as a colour number, so a set may hold no other kinds without a new case
// here.
bool SameValue(const TPropField& field, const TVariant& first, const TVariant& second) {
    if (field.Kind() == TPropKind::Boolean)
        return first.AsBoolean() == second.AsBoolean();
    return static_cast<TColor>(first.AsInteger()) == static_cast<TColor>(second.AsInteger());
}

/// One row of the colour list: the colour the page holds for the field until the dialog is accepted.
struct TColorInfo {
    // Points at the options' own field, whose address also serves as the key in ColorOf.
    TColorPropField* Field;
    std::string Label;
    TColor Color;
};

/// Draws a row as a framed swatch of its colour and the label beside it.
class TColorRowDelegate : public QStyledItemDelegate {
public:
    TColorRowDelegate(QObject* parent, const std::vector<TColorInfo>& colors)
        : QStyledItemDelegate(parent), FColors(colors) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        const int side = option.rect.height();
        // With a row 20 pixels high the swatch is 18 by 18, one pixel in from each edge, and the
        // label starts 25 pixels from the left.
        const QRect swatch = QRect(option.rect.left(), option.rect.top(), side, side).adjusted(1, 1, -1, -1);
        if (index.row() < static_cast<int>(FColors.size()))
            painter->fillRect(swatch, ToQColor(FColors[index.row()].Color));
        painter->setPen(Qt::black);
        // QPainter::drawRect with a one-pixel pen covers one pixel more than the rectangle's width
        // and height, so the frame is shrunk by one to stay on the swatch's edge.
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(side + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        painter->restore();
    }

private:
    // A reference to the page's vector, not a copy: a changed colour shows at the next repaint
    // without touching the list items. Row numbers index straight into it.
    const std::vector<TColorInfo>& FColors;
};

/// The "Object Inspector" page of the environment options. Check boxes write to their values at once, as every
/// option page's do; the colours are kept on the page and written when the dialog is accepted.
class TPropInspOptionsPage : public TPropertySheet, public IPresetTarget {
public:
    TPropInspOptionsPage() : TPropertySheet(PropInspOptionsPage) {
        setMinimumSize(380, 260);
        auto& options = EnvironmentOptions();
        const TPageDescription& d = PropInspOptionsPage;
        // Makes a check box bound to its field and records the pair, so that BoxOf can later find
        // the box for a field named by a set.
        const auto box = [&](const char* name, TBooleanPropField& field) {
            auto* check = new TPropCheckBox(name, d.CaptionOf(name), field);
            // Qt emits clicked for the user's action but not for setChecked, so boxes changed by
            // Set don't come back through here.
            Connect(check, &QAbstractButton::clicked, this, [this] { CheckBoxClick(); });
            FBoxes.emplace_back(&field, check);
            return check;
        };
        QWidget* options1 = Panel(Column{box("cbShowStatusBar", options.ObjInspShowStatusBar),
                                         box("cbShowInstanceList", options.ObjInspShowInstanceList),
                                         box("cbShowGridLines", options.ObjInspShowGridLines),
                                         box("cbIntegralHeight", options.ObjInspIntegralHeight),
                                         box("cbShowClassnames", options.ObjInspShowClassnames),
                                         box("cbShowReadOnlyProps", options.ObjInspShowReadOnlyProps),
                                         box("cbBoldNonDefault", options.ObjInspBoldNonDefault),
                                         box("cbShowGutter", options.ObjInspShowGutter)});
        QWidget* references = Panel(Column{box("cbReferenceExpandable", options.ObjInspReferenceExpandable),
                                           box("cbReferenceOnEvents", options.ObjInspReferenceOnEvents)});

        for (const char* name : SpeedSettingNames)
            FSpeedSettings->addItem(name);
        Connect(FSpeedSettings, &QComboBox::activated, this, [this](int index) { SpeedSettingsSelect(index); });

        // The picker is filled and the signals are connected before LoadColors, since selecting
        // the first row there already calls ShowSelectedColor, which searches the picker.
        FillColorPicker();
        Connect(FColorPicker, &QComboBox::activated, this, [this](int index) { ColorPickerSelect(index); });
        FColorList->setItemDelegate(new TColorRowDelegate(FColorList, FColors));
        Connect(FColorList, &QListWidget::currentRowChanged, this, [this] { ShowSelectedColor(); });

        SetBody(Row{Stretch(Column{Form{{FieldLabel(d, "cbSpeedSettings"), FSpeedSettings}},
                                   Stretch(Group(d, "gbColors", Column{Stretch(FColorList), FColorPicker}))}),
                    Column{Group(d, "gbOptions", options1), Group(d, "gbReferences", references), Stretch()}});
        OnAccept([this] { WriteColors(); });
        LoadColors();
    }

    // Answers with the page's pending state: the colour held in FColors, or the box as it is now
    // ticked. A field with neither falls back to its stored value.
    TVariant Current(const TPropField& field) const override {
        if (const TColorInfo* info = ColorOf(field))
            return info->Color;
        if (QCheckBox* check = BoxOf(field))
            return check->isChecked();
        return field.GetValue();
    }

    // Changes the page, not the stored colour; WriteColors does that on accept. A field that has
    // neither a row nor a box is ignored.
    void Set(const TPropField& field, const TVariant& value) override {
        if (TColorInfo* info = ColorOf(field)) {
            info->Color = static_cast<TColor>(value.AsInteger());
            // The picker mirrors the selected row alone, so a change to another row needs no
            // refresh of it. Repainting the list is left to the caller, which does it once for the
            // whole set.
            if (FColorList->currentRow() >= 0 && &FColors[FColorList->currentRow()] == info)
                ShowSelectedColor();
        } else if (QCheckBox* check = BoxOf(field)) {
            check->setChecked(value.AsBoolean());
        }
    }

private:
    // Serves both Current, which is const, and Set, which writes through the result. The pointer
    // goes into FColors, so it holds only until that vector grows or is sorted.
    TColorInfo* ColorOf(const TPropField& field) const {
        for (const TColorInfo& info : FColors)
            if (info.Field == &field)
                return const_cast<TColorInfo*>(&info);
        return nullptr;
    }

    QCheckBox* BoxOf(const TPropField& field) const {
        for (const auto& [known, check] : FBoxes)
            if (known == &field)
                return check;
        return nullptr;
    }

    void LoadColors() {
        // Fields that aren't colours are skipped; the check boxes are paired with theirs in the
        // constructor.
        for (TPropField* field : EnvironmentOptions().ObjInspOptions.Fields())
            if (auto* color = dynamic_cast<TColorPropField*>(field)) {
                const auto label = ColorLabels().find(color->FieldName());
                FColors.push_back({color, label != ColorLabels().end() ? label->second : color->FieldName(),
                                   color->GetColor()});
            }
        // Sorting comes before the list is filled, because row n of the list must be element n of
        // FColors. Fields with equal labels keep their order in the options.
        std::ranges::stable_sort(FColors, [](const TColorInfo& a, const TColorInfo& b) {
            return CompareText(a.Label, b.Label) < 0;
        });
        for (const TColorInfo& info : FColors)
            FColorList->addItem(ToQt(info.Label));
        FColorList->setCurrentRow(0);
        // Has to be set before Figure is called, which does nothing until then.
        FCreated = true;
        Figure();
    }

    // Stores all held colours, changed or not, and then saves the group once. If the dialog isn't
    // accepted, the fields keep their old colours.
    void WriteColors() {
        for (const TColorInfo& info : FColors)
            info.Field->SetColor(info.Color);
        EnvironmentOptions().ObjInspOptions.SavePropValues();
    }

    void FillColorPicker() {
        // The invalid QVariant marks the entry that opens the colour dialog. ColorPickerSelect
        // tests validity and not the number, so a colour whose number is 0 isn't mistaken for it.
        FColorPicker->addItem("Custom...", QVariant());
        for (TColor color : PickerColors)
            FColorPicker->addItem(ToQt(PrettyColorName(color)), QVariant::fromValue(color));
    }

    // Brings the picker in line with the selected row. It runs after a change of row, after a pick
    // and after Set on that row.
    void ShowSelectedColor() {
        const int row = FColorList->currentRow();
        if (row < 0)
            return;
        const TColor color = FColors[row].Color;
        int index = FColorPicker->findData(QVariant::fromValue(color));
        // A colour the picker doesn't know is appended and stays there, so the next search finds
        // it. After "Custom..." and the 32 named colours, the first such entry gets index 33.
        if (index < 0) {
            FColorPicker->addItem(ToQt(PrettyColorName(color)), QVariant::fromValue(color));
            index = FColorPicker->count() - 1;
        }
        // setCurrentIndex doesn't emit activated, so this doesn't run ColorPickerSelect again.
        FColorPicker->setCurrentIndex(index);
    }

    void ColorPickerSelect(int index) {
        const int row = FColorList->currentRow();
        if (row < 0)
            return;
        TColor color = FColors[row].Color;
        if (const QVariant data = FColorPicker->itemData(index); data.isValid()) {
            color = data.value<TColor>();
        } else {
            QColorDialog dialog(ToQColor(color), this);
            dialog.setObjectName("ColorDialog");
            // On cancel the picker still stands on "Custom...", so it is set back to the row's
            // unchanged colour.
            if (dialog.exec() != QDialog::Accepted)
                return ShowSelectedColor();
            color = FromQColor(dialog.selectedColor());
        }
        FColors[row].Color = color;
        ShowSelectedColor();
        // The colour isn't part of the list item's data, so the view has to be told to repaint.
        FColorList->viewport()->update();
        Figure();
    }

    void CheckBoxClick() { Figure(); }

    // Sets the drop-down to the first set whose values all hold, or to Custom. It waits until the
    // colours are loaded and stays out while a set is being applied, when half the values may
    // still be the old ones.
    void Figure() {
        if (!FCreated || FApplying)
            return;
        FSpeedSettings->setCurrentIndex(static_cast<int>(FigureSpeedSettings(*this)));
    }

    // Index 0 is Custom, which has no values to apply, and -1 means no entry; both leave the page
    // as it is.
    void SpeedSettingsSelect(int index) {
        if (!FCreated || FApplying || index <= 0)
            return;
        const TScopedValue applying(FApplying, true);
        if (ApplySpeedSetting(static_cast<TSpeedSetting>(index), *this, false))
            FColorList->viewport()->update();
    }

    // These widgets are made by their initializers, so they exist before the constructor's body
    // connects and fills them.
    QComboBox* FSpeedSettings = ComboBox("cbSpeedSettings");
    QListWidget* FColorList = Named<QListWidget>("lbColors");
    QComboBox* FColorPicker = ComboBox("cbColorPicker");
    std::vector<std::pair<const TPropField*, QCheckBox*>> FBoxes;
    std::vector<TColorInfo> FColors;
    bool FCreated = false;
    bool FApplying = false;
};

}  // namespace

const TPageDescription PropInspOptionsPage{"TPropInspOptionsPage", "Object Inspector", EnvironmentOptionsArea, 1802,
                                           OptionControls};

// Tests whether a value is present, not whether it is true: a stored false is returned as false,
// and an empty Value asks the field for its declared default.
TVariant TPresetValue::Wanted() const {
    if (!Value)
        return Field->DefaultValue();
    return std::visit([](auto value) { return TVariant(value); }, *Value);
}

std::vector<TPresetValue> SpeedSettingValues(TSpeedSetting setting) {
    if (setting == TSpeedSetting::Custom)
        return {};
    const auto& o = EnvironmentOptions();
    // Each row: the field, then its value in Traditional, Classic and Visual Studio; Default takes every declared
    // default, and so does Traditional where its column is empty.
    using V = std::optional<std::variant<bool, TColor>>;
    const V dflt;
    // Field is a reference so that &row.Field below is the address of the options' own field. That
    // pointer outlives this local table and matches the keys in FBoxes and FColors.
    // ObjInspBoldNonDefault has no row, so that box never decides which set is recognised.
    const struct {
        const TPropField& Field;
        V Traditional, Classic, VisualStudio;
    } table[] = {
        {o.ObjInspShowInstanceList, dflt, true, true},
        {o.ObjInspShowStatusBar, dflt, true, true},
        {o.ObjInspIntegralHeight, dflt, true, true},
        {o.ObjInspShowClassnames, dflt, true, true},
        {o.ObjInspInstanceListNameColor, dflt, clWindowText, clWindowText},
        {o.ObjInspInstanceListClassnameColor, dflt, clGrayText, clGrayText},
        {o.ObjInspReferenceExpandable, dflt, false, false},
        {o.ObjInspReferenceOnEvents, dflt, false, false},
        {o.ObjInspShowReadOnlyProps, dflt, false, false},
        {o.ObjInspShowGridLines, true, true, false},
        {o.ObjInspShowGutter, false, false, false},
        {o.ObjInspBackgroundColor, clBtnFace, clBtnFace, clWindow},
        {o.ObjInspNameColor, dflt, clBtnText, clWindowText},
        {o.ObjInspValueColor, dflt, clNavy, clWindowText},
        {o.ObjInspEditBackgroundColor, dflt, clWindow, clWindow},
        {o.ObjInspEditValueColor, dflt, clWindowText, clWindowText},
        {o.ObjInspCategoryColor, TColor(0x800080), TColor(0x800080), clWindowText},
        {o.ObjInspReferenceColor, dflt, clBtnText, clMaroon},
        {o.ObjInspSubPropColor, dflt, clBtnText, clGrayText},
        {o.ObjInspReadonlyColor, dflt, clBtnText, clBtnText},
        {o.ObjInspHighlightColor, clHighlight, clHighlight, clHighlight},
        {o.ObjInspHighlightFontColor, clHighlightText, clHighlightText, clHighlightText},
    };
    std::vector<TPresetValue> values;
    for (const auto& row : table) {
        switch (setting) {
            case TSpeedSetting::Default: values.push_back({&row.Field, dflt}); break;
            case TSpeedSetting::Traditional: values.push_back({&row.Field, row.Traditional}); break;
            case TSpeedSetting::Classic: values.push_back({&row.Field, row.Classic}); break;
            default: values.push_back({&row.Field, row.VisualStudio}); break;
        }
    }
    // The gutter colours belong to Default alone, which so has 24 values against 22 for the
    // others. Traditional, Classic and Visual Studio leave them as they are and match whatever
    // they hold.
    if (setting == TSpeedSetting::Default) {
        values.push_back({&o.ObjInspGutterColor, dflt});
        values.push_back({&o.ObjInspGutterEdgeColor, dflt});
    }
    return values;
}

// Writes just the values that differ. For Custom the list is empty and the answer is false, the
// same as for a set that already holds in full.
bool ApplySpeedSetting(TSpeedSetting setting, IPresetTarget& target, bool testOnly) {
    bool differed = false;
    for (const TPresetValue& value : SpeedSettingValues(setting)) {
        const TVariant wanted = value.Wanted();
        if (SameValue(*value.Field, target.Current(*value.Field), wanted))
            continue;
        differed = true;
        if (!testOnly)
            target.Set(*value.Field, wanted);
    }
    return differed;
}

TSpeedSetting FigureSpeedSettings(IPresetTarget& target) {
    // Custom isn't tried, as its empty list would match at once. Order decides between sets that
    // both hold: Default wins over Traditional.
    for (TSpeedSetting setting : {TSpeedSetting::Default, TSpeedSetting::Traditional, TSpeedSetting::Classic,
                                  TSpeedSetting::VisualStudio})
        if (!ApplySpeedSetting(setting, target, true))
            return setting;
    return TSpeedSetting::Custom;
}

// Registers the page's class under its description; DonePropInspOptPage takes it out again by the
// class name in that same description.
void InitPropInspOptPage() {
    RegisterPropertySheetClass<TPropInspOptionsPage>(PropInspOptionsPage);
}

void DonePropInspOptPage() {
    UnregisterPropertySheetClass(PropInspOptionsPage.ClassName);
}

}  // namespace tavrin
