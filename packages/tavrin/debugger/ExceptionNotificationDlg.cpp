#include "tavrin/debugger/ExceptionNotificationDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "base/Text.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char Caption[] = "Debugger Exception Notification";

using enum TExceptionNotificationOption;

class TExceptionNotificationDlg : public TDialog {
public:
    TExceptionNotificationDlg(std::string_view message, int helpContext) : TDialog(Caption, helpContext) {
        SetComponentName(this, "ExceptionNotificationDlg");
        FMessage->setWordWrap(true);
        FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
        FMessage->setMinimumWidth(420);
        QPushButton* breakButton = Button("BreakButton", "&Break", [this] { EndModal(Ok); });
        QPushButton* continueButton = Button("ContinueButton", "&Continue", [this] { EndModal(Cancel); });
        QPushButton* help = Button("HelpButton", "Help", [helpContext] { Application().HelpContext(helpContext); });
        SetBody(Column{Stretch(FMessage), FBoxes[0], FBoxes[1], FBoxes[2],
                       Row{Stretch(), breakButton, continueButton, help}});
        // Hidden boxes take no room, and a long message makes the window taller rather than being cut off.
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        help->setVisible(Application().HelpAvailable());
        breakButton->setDefault(true);
        breakButton->setFocus();
        FButtons = {breakButton, continueButton};
        if (Application().HelpAvailable())
            FButtons.push_back(help);
        FMessage->setText(ToQt(message));
    }

    QCheckBox* Box(TExceptionNotificationOption option) const { return FBoxes[static_cast<int>(option)]; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
            QApplication::beep();
            std::vector<std::string> captions;
            for (const QPushButton* button : FButtons)
                captions.push_back(FromQt(button->text()));
            SetClipboardText(ExceptionNotificationText(Caption, FromQt(FMessage->text()), captions));
            return;
        }
        TDialog::keyPressEvent(event);
    }

private:
    QLabel* FMessage = Label("lbExceptionMessage");
    QCheckBox* FBoxes[3] = {CheckBox("cbShowCPUView", "&Show CPU view"),
                            CheckBox("cbInspectXObject", "&Inspect exception object"),
                            CheckBox("cbIgnoreException", "Ignore this exception &type")};
    std::vector<QPushButton*> FButtons;
};

}  // namespace

bool ReportExceptionNotification(std::string_view message, TExceptionNotificationOptions shown,
                                 TExceptionNotificationOptions& checked, int helpContext) {
    TExceptionNotificationDlg dialog(message, helpContext);
    for (auto option : {CPU, Inspect, Ignore}) {
        dialog.Box(option)->setVisible(shown.Has(option));
        dialog.Box(option)->setChecked(checked.Has(option));
    }
    const bool breaks = dialog.ShowModal() == Ok;
    checked = {};
    for (auto option : {CPU, Inspect, Ignore})
        checked.Set(option, shown.Has(option) && dialog.Box(option)->isChecked());
    return breaks;
}

std::string ExceptionNotificationText(std::string_view caption, std::string_view message,
                                      const std::vector<std::string>& buttonCaptions) {
    const std::string dashes = std::string(27, '-') + "\r\n";
    std::string buttons;
    for (const std::string& button : buttonCaptions)
        buttons += StripHotkey(button) + "   ";
    return Concat({dashes, caption, "\r\n", dashes, message, "\r\n", dashes, buttons, "\r\n", dashes});
}

}  // namespace tavrin
