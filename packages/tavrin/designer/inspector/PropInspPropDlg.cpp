/*
 * Builds the Object Inspector's options dialog by adding its page to the shared options form, and
 * has the environment options run a dialog that lives only for that call.
 */
#include "tavrin/designer/inspector/PropInspPropDlg.h"

#include "tavrin/designer/inspector/PropInspOptPage.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace tavrin {

TPropInspPropertyDialog::TPropInspPropertyDialog() : TBaseOptionsForm("Object Inspector Properties") {
    setObjectName("PropInspPropertyDialog");
    Pages().Add(PropInspOptionsPage.ClassName);
}

bool ShowPropInspProperties() {
    TPropInspPropertyDialog dialog;
    return EnvironmentOptions().Edit(dialog);
}

}  // namespace tavrin
