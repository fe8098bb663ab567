#include "tavrin/designer/commands/AlignDlg.h"

#include <utility>

#include "ui/Layout.h"

namespace tavrin {

namespace {

constexpr int AlignHelp = 1475;

TOTAAffect Chosen(std::initializer_list<std::pair<QRadioButton*, TOTAAffect>> choices) {
    for (const auto& [button, affect] : choices)
        if (button->isChecked())
            return affect;
    return TOTAAffect::Nothing;
}

}  // namespace

TAlignDialog::TAlignDialog()
    : TDialog("Alignment", AlignHelp),
      hNoChange(RadioButton("hNoChange", "&No change", true)),
      hLeftSides(RadioButton("hLeftSides", "&Left sides")),
      hCenters(RadioButton("hCenters", "&Centers")),
      hRightSides(RadioButton("hRightSides", "&Right sides")),
      hSpaceEqual(RadioButton("hSpaceEqual", "&Space equally")),
      hCenterInWindow(RadioButton("hCenterInWindow", "Center in &window")),
      vNoChange(RadioButton("vNoChange", "No chan&ge", true)),
      vTops(RadioButton("vTops", "&Tops")),
      vCenters(RadioButton("vCenters", "C&enters")),
      vBottoms(RadioButton("vBottoms", "&Bottoms")),
      vSpaceEqual(RadioButton("vSpaceEqual", "Space e&qually")),
      vCenterInWindow(RadioButton("vCenterInWindow", "Center &in window")) {
    SetBody(Column{
        Row{Group("Horizontal", Column{hNoChange, hLeftSides, hCenters, hRightSides, hSpaceEqual, hCenterInWindow}),
            Group("Vertical", Column{vNoChange, vTops, vCenters, vBottoms, vSpaceEqual, vCenterInWindow})},
        Buttons(Ok | Cancel | Help)});
}

TOTAAffect TAlignDialog::GetHorizontal() const {
    return Chosen({{hLeftSides, TOTAAffect::Left},
                   {hCenters, TOTAAffect::HCenter},
                   {hRightSides, TOTAAffect::Right},
                   {hSpaceEqual, TOTAAffect::HSpace},
                   {hCenterInWindow, TOTAAffect::HWinCenter}});
}

TOTAAffect TAlignDialog::GetVertical() const {
    return Chosen({{vTops, TOTAAffect::Top},
                   {vCenters, TOTAAffect::VCenter},
                   {vBottoms, TOTAAffect::Bottom},
                   {vSpaceEqual, TOTAAffect::VSpace},
                   {vCenterInWindow, TOTAAffect::VWinCenter}});
}

void AlignDialog(const Ref<IOTAAlignable>& alignable) {
    if (!alignable)
        return;
    TAlignDialog dialog;
    if (!dialog.Execute())
        return;
    alignable->Align(dialog.GetHorizontal());
    alignable->Align(dialog.GetVertical());
}

}  // namespace tavrin
