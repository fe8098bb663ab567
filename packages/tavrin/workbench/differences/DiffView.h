#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "base/TextDiff.h"

class QLabel;
class QPlainTextEdit;

/// The IDE's own viewer of differences and merges: texts side by side, in the editor's font and colours.
namespace tavrin {

/// Two texts side by side, line beside line: changed lines and their changed characters are marked, both sides
/// scroll together, and Previous and Next go from change to change.
class TDifferenceFrame : public QWidget {
public:
    explicit TDifferenceFrame(QWidget* parent = nullptr);
    ~TDifferenceFrame() override;

    void SetTexts(std::string_view leftName, std::string_view leftText, std::string_view rightName,
                  std::string_view rightText);

    const TSideBySide& Rows() const { return *FRows; }
    /// The row that the current change begins at, or -1.
    int CurrentRow() const { return FCurrentRow; }
    void NextChange();
    void PreviousChange();
    /// The text of a side as shown: a row without a line there is empty.
    std::string SideText(bool right) const;

private:
    void GoTo(int row);

    QLabel* FLeftName;
    QLabel* FRightName;
    QPlainTextEdit* FLeft;
    QPlainTextEdit* FRight;
    std::unique_ptr<TSideBySide> FRows;
    int FCurrentRow = -1;
};

/// A merge: my text, the base and their text side by side, region beside region, conflicts marked; below them the
/// result, which the user edits before it is saved.
class TMergeFrame : public QWidget {
public:
    explicit TMergeFrame(QWidget* parent = nullptr);

    void SetTexts(std::string_view mineName, std::string_view mine, std::string_view baseName, std::string_view base,
                  std::string_view theirName, std::string_view theirs);
    /// Mine where both changed the same lines.
    const std::string& MergedText() const { return FMerged; }
    int ConflictCount() const { return FConflicts; }
    /// The result as the user left it, with the line ends of my text.
    std::string ResultText() const;

private:
    QLabel* FNames[3];
    QPlainTextEdit* FPanes[3];
    QPlainTextEdit* FResult;
    std::string FMerged;
    std::string FLineEnd = "\n";
    int FConflicts = 0;
};

/// Shows a merge in a window of its own. With an output file the window offers Save, which writes the result
/// there; closing it otherwise leaves that file as it was. With `wait` it returns once the window has closed,
/// answering whether the result was saved.
bool ShowMergeWindow(TMergeFrame* frame, const std::string& outputFileName, bool wait);

/// Registers the viewer with both managers.
void InitDiffView();
void DoneDiffView();

}  // namespace tavrin
