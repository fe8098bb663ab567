#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string_view>

#include "base/Threads.h"
#include "ui/Forms.h"

class QTextBrowser;
class QTextDocument;
class QUrl;
class QLineEdit;
class QPushButton;

/// The window that shows the reference's pages: Back, Forward, and a box whose keyword is looked up as F1 does.
/// fpc's guides are pages of most of a megabyte each: a page is read on a worker and shows once it is there, and one
/// shown at an anchor is laid out down to the anchor a slice at a time before it is scrolled there.
namespace tavrin {

class THelpBrowser;

class THelpViewer : public TForm {
public:
    /// A keyword of the search box is looked up with `showKeywordHelp`.
    explicit THelpViewer(std::function<void(std::string_view keyword)> showKeywordHelp);
    ~THelpViewer() override;

    /// Shows the page at that full path, which may end in "#anchor", and the window.
    void Open(std::string_view path);
    /// The full path of the page shown, empty before any.
    std::string CurrentPage() const;
    /// The title of the page shown.
    std::string PageTitle() const;
    /// Offers the keywords of the index in the search box.
    void SetKeywords(const std::vector<std::string>& keywords);

private:
    /// Reads the page on a worker unless it is the one shown, then goes to it with `go` (which sets the browser's
    /// source or moves in its history) and shows the window. A later request drops an earlier one that is on its way.
    void GoOnceRead(const QUrl& url, std::function<void()> go);
    void Arrived(unsigned request, std::unique_ptr<QTextDocument> page, const std::function<void()>& go);
    void ShowInFront();
    /// Lays the page out a slice of its text at a time, and scrolls to the anchor at that position (unless -1) once
    /// laid out down to it. The text layout would otherwise lay out a large page in ever larger pieces by itself.
    void LayOutInSlices(unsigned request, int anchor, int from, int step);
    void Search();
    /// Names the page shown in the window's title.
    void UpdateTitle();
    void UpdateButtons();

    std::function<void(std::string_view keyword)> FShowKeywordHelp;
    THelpBrowser* FBrowser;
    QLineEdit* FSearch;
    QPushButton* FBack;
    QPushButton* FForward;
    unsigned FRequest = 0, FSlicing = 0;
    /// Holds the text layout's own timers back while the page is laid out in slices.
    std::unique_ptr<QObject> FLayoutHeld;
    /// The workers that read pages; each goes once its page has arrived.
    std::list<std::unique_ptr<TWorkerThread>> FReaders;
};

}  // namespace tavrin
