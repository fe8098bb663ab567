#pragma once

#include "ui/Application.h"

inline namespace tessel {

/// The application of a program with windows: as it goes idle the actions on visible buttons update, a key that
/// may be a shortcut updates the actions that have it first, F1 asks for the topic of the widget it is pressed in,
/// what a handler throws is shown in a message box, and its text boxes paste without holding the window. Each program
/// makes one.
class TWidgetApplication final : public TApplication {
public:
    TWidgetApplication();

protected:
    void UpdateActions() override;
    void UpdateActionsWithShortcut(QKeyCombination key) override;
    int HelpContextAt(const QWidget& widget) const override;
    void ShowError(std::string_view message, int helpContext) override;
};

}  // namespace tessel
