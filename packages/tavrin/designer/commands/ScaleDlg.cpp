#include "tavrin/designer/commands/ScaleDlg.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "ui/Components.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

constexpr int ScaleHelp = 1637;
constexpr int MinScale = 25;
constexpr int MaxScale = 400;
constexpr char ScaleRangeText[] = "Scaling factor must be between 25 and 400";

}  // namespace

TScaleForm::TScaleForm(const Ref<IOTAScaleable>& scaleable)
    : TDialog("Scale", ScaleHelp), Edit(tessel::Edit("Edit", "100")), FScaleable(scaleable) {
    SetBody(Column{Row{"&Scaling factor:", Edit, "%"}, Buttons(Ok | Cancel | Help)});
    OnAccept([this] { ScaleFormClose(); });
}

void TScaleForm::ScaleFormClose() {
    try {
        const auto factor = TryStrToInt(Trim(FromQt(Edit->text())));
        if (!factor || *factor < MinScale || *factor > MaxScale)
            throw Exception(ScaleRangeText);
        if (FScaleable)
            FScaleable->Scale(*factor);
    } catch (...) {
        FocusControl(Edit);
        throw;
    }
}

void ScaleDialog(const Ref<IOTAScaleable>& scaleable) {
    if (!scaleable)
        return;
    TScaleForm dialog(scaleable);
    dialog.Execute();
}

}  // namespace tavrin
