#include "tavrin/workbench/help/HelpViewer.h"

#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTextBrowser>
#include <QUrl>

#include "tavrin/workbench/help/HelpServices.h"
#include "ui/Connect.h"
#include "ui/Layout.h"

namespace tavrin {

THelpViewer::THelpViewer(THelpServices& services)
    : TForm("Help"),
      FServices(services),
      FBrowser(Named<QTextBrowser>("Browser")),
      FSearch(Edit("HelpSearchEdit")),
      FBack(Button("HelpBackButton", "&Back", [this] { FBrowser->backward(); })),
      FForward(Button("HelpForwardButton", "&Forward", [this] { FBrowser->forward(); })) {
    SetComponentName(this, "HelpViewer");
    FSearch->setPlaceholderText(ToQt("Keyword"));
    FSearch->setClearButtonEnabled(true);
    auto* search = Button("HelpSearchButton", "&Search", [this] { Search(); });
    SetBody(Column{Row{FBack, FForward, Stretch(FSearch), search}, Stretch(FBrowser)});
    resize(900, 700);
    Connect(FSearch, &QLineEdit::returnPressed, this, [this] { Search(); });
    Connect(FBrowser, &QTextBrowser::backwardAvailable, this, [this](bool) { UpdateButtons(); });
    Connect(FBrowser, &QTextBrowser::forwardAvailable, this, [this](bool) { UpdateButtons(); });
    Connect(FBrowser, &QTextBrowser::sourceChanged, this,
            [this](const QUrl&) { setWindowTitle(ToQt("Help - ") + FBrowser->documentTitle()); });
    UpdateButtons();
}

void THelpViewer::Open(std::string_view path) {
    // A manual's section is an anchor inside its page.
    const size_t anchor = path.find('#');
    QUrl url = QUrl::fromLocalFile(ToQt(path.substr(0, anchor)));
    if (anchor != std::string_view::npos)
        url.setFragment(ToQt(path.substr(anchor + 1)));
    FBrowser->setSource(url);
    // Asked from a modal dialog, the viewer would be blocked by it: it stays in front of it until closed instead.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != this) {
        const Qt::WindowModality wanted = modal ? Qt::ApplicationModal : Qt::NonModal;
        if (windowModality() != wanted) {
            hide();
            setWindowModality(wanted);
        }
    }
    Show();
}

std::string THelpViewer::CurrentPage() const {
    return FromQt(FBrowser->source().toLocalFile());
}

std::string THelpViewer::PageTitle() const {
    return FromQt(FBrowser->documentTitle());
}

void THelpViewer::SetKeywords(const std::vector<std::string>& keywords) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(keywords.size()));
    for (const auto& keyword : keywords)
        list << ToQt(keyword);
    auto* completer = new QCompleter(new QStringListModel(list, FSearch), FSearch);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setModelSorting(QCompleter::UnsortedModel);
    FSearch->setCompleter(completer);
}

void THelpViewer::Search() {
    if (const std::string keyword = Trim(FromQt(FSearch->text())); !keyword.empty())
        FServices.ShowKeywordHelp(keyword);
}

void THelpViewer::UpdateButtons() {
    FBack->setEnabled(FBrowser->isBackwardAvailable());
    FForward->setEnabled(FBrowser->isForwardAvailable());
}

}  // namespace tavrin
