#include "ui/WidgetApplication.h"

#include <cstdio>

#include "base/Text.h"
#include "ui/Actions.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/TextBoxPaste.h"

inline namespace tessel {

TWidgetApplication::TWidgetApplication() {
    PasteTextBoxesAside(*this);
}

void TWidgetApplication::UpdateActions() {
    UpdateVisibleActions();
}

void TWidgetApplication::UpdateActionsWithShortcut(QKeyCombination key) {
    tessel::UpdateActionsWithShortcut(key);
}

int TWidgetApplication::HelpContextAt(const QWidget& widget) const {
    return HelpContextOf(&widget);
}

void TWidgetApplication::ShowError(std::string_view message, int helpContext) {
    // With nobody to answer the box, the error goes where a program without windows puts it.
    if (!ModalsAnswered()) {
        std::fprintf(stderr, "%s\n", ReplaceStr(message, "\r\n", "\n").c_str());
        return;
    }
    tessel::ShowError(message, helpContext);
}

}  // namespace tessel
