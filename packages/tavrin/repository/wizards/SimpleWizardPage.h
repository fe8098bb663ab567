#pragma once

#include <QPixmap>
#include <string>

#include "base/Interfaces.h"
#include "ui/Forms.h"

/// A lighter wizard kit for wizards that the IDE and plug-ins write in code of their own: the wizard object orders
/// the pages, each page is a frame, and the dialog only shows them.
namespace tavrin::simplewizard {

class TWizardFrame;
class TSimpleWizardForm;

/// A wizard of this kit. TWizard answers every operation with a neutral default; a concrete wizard supplies at least
/// GetFirstPage, GetNextPage and GetTitle.
struct IWizard : virtual IInterface {
    /// Whether the user may cancel.
    virtual bool Cancel() = 0;
    virtual bool GetCancelButton() = 0;
    virtual TWizardFrame* GetCurrentPage() = 0;
    virtual bool GetFinishButton() = 0;
    virtual TWizardFrame* GetFirstPage() = 0;
    virtual int GetHelpContext() = 0;
    virtual bool GetNextButton() = 0;
    virtual TWizardFrame* GetNextPage(TWizardFrame* current) = 0;
    virtual bool GetPreviousButton() = 0;
    virtual TWizardFrame* GetPreviousPage(TWizardFrame* current) = 0;
    virtual std::string GetTitle() = 0;
    /// Made on first use.
    virtual TSimpleWizardForm* GetWizardForm() = 0;
    /// Whether the user may finish.
    virtual bool Finish() = 0;
    /// Shows the wizard modally; true when it ended with Finish.
    virtual bool Run() = 0;
    // The button operations and SetTitle act on the form and are valid while it exists.
    virtual void SetCancelButton(bool enabled) = 0;
    virtual void SetFinishButton(bool enabled) = 0;
    virtual void SetHelpContext(int context) = 0;
    virtual void SetImage(const QPixmap& image) = 0;
    virtual void SetNextButton(bool enabled) = 0;
    virtual void SetPreviousButton(bool enabled) = 0;
    virtual void SetTitle(std::string_view title) = 0;
};

/// A page: made inside the wizard's form, which owns it.
class TWizardFrame : public TFrame {
public:
    explicit TWizardFrame(const Ref<IWizard>& wizard);

    virtual std::string GetDescription() { return {}; }
    /// The page this one was reached from.
    virtual TWizardFrame* GetPreviousPage() { return FPreviousPage; }
    virtual std::string GetTitle();
    /// Back tells whether the page is reached by Back.
    virtual void Show(bool back) { (void)back; }
    /// False keeps the page.
    virtual bool Hide(bool back) { return (void)back, true; }

    void SetPreviousPage(TWizardFrame* page) { FPreviousPage = page; }
    Ref<IWizard> Wizard() const { return FWizard.Lock(); }

private:
    // The wizard owns the form that owns the page.
    TWeak<IWizard> FWizard;
    QPointer<TWizardFrame> FPreviousPage;
};

}  // namespace tavrin::simplewizard
