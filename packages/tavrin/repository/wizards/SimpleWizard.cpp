/*
 * Runs a small modal wizard in which the wizard object picks the pages and the dialog displays
 * them. Run ties the form to the wizard and shows it; the form's first show asks for the first
 * page, and Next and Back hand the wizard's answer to ShowPage. Finish is settled in CloseQuery,
 * where the page or the wizard may refuse. Form and wizard refer to each other while running, so
 * Run cuts that link on both of its ways out.
 */
#include "tavrin/repository/wizards/SimpleWizard.h"

#include <QKeyEvent>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "ui/Application.h"

namespace tavrin::simplewizard {

namespace {

constexpr char SWizardPageExpected[] = "WizardPage expected but was not returned";

}  // namespace

// The page

TWizardFrame::TWizardFrame(const Ref<IWizard>& wizard)
    : TFrame(wizard ? wizard->GetWizardForm() : nullptr), FWizard(wizard) {
    resize(320, 240);
    // Stays hidden until ShowPage puts it into the panel. Asking the wizard for its form as parent
    // makes the form if need be, so a page can be built before Run.
    hide();
}

std::string TWizardFrame::GetTitle() {
    return ClassName(typeid(*this));
}

// The form

TSimpleWizardForm::TSimpleWizardForm() : TDialog("Untitled") {
    setObjectName("SimpleWizardForm");
    Image1 = Label("Image1");
    Image1->setMinimumWidth(140);
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    PageTitle = Label("PageTitle", "(Untitled)");
    QFont bold = PageTitle->font();
    bold.setBold(true);
    PageTitle->setFont(bold);
    PageDescription = Memo("PageDescription");
    PageDescription->setReadOnly(true);
    PageDescription->setFrameShape(QFrame::NoFrame);
    PageDescription->setFixedHeight(40);
    PageDescription->setMinimumWidth(489);
    PageDescription->viewport()->setAutoFillBackground(false);
    BackButton = tessel::Button("BackButton", "<< &Back", [this] {
        if (FWizard)
            ShowPage(FWizard->GetPreviousPage(FCurrentPage), true);
    });
    NextButton = tessel::Button("NextButton", "&Next >>", [this] {
        if (FWizard)
            ShowPage(FWizard->GetNextPage(FCurrentPage), false);
    });
    FinishButton = tessel::Button("FinishButton", "Finish", [this] {
        FFinished = true;
        EndModal(Ok);
    });
    CancelButton = tessel::Button("CancelButton", "Cancel", [this] { CancelClick(); });
    HelpButton = tessel::Button("HelpButton", "Help", [this] { ShowHelp(); });
    for (QPushButton* button : {BackButton, NextButton, FinishButton, CancelButton, HelpButton}) {
        button->setFixedSize(75, 25);
        // With auto-default on, Enter in a page's edit field could press one of these buttons.
        button->setAutoDefault(false);
    }
    for (QPushButton* button : {BackButton, NextButton, FinishButton, CancelButton})
        button->setEnabled(false);
    auto* grip = new QSizeGrip(this);
    grip->setObjectName("Image2");
    PagePanel = new QWidget;
    PagePanel->setObjectName("PagePanel");
    PagePanel->setMinimumSize(422, 277);
    PagePanel->setLayout(new QVBoxLayout);
    PagePanel->layout()->setContentsMargins(0, 0, 0, 0);

    QWidget* messagePanel = Panel(Column{PageTitle, Indent(PageDescription)}, TMargins::Usual);
    messagePanel->setObjectName("MessagePanel");
    messagePanel->setMinimumHeight(73);
    messagePanel->setAutoFillBackground(true);
    messagePanel->setBackgroundRole(QPalette::Base);
    QWidget* buttonPanel =
        Panel(Row{Stretch(), BackButton, NextButton, FinishButton, CancelButton, HelpButton, grip}, TMargins::Usual);
    buttonPanel->setObjectName("Panel2");
    buttonPanel->setMinimumHeight(41);
    SetBody(Row{Image1, Stretch(Column{messagePanel, HorizontalLine(), Stretch(PagePanel), HorizontalLine(),
                                       buttonPanel})},
            TMargins::None);
    resize(562, 391);
}

// The old page may refuse through Hide before anything has changed; the new one is parented,
// titled and visible before its Show hook runs. FCurrentPage changes after that hook, so inside it
// CurrentPage still gives the page being left.
void TSimpleWizardForm::ShowPage(TWizardFrame* page, bool back) {
    if (!page)
        throw Exception(SWizardPageExpected);
    TWizardFrame* left = FCurrentPage;
    if (left) {
        if (!left->Hide(back))
            return;
        left->hide();
    }
    if (page->parentWidget() != PagePanel)
        page->setParent(PagePanel);
    if (PagePanel->layout()->indexOf(page) < 0)
        PagePanel->layout()->addWidget(page);
    PageTitle->setText(ToQt(page->GetTitle()));
    PageDescription->setPlainText(ToQt(page->GetDescription()));
    page->show();
    // Only a forward move records where the page came from. Going from A to B and back keeps A's
    // own link; pointing it at B would make Back circle between the two.
    if (!back)
        page->SetPreviousPage(left);
    page->Show(back);
    FCurrentPage = page;
    // Back is the wizard's to enable; it stays so only while there is a page to go back to.
    if (BackButton->isEnabled())
        BackButton->setEnabled(page->GetPreviousPage() != nullptr);
    // A page without a help context takes over the wizard's. Once that is nonzero, a later change
    // of the wizard's context no longer reaches this page.
    if (HelpContextOf(page) == 0 && FWizard)
        SetHelpContext(page, FWizard->GetHelpContext());
}

// Closing without Finish passes at once. After Finish the page is asked first, and the wizard only
// if the page agrees; a refusal by either sets FFinished back to false, so a following Cancel is
// not taken for a Finish.
bool TSimpleWizardForm::CloseQuery(TModalResult) {
    if (!FFinished)
        return true;
    const TWaitCursor busy;
    FFinished = (!FCurrentPage || FCurrentPage->Hide(false)) && (!FWizard || FWizard->Finish());
    return FFinished;
}

void TSimpleWizardForm::showEvent(QShowEvent* event) {
    // The first page is in place before anyone sees the dialog.
    if (!FFirstShown && FWizard) {
        FFirstShown = true;
        Guarded([this] {
            SetCaption(FWizard->GetTitle());
            ShowPage(FWizard->GetFirstPage(), false);
        });
    }
    TDialog::showEvent(event);
}

void TSimpleWizardForm::keyPressEvent(QKeyEvent* event) {
    // Returning here keeps Escape from TDialog's own handling, so the wizard's Cancel can refuse
    // it.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        Guarded([this] { CancelClick(); });
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F1) {
        Guarded([this] { ShowHelp(); });
        return;
    }
    TDialog::keyPressEvent(event);
}

void TSimpleWizardForm::CancelClick() {
    if (!FWizard || FWizard->Cancel())
        EndModal(TModalResult::Cancel);
}

// The page's context wins and 0 means none: page 0 with wizard 1200 opens 1200, page 35 opens 35,
// and 0 for both opens nothing.
void TSimpleWizardForm::ShowHelp() {
    int context = FCurrentPage ? HelpContextOf(FCurrentPage) : 0;
    if (context == 0 && FWizard)
        context = FWizard->GetHelpContext();
    if (context != 0)
        Application().HelpContext(context);
}

// The default wizard

TWizard::~TWizard() {
    if (FForm)
        FForm->SetWizard(nullptr);
}

TSimpleWizardForm* TWizard::GetWizardForm() {
    if (!FForm)
        FForm = std::make_unique<TSimpleWizardForm>();
    return FForm.get();
}

bool TWizard::Run() {
    // The form holds the wizard while it runs; the wizard's owner may let go of it meanwhile.
    const Ref<IWizard> self = this;
    TSimpleWizardForm* form = GetWizardForm();
    form->SetWizard(self);
    TModalResult result = TModalResult::Cancel;
    try {
        result = form->ShowModal();
    } catch (...) {
        form->SetWizard(nullptr);
        FForm.reset();
        throw;
    }
    form->SetWizard(nullptr);
    FForm.reset();
    return result == Ok;
}

bool TWizard::Enabled(QPushButton* TSimpleWizardForm::* button) const {
    return FForm && (FForm.get()->*button)->isEnabled();
}

void TWizard::Enable(QPushButton* TSimpleWizardForm::* button, bool enabled) {
    if (FForm)
        (FForm.get()->*button)->setEnabled(enabled);
}

void TWizard::SetImage(const QPixmap& image) {
    GetWizardForm()->Image1->setPixmap(image);
}

// Needs an existing form, and the form's first show replaces the caption with GetTitle, so a title
// set earlier does not last.
void TWizard::SetTitle(std::string_view title) {
    if (FForm)
        FForm->SetCaption(title);
}

}  // namespace tavrin::simplewizard
