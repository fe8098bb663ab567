/*
 * Asks in a small modal dialog which of the offered ways of creating an item to use, and writes
 * the caller's choice only when OK is pressed with a button checked.
 */
#include "tavrin/workbench/modules/BrowseOptionDlg.h"

#include <QFrame>
#include <QRadioButton>

#include "base/Format.h"
#include "ui/Forms.h"
#include "ui/Layout.h"

namespace tavrin {
namespace {

class TBrowseOptionDialog : public TDialog {
public:
    TBrowseOptionDialog() : TDialog("Specify Creation Mode") {
        auto* panel = Panel(Column{Label1, rbCopy, rbInherit, rbUse}, TMargins::Usual);
        panel->setObjectName("Panel1");
        SetBody(Column{panel, Buttons(Ok | Cancel)});
        resize(325, 103);
    }

    // Member initializers run before the constructor's body, so these widgets exist by the time
    // the layout there uses them.
    QLabel* Label1 = Label("Label1");
    QRadioButton* rbCopy = RadioButton("rbCopy", "Copy");
    QRadioButton* rbInherit = RadioButton("rbInherit", "Inherit");
    QRadioButton* rbUse = RadioButton("rbUse", "Use");
};

}  // namespace

bool ShowBrowseOptionDialog(std::string_view name, TBrowseOptions options, TBrowseOption& choice) {
    TBrowseOptionDialog dialog;
    const std::pair<QRadioButton*, TBrowseOption> buttons[] = {{dialog.rbCopy, TBrowseOption::Copy},
                                                               {dialog.rbInherit, TBrowseOption::Inherit},
                                                               {dialog.rbUse, TBrowseOption::Reference}};
    // Checks the first button that is offered: with only Inherit and Reference in the options,
    // Copy is disabled and Inherit starts out checked.
    bool first = true;
    for (const auto& [button, option] : buttons) {
        button->setEnabled(options.Has(option));
        if (first && button->isEnabled()) {
            button->setChecked(true);
            first = false;
        }
    }
    dialog.Label1->setText(ToQt(Format("How would you like \"%s\" to be created?", name)));
    if (!dialog.Execute())
        return false;
    for (const auto& [button, option] : buttons)
        if (button->isChecked()) {
            choice = option;
            return true;
        }
    // Reached when no way was offered: no button is checked then, so even OK answers false and
    // leaves the choice alone.
    return false;
}

}  // namespace tavrin
