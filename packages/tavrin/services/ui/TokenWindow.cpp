/*
 * Lays out and paints a small tooltip-like window that shows groups of text items, one group below
 * another, with the item at the current index styled in each group. Changes to the index,
 * delimiter, width or font go through Reformat, which measures the items, breaks the lines and
 * resizes the window; paintEvent then draws from those stored widths and breaks. Changing the
 * groups does not lay them out, so callers wrap ClearGroups and AddGroup between BeginUpdate and
 * EndUpdate. SetCursorPos places the finished window on a screen, and Escape or a cancel is passed
 * to OnCancelMode.
 */
#include "tavrin/services/ui/TokenWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include "ui/Forms.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int HorizontalPadding = 16;
constexpr int GroupSeparator = 3;

/// Unless told otherwise, a line of parameters takes at most half the width of the screen that shows it.
int HalfTheWidthOf(const QScreen* screen) {
    // With no screen to ask, the width is taken as 1024, which gives 512.
    return (screen ? screen->availableGeometry().width() : 1024) / 2;
}

}  // namespace

TTokenWindow::TTokenWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      FMaxWidth(HalfTheWidthOf(parent ? parent->screen() : QGuiApplication::primaryScreen())) {
    setObjectName("CodeParamWindow");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFont(QToolTip::font());
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    hide();
}

TTokenWindow::~TTokenWindow() {
    // Runs in the destructor's body, while the members and overrides of this class still exist.
    Expire();
}

void TTokenWindow::EndUpdate() {
    // Calls nest, and only the one that brings the count to zero lays out. A surplus call is
    // clamped to zero, so it cannot unbalance later pairs, and it still lays out.
    if (--FLockCount <= 0) {
        FLockCount = 0;
        Reformat();
    }
}

void TTokenWindow::ClearGroups() {
    FGroups.clear();
}

void TTokenWindow::AddGroup(const TStrings& group) {
    FGroups.push_back(group);
}

std::string TTokenWindow::GetGroupString(int index) const {
    std::string text;
    // An index outside the groups, negative ones included, makes `at` throw std::out_of_range.
    for (const std::string& line : FGroups.at(index))
        text += line + "\n";
    return text;
}

void TTokenWindow::SetItemIndex(int index) {
    if (std::exchange(FItemIndex, index) != index)
        Reformat();
}

void TTokenWindow::SetMaxWidth(int width) {
    // Set even when the width is unchanged: from here on SetCursorPos leaves the width alone on
    // every screen.
    FMaxWidthGiven = true;
    if (std::exchange(FMaxWidth, width) != width)
        Reformat();
}

void TTokenWindow::SetDelimiter(std::string delimiter) {
    if (std::exchange(FDelimiter, std::move(delimiter)) != FDelimiter)
        Reformat();
}

void TTokenWindow::CalcTokenData() {
    if (FLockCount >= 1)
        return;
    FTokenData.clear();
    for (const TStrings& group : FGroups) {
        std::vector<TTokenData>& items = FTokenData.emplace_back();
        for (size_t j = 0; j < group.size(); ++j) {
            // With the default delimiter, a group of "int a" and "int b" becomes "int a; " and
            // "int b". The delimiter is part of the measured text, so it stays with its item when
            // a line breaks.
            TTokenData item{group[j] + (j + 1 < group.size() ? FDelimiter + " " : std::string())};
            QFont shown = font();
            // Measured in the font that paintEvent will use, since bold text is usually wider. An
            // index of -1 matches no item.
            CanvasFontStyle(shown, static_cast<int>(j) == FItemIndex);
            item.ItemWidth = item.SelectedItemWidth = QFontMetrics(shown).horizontalAdvance(ToQt(item.Text));
            items.push_back(std::move(item));
        }
    }
}

int TTokenWindow::DisplayLineCount() const {
    int lines = 0;
    for (const auto& items : FTokenData)
        lines += 1 + static_cast<int>(std::ranges::count_if(items, &TTokenData::NewLine));
    return lines;
}

void TTokenWindow::Reformat() {
    // A change made under a lock is only stored; EndUpdate lays it out.
    if (FLockCount != 0)
        return;
    CalcTokenData();
    FLineHeight = QFontMetrics(font()).height();
    int maxLine = 0;
    for (auto& items : FTokenData) {
        int lineWidth = 0;
        for (TTokenData& item : items) {
            // An item wider than the limit still gets a line to itself, because an empty line
            // never breaks. With a limit of 100 and widths 60, 50 and 30, the second item would
            // reach 110 and starts a new line, which ends at 80; the window becomes 80 + 16 wide.
            if (lineWidth + item.ItemWidth > FMaxWidth && lineWidth > 0) {
                item.NewLine = true;
                lineWidth = 0;
            }
            lineWidth += item.ItemWidth;
            maxLine = std::max(maxLine, lineWidth);
        }
    }
    const int groups = static_cast<int>(FTokenData.size());
    resize(maxLine + HorizontalPadding, FLineHeight * DisplayLineCount() + GroupSeparator * groups + 2);
    update();
}

void TTokenWindow::paintEvent(QPaintEvent*) {
    if (FLockCount > 0)
        return;
    QPainter painter(this);
    const QColor background = palette().color(QPalette::ToolTipBase);
    painter.fillRect(rect(), background);
    painter.setPen(palette().color(QPalette::ToolTipText));
    const int lineLeft = 4;
    QRect row(lineLeft, 1, 0, FLineHeight);
    for (size_t g = 0; g < FTokenData.size(); ++g) {
        for (size_t j = 0; j < FTokenData[g].size(); ++j) {
            const TTokenData& item = FTokenData[g][j];
            if (item.NewLine)
                row = QRect(lineLeft, row.bottom() + 1, 0, FLineHeight);
            QFont shown = font();
            CanvasFontStyle(shown, static_cast<int>(j) == FItemIndex);
            painter.setFont(shown);
            row.setWidth(item.ItemWidth);
            painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQt(item.Text));
            // QRect::right() is the last column inside the rectangle, so the next item starts one
            // past it.
            row.moveLeft(row.right() + 1);
        }
        // With a line height of 16, the first row covers 1 to 16, the separator lies at 18 and the
        // next group starts at 20. Reformat's height counts on the same GroupSeparator.
        const int separator = row.bottom() + 2;
        if (g + 1 < FTokenData.size()) {
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(0, separator, width(), separator);
            painter.setPen(palette().color(QPalette::ToolTipText));
        }
        row = QRect(lineLeft, row.bottom() + 1 + GroupSeparator, 0, FLineHeight);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TTokenWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FLineHeight = 0;
        Reformat();
    }
}

void TTokenWindow::SetCursorPos(QPoint point) {
    // The point below a line on a screen's last row lies on no screen: the nearest is the line's.
    const QScreen* screen = tessel::ScreenNearest(point);
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    if (!FMaxWidthGiven && std::exchange(FMaxWidth, HalfTheWidthOf(screen)) != FMaxWidth)
        Reformat();
    int x = point.x(), y = point.y();
    // One past the last usable row, which QRect::bottom() would not give.
    const int bottom = room.top() + room.height();
    if (y + height() > bottom) {
        // With a bottom of 1080, a height of 40 and a spacing of 16, a point at 1060 would end at
        // 1100, so the top moves to 1004.
        y = point.y() - VerticalSpacing - height();
        if (point.y() - VerticalSpacing > bottom)
            y = bottom - height();
    }
    // The left edge is applied last, so a window wider than the screen loses its right end, not
    // its start.
    x = std::max(std::min(x, room.left() + room.width() - width()), room.left());
    y = std::max(y, room.top());
    setGeometry(x, y, width(), height());
    FCursorPos = {x, y};
}

bool TTokenWindow::ClaimsKey(const QKeyEvent& event) {
    return isVisible() && event.key() == Qt::Key_Escape;
}

THookResult TTokenWindow::KeyDown(const QKeyEvent& event) {
    // Escape is swallowed even when no callback is set; a hidden window lets it pass.
    if (!isVisible() || event.key() != Qt::Key_Escape)
        return THookResult::Pass;
    if (OnCancelMode)
        OnCancelMode();
    return THookResult::Swallow;
}

void TTokenWindow::CancelMode(bool) {
    if (OnCancelMode)
        OnCancelMode();
}

}  // namespace tavrin
