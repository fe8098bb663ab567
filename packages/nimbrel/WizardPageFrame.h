#pragma once

#include <memory>
#include <set>
#include <vector>

#include "nimbrel/WizardContentFrame.h"

class QLabel;
class QStackedLayout;

/// The pages of a wizard, one shown at a time under its heading and explanation.
namespace nimbrel {

enum class TWizardPageDirection { None, Back, Next };

/// The page still active, the direction, and whether the move may happen.
using TBeforePageChangeEvent = TEvent<TfmWizardContent*, TWizardPageDirection, bool&>;

class TfmWizardPage : public TFrame {
public:
    explicit TfmWizardPage(QWidget* parent = nullptr);
    ~TfmWizardPage() override;

    /// The container owns the pages it holds. Both add them hidden.
    void AddPages(TfmWizardContent* page);
    void InsertPage(int index, TfmWizardContent* page);
    void RemovePage(TfmWizardContent* page);
    /// Does nothing for an index that names no page.
    void RemovePage(int index);
    void HidePage(TfmWizardContent* page);
    void ShowPage(TfmWizardContent* page);

    void MoveNext();
    void MoveBack();
    /// Shows the first page.
    void Initialise();
    /// Throws when there are no pages or the index names none; a page that fails validation on the way forward, or
    /// a move that OnBeforePageChange refuses, leaves everything as it was.
    void SetActivePageIndex(int index);

    int ActivePageIndex() const { return FActivePageIndex; }
    TfmWizardContent* ActivePage() const { return FActivePage; }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TfmWizardContent* Page(int index) const { return FPages.at(index); }

    TEvent<> OnPageChange;
    TBeforePageChangeEvent OnBeforePageChange;

protected:
    virtual void DoPageChange() { OnPageChange.Send(); }
    virtual bool DoBeforePageChange(TfmWizardContent* page, TWizardPageDirection direction);

private:
    int IndexOf(const TfmWizardContent* page) const;
    bool IsHidden(int index) const { return FHiddenPages.contains(index); }
    /// Gives the active page the focus once the change has settled.
    void PostFocus();

    std::vector<TfmWizardContent*> FPages;
    int FActivePageIndex = -1;
    TfmWizardContent* FActivePage = nullptr;
    TWizardPageDirection FDirection = TWizardPageDirection::None;
    std::set<int> FHiddenPages;
    QLabel* FMainInstruction;
    QLabel* FContent;
    QStackedLayout* FPageStack;
};

}  // namespace nimbrel
