#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "tavrin/repository/wizards/SimpleWizardPage.h"

namespace tavrin::simplewizard {

/// The dialog of a wizard of this kit: a picture at the left, the page's title and description on top, the page and
/// the button row. The wizard decides where Next and Back go; the dialog enables Back only as the wizard says.
class TSimpleWizardForm : public TDialog {
public:
    TSimpleWizardForm();

    void SetWizard(const Ref<IWizard>& wizard) { FWizard = wizard; }
    TWizardFrame* CurrentPage() const { return FCurrentPage; }
    /// Fails when there is no page to show.
    void ShowPage(TWizardFrame* page, bool back);

    QLabel* Image1;
    QLabel* PageTitle;
    QPlainTextEdit* PageDescription;
    QPushButton *BackButton, *NextButton, *FinishButton, *CancelButton, *HelpButton;
    /// Hosts the pages.
    QWidget* PagePanel;

protected:
    bool CloseQuery(TModalResult result) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CancelClick();
    void ShowHelp();

    Ref<IWizard> FWizard;
    QPointer<TWizardFrame> FCurrentPage;
    bool FFinished = false;
    bool FFirstShown = false;
};

/// The default wizard: the form's handling, and neutral answers for what a concrete wizard overrides.
class TWizard : public IWizard {
public:
    ~TWizard() override;

    bool Cancel() override { return true; }
    bool GetCancelButton() override { return Enabled(&TSimpleWizardForm::CancelButton); }
    TWizardFrame* GetCurrentPage() override { return FForm ? FForm->CurrentPage() : nullptr; }
    bool GetFinishButton() override { return Enabled(&TSimpleWizardForm::FinishButton); }
    TWizardFrame* GetFirstPage() override { return nullptr; }
    int GetHelpContext() override { return FHelpContext; }
    bool GetNextButton() override { return Enabled(&TSimpleWizardForm::NextButton); }
    TWizardFrame* GetNextPage(TWizardFrame*) override { return nullptr; }
    bool GetPreviousButton() override { return Enabled(&TSimpleWizardForm::BackButton); }
    TWizardFrame* GetPreviousPage(TWizardFrame* current) override {
        return current ? current->GetPreviousPage() : nullptr;
    }
    std::string GetTitle() override { return {}; }
    TSimpleWizardForm* GetWizardForm() override;
    bool Finish() override { return true; }
    bool Run() override;
    void SetCancelButton(bool enabled) override { Enable(&TSimpleWizardForm::CancelButton, enabled); }
    void SetFinishButton(bool enabled) override { Enable(&TSimpleWizardForm::FinishButton, enabled); }
    void SetHelpContext(int context) override { FHelpContext = context; }
    void SetImage(const QPixmap& image) override;
    void SetNextButton(bool enabled) override { Enable(&TSimpleWizardForm::NextButton, enabled); }
    void SetPreviousButton(bool enabled) override { Enable(&TSimpleWizardForm::BackButton, enabled); }
    void SetTitle(std::string_view title) override;

private:
    // Without a form every button reads as disabled and setting one does nothing.
    bool Enabled(QPushButton* TSimpleWizardForm::* button) const;
    void Enable(QPushButton* TSimpleWizardForm::* button, bool enabled);

    std::unique_ptr<TSimpleWizardForm> FForm;
    int FHelpContext = 0;
};

}  // namespace tavrin::simplewizard
