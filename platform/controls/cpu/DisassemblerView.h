#pragma once

#include <QAbstractScrollArea>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "base/Object.h"
#include "controls/cpu/DisassemblyLines.h"

class QPainter;

inline namespace kiriv {

/// Instructions from a top address down, with source lines, labels and intermediate code between them when asked,
/// and a gutter for marks. One instruction is selected; Shift with the arrow keys selects a range for copying.
/// Decoded lines are cached until ClearCache or InvalidateAtAddress.
class TDisassemblerView : public QAbstractScrollArea, public virtual TObject {
public:
    explicit TDisassemblerView(std::string_view name, QWidget* parent = nullptr);

    /// Not owned: whoever sets it clears it before it goes. The view shows nothing without one.
    void SetSource(IDisassemblySource* source);

    TCpuAddress SelectedAddress() const { return FSelected; }
    /// Selects the instruction and scrolls to it when it is not on screen.
    void SetSelectedAddress(TCpuAddress address);
    TCpuAddress TopAddress() const { return FTop; }
    void SetTopAddress(TCpuAddress address);
    /// Where the selection was before the last jump; 0 while there is none.
    TCpuAddress PreviousAddress() const { return FPrevious; }
    void SetPreviousAddress(TCpuAddress address) { FPrevious = address; }
    /// Selects the instruction that a step reached: the lines stay where they are while it is on screen and not at the
    /// bottom, else it becomes the top line. The old and new lines are decoded again.
    void SteppingSetSelectedAddress(TCpuAddress address);
    /// Decodes the instruction at the address again; with `selected` it also becomes the selection.
    void InvalidateAtAddress(TCpuAddress address, bool selected);
    void ClearCache() {
        FCache.Clear();
        FLinesValid = false;
        viewport()->update();
    }

    bool MixedSource() const { return FOptions.MixedSource; }
    void SetMixedSource(bool on);
    bool ShowAdditionalDisasm() const { return FOptions.ShowAdditional; }
    void SetShowAdditionalDisasm(bool on);
    bool DisableCaching() const { return !FCache.Enabled(); }
    void SetDisableCaching(bool off) { FCache.SetEnabled(!off); }
    int GutterWidth() const { return FGutterWidth; }
    void SetGutterWidth(int pixels);
    /// Set while the view is too narrow for opcode bytes; a source may leave them out then.
    bool OpcodesCrowded() const;

    std::optional<TCPUSourceLine> FindSourceLine(TCpuAddress address) const;
    /// The instruction lines from the anchor of the selection to the selected one, as shown.
    std::string GetSelectedText() const;
    /// The lines on screen, top to bottom.
    const std::vector<TDisassemblyLine>& Lines() const;
    /// Pixels from the gutter to the end of the widest line on screen; the text scrolls sideways when it is wider
    /// than the room beside the gutter.
    int TextExtent() const;
    size_t CachedLines() const { return FCache.Size(); }

    /// The selection moved.
    TEvent<TCpuAddress> OnAddressChanged;
    /// Paints the gutter of an instruction's line; the flag is set for lines that are not instructions.
    TEvent<TCpuAddress, QPainter&, QRect, bool> OnPaintGutter;
    /// Paints at the end of a line: the rectangle from the text's end to the right edge.
    TEvent<TCpuAddress, QPainter&, QRect, bool> OnPaintEndOfLine;
    /// A click in the gutter, after it selected the line.
    TEvent<Qt::MouseButton, Qt::KeyboardModifiers> OnGutterClicked;
    /// Any mouse press, before it selects: the button and where it was.
    TEvent<Qt::MouseButton, QPoint> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int RowHeight() const;
    size_t VisibleRows() const;
    /// The rows that the sideways scroll bar leaves uncovered.
    size_t ShownRows() const;
    /// The sideways scroll range from the lines on screen and the room beside the gutter.
    void UpdateHorizontalRange();
    void Relayout() const;
    void Select(TCpuAddress address, bool extend);
    /// The instruction above or below the selection, scrolling where it leaves the screen.
    void Step(bool down, bool extend);
    void ScrollLines(long lines);
    std::optional<size_t> InstructionRow(TCpuAddress address) const;

    IDisassemblySource* FSource = nullptr;
    TCpuAddress FTop = 0, FSelected = 0, FAnchor = 0, FPrevious = 0;
    TDisassemblyOptions FOptions;
    int FGutterWidth = 34;
    mutable TDisassemblyCache FCache;
    mutable std::vector<TDisassemblyLine> FLines;
    mutable bool FLinesValid = false;
};

}  // namespace kiriv
