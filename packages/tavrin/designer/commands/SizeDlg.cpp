#include "tavrin/designer/commands/SizeDlg.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

constexpr int SizeHelp = 1575;

/// The size in the edit, when the choice asks for one. A text that is no integer, or none above 0, which no
/// control can take, is selected and the error goes on with the dialog open.
int AbsoluteValue(const QRadioButton& absolute, QLineEdit& edit) {
    if (!absolute.isChecked())
        return 0;
    try {
        const int value = StrToInt(Trim(FromQt(edit.text())));
        if (value <= 0)
            throw EConvertError(Format("%d is no size", value));
        return value;
    } catch (...) {
        edit.selectAll();
        FocusControl(&edit);
        throw;
    }
}

}  // namespace

TSizeDialog::TSizeDialog()
    : TDialog("Size", SizeHelp),
      hNoChange(RadioButton("hNoChange", "&No change", true)),
      hShrink(RadioButton("hShrink", "&Shrink to smallest")),
      hGrow(RadioButton("hGrow", "&Grow to largest")),
      hAbsolute(RadioButton("hAbsolute", "&Width:")),
      hWidth(Edit("hWidth")),
      vNoChange(RadioButton("vNoChange", "No &change", true)),
      vShrink(RadioButton("vShrink", "Shrin&k to smallest")),
      vGrow(RadioButton("vGrow", "Grow to &largest")),
      vAbsolute(RadioButton("vAbsolute", "Heigh&t:")),
      vHeight(Edit("vHeight")) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    SetBody(Column{Row{Group("Width:", Column{hNoChange, hShrink, hGrow, Row{hAbsolute, hWidth}}),
                       Group("Height:", Column{vNoChange, vShrink, vGrow, Row{vAbsolute, vHeight}})},
                   Buttons(Ok | Cancel | Help)});
    for (QRadioButton* button : {hNoChange, hShrink, hGrow, hAbsolute})
        Connect(button, &QRadioButton::toggled, this, [this] { WidthClick(); });
    for (QRadioButton* button : {vNoChange, vShrink, vGrow, vAbsolute})
        Connect(button, &QRadioButton::toggled, this, [this] { HeightClick(); });
    WidthClick();
    HeightClick();
    OnAccept([this] { OkButtonClick(); });
}

void TSizeDialog::WidthClick() { hWidth->setEnabled(hAbsolute->isChecked()); }

void TSizeDialog::HeightClick() { vHeight->setEnabled(vAbsolute->isChecked()); }

void TSizeDialog::OkButtonClick() {
    FAbsWidth = 0;
    FAbsHeight = 0;
    FAbsWidth = AbsoluteValue(*hAbsolute, *hWidth);
    FAbsHeight = AbsoluteValue(*vAbsolute, *vHeight);
}

TOTASizeAffect TSizeDialog::GetHorizontal() const {
    if (hGrow->isChecked())
        return TOTASizeAffect::HGrow;
    if (hShrink->isChecked())
        return TOTASizeAffect::HShrink;
    return hAbsolute->isChecked() ? TOTASizeAffect::HAbsolute : TOTASizeAffect::Nothing;
}

TOTASizeAffect TSizeDialog::GetVertical() const {
    if (vGrow->isChecked())
        return TOTASizeAffect::VGrow;
    if (vShrink->isChecked())
        return TOTASizeAffect::VShrink;
    return vAbsolute->isChecked() ? TOTASizeAffect::VAbsolute : TOTASizeAffect::Nothing;
}

void SizeDialog(const Ref<IOTAAlignable>& alignable) {
    if (!alignable)
        return;
    TSizeDialog dialog;
    if (!dialog.Execute())
        return;
    alignable->Size(dialog.GetHorizontal(), dialog.AbsWidth());
    alignable->Size(dialog.GetVertical(), dialog.AbsHeight());
}

}  // namespace tavrin
