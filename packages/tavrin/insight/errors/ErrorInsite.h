#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin-api/Regions.h"
#include "plugin-api/StructureView.h"
#include "tavrin/editor-core/marks/LineMarks.h"

/// Error insight: the syntax errors of the source in the editor, as red waves with a hint under the text and as an
/// "Errors" folder at the top of the structure view whose entries lead to them. Nothing here parses: the folding
/// parser hands the errors over on the main thread.
namespace tavrin {

class TEditBuffer;

/// The wavy underline of one error, over its characters of one line; its hint is the error's text.
///
/// The marks of a buffer form a chain, newest first, and a head with no text on line 1 leads to the newest: that is
/// how the next update finds them. The head is the last error mark of line 1.
class TErrorMark : public TCustomEditorLineMark {
public:
    /// Columns are byte indexes of the line. A mark always covers at least one character.
    TErrorMark(int line, std::string text, int startCol, int endCol, TErrorMark* next);

    int Line() const { return FLine; }
    int StartCol() const { return FStartCol; }
    int EndCol() const { return FEndCol; }
    const std::string& Text() const { return FText; }
    TErrorMark* Next() const { return FNext; }
    bool IsChainHead() const { return FStartCol < 0; }

    void DrawMark(const TMarkedLine& line, QPainter& painter) override;
    bool HasHintInfo(const TMarkedLine& line, int column, THintInfo& hint) override;

private:
    /// The underline's first and last pixel, or nothing when the line is not in a painted editor.
    std::optional<std::pair<int, int>> Extent(const TMarkedLine& line) const;

    std::string FText;
    int FLine, FStartCol, FEndCol;
    TErrorMark* FNext;
};

/// Keeps the "Errors" folder in whatever the structure view shows, as its first row. The one of the process, registered
/// with the structure view if there is one, is offered as `Service<IErrorManager>()` from the first update of the
/// folder to the end of error insight.
struct IErrorManager : virtual IInterface {
    /// The new invisible root of the folder, or none. Any thread: off the main thread it waits for the main one.
    virtual void SetErrorContext(const Ref<IOTAStructureNode>& errorContext) = 0;
    /// Registers with the structure view once it exists.
    virtual void EnsureNotifier() = 0;
    /// Has the structure view rebuild its tree in a turn of its own. Any thread.
    virtual void RefreshStructure() = 0;
    virtual Ref<IOTAStructureNode> GetErrors() = 0;
};

/// Replaces the buffer's error marks by those of `errors`, in their order; with `updateStructure` also the "Errors"
/// folder, which keeps whether the user had it open; the structure view is refreshed only when the folder comes, goes
/// or changes. Answers whether a mark came or went: the caller then repaints.
/// For the main thread.
bool UpdateErrorMarks(const TOTAErrors& errors, TEditBuffer& buffer, bool updateStructure);
/// A parse's errors made ready aside for `UpdateErrorMarks`, on any thread: their marks, chained in the errors' order
/// with the chain's head last (none for no errors), and the errors, which the "Errors" folder makes its rows of as the
/// view shows them.
struct TReadyErrorMarks {
    std::shared_ptr<const TOTAErrors> Errors;
    std::vector<std::unique_ptr<TErrorMark>> Marks;
};
TReadyErrorMarks MakeErrorMarks(TOTAErrors errors);
/// As `UpdateErrorMarks`, with marks made ready aside, which leaves the main thread only to put them in.
bool ApplyErrorMarks(TReadyErrorMarks ready, TEditBuffer& buffer, bool updateStructure);

void DoneErrorInsite();

}  // namespace tavrin
