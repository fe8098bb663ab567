/*
 * Draws the CPU registers and flags as scrollable lists of equal-height rows and turns keys and
 * clicks into selection moves or change requests. The shared base does the geometry between rows
 * and pixels, with the vertical scroll bar's value as the index of the top row; the two views
 * supply row count and row height. New values arrive through the update methods, which store them
 * and repaint. Editing is only requested, by event, so the shown values stay as they are until the
 * next update.
 */
#include "controls/cpu/RegisterView.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "base/Format.h"
#include "ui/QtText.h"

inline namespace kiriv {

namespace {

constexpr int RowsTop = 2;  // rows start a little below the edge

void PaintRow(QAbstractScrollArea& view, QPainter& painter, int top, int height, const std::string& text,
              bool selected, bool changed) {
    const QRect line(0, top, view.viewport()->width(), height);
    const QPalette& palette = view.palette();
    // Selection wins over the changed state: a selected row is drawn in the highlight colours even
    // if its value changed, and a disabled view shows neither highlight nor red.
    if (selected && view.isEnabled()) {
        painter.fillRect(line, palette.highlight());
        painter.setPen(palette.color(QPalette::HighlightedText));
    } else if (!view.isEnabled()) {
        painter.setPen(palette.color(QPalette::Disabled, QPalette::Text));
    } else {
        painter.setPen(changed ? QColor(Qt::red) : palette.color(QPalette::Text));
    }
    painter.drawText(line.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ToQt(text));
}

/// Printable text that a key typed, or empty; nothing at all for keys that start no change.
std::optional<std::string> ChangeText(QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Backspace:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return {};
        default: break;
    }
    // Pressing a modifier or lock key alone must not start a change.
    if (event.key() >= Qt::Key_Shift && event.key() <= Qt::Key_ScrollLock)
        return {};
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    const std::string text = FromQt(event.text());
    // The unsigned cast keeps bytes above 127 from counting as negative: 0xC3 is 195, not -61.
    // Control characters below 32 give empty text, which still starts a change, unlike the empty
    // optional above.
    return !text.empty() && static_cast<unsigned char>(text[0]) >= 32 ? text : std::string();
}

}  // namespace

// Leaves the scroll range alone, as the row count is pure virtual until the derived constructor
// runs; each derived constructor therefore calls UpdateRowRange itself.
TRowScrollView::TRowScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(1);
}

size_t TRowScrollView::FirstRow() const { return static_cast<size_t>(std::max(0, verticalScrollBar()->value())); }

// With a viewport 100 pixels high and rows of 16, (100 - 2) / 16 gives 6 whole rows.
size_t TRowScrollView::ShownRowCount() const {
    return static_cast<size_t>(std::max(1, (viewport()->height() - RowsTop) / std::max(1, RowPixels())));
}

int TRowScrollView::RowTop(size_t row) const {
    // Subtracts as int so that rows scrolled off the top get negative positions. With first row 3
    // and 16 pixels a row, row 5 is at 2 + 2 * 16 = 34.
    return RowsTop + (static_cast<int>(row) - static_cast<int>(FirstRow())) * RowPixels();
}

int TRowScrollView::RowAt(QPoint point) const {
    // Needed before the division, which truncates towards zero and would put a point in the top
    // gap on the first row.
    if (point.y() < RowsTop)
        return -1;
    const size_t row = FirstRow() + static_cast<size_t>((point.y() - RowsTop) / std::max(1, RowPixels()));
    return row < RowCount() ? static_cast<int>(row) : -1;
}

void TRowScrollView::UpdateRowRange() {
    const size_t shown = ShownRowCount();
    QScrollBar& bar = *verticalScrollBar();
    // The scroll maximum is the first row of the last full page: 24 rows with 10 shown give 14.
    // The comparison guards the unsigned subtraction from wrapping when all rows fit.
    bar.setRange(0, static_cast<int>(RowCount() > shown ? RowCount() - shown : 0));
    bar.setPageStep(static_cast<int>(shown));
}

void TRowScrollView::ScrollToRow(size_t row) {
    // Refreshed first, because setValue clamps to the range and a stale one could stop short of
    // the row.
    UpdateRowRange();
    const size_t first = FirstRow(), shown = ShownRowCount();
    if (row < first)
        verticalScrollBar()->setValue(static_cast<int>(row));
    else if (row >= first + shown)
        verticalScrollBar()->setValue(static_cast<int>(row + 1 - shown));
}

void TRowScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateRowRange();
}

TRegisterView::TRegisterView(std::string_view name, QWidget* parent) : TRowScrollView(parent) {
    FVisible.fill(true);  // before the font, whose change counts the rows
    setObjectName(ToQt(name));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    UpdateRowRange();
}

int TRegisterView::RowPixels() const { return std::max(1, fontMetrics().height()); }

// Maps row indexes to registers in enumeration order with hidden ones left out, so an index is
// valid only until visibility changes.
std::vector<TRegister> TRegisterView::Rows() const {
    std::vector<TRegister> rows;
    for (size_t i = 0; i < RegisterCount; ++i)
        if (FVisible[i])
            rows.push_back(static_cast<TRegister>(i));
    return rows;
}

void TRegisterView::UpdateRegisters(const TCPURegs& regs) {
    FRegs = regs;
    viewport()->update();
}

void TRegisterView::SetSelectedRegister(TRegister reg) {
    // Also ensures that the search below finds the register.
    if (!IsVisibleReg(reg))
        return;
    FSelected = reg;
    const std::vector<TRegister> rows = Rows();
    ScrollToRow(static_cast<size_t>(std::find(rows.begin(), rows.end(), reg) - rows.begin()));
    viewport()->update();
}

void TRegisterView::SetVisibleReg(TRegister reg, bool visible) {
    FVisible[static_cast<size_t>(reg)] = visible;
    if (!visible && FSelected == reg)
        FSelected = TRegister::Rax;
    UpdateRowRange();
    updateGeometry();
    viewport()->update();
}

QSize TRegisterView::sizeHint() const {
    // The width is 21 characters of the fixed font plus 4 pixels, 2 of which are the text's left
    // inset.
    return {fontMetrics().horizontalAdvance(QString(21, '0')) + 4,
            RowsTop + RowPixels() * static_cast<int>(Rows().size())};
}

void TRegisterView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    const std::vector<TRegister> rows = Rows();
    for (size_t row = FirstRow(); row < rows.size(); ++row) {
        const TRegister reg = rows[row];
        PaintRow(*this, painter, RowTop(row), RowPixels(), LineText(reg), reg == FSelected, FRegs.Changed(reg));
    }
}

void TRegisterView::keyPressEvent(QKeyEvent* event) {
    const std::vector<TRegister> rows = Rows();
    const auto at = std::find(rows.begin(), rows.end(), FSelected);
    // If the selected register is hidden, this equals the row count, and the clamp takes either
    // arrow to the last visible row.
    const long index = at - rows.begin();
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const long next = std::clamp(index + (event->key() == Qt::Key_Up ? -1L : 1L), 0L,
                                     static_cast<long>(rows.size()) - 1);
        SetSelectedRegister(rows[static_cast<size_t>(next)]);
        return;
    }
    // Tests whether there is an answer, not whether it has text: a function key sends an empty
    // string.
    if (const auto text = ChangeText(*event))
        OnChangeRequest.Send(*text);
    else
        TRowScrollView::keyPressEvent(event);
}

void TRegisterView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (const int row = RowAt(event->position().toPoint()); row >= 0)
        SetSelectedRegister(Rows()[static_cast<size_t>(row)]);
    TRowScrollView::mousePressEvent(event);
}

void TRegisterView::changeEvent(QEvent* event) {
    TRowScrollView::changeEvent(event);
    // Row height comes from the font, so a new font changes how many rows fit.
    if (event->type() == QEvent::FontChange)
        UpdateRowRange();
}

TFlagsView::TFlagsView(std::string_view name, QWidget* parent) : TRowScrollView(parent) {
    setObjectName(ToQt(name));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Taken from the font once; later font changes leave it alone, and SetRowHeight may go below
    // it.
    FRowHeight = std::max(FRowHeight, fontMetrics().height());
    UpdateRowRange();
}

void TFlagsView::UpdateFlags(const TCPUFlags& flags) {
    FFlags = flags;
    viewport()->update();
}

void TFlagsView::SetSelectedFlag(size_t row) {
    // Clamps to the last flag, so the Down key can pass one past the end.
    FSelected = std::min(row, FlagDescriptors.size() - 1);
    ScrollToRow(FSelected);
    viewport()->update();
}

std::string TFlagsView::LineText(size_t row) const {
    return Format("%s %u", FlagDescriptors.at(row).Name, FFlags.Field(row));
}

void TFlagsView::SetRowHeight(int pixels) {
    FRowHeight = std::max(1, pixels);
    UpdateRowRange();
    updateGeometry();
    viewport()->update();
}

QSize TFlagsView::sizeHint() const {
    return {64, RowsTop + FRowHeight * static_cast<int>(FlagDescriptors.size())};
}

bool TFlagsView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = RowAt(help->pos());
        if (row < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // The tip stays only while the pointer is within this row, so moving to another flag
        // brings up its own hint.
        const QRect band(0, RowTop(static_cast<size_t>(row)), viewport()->width(), FRowHeight);
        QToolTip::showText(help->globalPos(), ToQt(FlagDescriptors[static_cast<size_t>(row)].Hint), viewport(),
                           band);
        return true;
    }
    return TRowScrollView::viewportEvent(event);
}

void TFlagsView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    for (size_t row = FirstRow(); row < FlagDescriptors.size(); ++row)
        PaintRow(*this, painter, RowTop(row), FRowHeight, LineText(row), row == FSelected, FFlags.Changed(row));
}

void TFlagsView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // Stops at 0 explicitly, since an unsigned 0 - 1 would wrap and be clamped to the last
        // flag.
        case Qt::Key_Up: SetSelectedFlag(FSelected == 0 ? 0 : FSelected - 1); return;
        case Qt::Key_Down: SetSelectedFlag(FSelected + 1); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: OnToggleRequest.Send(FSelected); return;
        default: TRowScrollView::keyPressEvent(event);
    }
}

void TFlagsView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (const int row = RowAt(event->position().toPoint()); row >= 0)
        SetSelectedFlag(static_cast<size_t>(row));
    TRowScrollView::mousePressEvent(event);
}

void TFlagsView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Sends the row under the pointer rather than the selection; a double click below the last row
    // does nothing.
    if (const int row = RowAt(event->position().toPoint()); row >= 0)
        OnToggleRequest.Send(static_cast<size_t>(row));
}

}  // namespace kiriv
