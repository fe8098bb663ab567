#include "ui/WidgetApplication.h"

#include "ui/Actions.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"

inline namespace tessel {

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
    tessel::ShowError(message, helpContext);
}

}  // namespace tessel
