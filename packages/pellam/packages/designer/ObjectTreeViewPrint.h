#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/Forms.h"
#include "ui/MetaPrint.h"

class QCheckBox;
class QProgressBar;

inline namespace kiriv {
class TVirtualNode;
class TVirtualTree;
}  // namespace kiriv

namespace pellam {

/// What of the tree is printed.
struct TTreePrintFlags {
    /// The selected row with what it holds, but not the row itself's siblings; the whole tree when none is selected.
    bool Selected = false;
    /// Only rows that can be seen, so collapsed rows print closed; otherwise every row prints, as if open.
    bool Visible = false;
};

/// The connector cells of a printed line, each one indent wide.
enum class TTreeConnector {
    LastChild, LastOpen, LastClosed, MiddleChild, MiddleOpen, MiddleClosed, Continuation, Blank
};

/// One printed line: its row, the indent column its image starts at, its own connector (none for the first row
/// printed) and the cells that carry its ancestors' lines past it, by column.
struct TTreePrintLine {
    TVirtualNode* Node = nullptr;
    int Column = 0;
    std::optional<TTreeConnector> Connector;
    std::vector<std::pair<int, TTreeConnector>> Cells;
};

/// The lines of the tree as it prints.
std::vector<TTreePrintLine> TreePrintLines(TVirtualTree& tree, TTreePrintFlags flags);

/// The tree drawn as one picture, measured with the fonts of reference, white behind black.
TMetafile RenderTree(TVirtualTree& tree, TTreePrintFlags flags, const QPaintDevice& reference);

/// "Print Object TreeView": what to print and where.
class TObjectTreeViewPrintForm : public TDialog {
public:
    TObjectTreeViewPrintForm();

    QCheckBox* const PrintSelected;
    QCheckBox* const PrintVisible;
    QCheckBox* const PrintHeader;
    QCheckBox* const PrintBorder;
    QCheckBox* const PrintToSingle;
    QCheckBox* const PrintToFile;
    QPushButton* const SetupBtn;

private:
    void PrintToFileClick();
};

/// "Printing Object TreeView": shows how far printing has come, and starts it once it is on screen.
class TObjectTreeViewPrintOMPForm : public TDialog {
public:
    TObjectTreeViewPrintOMPForm(TVirtualTree& treeView, std::string headerCaption, bool printHeader, bool printBorders,
                                bool printToSingle, TTreePrintFlags flags);

    TMetafile PopulateIt();
    void ProgressIt(int step, int steps);
    /// Writes the picture to a file the user chooses, offering path; answers false when they cancelled.
    bool SaveIt(std::string& path);

    int Step() const;
    void SetStep(int step);
    int Steps() const;
    void SetSteps(int steps);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StartPrinting();

    TVirtualTree& FTreeView;
    std::string FHeaderCaption;
    bool FPrintHeader, FPrintBorders, FPrintToSingle;
    TTreePrintFlags FFlags;
    QProgressBar* FProgress;
    bool FStarted = false;
};

/// The Object TreeView's print command: asks what to print, then prints the tree or writes it to a file, and
/// remembers the choices once it is done.
void PrintObjectTree(TVirtualTree& tree, const std::string& title);

}  // namespace pellam
