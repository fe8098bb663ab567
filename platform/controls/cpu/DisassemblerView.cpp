/*
 * Draws a scrolling disassembly and handles its selection, keyboard and mouse. The visible lines
 * are built lazily from the source, the decode cache, the top address and the options: whatever
 * changes one of these clears FLinesValid, and the next call of Lines rebuilds them. Scrolling
 * moves the top address by whole instructions, while the horizontal bar only shifts the text. The
 * selection runs between FAnchor and FSelected, and listeners are told through events when it
 * moves or when a row needs extra painting.
 */
#include "controls/cpu/DisassemblerView.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "ui/QtText.h"

inline namespace kiriv {

namespace {

/// An address, blanks and eight opcode bytes, then room for an instruction.
constexpr int OpcodeColumns = 60;
/// Between the gutter and the text.
constexpr int TextIndent = 2;

}  // namespace

TDisassemblerView::TDisassemblerView(std::string_view name, QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(ToQt(name));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumSize(30, 30);
}

// Cached instructions were decoded from the previous source, so the cache goes along with the
// lines. The top address and selection stay. The source may be null, and then there are no lines.
void TDisassemblerView::SetSource(IDisassemblySource* source) {
    FSource = source;
    FCache.Clear();
    FLinesValid = false;
    viewport()->update();
}

// Never zero, because the row counts and the mouse handling divide by it.
int TDisassemblerView::RowHeight() const { return std::max(1, fontMetrics().height()); }
// The lines are laid out for the whole height, whether the sideways scroll bar shows or not, so that the lines and
// with them the widest one do not change when it comes or goes.
size_t TDisassemblerView::VisibleRows() const {
    return static_cast<size_t>(std::max(1, contentsRect().height() / RowHeight()));
}
// Counts the rows left while the horizontal bar takes space: with 20-pixel rows, 400 pixels lay
// out 20 lines, but a 15-pixel bar leaves 385 and so 19 in view.
size_t TDisassemblerView::ShownRows() const {
    return std::min(VisibleRows(), static_cast<size_t>(std::max(1, viewport()->height() / RowHeight())));
}

int TDisassemblerView::TextExtent() const {
    int widest = 0;
    for (const TDisassemblyLine& line : Lines())
        widest = std::max(widest, fontMetrics().horizontalAdvance(ToQt(line.Text)));
    return widest == 0 ? 0 : TextIndent + widest;
}

void TDisassemblerView::UpdateHorizontalRange() {
    QScrollBar& bar = *horizontalScrollBar();
    const int room = std::max(0, viewport()->width() - FGutterWidth);
    // With text 702 wide, a viewport of 600 and a gutter of 50, the room is 550 and the bar runs
    // from 0 to 152.
    bar.setRange(0, std::max(0, TextExtent() - room));
    bar.setPageStep(std::max(1, room));
    bar.setSingleStep(std::max(1, fontMetrics().horizontalAdvance('0')));
}

bool TDisassemblerView::OpcodesCrowded() const {
    return viewport()->width() - FGutterWidth < OpcodeColumns * fontMetrics().horizontalAdvance('0');
}

void TDisassemblerView::Relayout() const {
    if (FLinesValid)
        return;
    FLines = FSource ? BuildDisassemblyLines(*FSource, FCache, FTop, VisibleRows(), FOptions)
                     : std::vector<TDisassemblyLine>{};
    if (FLines.size() > VisibleRows())
        FLines.resize(VisibleRows());
    // Must be set before the range is updated: that measures the text through Lines, which would
    // otherwise come back here without end.
    FLinesValid = true;
    // The range follows the lines; the bar it shows or hides changes only the viewport's height, not the lines.
    const_cast<TDisassemblerView*>(this)->UpdateHorizontalRange();
}

const std::vector<TDisassemblyLine>& TDisassemblerView::Lines() const {
    Relayout();
    return FLines;
}

// Finds a row only if it is really in view, not merely laid out behind the horizontal bar. Source
// lines and labels are passed over even when they carry the same address.
std::optional<size_t> TDisassemblerView::InstructionRow(TCpuAddress address) const {
    const std::vector<TDisassemblyLine>& lines = Lines();
    for (size_t row = 0; row < std::min(lines.size(), ShownRows()); ++row)
        if (lines[row].Kind == TDisassemblyLine::TKind::Instruction && lines[row].Address == address)
            return row;
    return {};
}

void TDisassemblerView::SetTopAddress(TCpuAddress address) {
    FTop = address;
    FLinesValid = false;
    viewport()->update();
}

void TDisassemblerView::Select(TCpuAddress address, bool extend) {
    const bool moved = address != FSelected;
    FSelected = address;
    // Without extending, the anchor follows and the range shrinks to one instruction, even when
    // the address is the same.
    if (!extend)
        FAnchor = address;
    viewport()->update();
    // Sent last, so listeners already see the new selection, and not at all when the address stays
    // the same.
    if (moved)
        OnAddressChanged.Send(address);
}

void TDisassemblerView::SetSelectedAddress(TCpuAddress address) {
    // An instruction already in view is selected without scrolling.
    if (!InstructionRow(address))
        SetTopAddress(address);
    Select(address, false);
}

void TDisassemblerView::SteppingSetSelectedAddress(TCpuAddress address) {
    // Both the instruction being left and the one reached are decoded afresh. This has to come
    // before Select, which overwrites FSelected.
    FCache.Invalidate(FSelected);
    FCache.Invalidate(address);
    FLinesValid = false;
    const auto row = InstructionRow(address);
    // The last row in view counts as too low, so the view moves while there is still something to
    // see below: with 19 rows shown, row 18 already scrolls the address to the top.
    if (!row || *row + 1 >= ShownRows())
        SetTopAddress(address);
    Select(address, false);
}

void TDisassemblerView::InvalidateAtAddress(TCpuAddress address, bool selected) {
    FCache.Invalidate(address);
    FLinesValid = false;
    viewport()->update();
    if (selected)
        Select(address, false);
}

void TDisassemblerView::SetMixedSource(bool on) {
    // The options affect how lines are put together, so the decoded instructions in the cache are
    // kept.
    FOptions.MixedSource = on;
    FLinesValid = false;
    viewport()->update();
}

void TDisassemblerView::SetShowAdditionalDisasm(bool on) {
    FOptions.ShowAdditional = on;
    FLinesValid = false;
    viewport()->update();
}

void TDisassemblerView::SetGutterWidth(int pixels) {
    FGutterWidth = std::max(0, pixels);
    // The gutter takes room from the text but leaves the lines themselves alone, so they stay
    // valid.
    UpdateHorizontalRange();
    viewport()->update();
}

std::optional<TCPUSourceLine> TDisassemblerView::FindSourceLine(TCpuAddress address) const {
    return FSource ? FSource->FindSourceLine(address) : std::nullopt;
}

std::string TDisassemblerView::GetSelectedText() const {
    if (!FSource)
        return {};
    // The anchor may lie on either side of the selection, since extending can go both ways.
    const TCpuAddress first = std::min(FAnchor, FSelected), last = std::max(FAnchor, FSelected);
    std::string text;
    // Decodes on from the first address, so that a range reaching past the screen copies whole.
    for (TCpuAddress address = first; address <= last;) {
        const TDisassemblyCache::TEntry& entry = FCache.Decode(*FSource, address);
        text += entry.Text + "\n";
        // Stops when decoding does not move forward, such as at the top of the address space,
        // where the loop would otherwise not end.
        if (entry.Next <= address)
            break;
        address = entry.Next;
    }
    return text;
}

void TDisassemblerView::ScrollLines(long lines) {
    if (!FSource)
        return;
    // Counts instructions, not rows, so source lines and labels in between scroll by without being
    // counted.
    for (; lines > 0; --lines)
        FTop = FCache.Decode(*FSource, FTop).Next;
    for (; lines < 0; ++lines) {
        const TCpuAddress previous = FSource->PrevAddress(FTop);
        // Zero stands for no previous instruction, except when the top is at 0 or 1, where address
        // zero is a genuine answer.
        if (previous == 0 && FTop > 1)
            break;
        FTop = previous;
    }
    FLinesValid = false;
    viewport()->update();
}

void TDisassemblerView::Step(bool down, bool extend) {
    if (!FSource)
        return;
    TCpuAddress next = FSelected;
    if (down) {
        next = FCache.Decode(*FSource, FSelected).Next;
    } else {
        next = FSource->PrevAddress(FSelected);
        if (next == 0 && FSelected > 1)
            return;  // nothing decodes into the selection from above
    }
    // Going down scrolls by one instruction to keep the context above, and going up puts the new
    // instruction on top. The loop below goes on only while the top is still before the target, so
    // it cannot scroll past it.
    if (!InstructionRow(next)) {
        if (down)
            ScrollLines(1);
        else
            SetTopAddress(next);
    }
    // A step down can still leave the line below the screen when source lines came in between.
    while (down && !InstructionRow(next) && FTop < next)
        ScrollLines(1);
    Select(next, extend);
}

void TDisassemblerView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    const std::vector<TDisassemblyLine>& lines = Lines();
    const int height = RowHeight();
    const int shift = horizontalScrollBar()->value();
    const TCpuAddress first = std::min(FAnchor, FSelected), last = std::max(FAnchor, FSelected);
    for (size_t row = 0; row < lines.size(); ++row) {
        const TDisassemblyLine& line = lines[row];
        const bool instruction = line.Kind == TDisassemblyLine::TKind::Instruction;
        const QRect band(0, static_cast<int>(row) * height, viewport()->width(), height);
        // The band beside the gutter stays put; the text in it moves with the sideways scroll bar.
        const QRect text = band.adjusted(FGutterWidth + TextIndent, 0, 0, 0);
        // Source lines and labels within the range are not highlighted, and a disabled view shows
        // no selection at all.
        const bool selected = instruction && line.Address >= first && line.Address <= last && isEnabled();
        if (selected)
            painter.fillRect(text, palette().highlight());
        else if (instruction && FSource && FSource->IsBreakpoint(line.Address))
            painter.fillRect(text, QColor(255, 200, 200));
        QRect gutter = band;
        gutter.setWidth(FGutterWidth);
        painter.fillRect(gutter, palette().window());
        OnPaintGutter.Send(line.Address, painter, gutter, !instruction);
        // The pen is chosen after the gutter listeners have run, so a pen they set on the shared
        // painter does not reach the text.
        if (!isEnabled())
            painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        else if (selected)
            painter.setPen(palette().color(QPalette::HighlightedText));
        else
            painter.setPen(instruction ? palette().color(QPalette::Text) : QColor(Qt::darkBlue));
        const QString shown = ToQt(line.Text);
        const int textEnd = text.left() - shift + fontMetrics().horizontalAdvance(shown);
        // The clip stops text that is scrolled sideways from running over the gutter painted just
        // before. Restoring lifts it again for the end-of-line listeners.
        painter.save();
        painter.setClipRect(text);
        painter.drawText(text.adjusted(-shift, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter.restore();
        QRect end = text;
        // Starts where the text ends, but never inside the gutter, even when the whole text has
        // been scrolled out to the left.
        end.setLeft(std::max(text.left(), textEnd));
        OnPaintEndOfLine.Send(line.Address, painter, end, !instruction);
    }
}

void TDisassemblerView::keyPressEvent(QKeyEvent* event) {
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Up: Step(false, extend); return;
        case Qt::Key_Down: Step(true, extend); return;
        case Qt::Key_PageDown:
            // One less than a page, so 20 rows move 19 instructions. The selection then follows to
            // the new top, and with Shift the range grows to it.
            ScrollLines(static_cast<long>(VisibleRows()) - 1);
            Select(FTop, extend);
            return;
        case Qt::Key_PageUp:
            ScrollLines(1 - static_cast<long>(VisibleRows()));
            Select(FTop, extend);
            return;
        default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void TDisassemblerView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const QPoint point = event->position().toPoint();
    OnMouseDown.Send(event->button(), point);
    const std::vector<TDisassemblyLine>& lines = Lines();
    // A point above the viewport counts as the first row.
    const size_t row = static_cast<size_t>(std::max(0, point.y() / RowHeight()));
    if (row >= lines.size())
        return;
    // A click on a source line or label selects the instruction it stands above.
    size_t target = row;
    while (target < lines.size() && lines[target].Kind != TDisassemblyLine::TKind::Instruction)
        ++target;
    if (target < lines.size())
        Select(lines[target].Address, event->modifiers() & Qt::ShiftModifier);
    // Sent after the selection has moved, so a listener finds the clicked instruction selected. A
    // click below the last line has returned by now and sends only OnMouseDown.
    if (point.x() < FGutterWidth)
        OnGutterClicked.Send(event->button(), event->modifiers());
}

void TDisassemblerView::wheelEvent(QWheelEvent* event) {
    if (event->angleDelta().x() != 0 && event->angleDelta().y() == 0) {  // a sideways wheel scrolls the text
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int steps = event->angleDelta().y() / 40;  // three lines a notch
    // A wheel delta of 120 gives 3 steps, and the sign is turned because a positive delta moves
    // towards lower addresses.
    if (steps != 0)
        ScrollLines(-steps);
    event->accept();
}

void TDisassemblerView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The height decides how many lines are built, so they are dropped first; updating the range
    // then measures the new ones.
    FLinesValid = false;
    UpdateHorizontalRange();
}

void TDisassemblerView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes both the row height and the text widths, so the lines and the range are
    // both redone.
    if (event->type() == QEvent::FontChange) {
        FLinesValid = false;
        UpdateHorizontalRange();
    }
}

}  // namespace kiriv
