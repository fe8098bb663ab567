#include "controls/cpu/RegisterView.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "base/Format.h"
#include "ui/QtText.h"

inline namespace kiriv {

namespace {

constexpr int RowTop = 2;  // rows start a little below the edge

void PaintRow(QWidget& view, QPainter& painter, int top, int height, const std::string& text, bool selected,
              bool changed) {
    const QRect line(0, top, view.width(), height);
    const QPalette& palette = view.palette();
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
    if (event.key() >= Qt::Key_Shift && event.key() <= Qt::Key_ScrollLock)
        return {};
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    const std::string text = FromQt(event.text());
    return !text.empty() && static_cast<unsigned char>(text[0]) >= 32 ? text : std::string();
}

}  // namespace

TRegisterView::TRegisterView(std::string_view name, QWidget* parent) : QWidget(parent) {
    setObjectName(ToQt(name));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    FVisible.fill(true);
}

int TRegisterView::RowHeight() const { return fontMetrics().height(); }

std::vector<TRegister> TRegisterView::Rows() const {
    std::vector<TRegister> rows;
    for (size_t i = 0; i < RegisterCount; ++i)
        if (FVisible[i])
            rows.push_back(static_cast<TRegister>(i));
    return rows;
}

void TRegisterView::UpdateRegisters(const TCPURegs& regs) {
    FRegs = regs;
    update();
}

void TRegisterView::SetSelectedRegister(TRegister reg) {
    if (!IsVisibleReg(reg))
        return;
    FSelected = reg;
    update();
}

void TRegisterView::SetVisibleReg(TRegister reg, bool visible) {
    FVisible[static_cast<size_t>(reg)] = visible;
    if (!visible && FSelected == reg)
        FSelected = TRegister::Rax;
    updateGeometry();
    update();
}

QSize TRegisterView::sizeHint() const {
    return {fontMetrics().horizontalAdvance(QString(21, '0')) + 4,
            RowTop + RowHeight() * static_cast<int>(Rows().size())};
}

void TRegisterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    int top = RowTop;
    for (const TRegister reg : Rows()) {
        PaintRow(*this, painter, top, RowHeight(), LineText(reg), reg == FSelected, FRegs.Changed(reg));
        top += RowHeight();
    }
}

void TRegisterView::keyPressEvent(QKeyEvent* event) {
    const std::vector<TRegister> rows = Rows();
    const auto at = std::find(rows.begin(), rows.end(), FSelected);
    const long index = at - rows.begin();
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const long next = std::clamp(index + (event->key() == Qt::Key_Up ? -1L : 1L), 0L,
                                     static_cast<long>(rows.size()) - 1);
        SetSelectedRegister(rows[static_cast<size_t>(next)]);
        return;
    }
    if (const auto text = ChangeText(*event))
        OnChangeRequest.Send(*text);
    else
        QWidget::keyPressEvent(event);
}

void TRegisterView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const std::vector<TRegister> rows = Rows();
    const int row = (static_cast<int>(event->position().y()) - RowTop) / std::max(1, RowHeight());
    if (row >= 0 && row < static_cast<int>(rows.size()))
        SetSelectedRegister(rows[static_cast<size_t>(row)]);
    QWidget::mousePressEvent(event);
}

TFlagsView::TFlagsView(std::string_view name, QWidget* parent) : QWidget(parent) {
    setObjectName(ToQt(name));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    FRowHeight = std::max(FRowHeight, fontMetrics().height());
}

void TFlagsView::UpdateFlags(const TCPUFlags& flags) {
    FFlags = flags;
    update();
}

void TFlagsView::SetSelectedFlag(size_t row) {
    FSelected = std::min(row, FlagDescriptors.size() - 1);
    update();
}

std::string TFlagsView::LineText(size_t row) const {
    return Format("%s %u", FlagDescriptors.at(row).Name, FFlags.Field(row));
}

void TFlagsView::SetRowHeight(int pixels) {
    FRowHeight = std::max(1, pixels);
    updateGeometry();
    update();
}

int TFlagsView::RowAt(QPoint point) const {
    const int row = (point.y() - RowTop) / FRowHeight;
    return point.y() >= RowTop && row < static_cast<int>(FlagDescriptors.size()) ? row : -1;
}

QSize TFlagsView::sizeHint() const {
    return {64, RowTop + FRowHeight * static_cast<int>(FlagDescriptors.size())};
}

bool TFlagsView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = RowAt(help->pos());
        if (row < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const QRect band(0, RowTop + row * FRowHeight, width(), FRowHeight);
        QToolTip::showText(help->globalPos(), ToQt(FlagDescriptors[static_cast<size_t>(row)].Hint), this, band);
        return true;
    }
    return QWidget::event(event);
}

void TFlagsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    for (size_t row = 0; row < FlagDescriptors.size(); ++row)
        PaintRow(*this, painter, RowTop + static_cast<int>(row) * FRowHeight, FRowHeight, LineText(row),
                 row == FSelected, FFlags.Changed(row));
}

void TFlagsView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up: SetSelectedFlag(FSelected == 0 ? 0 : FSelected - 1); return;
        case Qt::Key_Down: SetSelectedFlag(FSelected + 1); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: OnToggleRequest.Send(FSelected); return;
        default: QWidget::keyPressEvent(event);
    }
}

void TFlagsView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (const int row = RowAt(event->position().toPoint()); row >= 0)
        SetSelectedFlag(static_cast<size_t>(row));
    QWidget::mousePressEvent(event);
}

void TFlagsView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const int row = RowAt(event->position().toPoint()); row >= 0)
        OnToggleRequest.Send(static_cast<size_t>(row));
}

}  // namespace kiriv
