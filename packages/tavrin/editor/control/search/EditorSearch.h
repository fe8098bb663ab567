#pragma once

#include <cstdint>

#include "tavrin/editor-core/options/EditorTypes.h"

namespace tavrin {

class TCustomEditControl;

/// Where the search and replace options meet the search driver for one control: it runs searches and
/// replacements on the control's page, offers to go round the end of the text, and keeps the search bar and the
/// status bar in step. Every call refreshes the control and tells the user of a failure.
class TEditorSearch {
public:
    explicit TEditorSearch(TCustomEditControl& control) : FControl(control) {}

    /// Opens the search bar; for the block, if the caret is in one of several lines.
    void Open();
    /// One search, which offers to go round the end of the text.
    bool Find(const TEdSearchRec& search);
    /// The last search or replacement, from the caret on.
    void Repeat();
    /// Both answer the number of replacements. The first asks what to replace.
    int Replace();
    int Replace(TEdSearchRec& search);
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
    TCustomEditControl& FControl;
};

}  // namespace tavrin
