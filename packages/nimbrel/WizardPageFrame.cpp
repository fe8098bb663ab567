/*
 * Moves a wizard from page to page and shows the active one under its heading. MoveNext, MoveBack
 * and Initialise all go through SetActivePageIndex, which validates, asks the listeners, steps
 * over hidden pages and then swaps the widgets. FActivePage and FActivePageIndex must name the
 * same page between moves, so a refused move puts the index back. FDirection outlives the move
 * that set it, so a direct SetActivePageIndex runs under the last direction used.
 */
#include "nimbrel/WizardPageFrame.h"

#include <QStackedLayout>

#include "base/Threads.h"
#include "nimbrel/DeployResStrs.h"
#include "ui/QtText.h"

namespace nimbrel {

TfmWizardPage::TfmWizardPage(QWidget* parent) : TFrame(parent) {
    FMainInstruction = Label("MainInstruction");
    QFont heading = FMainInstruction->font();
    heading.setPixelSize(16);
    FMainInstruction->setFont(heading);
    FMainInstruction->setStyleSheet("color: #003399");
    FContent = Note("Content");
    auto* page = Named<QWidget>("Page");
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FPageStack = new QStackedLayout(page);
    FPageStack->setContentsMargins(0, 0, 0, 0);
    auto* content = Panel(Column{FContent, Stretch(page)});
    SetComponentName(content, "ContentPanel");
    SetBody(Column{FMainInstruction, Stretch(content)}, TMargins::Usual);
}

TfmWizardPage::~TfmWizardPage() {
    Expire();
}

int TfmWizardPage::IndexOf(const TfmWizardContent* page) const {
    const auto found = std::ranges::find(FPages, page);
    return found == FPages.end() ? -1 : static_cast<int>(found - FPages.begin());
}

void TfmWizardPage::AddPages(TfmWizardContent* page) {
    InsertPage(PageCount(), page);
}

void TfmWizardPage::InsertPage(int index, TfmWizardContent* page) {
    // A negative index inserts at the front and one past the end appends.
    index = std::clamp(index, 0, PageCount());
    FPageStack->insertWidget(index, page);
    // An empty QStackedLayout makes its first widget current, so the page is hidden until a move
    // activates it.
    page->hide();
    FPages.insert(FPages.begin() + index, page);
    // The active page may have shifted: with page 2 active, an insert at 0 makes its index 3.
    if (FActivePage)
        FActivePageIndex = IndexOf(FActivePage);
}

void TfmWizardPage::RemovePage(TfmWizardContent* page) {
    RemovePage(IndexOf(page));
}

void TfmWizardPage::RemovePage(int index) {
    if (index < 0 || index >= PageCount())
        return;
    TfmWizardContent* page = FPages[index];
    FPages.erase(FPages.begin() + index);
    if (page == FActivePage) {
        FActivePage = nullptr;
        FActivePageIndex = -1;
    } else if (FActivePage) {
        FActivePageIndex = IndexOf(FActivePage);
    }
    FPageStack->removeWidget(page);
    // removeWidget only takes the page out of the layout, so it is deleted here and the caller's
    // pointer is dead afterwards.
    delete page;
}

// Only notes the position for later moves; a page that is showing stays on screen until the wizard
// leaves it.
void TfmWizardPage::HidePage(TfmWizardContent* page) {
    if (const int index = IndexOf(page); index >= 0)
        FHiddenPages.insert(index);
}

void TfmWizardPage::ShowPage(TfmWizardContent* page) {
    FHiddenPages.erase(IndexOf(page));
}

void TfmWizardPage::MoveNext() {
    if (FActivePage && FActivePage->CanMoveNext()) {
        FDirection = TWizardPageDirection::Next;
        SetActivePageIndex(FActivePageIndex + 1);
    }
}

void TfmWizardPage::MoveBack() {
    if (FActivePage && FActivePage->CanMoveBack()) {
        FDirection = TWizardPageDirection::Back;
        SetActivePageIndex(FActivePageIndex - 1);
    }
}

void TfmWizardPage::Initialise() {
    SetActivePageIndex(0);
    PostFocus();
}

bool TfmWizardPage::DoBeforePageChange(TfmWizardContent* page, TWizardPageDirection direction) {
    bool allow = true;
    OnBeforePageChange.Send(page, direction, allow);
    return allow;
}

void TfmWizardPage::SetActivePageIndex(int index) {
    if (FPages.empty())
        throw Exception(sNoPages);
    if (index < 0 || index >= PageCount())
        throw Exception(sInvalidPageIndex);
    // Only a forward move validates, so Back can leave a page that is not filled in properly.
    if (FActivePage && FDirection == TWizardPageDirection::Next && !FActivePage->ValidatePage())
        return;
    const int requested = index;
    const int previousIndex = FActivePageIndex;
    // Set before the listeners are asked, so during OnBeforePageChange ActivePageIndex() is
    // already the target while ActivePage() is still the old page.
    FActivePageIndex = index;
    if (!DoBeforePageChange(FActivePage, FDirection)) {
        // A refused move stays where it was, so that the next one starts from the page that shows.
        FActivePageIndex = previousIndex;
        return;
    }
    // Walks on past hidden pages. With four pages and 1 and 2 hidden, Next from 0 tries 1, then 2,
    // and lands on 3; if 3 is hidden too, the index reaches 4, goes back to 0 and the move throws.
    while (IsHidden(FActivePageIndex)) {
        if (FDirection == TWizardPageDirection::None)
            throw Exception(sDirectionNone);
        FActivePageIndex += FDirection == TWizardPageDirection::Next ? 1 : -1;
        if (FActivePageIndex < 0 || FActivePageIndex >= PageCount()) {
            FActivePageIndex = previousIndex;
            throw Exception(FDirection == TWizardPageDirection::Next ? sLastPage : sFirstPage);
        }
    }
    TfmWizardContent* old = FActivePage;
    FActivePage = FPages[FActivePageIndex];
    if (!FActivePage->CanShowPage()) {
        // The page that shows stays active unless the move passes over this one to a page that can show.
        TfmWizardContent* passedOver = FActivePage;
        const auto stay = [&] {
            FActivePage = old;
            FActivePageIndex = previousIndex;
        };
        try {
            switch (FDirection) {
            case TWizardPageDirection::Next:
                if (FActivePageIndex == PageCount() - 1)
                    throw Exception(sLastPage);
                // Moves on from the page that cannot show, which is active for the moment, so its
                // own CanMoveNext and ValidatePage can still stop the move.
                MoveNext();
                break;
            case TWizardPageDirection::Back:
                if (requested == 0)
                    throw Exception(sFirstPage);
                MoveBack();
                break;
            case TWizardPageDirection::None:
                throw Exception(sUnexpectedError);
            }
        } catch (...) {
            stay();
            throw;
        }
        // The inner move went nowhere, so the original page becomes active again. Several such
        // pages in a row unwind one level at a time.
        if (FActivePage == passedOver)
            stay();
        return;
    }
    // Heading and explanation are read before the change event and FirstActivation, so text that
    // either of them alters is not picked up by this move.
    FMainInstruction->setText(ToQt(FActivePage->MainInstruction()));
    const std::string content = FActivePage->Content();
    FContent->setText(ToQt(content));
    FContent->setVisible(!content.empty());
    DoPageChange();
    FActivePage->Prepare();
    FPageStack->setCurrentWidget(FActivePage);
    FActivePage->show();
    FActivePage->raise();
    if (old && old != FActivePage)
        old->hide();
    PostFocus();
}

void TfmWizardPage::PostFocus() {
    Post(this, [this] {
        // Looks up the active page when the call runs, not when it was posted, so after two quick
        // moves the focus goes to the later page, and a page removed meanwhile is not touched.
        if (FActivePage)
            FActivePage->Activate();
    });
}

}  // namespace nimbrel
