#pragma once

#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/Event.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tavrin/editor/control/ControlPage.h"

namespace tavrin {

class TCustomEditControl;
class TCustomStatus;
struct IEditorKeyboard;
struct ISearchPanel;
class TReplaceInSlices;
class TReplaceProgressDlg;

/// Where the search and replace options meet the search driver for one control: it runs searches and
/// replacements on the control's page, offers to go round the end of the text, and keeps the search bar and the
/// status bar in step. Every call refreshes the control and tells the user of a failure.
class TEditorSearch : public virtual TObject {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        /// What the incremental search runs in, and what runs it.
        TCustomEditControl& Control;
        /// Null for a control that takes no keys.
        std::function<IEditorKeyboard*()> Keyboard;
        IControlPage& Page;
        const TWeak<ISearchPanel>& SearchPanel;
        const TWeak<TCustomStatus>& Status;
        /// The caret's cell on the screen, beside which a replacement is offered.
        std::function<QRect()> CaretOnScreen;
        /// When handled, it replaces the control's own repeat.
        TEvent<bool& /*handled*/>& OnRepeatSearch;
    };

    explicit TEditorSearch(THost host);
    /// A Replace All still going on ends where it is.
    ~TEditorSearch() override;

    /// Opens the search bar; for the block, if the caret is in one of several lines.
    void Open();
    /// One search, which offers to go round the end of the text.
    bool Find(const TEdSearchRec& search);
    /// The last search or replacement, from the caret on.
    void Repeat();
    /// Both answer the number of replacements. The first asks what to replace. A Replace All of a large text goes on
    /// between the window's turns, behind a window that shows the count and stops it: they answer the count of its
    /// first slice, and the status bar tells the whole once it ends.
    int Replace();
    int Replace(TEdSearchRec& search);
    /// The Replace All going on, or null.
    const TReplaceInSlices* Replacing() const;
    /// The ends of the last match, packed as line * 65536 + index; 0 without one.
    int64_t MatchBegin() const;
    int64_t MatchAfter() const;
    void StartIncremental();
    /// Also takes the marks off the matches of any search.
    void EndIncremental();
    /// These two bring the search bar and the status bar up to date.
    void ReportMatchCount();
    void ShowWrapAround(bool wrapped);

private:
    void ShowReplacing(std::string_view searchText);
    void ReplacingProgressed();
    void ReportReplaced(int count, bool stopped);

    THost FHost;
    std::unique_ptr<TReplaceInSlices> FReplacing;
    QPointer<TReplaceProgressDlg> FProgress;
};

}  // namespace tavrin
