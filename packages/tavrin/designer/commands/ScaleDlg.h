#pragma once

#include "base/Interfaces.h"
#include "plugin-api/DesignerCommands.h"
#include "ui/Forms.h"

class QLineEdit;

namespace tavrin {

/// "Scale": a factor in percent for the selected controls. OK scales and closes; a factor that is no integer from
/// 25 to 400, or a scaling that fails, keeps the dialog open with the factor's edit focused.
class TScaleForm : public TDialog {
public:
    explicit TScaleForm(const Ref<IOTAScaleable>& scaleable);

    QLineEdit* const Edit;

private:
    void ScaleFormClose();

    Ref<IOTAScaleable> FScaleable;
};

void ScaleDialog(const Ref<IOTAScaleable>& scaleable);

}  // namespace tavrin
