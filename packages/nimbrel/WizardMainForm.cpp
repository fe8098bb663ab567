/*
 * Ties the wizard's buttons to its pages. A click goes through a virtual Process method, which a
 * derived wizard may override, to the page container, and the buttons are then read afresh from
 * whichever page is active. The container's page change event reaches PageChangeHandler during the
 * move, so before that refresh.
 */
#include "nimbrel/WizardMainForm.h"

#include "nimbrel/DeployResStrs.h"
#include "ui/Application.h"

namespace nimbrel {

TfrmWizardMain::TfrmWizardMain(std::string_view caption, int helpContext) : TDialog(caption, helpContext) {
    FWizardPage = Named<TfmWizardPage>("WizardPage", this);
    FWizardPage->OnPageChange.Add(this, [this] { PageChangeHandler(); });
    FBack = Button("bBack", "Back", [this] { bBackClick(); });
    FNext = Button("bNext", "Next", [this] { bNextClick(); });
    FNext->setDefault(true);
    FExit = Button("bExit", "Cancel", [this] { bExitClick(); });
    FHelp = Button("bHelp", "Help", [this] { Application().HelpContext(HelpContextOf(this)); });
    auto* buttons = Panel(Column{HorizontalLine(), Row{Stretch(), FBack, FNext, FExit, FHelp}});
    SetComponentName(buttons, "pButtons");
    SetBody(Column{Stretch(FWizardPage), buttons});
    resize(450, 467);
}

// Called from the derived constructor because a virtual call made in this class's own constructor
// would reach the empty LoadTemplatePages here. Next stays disabled if that method activates no
// page.
void TfrmWizardMain::LoadPages() {
    LoadTemplatePages();
    FHelp->setVisible(Application().HelpAvailable());
    UpdateButtonStates();
}

void TfrmWizardMain::UpdateButtonStates() {
    TfmWizardContent* page = FWizardPage->ActivePage();
    if (!page) {
        FNext->setEnabled(false);
        return;
    }
    FBack->setEnabled(page->CanMoveBack());
    // This holds for Finish too: a page that can finish must also answer true to CanMoveNext, or
    // its button is greyed.
    FNext->setEnabled(page->CanMoveNext());
    FNext->setText(ToQt(page->CanFinish() ? page->FinishButtonCaption() : sNext));
}

void TfrmWizardMain::ProcessBackButton() {
    FWizardPage->MoveBack();
    UpdateButtonStates();
}

void TfrmWizardMain::ProcessNextButton() {
    FWizardPage->MoveNext();
    UpdateButtonStates();
}

void TfrmWizardMain::bBackClick() {
    ProcessBackButton();
}

void TfrmWizardMain::bNextClick() {
    if (FWizardPage->ActivePage() && FWizardPage->ActivePage()->CanFinish())
        ProcessFinishButton();
    else
        ProcessNextButton();
}

void TfrmWizardMain::bExitClick() {
    EndModal(Cancel);
}

}  // namespace nimbrel
