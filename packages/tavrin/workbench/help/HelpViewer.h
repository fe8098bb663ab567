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
/// fpc's guides are pages of most of a megabyte each: a page is read on a worker and shows once it is there, then is
/// laid out a slice at a time, and a move to an anchor further down than the slices have come waits for them. At
/// another width the page is laid out so again, and then shows at the top what it showed there.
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

    struct TAnchors;

private:
    struct TPage;
    struct TLayoutWait;

    /// Reads the page on a worker unless it is the one shown, then goes to it with `go` (which sets the browser's
    /// source or moves in its history) and shows the window. A later request drops an earlier one that is on its way.
    void GoOnceRead(const QUrl& url, std::function<void()> go);
    void Arrived(unsigned request, TPage page, const std::function<void()>& go);
    void ShowInFront();
    /// Where the anchor of the url starts on the page shown, or -1.
    int AnchorPosition(const QUrl& url) const;
    /// Has `go` wait until the page is laid out down to that position, in place of a move that waited before.
    void WaitForLayout(unsigned request, int position, std::function<void()> go);
    /// Lays the page out from its top a slice of its text at a time, down to where a move waits first. The text
    /// layout would otherwise lay out a large page in ever larger pieces by itself, or down to an anchor at one go.
    void LayOut();
    void LayOutSlice(unsigned run, int step);
    void Search();
    /// Names the page shown in the window's title.
    void UpdateTitle();
    void UpdateButtons();

    std::function<void(std::string_view keyword)> FShowKeywordHelp;
    THelpBrowser* FBrowser;
    QLineEdit* FSearch;
    QPushButton* FBack;
    QPushButton* FForward;
    unsigned FRequest = 0, FLayoutRun = 0;
    /// The anchors of the page shown, if read by the viewer.
    std::unique_ptr<TAnchors> FPageAnchors;
    /// Where the slices have laid the page out down to; -1 once they have laid it out whole.
    int FLaidOutTo = -1;
    std::unique_ptr<TLayoutWait> FLayoutWait;
    /// Holds the text layout's own timers back while the page is laid out in slices.
    std::unique_ptr<QObject> FLayoutHeld;
    /// The workers that read pages; each goes once its page has arrived.
    std::list<std::unique_ptr<TWorkerThread>> FReaders;
};

}  // namespace tavrin
