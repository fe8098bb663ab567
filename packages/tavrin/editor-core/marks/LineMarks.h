#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

class QPainter;
class QRect;

inline namespace tessel {
struct THintInfo;
}

namespace tavrin {

class TEditView;

/// A line as the control paints it.
struct TMarkedLine {
    TEditView& View;
    int Line;
    /// With its tabs expanded, from the window's first column to a little beyond its last: column n is
    /// Text[n - FirstCol]. A line of any length is quick to paint.
    std::string_view Text;
    /// The pixels of its row.
    const QRect& Rect;
    int FirstCol = 1;
};

/// Something that is drawn on a line, such as the underline of an error.
class TCustomEditorLineMark {
public:
    virtual ~TCustomEditorLineMark() = default;

    /// After the line's text.
    virtual void DrawMark(const TMarkedLine& line, QPainter& painter) = 0;
    /// Fills in the hint for a column, if it has one.
    virtual bool HasHintInfo(const TMarkedLine&, int /*column*/, THintInfo&) { return false; }
    virtual void MouseDown(TEditView&, int /*line*/) {}
};

/// A mark that also has a say before its line is painted.
class TExtendedCustomEditorLineMark : public TCustomEditorLineMark {
public:
    /// Is asked for each run of the line, and may change the colour table's indexes for its two colours.
    virtual void SetLineAttributes(TEditView&, int /*line*/, int& /*foreground*/, int& /*background*/) {}
};

/// The marks of a buffer, by line. They do not follow the text: whoever sets them sets them anew after a change.
class TEditorLineMarks {
public:
    using TMarks = std::span<const std::unique_ptr<TCustomEditorLineMark>>;

    /// Answers the mark, to remove it by.
    TCustomEditorLineMark* AddLineMark(int line, std::unique_ptr<TCustomEditorLineMark> mark);
    /// Ends the mark, if it is on that line.
    void RemoveLineMark(int line, const TCustomEditorLineMark* mark);
    /// In the order of adding. Valid until a mark is next added or removed.
    TMarks MarksOf(int line) const;
    int GetMarkCount(int line) const { return static_cast<int>(MarksOf(line).size()); }
    /// Makes room for marks on that many more lines, which are then added without the table growing under them.
    void ReserveLines(size_t more) { FLines.reserve(FLines.size() + more); }

private:
    std::unordered_map<int, std::vector<std::unique_ptr<TCustomEditorLineMark>>> FLines;
};

}  // namespace tavrin
