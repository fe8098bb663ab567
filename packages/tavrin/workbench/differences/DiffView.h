#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "base/TextDiff.h"

class QLabel;

inline namespace tessel {
class TKeptJob;
}

/// The IDE's own viewer of differences and merges: texts side by side, in the editor's font and colours.
namespace tavrin {

/// A mark of a pane, as far as it is known off the widgets: the row, and for changed characters their range in UTF-16
/// units inside the row's line, which Qt counts. Without a range the whole line is marked.
struct TPaneMark {
    int Row;
    int Start = -1, Length = 0;
    QColor Color;
};

/// A pane whose lines, when it does not wrap them, are not laid out again as it is made wider or narrower: its width
/// changes no line of a no-wrap pane, and laying them out again went over every line of its text, 200 ms and more at
/// 30 MB.
class TNoWrapPane : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

/// A read-only pane that paints its marks from their rows as it paints its lines: setting them lays out no line, and
/// painting lays out only the lines in view, where marks kept as selections in the text had every line above each of
/// them laid out.
class TMarkedPane : public TNoWrapPane {
public:
    using TNoWrapPane::TNoWrapPane;

    void SetMarks(std::vector<TPaneMark> marks);
    /// By row; within a row a line's own mark comes before those of its characters, and is painted under them.
    const std::vector<TPaneMark>& Marks() const { return FMarks; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TPaneMark> FMarks;
};

/// A read-only pane's text on its way to it, with its marks.
struct TPaneText {
    QPlainTextEdit* Pane;
    QString Text;
    std::vector<TPaneMark> Marks;
};

/// Empties the panes of `owner` at once and fills them in later turns of the main thread, a few milliseconds each,
/// then sets their marks, a pane in a turn; `done` runs once everything is in place. The filling stops unseen once
/// `owner` has gone or `current` answers false, as newer texts are on their way. The panes' old texts are let go of
/// aside, so that no turn grows with them.
void FillPanesInTurns(QWidget* owner, std::vector<TPaneText> texts, std::function<bool()> current,
                      std::function<void()> done);
/// Gives the pane an empty text at once and lets go of its old one aside.
void EmptyPane(QPlainTextEdit* pane);

/// Two texts side by side, line beside line: changed lines and their changed characters are marked, both sides
/// scroll together, and Previous and Next go from change to change.
/// The texts are compared aside, the frame saying so meanwhile, and the panes are filled in turns of a few
/// milliseconds; texts set again before that ends replace the ones before, which are never shown.
class TDifferenceFrame : public QWidget {
public:
    explicit TDifferenceFrame(QWidget* parent = nullptr);
    ~TDifferenceFrame() override;

    void SetTexts(std::string_view leftName, std::string leftText, std::string_view rightName, std::string rightText);
    /// Whether the texts set last are still being compared or shown.
    bool Comparing() const { return FComparing; }

    const TSideBySide& Rows() const { return *FRows; }
    /// The row that the current change begins at, or -1.
    int CurrentRow() const { return FCurrentRow; }
    void NextChange();
    void PreviousChange();
    /// The text of a side as shown: a row without a line there is empty.
    std::string SideText(bool right) const;

    /// Two texts as compared aside, on their way to the panes.
    struct TCompared;

private:
    void GoTo(int row);
    void Show(std::shared_ptr<TCompared> compared);

    QLabel* FLeftName;
    QLabel* FRightName;
    QLabel* FComparingLabel;
    QPlainTextEdit* FLeft;
    QPlainTextEdit* FRight;
    std::unique_ptr<TSideBySide> FRows;
    int FCurrentRow = -1;
    /// The texts set last, counted: a comparison of others is dropped when it comes in.
    uint64_t FRequest = 0;
    bool FComparing = false;
    std::vector<std::unique_ptr<TKeptJob>> FJobs;
};

/// A merge: my text, the base and their text side by side, region beside region, conflicts marked; below them the
/// result, which the user edits before it is saved. The texts are merged aside and the panes filled in turns, as the
/// differences are; texts set again before that ends replace the ones before.
class TMergeFrame : public QWidget {
public:
    explicit TMergeFrame(QWidget* parent = nullptr);
    ~TMergeFrame() override;

    void SetTexts(std::string_view mineName, std::string mine, std::string_view baseName, std::string base,
                  std::string_view theirName, std::string theirs);
    /// Whether the texts set last are still being merged or shown; the result cannot be edited meanwhile.
    bool Merging() const { return FMerging; }
    /// Mine where both changed the same lines.
    const std::string& MergedText() const { return FMerged; }
    int ConflictCount() const { return FConflicts; }
    /// The result as the user left it, with the line ends of my text.
    std::string ResultText() const;

    /// Sent once the texts set last are merged and shown.
    TEvent<> Merged;

    /// Three texts as merged aside, on their way to the panes.
    struct TMerge;

private:
    void Show(std::shared_ptr<TMerge> merge);

    QLabel* FNames[3];
    QPlainTextEdit* FPanes[3];
    QPlainTextEdit* FResult;
    std::string FMerged;
    std::string FLineEnd = "\n";
    int FConflicts = 0;
    /// The texts set last, counted: a merge of others is dropped when it comes in.
    uint64_t FRequest = 0;
    bool FMerging = false;
    std::vector<std::unique_ptr<TKeptJob>> FJobs;
};

/// Shows a merge in a window of its own. With an output file the window offers Save, which writes the result
/// there; closing it otherwise leaves that file as it was. With `wait` it returns once the window has closed,
/// answering whether the result was saved.
bool ShowMergeWindow(TMergeFrame* frame, const std::string& outputFileName, bool wait);

/// Registers the viewer with both managers.
void InitDiffView();
void DoneDiffView();

}  // namespace tavrin
