/*
 * Shows rows of memory from a top address and keeps their bytes in one buffer, filled a row at a
 * time. Setters that change which bytes are on screen end in RefreshBuffer, which reads the source
 * again and asks for a repaint; painting then works from the buffer alone. RowAddresses ties a
 * screen row to its address in either direction, and reading, painting, clicking and copying all
 * go through it. Keys and clicks end in SetSelectedOffset, which scrolls if needed and then tells
 * the listeners. Edits go to the source through WriteAtSelection, and the rows are read back
 * afterwards.
 */
#include "controls/cpu/DumpView.h"

#include <QDropEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "ui/QtText.h"

inline namespace kiriv {

namespace {

int DefaultColumns(TViewType type) {
    switch (type) {
        case TViewType::Bytes:
        case TViewType::MultiByte:
        case TViewType::Utf8: return 8;
        case TViewType::Extendeds: return 1;
        // Fills a row with 8 bytes: 4-byte elements get 2 columns, and an element wider than 8
        // bytes still gets 1.
        default: return static_cast<int>(std::max<size_t>(1, 8 / BytesPerElement(type)));
    }
}

/// Views whose elements are characters, shown without blanks between them.
bool IsCharacterView(TViewType type) {
    return type == TViewType::MultiByte || type == TViewType::Utf8 || type == TViewType::Unicode;
}

/// The bytes of a row's element; a UTF-8 sequence may run on past its own element.
std::span<const uint8_t> ElementAt(std::span<const uint8_t> row, size_t index, TViewType type) {
    // For UTF-8 the span runs from the byte to the end of the row, so a sequence is never followed
    // into the next row.
    const size_t size = BytesPerElement(type);
    return type == TViewType::Utf8 ? row.subspan(index) : row.subspan(index * size, size);
}

}  // namespace

TDumpView::TDumpView(std::string_view name, QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(ToQt(name));
    // A fixed-width font is needed because mousePressEvent finds the column by dividing by the
    // width of one character.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    // Scrolling is done by moving the top address, so there is no vertical range for a bar to
    // show.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(30, 30);
    setAcceptDrops(true);
}

void TDumpView::SetSource(IMemorySource* source) {
    FSource = source;
    RefreshBuffer();
}

void TDumpView::SetTopOffset(TCpuAddress address) {
    // The address is taken as it is, without aligning it to a row.
    FTopOffset = address;
    RefreshBuffer();
}

void TDumpView::SetSelectedOffset(TCpuAddress address) {
    FSelectedOffset = address;
    const long rows = VisibleRows();
    const TCpuAddress row = FTopOffset;
    const TCpuAddress span = BytesPerRow() * static_cast<TCpuAddress>(rows);
    // With top $100, 8 bytes per row and 4 rows, an ascending view shows $100 to $11F. A
    // descending one shows $E8 to $107, since its top row still runs upwards from $100 and the
    // rows below it go down.
    const bool visible = FDescending ? address <= row + BytesPerRow() - 1 && row + BytesPerRow() - address <= span
                                     : address >= row && address - row < span;
    // An ascending view aligns the new top down to a multiple of the row size: $10D with 8 bytes
    // per row gives $108. A descending view starts its top row at the address itself.
    if (!visible)
        FTopOffset = FDescending ? address : address - address % BytesPerRow();
    RefreshBuffer();
    // Sent after the refresh, so listeners find the new rows in place; it is sent even when the
    // address is unchanged.
    OnSelectionChanged.Send(address);
}

void TDumpView::SetViewType(TViewType type) {
    FViewType = type;
    // Replaces any column count set before, so a caller wanting its own count sets it after the
    // type.
    FDataColumns = DefaultColumns(type);
    RefreshBuffer();
}

void TDumpView::SetDataColumns(int columns) {
    // At least one column keeps the row size above zero, which SetSelectedOffset divides by.
    FDataColumns = std::max(1, columns);
    RefreshBuffer();
}

void TDumpView::SetDescending(bool descending) {
    FDescending = descending;
    RefreshBuffer();
}

void TDumpView::SetGutterWidth(int pixels) {
    FGutterWidth = std::max(0, pixels);
    // The gutter does not affect which bytes are shown, so a repaint is enough.
    viewport()->update();
}

int TDumpView::RowHeight() const { return fontMetrics().height(); }
int TDumpView::CharWidth() const { return fontMetrics().horizontalAdvance('0'); }
// Counts whole rows only, but at least one: 105 pixels at 20 per row give 5.
int TDumpView::VisibleRows() const { return std::max(1, contentsRect().height() / std::max(1, RowHeight())); }

TCpuAddress TDumpView::RowsFrom(TCpuAddress address, long rows) const {
    const TCpuAddress step = BytesPerRow() * static_cast<TCpuAddress>(rows < 0 ? -rows : rows);
    // Down adds in an ascending view and subtracts in a descending one. Two rows down from $100
    // with 8 bytes per row is $110 or $F0.
    return (rows < 0) != FDescending ? address - step : address + step;
}

std::vector<TCpuAddress> TDumpView::RowAddresses() const {
    std::vector<TCpuAddress> rows;
    for (long row = 0; row < VisibleRows(); ++row)
        rows.push_back(RowsFrom(FTopOffset, row));
    return rows;
}

void TDumpView::RefreshBuffer() {
    const std::vector<TCpuAddress> rows = RowAddresses();
    FBuffer.assign(rows.size() * BytesPerRow(), 0);
    // Rows are read one by one because descending rows do not lie in buffer order in memory, and
    // so that an unreadable row does not cost the others their bytes.
    if (FSource && isEnabled())
        for (size_t row = 0; row < rows.size(); ++row) {
            const std::span<uint8_t> part(FBuffer.data() + row * BytesPerRow(), BytesPerRow());
            // The count is capped at the row, and whatever lies past it is zeroed again in case
            // the source touched bytes it did not report as read.
            const size_t read = std::min(part.size(), FSource->ReadMemory(rows[row], part));
            std::fill(part.begin() + static_cast<std::ptrdiff_t>(read), part.end(), 0);
        }
    viewport()->update();
}

std::span<const uint8_t> TDumpView::RowBytes(size_t row) const {
    // The buffer has the size of the last refresh, so a row beyond it yields an empty span.
    if ((row + 1) * BytesPerRow() > FBuffer.size())
        return {};
    return {FBuffer.data() + row * BytesPerRow(), BytesPerRow()};
}

std::string TDumpView::RowText(size_t row) const {
    const std::vector<TCpuAddress> rows = RowAddresses();
    const std::span<const uint8_t> bytes = RowBytes(row);
    if (row >= rows.size() || bytes.empty())
        return {};
    std::string text = FormatCpuAddress(rows[row]);
    const bool characters = IsCharacterView(FViewType);
    // The blanks here must match those in paintEvent and mousePressEvent, or the highlight and
    // clicks land beside the element.
    text += characters ? "  " : "";
    for (size_t index = 0; index < static_cast<size_t>(FDataColumns); ++index) {
        if (!characters)
            text += ' ';
        text += FormatDumpElement(ElementAt(bytes, index, FViewType), FViewType);
    }
    if (FViewType == TViewType::Bytes)
        text += "  " + DumpCharacters(bytes);
    return text;
}

std::string TDumpView::GetSelectedData() const {
    const std::vector<TCpuAddress> rows = RowAddresses();
    for (size_t row = 0; row < rows.size(); ++row)
        if (FSelectedOffset >= rows[row] && FSelectedOffset - rows[row] < BytesPerRow())
            return RowText(row);
    // Empty when the selection has been scrolled off screen.
    return {};
}

void TDumpView::WriteAtSelection(std::span<const uint8_t> bytes, std::function<void()> changed,
                                 std::function<void(const std::string&)> failed) {
    // Fixed now, because the selection may move before the source reports back.
    const TCpuAddress at = FSelectedOffset;
    // The source may answer after the view is gone; the guarded pointer then drops the answer, and
    // neither callback runs.
    const auto finish = [view = QPointer(this), at, wanted = bytes.size(), changed = std::move(changed),
                         failed = std::move(failed)](size_t written) {
        if (!view)
            return;
        // Part of a value may have gone in: show what memory holds now either way.
        view->RefreshBuffer();
        // Both callbacks run after a partial write: 2 of 4 bytes written calls changed, then
        // failed.
        if (written > 0 && changed)
            changed();
        if ((wanted == 0 || written < wanted) && failed)
            failed(Format("Memory at address $%x cannot be changed", at));
    };
    // With nothing to write or nowhere to write it, the failure is reported at once.
    if (!FSource || bytes.empty()) {
        finish(0);
        return;
    }
    // The bytes are copied, so the caller's span need not outlive this call.
    FSource->WriteMemory(at, {bytes.begin(), bytes.end()}, finish);
}

void TDumpView::MoveSelection(long elements) {
    const TCpuAddress step = BytesPerElem() * static_cast<TCpuAddress>(elements < 0 ? -elements : elements);
    SetSelectedOffset(elements < 0 ? FSelectedOffset - step : FSelectedOffset + step);
}

void TDumpView::ScrollRows(long rows) {
    FTopOffset = RowsFrom(FTopOffset, rows);
    RefreshBuffer();
}

void TDumpView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    const std::vector<TCpuAddress> rows = RowAddresses();
    const int height = RowHeight();
    for (size_t row = 0; row < rows.size(); ++row) {
        const QRect line(0, static_cast<int>(row) * height, viewport()->width(), height);
        if (FGutterWidth > 0) {
            QRect gutter = line;
            gutter.setWidth(FGutterWidth);
            OnPaintGutter.Send(rows[row], painter, gutter);
        }
        const std::string text = RowText(row);
        painter.setPen(isEnabled() ? palette().color(QPalette::Text) : palette().color(QPalette::Disabled, QPalette::Text));
        const TCpuAddress start = rows[row];
        if (FSelectedOffset >= start && FSelectedOffset - start < BytesPerRow() && isEnabled()) {
            // An address inside an element highlights the whole element: $106 in a row of 4-byte
            // elements from $100 gives index 1.
            const size_t index = (FSelectedOffset - start) / BytesPerElem();
            const std::string address = FormatCpuAddress(start);
            const bool characters = IsCharacterView(FViewType);
            // Measured on the text itself: advances need not add up to whole pixels, and characters may take
            // several bytes.
            std::string before = address + (characters ? "  " : " ");
            const std::span<const uint8_t> bytes = RowBytes(row);
            for (size_t i = 0; i < index; ++i)
                before += FormatDumpElement(ElementAt(bytes, i, FViewType), FViewType) + (characters ? "" : " ");
            const auto selected = ElementAt(bytes, index, FViewType);
            const QFontMetrics metrics = fontMetrics();
            const int left = metrics.horizontalAdvance(ToQt(before));
            const int right = metrics.horizontalAdvance(ToQt(before + FormatDumpElement(selected, FViewType)));
            painter.fillRect(FGutterWidth + left, line.top(), right - left, height, palette().highlight());
        }
        // Drawn after the highlight, which would otherwise cover the text.
        painter.drawText(line.adjusted(FGutterWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ToQt(text));
    }
}

void TDumpView::keyPressEvent(QKeyEvent* event) {
    // One row down in elements, negative when addresses fall towards the bottom.
    const long down = FDescending ? -FDataColumns : FDataColumns;
    switch (event->key()) {
        case Qt::Key_Left: MoveSelection(-1); return;
        case Qt::Key_Right: MoveSelection(1); return;
        case Qt::Key_Up: MoveSelection(-down); return;
        case Qt::Key_Down: MoveSelection(down); return;
        // The rows scroll first so that a selection on screen keeps its screen row; moved first,
        // it would be off screen and SetSelectedOffset would choose another top.
        case Qt::Key_PageUp: ScrollRows(-VisibleRows()); MoveSelection(-down * VisibleRows()); return;
        case Qt::Key_PageDown: ScrollRows(VisibleRows()); MoveSelection(down * VisibleRows()); return;
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Backspace: QAbstractScrollArea::keyPressEvent(event); return;
        default: break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier) ||
        (event->key() >= Qt::Key_Shift && event->key() <= Qt::Key_ScrollLock)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const std::string text = FromQt(event->text());
    // The cast keeps bytes above 127 from comparing as negative where char is signed. Keys without
    // text, such as F2, send an empty string.
    OnChangeRequest.Send(!text.empty() && static_cast<unsigned char>(text[0]) >= 32 ? text : std::string());
}

void TDumpView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const long row = static_cast<long>(event->position().y()) / std::max(1, RowHeight());
    const std::vector<TCpuAddress> rows = RowAddresses();
    if (row >= static_cast<long>(rows.size()))
        return;
    const int x = static_cast<int>(event->position().x()) - FGutterWidth;
    const bool characters = IsCharacterView(FViewType);
    const long addressWidth = static_cast<long>(FormatCpuAddress(rows[row]).size()) + (characters ? 2 : 1);
    // Two digits per byte and a blank: after a 16-character address, byte elements start at
    // character 17, so a click on character 23 gives column 2.
    const long width = characters ? 1 : static_cast<long>(BytesPerElem() * 2 + 1);
    long column = (x / std::max(1, CharWidth()) - addressWidth) / width;
    // A click on the gutter or address selects the first element, one past the last column the
    // last.
    column = std::clamp(column, 0L, static_cast<long>(FDataColumns) - 1);
    SetSelectedOffset(rows[row] + static_cast<TCpuAddress>(column) * BytesPerElem());
}

void TDumpView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    // One row per 120 units, with a positive delta scrolling up; the selection stays where it is.
    if (steps != 0)
        ScrollRows(-steps);
    event->accept();
}

void TDumpView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TDumpView::dragMoveEvent(QDragMoveEvent* event) {
    if (OnDragOver && event->mimeData() && OnDragOver(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDumpView::dropEvent(QDropEvent* event) {
    // The handler is asked again at the drop, as its answer may differ from the one given during
    // the drag.
    if (!OnDragOver || !event->mimeData() || !OnDragOver(*event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    OnDragDrop.Send(*event->mimeData());
}

void TDumpView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The height decides how many rows the buffer holds, so they are read again.
    RefreshBuffer();
}

}  // namespace kiriv
