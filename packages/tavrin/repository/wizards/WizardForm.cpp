/*
 * Builds the dialog around a wizard's pages and turns its buttons and keys into calls on that
 * wizard. The constructor makes the controls once, with the navigation buttons disabled; SetWizard
 * then ties a wizard to them and adapts them to its options. The Back, Next and Finish handlers
 * use the wizard without testing it, so one must be set before those buttons are enabled. Help,
 * the show event and F1 cope with a missing wizard or page.
 */
#include "tavrin/repository/wizards/WizardForm.h"

#include <QKeyEvent>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"

namespace tavrin {

namespace {

// Qt paints a child's background only with auto-fill on; without it the dialog's own colour would
// show through instead of the base colour.
QWidget* WindowPanel(std::string_view name, TLayoutItem body) {
    QWidget* panel = Panel(body, TMargins::Usual);
    panel->setObjectName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    return panel;
}

}  // namespace

TWizardForm::TWizardForm() : TDialog("Untitled") {
    setObjectName("WizardForm");
    PageTitle = Label("PageTitle", "(Untitled)");
    QFont bold = PageTitle->font();
    bold.setBold(true);
    PageTitle->setFont(bold);
    PageDescription = Note("PageDescription");
    PageInfo = Note("PageInfo");
    InfoButton = Button("InfoButton", "?", [this] {
        if (FInfoState != TInfoState::None)
            SetInfoMode(FInfoState == TInfoState::Collapsed ? TInfoState::Expanded : TInfoState::Collapsed);
    });
    InfoButton->setFixedSize(27, 27);
    Image1 = Label("Image1");
    Image1->setFixedWidth(140);
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Panel1 = new QWidget;
    Panel1->setObjectName("Panel1");
    Panel1->setMinimumSize(361, 260);
    // The layout without margins lets a page that is added to it fill the whole area and follow
    // the dialog's size.
    Panel1->setLayout(new QVBoxLayout);
    Panel1->layout()->setContentsMargins(0, 0, 0, 0);
    PageCountLabel = Label("PageCountLabel", "0/0");
    PageCountLabel->hide();
    BackButton = Button("BackButton", "<< &Back", [this] { FWizard->GoBack(); });
    NextButton = Button("NextButton", "&Next >>", [this] { FWizard->GoNext(); });
    // A refusal from GoFinish leaves the dialog open on the current page; only a true result ends
    // it with Ok.
    FinishButton = Button("FinishButton", "Finish", [this] {
        if (FWizard->GoFinish())
            EndModal(Ok);
    });
    CancelButton = Button("CancelButton", "Cancel", [this] { EndModal(Cancel); });
    HelpButton = Button("HelpButton", "Help", [this] { InvokeHelp(); });
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter would then press
    // one of them.
    for (QPushButton* button : {BackButton, NextButton, FinishButton, CancelButton}) {
        button->setEnabled(false);
        button->setAutoDefault(false);
    }
    HelpButton->setAutoDefault(false);
    HelpButton->setVisible(Application().HelpAvailable());
    auto* grip = new QSizeGrip(this);
    grip->setObjectName("Image2");

    QWidget* messagePanel = WindowPanel("MessagePanel", Column{PageTitle, Indent(PageDescription)});
    InfoPanel = WindowPanel("InfoPanel", Row{Stretch(PageInfo), InfoButton});
    QWidget* mainPanel = Panel(Row{Image1, Stretch(Panel1)}, TMargins::Usual);
    mainPanel->setObjectName("MainPanel");
    SetBody(Column{Tight(Column{messagePanel, InfoPanel, HorizontalLine()}), Stretch(mainPanel), HorizontalLine(),
                   Row{PageCountLabel, Stretch(), BackButton, NextButton, FinishButton, CancelButton, HelpButton, grip}},
            TMargins::None);
    setTabOrder(NextButton, BackButton);
    setTabOrder(BackButton, FinishButton);
    setTabOrder(FinishButton, CancelButton);
    setTabOrder(CancelButton, HelpButton);
    resize(527, 428);
    setMinimumSize(527, 417);
}

TWizardForm::~TWizardForm() = default;

void TWizardForm::SetWizard(const Ref<IWizard>& wizard) {
    FWizard = wizard;
    if (!wizard)
        return;
    const TWizardOptions options = wizard->GetWizardOptions();
    if (options.Has(TWizardOption::NoNavigation)) {
        BackButton->hide();
        NextButton->hide();
        FinishButton->setText("OK");
    }
    // With three info lines and a line spacing of 16 pixels the label keeps at least 48, so
    // shorter texts do not make the header jump.
    if (options.Has(TWizardOption::ShowInfo) && wizard->GetInfoLines() > 1)
        PageInfo->setMinimumHeight(PageInfo->fontMetrics().lineSpacing() * wizard->GetInfoLines());
}

// One button serves both visible modes by changing its parent. Qt hides a widget whose parent
// changes, hence the explicit show afterwards. When collapsed it lies outside any layout, 5 pixels
// from the header's lower right corner: in a header of 500 by 60 the 27 pixel button goes to 468,
// 28.
void TWizardForm::SetInfoMode(TInfoState state) {
    FInfoState = state;
    switch (state) {
    case TInfoState::None:
        // Hidden, but still the form's, so that it goes with it.
        InfoButton->setParent(InfoPanel);
        InfoPanel->hide();
        InfoButton->hide();
        break;
    case TInfoState::Collapsed:
        // The button stays on the header, so that the user can bring the panel back.
        InfoButton->setParent(PageTitle->parentWidget());
        InfoButton->move(PageTitle->parentWidget()->width() - InfoButton->width() - 5,
                         PageTitle->parentWidget()->height() - InfoButton->height() - 5);
        InfoButton->setToolTip("Show more info");
        InfoButton->show();
        InfoPanel->hide();
        break;
    case TInfoState::Expanded:
        InfoPanel->layout()->addWidget(InfoButton);
        InfoButton->setToolTip("Show less info");
        InfoButton->show();
        InfoPanel->show();
        break;
    }
}

void TWizardForm::InvokeHelp() {
    const Ref<IWizardPage> page = FWizard ? FWizard->GetCurrentPage() : nullptr;
    if (!page)
        return;
    // Zero means that the page has no help topic of its own; the wizard's topic is then used, if
    // there is an IMrWizard.
    int context = page->GetHelpContext();
    if (context == 0 && FWizard->GetMrWizard())
        context = FWizard->GetMrWizard()->GetHelpContext();
    Application().HelpContext(context);
}

// The page's Show runs after the dialog's own handling, and again whenever the dialog is shown
// anew.
void TWizardForm::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    if (const Ref<IWizardPage> page = FWizard ? FWizard->GetCurrentPage() : nullptr)
        Guarded([&] { page->Show(); });
}

void TWizardForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        Guarded([&] { InvokeHelp(); });
        return;
    }
    // Enter belongs to the page (the items page goes forward with it), never to a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    TDialog::keyPressEvent(event);
}

}  // namespace tavrin
