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
    bool GetCancelButton() override;
    TWizardFrame* GetCurrentPage() override { return FForm ? FForm->CurrentPage() : nullptr; }
    bool GetFinishButton() override;
    TWizardFrame* GetFirstPage() override { return nullptr; }
    int GetHelpContext() override { return FHelpContext; }
    bool GetNextButton() override;
    TWizardFrame* GetNextPage(TWizardFrame*) override { return nullptr; }
    bool GetPreviousButton() override;
    TWizardFrame* GetPreviousPage(TWizardFrame* current) override {
        return current ? current->GetPreviousPage() : nullptr;
    }
    std::string GetTitle() override { return {}; }
    TSimpleWizardForm* GetWizardForm() override;
    bool Finish() override { return true; }
    bool Run() override;
    void SetCancelButton(bool enabled) override;
    void SetFinishButton(bool enabled) override;
    void SetHelpContext(int context) override { FHelpContext = context; }
    void SetImage(const QPixmap& image) override;
    void SetNextButton(bool enabled) override;
    void SetPreviousButton(bool enabled) override;
    void SetTitle(std::string_view title) override;

private:
    /// Null without a form.
    QPushButton* Button(QPushButton* TSimpleWizardForm::* button) const;

    std::unique_ptr<TSimpleWizardForm> FForm;
    int FHelpContext = 0;
};

}  // namespace tavrin::simplewizard
