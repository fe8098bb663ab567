#pragma once

#include <QAbstractScrollArea>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "base/Object.h"
#include "controls/cpu/CpuValues.h"

class QMimeData;
class QPainter;

inline namespace kiriv {

/// Where a dump view gets its bytes and puts the user's changes.
class IMemorySource {
public:
    virtual ~IMemorySource() = default;
    /// How many bytes from the start of the buffer could be read at the address.
    virtual size_t ReadMemory(TCpuAddress address, std::span<uint8_t> buffer) = 0;
    /// Writes the bytes; `written` hears how many from the start went in, at once or once the memory has taken them.
    virtual void WriteMemory(TCpuAddress address, std::vector<uint8_t> bytes, std::function<void(size_t)> written) = 0;
};

/// Rows of memory as bytes, words, double or quad words, floating-point numbers or characters, with an address column
/// and, for bytes, the characters beside them. One element is selected. Memory that cannot be read shows as zeros.
/// A descending view has higher addresses above.
class TDumpView : public QAbstractScrollArea, public virtual TObject {
public:
    explicit TDumpView(std::string_view name, QWidget* parent = nullptr);

    /// Not owned: whoever sets it clears it before it goes. The view reads nothing without one.
    void SetSource(IMemorySource* source);

    TCpuAddress TopOffset() const { return FTopOffset; }
    void SetTopOffset(TCpuAddress address);
    TCpuAddress SelectedOffset() const { return FSelectedOffset; }
    /// Scrolls as far as needed to show the element.
    void SetSelectedOffset(TCpuAddress address);
    /// Where the selection was before the last jump; the commands that jump keep it.
    TCpuAddress PreviousOffset() const { return FPreviousOffset; }
    void SetPreviousOffset(TCpuAddress address) { FPreviousOffset = address; }

    TViewType ViewType() const { return FViewType; }
    /// Also sets the columns that suit the type.
    void SetViewType(TViewType type);
    int DataColumns() const { return FDataColumns; }
    void SetDataColumns(int columns);
    bool Descending() const { return FDescending; }
    void SetDescending(bool descending);
    size_t BytesPerElem() const { return BytesPerElement(FViewType); }
    size_t BytesPerRow() const { return BytesPerElem() * static_cast<size_t>(FDataColumns); }
    int GutterWidth() const { return FGutterWidth; }
    void SetGutterWidth(int pixels);

    /// The address of each row on screen, top to bottom.
    std::vector<TCpuAddress> RowAddresses() const;
    /// Reads the rows on screen again.
    void RefreshBuffer();
    /// The text of the selected row, as shown.
    std::string GetSelectedData() const;
    std::string RowText(size_t row) const;

    /// Writes the bytes at the selected element and, once the source has written them, shows what memory now holds;
    /// then `changed` runs when at least one byte went in, and `failed` hears why when not every byte did.
    void WriteAtSelection(std::span<const uint8_t> bytes, std::function<void()> changed = {},
                          std::function<void(const std::string&)> failed = {});

    /// A key that starts a change: the printable text it typed, or empty for another key. Escape, Enter and
    /// Backspace start none.
    TEvent<std::string> OnChangeRequest;
    /// Paints the gutter of a row.
    TEvent<TCpuAddress, QPainter&, QRect> OnPaintGutter;
    TEvent<TCpuAddress> OnSelectionChanged;
    /// Whether the view takes what is dragged over it; it takes nothing without a handler.
    std::function<bool(const QMimeData&)> OnDragOver;
    /// What OnDragOver took was dropped.
    TEvent<const QMimeData&> OnDragDrop;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int RowHeight() const;
    int VisibleRows() const;
    int CharWidth() const;
    /// The row's address `rows` rows down from the top (up for a negative number).
    TCpuAddress RowsFrom(TCpuAddress address, long rows) const;
    std::span<const uint8_t> RowBytes(size_t row) const;
    void MoveSelection(long elements);
    void ScrollRows(long rows);

    IMemorySource* FSource = nullptr;
    TCpuAddress FTopOffset = 0, FSelectedOffset = 0, FPreviousOffset = 0;
    TViewType FViewType = TViewType::Bytes;
    int FDataColumns = 8;
    bool FDescending = false;
    int FGutterWidth = 0;
    std::vector<uint8_t> FBuffer;
};

}  // namespace kiriv
