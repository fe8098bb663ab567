#pragma once

#include "base/Interfaces.h"
#include "plugin-api/DesignerCommands.h"
#include "ui/Forms.h"

class QRadioButton;

namespace tavrin {

/// "Alignment": how to line up the selected controls, across and down. Each axis starts at "No change".
class TAlignDialog : public TDialog {
public:
    TAlignDialog();

    TOTAAffect GetHorizontal() const;
    TOTAAffect GetVertical() const;

    QRadioButton *const hNoChange, *const hLeftSides, *const hCenters, *const hRightSides, *const hSpaceEqual,
        *const hCenterInWindow;
    QRadioButton *const vNoChange, *const vTops, *const vCenters, *const vBottoms, *const vSpaceEqual,
        *const vCenterInWindow;
};

/// On OK the alignable aligns twice: across, then down, also when an axis stays unchanged.
void AlignDialog(const Ref<IOTAAlignable>& alignable);

}  // namespace tavrin
