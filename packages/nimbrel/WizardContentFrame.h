#pragma once

#include <string>

#include "ui/Forms.h"

/// The contents of one wizard page: it answers what the buttons may do, what the heading says, and whether the user
/// may leave it.
namespace nimbrel {

class TfmWizardContent : public TFrame {
public:
    explicit TfmWizardContent(QWidget* parent = nullptr);

    virtual bool CanMoveNext() { return true; }
    virtual bool CanMoveBack() { return true; }
    virtual bool CanFinish() { return false; }
    virtual std::string FinishButtonCaption();
    virtual std::string MainInstruction();
    virtual std::string Content() { return {}; }
    /// Asked before moving on; a page that refuses says why.
    virtual bool ValidatePage() { return true; }
    virtual QWidget* FocusControl() { return nullptr; }
    /// As the page becomes the active one, before it shows: the first activation, once. It cannot wait for the
    /// page's posted focus, or it would overwrite what the user has typed meanwhile.
    void Prepare();
    /// Each time the page has been shown: the focus.
    virtual void Activate();

    /// A page that cannot show is passed over in the direction of the move.
    bool CanShowPage() const { return FCanShowPage; }
    void SetCanShowPage(bool value) { FCanShowPage = value; }

protected:
    /// Once, when the page first shows.
    virtual void FirstActivation() {}

private:
    bool FFirstActivation = true;
    bool FCanShowPage = true;
};

}  // namespace nimbrel
