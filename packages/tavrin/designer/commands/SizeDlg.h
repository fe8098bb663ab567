#pragma once

#include "base/Interfaces.h"
#include "plugin-api/DesignerCommands.h"
#include "ui/Forms.h"

class QLineEdit;
class QRadioButton;

namespace tavrin {

/// "Size": how to size the selected controls: to the smallest, to the largest, or to a number of pixels. OK
/// refuses an absolute size that is no integer, with the offending edit selected.
class TSizeDialog : public TDialog {
public:
    TSizeDialog();

    TOTASizeAffect GetHorizontal() const;
    TOTASizeAffect GetVertical() const;
    /// 0 unless an absolute size was entered.
    int AbsWidth() const { return FAbsWidth; }
    int AbsHeight() const { return FAbsHeight; }

    QRadioButton *const hNoChange, *const hShrink, *const hGrow, *const hAbsolute;
    QLineEdit* const hWidth;
    QRadioButton *const vNoChange, *const vShrink, *const vGrow, *const vAbsolute;
    QLineEdit* const vHeight;

private:
    void WidthClick();
    void HeightClick();
    void OkButtonClick();

    int FAbsWidth = 0;
    int FAbsHeight = 0;
};

/// On OK the alignable sizes twice: across with the width, then down with the height.
void SizeDialog(const Ref<IOTAAlignable>& alignable);

}  // namespace tavrin
