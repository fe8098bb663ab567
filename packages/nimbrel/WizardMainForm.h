#pragma once

#include "nimbrel/WizardPageFrame.h"

class QPushButton;

/// A wizard's window: its pages above, and Back, Next (or Finish), Cancel and Help below.
namespace nimbrel {

class TfrmWizardMain : public TDialog {
public:
    explicit TfrmWizardMain(std::string_view caption, int helpContext = 0);

    TfmWizardPage& WizardPage() const { return *FWizardPage; }
    /// Back and Next as the active page allows; Next reads as the page's finish caption on a page that can finish.
    void UpdateButtonStates();

    void bBackClick();
    void bNextClick();
    void bExitClick();

protected:
    /// For the derived wizard's constructor: makes its pages, then lets the buttons follow them.
    void LoadPages();
    virtual void LoadTemplatePages() {}
    virtual void ProcessBackButton();
    virtual void ProcessNextButton();
    virtual void ProcessFinishButton() {}
    virtual void PageChangeHandler() {}

    QPushButton* FBack;
    QPushButton* FNext;
    QPushButton* FExit;
    QPushButton* FHelp;

private:
    TfmWizardPage* FWizardPage;
};

}  // namespace nimbrel
