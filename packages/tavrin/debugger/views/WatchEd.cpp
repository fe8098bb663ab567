/*
 * Edits the properties of one watch. The constructor builds the controls and shows only those that
 * the given formats call for; SetData then remembers the watch and fills the controls from it. On
 * accept, ValidateContents checks every typed field before it writes anything, so a rejected entry
 * leaves the watch as it was. SetData has to come first for the edits to reach a watch.
 */
#include "tavrin/debugger/views/WatchEd.h"

#include <QGridLayout>

#include "controls/PropControls.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/ui/Verify.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int WatchPropertiesHelp = 1550;
// These captions serve twice: as labels on the form and as the field names passed to the checks in
// ValidateContents.
constexpr char ExpressionLabel[] = "&Expression:", GroupLabel[] = "Gr&oup name:", RepeatLabel[] = "Repeat co&unt:",
               DigitsLabel[] = "Di&gits:";

struct TFormatButton {
    const char* Name;
    const char* Caption;
    TWatchFormat Format;
};
// The order here is the order of the buttons in the grid, filled row by row.
constexpr TFormatButton FormatButtons[] = {
    {"rbCharacter", "&Character", TWatchFormat::Character},
    {"rbDecimal", "&Decimal", TWatchFormat::Decimal},
    {"rbMemoryDump", "&Memory dump", TWatchFormat::Memory},
    {"rbPointer", "&Pointer", TWatchFormat::Pointer},
    {"rbRecordStructureUnion", "&Record/Structure", TWatchFormat::Record},
    {"rbString", "&String", TWatchFormat::String},
    {"rbHex", "He&xadecimal", TWatchFormat::Hexadecimal},
    {"rbDefault", "Defau&lt", TWatchFormat::Default},
    {"rbFloatingPoint", "&Floating point", TWatchFormat::FloatingPoint},
};

}  // namespace

TWatchEditDlg::TWatchEditDlg(TWatchFormats formats) : TDialog("Watch Properties", WatchPropertiesHelp) {
    setObjectName("WatchEditDlg");
    THistoryManager& history = EnvironmentOptions().HistoryLists;
    FExpression = new THistoryPropComboBox("edExpression", history, "hlWatchExpression");
    FExpression->SetAutoComplete(DebugMgr && DebugMgr->DebugOptions->AutoCompleteExpressionDialogs);
    FTabName = new THistoryPropComboBox("edTabName", history, "hlWatchGroup");
    FRepeatCount = Edit("edRepeatCount");
    FDigits = Edit("edDigits");
    FEnabled = CheckBox("cbEnabled", "E&nabled");
    FUseVisualizer = CheckBox("cbUseVisualizer", "Use &visualizer");
    FAllowSideEffects = CheckBox("cbAllowSideEffects", "&Allow side effects and function calls");

    auto* grid = new QGridLayout;
    int visible = 0;
    for (const auto& button : FormatButtons) {
        if (!formats.Has(button.Format))
            continue;
        QRadioButton* radio = RadioButton(button.Name, button.Caption);
        // Counts only the buttons shown, so formats left out make no gaps: with three to a row,
        // the fourth one shown (visible = 3) lands in row 1, column 0.
        grid->addWidget(radio, visible / 3, visible % 3);
        FFormats.emplace_back(radio, button.Format);
        ++visible;
    }
    FFormatBox = Group("", grid);
    FFormatBox->setObjectName("gbFormat");
    FFormatBox->setVisible(visible > 0);

    QLabel* repeatLabel = Label("lbRepeatCount", RepeatLabel);
    QLabel* digitsLabel = Label("lbDigits", DigitsLabel);
    SetBody(Column{Form{{ExpressionLabel, FExpression},
                        {GroupLabel, FTabName},
                        {repeatLabel, FRepeatCount},
                        {digitsLabel, FDigits}},
                   Row{FEnabled, Stretch()}, Row{FUseVisualizer, Stretch()}, Row{FAllowSideEffects, Stretch()},
                   FFormatBox, Buttons(Ok | Cancel | Help)});
    // Hiding a field does not exempt it from validation: SetData still fills it, and
    // ValidateContents still reads and checks it.
    for (QWidget* control : {static_cast<QWidget*>(repeatLabel), static_cast<QWidget*>(FRepeatCount)})
        control->setVisible(formats.Has(TWatchFormat::RepeatCount));
    // Digits are offered only when the formats include both FloatingPoint and Digits; one of them
    // is not enough.
    for (QWidget* control : {static_cast<QWidget*>(digitsLabel), static_cast<QWidget*>(FDigits)})
        control->setVisible(formats.HasAll(TWatchFormats{TWatchFormat::FloatingPoint, TWatchFormat::Digits}));
    FAllowSideEffects->setVisible(formats.Has(TWatchFormat::SideEffects));

    OnAccept([this] {
        // Invalid contents leave by the exception, before the expression can enter the history.
        if (!ValidateContents())
            throw EAbort();
        FExpression->UpdateHistory();
    });
}

// Keeps a pointer to the watch, not a copy, so the watch must stay alive until the dialog has been
// accepted or cancelled.
void TWatchEditDlg::SetData(TWatchItem& watch) {
    FWatch = &watch;
    FExpression->SetText(watch.Expr);
    FTabName->SetText(watch.TabName);
    SetText(FRepeatCount, std::to_string(watch.RepeatCount));
    SetText(FDigits, std::to_string(watch.Digits));
    // Checks the default button, if it is offered, whatever the watch's format is. Without that
    // button, a watch whose format is not offered leaves no button checked.
    for (const auto& [radio, format] : FFormats)
        if (format == TWatchFormat::Default || watch.Format.Has(format))
            radio->setChecked(true);
    // The default comes first so that any other format of the watch wins.
    for (const auto& [radio, format] : FFormats)
        if (format != TWatchFormat::Default && watch.Format.Has(format))
            radio->setChecked(true);
    FEnabled->setChecked(watch.Enabled);
    FAllowSideEffects->setChecked(watch.AllowSideEffects);
    FUseVisualizer->setChecked(watch.UseVisualizer);
}

// The checks run from the top field down and stop at the first that fails, so one problem is
// reported at a time.
bool TWatchEditDlg::ValidateContents() {
    const auto expression = VerifyNonBlankEdit(FExpression, ExpressionLabel);
    if (!expression)
        return false;
    const auto group = VerifyNonBlankEdit(FTabName, GroupLabel);
    if (!group)
        return false;
    // The accepted range is 0 to 255 here and 0 to 18 for the digits below.
    const auto repeatCount = VerifyIntInEdit(FRepeatCount, 0, 255, RepeatLabel);
    if (!repeatCount)
        return false;
    const auto digits = VerifyIntInEdit(FDigits, 0, 18, DigitsLabel);
    if (!digits)
        return false;
    // Without a watch from SetData this only validates.
    if (!FWatch)
        return true;
    FWatch->Expr = *expression;
    FWatch->TabName = *group;
    // Covers the case that no button is checked. The assignment replaces the whole set, so a watch
    // that held several formats ends up with the chosen one alone.
    FWatch->Format = TWatchFormat::Default;
    for (const auto& [radio, format] : FFormats)
        if (radio->isChecked())
            FWatch->Format = format;
    FWatch->Enabled = FEnabled->isChecked();
    // Written back even when its check box is hidden; SetData loaded the box from the watch, so
    // the setting survives unchanged.
    FWatch->AllowSideEffects = FAllowSideEffects->isChecked();
    FWatch->UseVisualizer = FUseVisualizer->isChecked();
    // TWatchEvaluator builds the format specifiers of its next evaluation from Format, RepeatCount
    // and Digits. The watch's Evaluated flag is not touched here.
    FWatch->RepeatCount = *repeatCount;
    FWatch->Digits = *digits;
    return true;
}

}  // namespace tavrin
