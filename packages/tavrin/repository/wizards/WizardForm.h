#pragma once

#include <QLabel>
#include <QPushButton>

#include "plugin-api/WizardFramework.h"
#include "ui/Forms.h"

namespace tavrin {

enum class TInfoState { None, Collapsed, Expanded };

/// The dialog in which a wizard shows its pages: a header with the page's title and description, an optional
/// information panel, a picture at the left, the page area and the button row. It holds no rules: the buttons call
/// the wizard's moves.
class TWizardForm : public TDialog {
public:
    TWizardForm();
    ~TWizardForm() override;

    void SetWizard(const Ref<IWizard>& wizard);
    TInfoState GetInfoMode() const { return FInfoState; }
    void SetInfoMode(TInfoState state);
    void InvokeHelp();

    QLabel* PageTitle;
    QLabel* PageDescription;
    QLabel* PageInfo;
    QPushButton* InfoButton;
    QWidget* InfoPanel;
    QLabel* Image1;
    /// Hosts the pages.
    QWidget* Panel1;
    QLabel* PageCountLabel;
    QPushButton *BackButton, *NextButton, *FinishButton, *CancelButton, *HelpButton;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Ref<IWizard> FWizard;
    TInfoState FInfoState = TInfoState::Expanded;
};

}  // namespace tavrin
