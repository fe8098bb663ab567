#include "tavrin/workbench/help/HelpViewer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "ui/Actions.h"
#include "ui/Connect.h"
#include "ui/Layout.h"

namespace tavrin {

/// Where each anchor of a page starts.
struct THelpViewer::TAnchors {
    QHash<QString, int> Positions;
};

/// A browser that is handed the pages it goes to, read elsewhere, in place of reading them itself.
class THelpBrowser : public QTextBrowser {
public:
    /// Called as the text layout begins the page anew at another width, with the position that the view showed at its
    /// top; answers whether the viewer lays the page out and shows that position again.
    std::function<bool(int shownAt)> WidthChanged;

    /// Moves with `go` (to a source, or in the history) and shows the page in place of the one it would read.
    void GoTo(std::unique_ptr<QTextDocument> page, const std::function<void()>& go) {
        FArriving = true;
        go();
        FArriving = false;
        const QPointer<QTextDocument> before = document();
        // In the browser's own font, as a page it read itself would be.
        page->setDefaultFont(before ? before->defaultFont() : font());
        page->setParent(this);
        setDocument(page.release());
        if (before && before->parent() == this)
            before->deleteLater();
    }

    /// Scrolls the line that holds the position to the top of the view. The page is laid out down to it.
    void ShowAtTop(int position) {
        QTextCursor cursor(document());
        cursor.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
        verticalScrollBar()->setValue(verticalScrollBar()->value() + cursorRect(cursor).top());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // As the browser lays its page out again: at another width of its viewport, which the event tells.
        // Shown where it was, the page would be laid out anew down to there at one go.
        if (event->oldSize().width() != event->size().width() && WidthChanged &&
            WidthChanged(cursorForPosition(QPoint(0, 0)).position()))
            verticalScrollBar()->setValue(0);
        QTextBrowser::resizeEvent(event);
    }

    QVariant loadResource(int type, const QUrl& name) override {
        // What the browser puts in until the page arrives, which it does before anything paints.
        if (FArriving && type == QTextDocument::HtmlResource)
            return QStringLiteral("<html></html>");
        return QTextBrowser::loadResource(type, name);
    }

private:
    bool FArriving = false;
};

namespace {

/// Keeps timers from an object.
class TTimersHeld : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }
};

/// How long the main thread lays out a page at one go.
constexpr qint64 LayoutSliceMs = 8;
constexpr int FirstLayoutSlice = 10'000;

QUrl WithoutAnchor(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFragment);
}

}  // namespace

/// A page read from its file, with what a browser would set for it; no document when the file cannot be read, so that
/// the browser reads it itself and says so.
struct THelpViewer::TPage {
    std::unique_ptr<QTextDocument> Document;
    TAnchors Anchors;

    static TPage Read(const QUrl& url) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        auto page = std::make_unique<QTextDocument>();
        page->setMetaInformation(QTextDocument::DocumentUrl, WithoutAnchor(url).toString());
        page->setBaseUrl(url.adjusted(QUrl::RemoveFilename | QUrl::RemoveFragment));
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        page->setHtml(decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes));
        page->setMetaInformation(QTextDocument::DocumentTitle, TitleOf(*page, file.fileName()));
        TAnchors anchors = AnchorsOf(*page);
        return {std::move(page), std::move(anchors)};
    }

    /// The title that names the page: its own, unless that is only its file's name, as in fpc's guides ("ref"), which
    /// are then named by the heading they open with ("Free Pascal Reference guide").
    static QString TitleOf(const QTextDocument& page, const QString& fileName) {
        const QString own = page.metaInformation(QTextDocument::DocumentTitle).simplified();
        if (!own.isEmpty() && own != QFileInfo(fileName).completeBaseName())
            return own;
        for (QTextBlock block = page.begin(); block.isValid(); block = block.next())
            if (block.blockFormat().headingLevel() == 1) {
                // The heading's line breaks join its lines with a space.
                const QString heading = block.text().simplified();
                return heading.isEmpty() ? own : heading;
            }
        return own;
    }

    /// Where each anchor of the page starts.
    static TAnchors AnchorsOf(const QTextDocument& page) {
        TAnchors anchors;
        for (QTextBlock block = page.begin(); block.isValid(); block = block.next())
            for (auto part = block.begin(); !part.atEnd(); ++part)
                if (const QTextCharFormat format = part.fragment().charFormat(); format.isAnchor())
                    for (const QString& name : format.anchorNames())
                        if (!anchors.Positions.contains(name))
                            anchors.Positions.insert(name, part.fragment().position());
        return anchors;
    }
};

/// A move that waits until the page is laid out down to the position that it shows.
struct THelpViewer::TLayoutWait {
    unsigned Request;
    int Position;
    std::function<void()> Go;
};

THelpViewer::THelpViewer(std::function<void(std::string_view keyword)> showKeywordHelp)
    : TForm("Help"),
      FShowKeywordHelp(std::move(showKeywordHelp)),
      FBrowser(Named<THelpBrowser>("Browser")),
      FSearch(Edit("HelpSearchEdit")),
      FBack(Button("HelpBackButton", "&Back",
                   [this] { GoOnceRead(FBrowser->historyUrl(-1), [this] { FBrowser->backward(); }); })),
      FForward(Button("HelpForwardButton", "&Forward",
                      [this] { GoOnceRead(FBrowser->historyUrl(1), [this] { FBrowser->forward(); }); })),
      FLayoutHeld(std::make_unique<TTimersHeld>()) {
    SetComponentName(this, "HelpViewer");
    // The text layout lays the page out again from its top: a slice at a time, as a page that arrives, and once down
    // to what the view showed at its top, the view shows that there again, unless a move waits already.
    FBrowser->WidthChanged = [this](int shownAt) {
        if (!FPageAnchors)
            return false;
        if (!FLayoutWait && shownAt > 0)
            WaitForLayout(FRequest, shownAt, [this, shownAt] { FBrowser->ShowAtTop(shownAt); });
        LayOut();
        return true;
    };
    FSearch->setPlaceholderText(ToQt("Keyword"));
    FSearch->setClearButtonEnabled(true);
    auto* search = Button("HelpSearchButton", "&Search", [this] { Search(); });
    SetBody(Column{Row{FBack, FForward, Stretch(FSearch), search}, Stretch(FBrowser)});
    resize(900, 700);
    Connect(FSearch, &QLineEdit::returnPressed, this, [this] { Search(); });
    Connect(FBrowser, &QTextBrowser::backwardAvailable, this, [this](bool) { UpdateButtons(); });
    Connect(FBrowser, &QTextBrowser::forwardAvailable, this, [this](bool) { UpdateButtons(); });
    Connect(FBrowser, &QTextBrowser::sourceChanged, this, [this](const QUrl&) { UpdateTitle(); });
    // A link to another page is read as any page is.
    FBrowser->setOpenLinks(false);
    Connect(FBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl url = FBrowser->source().resolved(link);
        if (!url.isLocalFile())
            return FBrowser->setSource(url);
        GoOnceRead(url, [this, url] { FBrowser->setSource(url); });
    });
    // The keys of a help window on the desktop, wherever the focus is in it.
    auto* keys = new TActionList(this, "HelpActions");
    const auto clicks = [](QPushButton* button) {
        return [button] {
            if (button->isEnabled())
                button->click();
        };
    };
    addAction(keys->Add({.Name = "HelpBackAction", .Shortcut = "Alt+Left", .Execute = clicks(FBack)}));
    addAction(keys->Add({.Name = "HelpForwardAction", .Shortcut = "Alt+Right", .Execute = clicks(FForward)}));
    addAction(keys->Add({.Name = "HelpCloseAction", .Shortcut = "Escape", .Execute = [this] { close(); }}));
    UpdateButtons();
}

THelpViewer::~THelpViewer() = default;

void THelpViewer::Open(std::string_view path) {
    // A manual's section is an anchor inside its page.
    const size_t anchor = path.find('#');
    QUrl url = QUrl::fromLocalFile(ToQt(path.substr(0, anchor)));
    if (anchor != std::string_view::npos)
        url.setFragment(ToQt(path.substr(anchor + 1)));
    GoOnceRead(url, [this, url] { FBrowser->setSource(url); });
}

void THelpViewer::GoOnceRead(const QUrl& url, std::function<void()> go) {
    const unsigned request = ++FRequest;
    if (!url.isLocalFile() || WithoutAnchor(url) == WithoutAnchor(FBrowser->source())) {
        ShowInFront();
        // The browser would lay the page out down to the anchor at one go to scroll there.
        if (const int anchor = url.isLocalFile() ? AnchorPosition(url) : -1; FLaidOutTo >= 0 && anchor > FLaidOutTo)
            return WaitForLayout(request, anchor, std::move(go));
        FLayoutWait.reset();
        return go();
    }
    const TWeak<THelpViewer> self(this);
    FReaders.push_back(std::make_unique<TWorkerThread>(
        "Help page", [self, request, url, go = std::move(go), main = QThread::currentThread()](TWorkerThread&) {
            TPage page = TPage::Read(url);
            if (page.Document)
                page.Document->moveToThread(main);
            auto arrived = std::make_shared<TPage>(std::move(page));
            const TWorkerThread* reader = TWorkerThread::Current();
            Post(self.Get(), [self, request, arrived, go, reader] {
                auto* viewer = self.Get();
                if (!viewer)
                    return;
                std::erase_if(viewer->FReaders, [reader](const auto& one) { return one.get() == reader; });
                viewer->Arrived(request, std::move(*arrived), go);
            });
        }));
}

void THelpViewer::Arrived(unsigned request, TPage page, const std::function<void()>& go) {
    if (request != FRequest)
        return;
    // Shown first, the browser scrolls as it moves: shown later, it would lay the whole page out to scroll then.
    ShowInFront();
    FLayoutWait.reset();
    if (!page.Document) {
        FPageAnchors.reset();
        return go();
    }
    FBrowser->GoTo(std::move(page.Document), go);
    FPageAnchors = std::make_unique<TAnchors>(std::move(page.Anchors));
    UpdateTitle();
    const QString anchor = FBrowser->source().fragment();
    if (const int position = AnchorPosition(FBrowser->source()); position >= 0)
        WaitForLayout(request, position, [this, anchor] { FBrowser->scrollToAnchor(anchor); });
    LayOut();
}

int THelpViewer::AnchorPosition(const QUrl& url) const {
    if (!FPageAnchors || !url.hasFragment())
        return -1;
    return FPageAnchors->Positions.value(url.fragment(), -1);
}

void THelpViewer::WaitForLayout(unsigned request, int position, std::function<void()> go) {
    FLayoutWait = std::make_unique<TLayoutWait>(TLayoutWait{request, position, std::move(go)});
}

void THelpViewer::LayOut() {
    // The text layout would lay a large page out by itself, in ever larger pieces: it waits until the slices end.
    const unsigned run = ++FLayoutRun;
    FLaidOutTo = 0;
    FBrowser->document()->documentLayout()->installEventFilter(FLayoutHeld.get());
    QTimer::singleShot(0, this, [this, run] { LayOutSlice(run, FirstLayoutSlice); });
}

void THelpViewer::LayOutSlice(unsigned run, int step) {
    // A later page, or the same at another width, is laid out from its top.
    if (run != FLayoutRun)
        return;
    QElapsedTimer took;
    took.start();
    QTextDocument* page = FBrowser->document();
    QAbstractTextDocumentLayout* layout = page->documentLayout();
    const int end = page->characterCount() - 1;
    const int wanted = FLayoutWait && FLayoutWait->Position > FLaidOutTo ? FLayoutWait->Position : end;
    const int to = std::min(FLaidOutTo + step, wanted);
    layout->blockBoundingRect(page->findBlock(to));
    FLaidOutTo = to;
    // Once laid out down to where a move goes, it goes there, unless the user has asked for another page since.
    if (FLayoutWait && FLayoutWait->Position <= to) {
        const std::unique_ptr<TLayoutWait> wait = std::move(FLayoutWait);
        if (wait->Request == FRequest)
            wait->Go();
        if (run != FLayoutRun)
            return;
    }
    if (to >= end) {
        FLaidOutTo = -1;
        return layout->removeEventFilter(FLayoutHeld.get());
    }
    // The slices keep to a few milliseconds on any machine.
    const qint64 ms = took.elapsed();
    const int next = std::clamp(int(step * LayoutSliceMs / std::max<qint64>(ms, 1)), 1'000, step * 2);
    QTimer::singleShot(0, this, [this, run, next] { LayOutSlice(run, next); });
}

void THelpViewer::ShowInFront() {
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
        FShowKeywordHelp(keyword);
}

void THelpViewer::UpdateTitle() {
    // The page's own title names what the user reads; a page without one is named by its file.
    QString title = FBrowser->documentTitle().simplified();
    if (title.isEmpty())
        title = QFileInfo(FBrowser->source().toLocalFile()).completeBaseName();
    setWindowTitle(ToQt("Help - ") + title);
}

void THelpViewer::UpdateButtons() {
    FBack->setEnabled(FBrowser->isBackwardAvailable());
    FForward->setEnabled(FBrowser->isForwardAvailable());
}

}  // namespace tavrin
