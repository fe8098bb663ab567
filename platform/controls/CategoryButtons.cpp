/*
 * Lays out, paints and operates a scrolling list of categories, each with a header and a grid or
 * column of buttons below or beside it. The control owns both through unique pointers and keeps
 * plain pointers to the selected, focused, hot, pressed and dragged ones. Geometry is not stored:
 * Places works it out from the scroll position, and painting, hit tests, drops and the arrow keys
 * read that list. Changes to content or layout go through Changed, which an open BeginUpdate holds
 * back. What a click, key, drag or rename means is left to the owner's callbacks, some of which
 * can claim the event.
 */
#include "controls/CategoryButtons.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "base/Errors.h"
#include "base/Text.h"
#include "ui/Connect.h"
#include "ui/DragAndDrop.h"
#include "ui/QtText.h"

inline namespace kiriv {
namespace {

// The height of a lying header; with vertical captions the same number is the width of the upright
// one, and so the left edge of the buttons.
constexpr int HeaderHeight = 20;
// The cell at a header's start that holds its arrow. The caption begins after it, and PressAt
// toggles a category when a press falls within this width.
constexpr int ArrowWidth = 16;

/// Fills the rectangle a band of rows at a time. Qt's raster engine hands a fill of 96 rows or more to the threads of
/// its pool and waits for them, on a busy machine for as long as the last of them waits for a processor; a band is
/// filled where it is painted, two runs a row where the paint's region splits it, and a gradient reaches over the
/// bands as over the whole.
void FillInBands(QPainter& painter, const QRect& rect, const QBrush& brush) {
    // At a pixel ratio of 1 a band has 47 rows, so two runs a row make 94, just under 96. At a
    // ratio of 2 it has 23 rows, which are 46 on the device. The lower bound of 1 keeps the loop
    // below moving at very large ratios.
    const int band = std::max(1, static_cast<int>(95 / 2 / painter.device()->devicePixelRatioF()));
    for (int top = rect.top(); top <= rect.bottom(); top += band)
        painter.fillRect(QRect(rect.left(), top, rect.width(), std::min(band, rect.bottom() + 1 - top)), brush);
}

}  // namespace

// Compares addresses, not captions, so buttons with equal captions stay apart. A null button or
// one of another category gives -1.
int TButtonCategory::IndexOf(const TButtonItem* button) const {
    for (size_t index = 0; index < Items.size(); ++index)
        if (Items[index].get() == button)
            return static_cast<int>(index);
    return -1;
}

TCategoryButtons::TCategoryButtons(std::string_view name) {
    setObjectName(ToQt(name));
    setFocusPolicy(Qt::StrongFocus);
    // Text composed with an input method arrives as typing does.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    // Without tracking, move events would come only while a button is held, and mouseMoveEvent
    // could not find the hot button.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TCategoryButtons::~TCategoryButtons() = default;

// An index that is negative or past the end appends: with 3 categories, 1 inserts before the
// second, while -1 and 7 both add at the end. The control owns the result; the pointer stays good
// while others are added or moved, until Clear.
TButtonCategory* TCategoryButtons::AddCategory(std::string_view caption, Ref<TObject> data, int index) {
    auto category = std::make_unique<TButtonCategory>();
    category->Caption = caption;
    category->Data = std::move(data);
    TButtonCategory* added = category.get();
    const int count = CategoryCount();
    FCategories.insert(FCategories.begin() + (index < 0 || index > count ? count : index), std::move(category));
    Changed();
    return added;
}

// Places the button by the same index rule as AddCategory. The link back to the category is what
// DeleteButton and painting go by, so it has to name the category whose Items hold the button.
TButtonItem* TCategoryButtons::AddButton(TButtonCategory& category, std::string_view caption,
                                         std::string_view hint, Ref<TObject> data, int index) {
    auto button = std::make_unique<TButtonItem>();
    button->Caption = caption;
    button->Hint = hint;
    button->Data = std::move(data);
    button->Category = &category;
    TButtonItem* added = button.get();
    const int count = static_cast<int>(category.Items.size());
    category.Items.insert(category.Items.begin() + (index < 0 || index > count ? count : index), std::move(button));
    Changed();
    return added;
}

// Removes and destroys the button; null is ignored. A selection that pointed at it is dropped
// without a call to OnSelectedItemChange.
void TCategoryButtons::DeleteButton(TButtonItem* button) {
    if (!button)
        return;
    // Each pointer the control may hold to this button is cleared before the erase destroys it. A
    // new member that points to a button belongs in this list and in Clear.
    for (TButtonItem** pointer : {&FSelectedButton, &FFocusedButton, &FHotButton, &FDragButton, &FPressedButton})
        if (*pointer == button)
            *pointer = nullptr;
    auto& items = button->Category->Items;
    items.erase(items.begin() + button->Category->IndexOf(button));
    Changed();
}

// Forgets the pointers first and then destroys the categories with their buttons. The selection
// ends silently, with neither selection callback called.
void TCategoryButtons::Clear() {
    FSelectedButton = FFocusedButton = FHotButton = FDragButton = FPressedButton = nullptr;
    FSelectedCategory = nullptr;
    // An open caption edit has nothing left to rename.
    FEditedCategory = nullptr;
    FPressedCategory = nullptr;
    FCategories.clear();
    Changed();
}

// Returns the first match in display order, or null when there is none. A category drag is turned
// back into its category this way.
TButtonCategory* TCategoryButtons::FindCategory(std::string_view caption) const {
    for (const auto& category : FCategories)
        if (SameText(category->Caption, caption))
            return category.get();
    return nullptr;
}

int TCategoryButtons::IndexOf(const TButtonCategory* category) const {
    for (int index = 0; index < CategoryCount(); ++index)
        if (FCategories[index].get() == category)
            return index;
    return -1;
}

// The new index is the place the category has afterwards, counted without it. Moving 0 to 2 in A B
// C D leaves B C D after the erase and then gives B C A D. A new index out of range is clamped to
// the ends; a current index out of range makes at() throw before anything has changed.
void TCategoryButtons::MoveCategory(int currentIndex, int newIndex) {
    if (currentIndex == newIndex)
        return;
    auto category = std::move(FCategories.at(currentIndex));
    FCategories.erase(FCategories.begin() + currentIndex);
    FCategories.insert(FCategories.begin() + std::clamp(newIndex, 0, CategoryCount()), std::move(category));
    Changed();
}

// Updates nest: layout and repaint wait until the outermost one ends, so filling a long list costs
// one pass.
void TCategoryButtons::BeginUpdate() {
    ++FUpdateCount;
}

// Refreshes at the outermost end even when nothing reported a change, which suits callers that
// altered categories or buttons directly. A call without a matching BeginUpdate does nothing.
void TCategoryButtons::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

// Like EndUpdate, but refreshes only if Changed was called since the update began. A caller that
// wrote to the items directly gets no refresh from this one.
void TCategoryButtons::EndUpdateUnchanged() {
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate)
        Changed();
}

// Whatever alters the content or the layout ends here. Inside an update it only leaves a mark;
// outside, it clears the mark, recomputes the scroll range and asks for a repaint.
void TCategoryButtons::Changed() {
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    FChangedInUpdate = false;
    UpdateScrollBar();
    viewport()->update();
}

// A selected button and a selected category exclude each other, so choosing one clears the other.
// The early return therefore also checks that no category is selected: passing null while one is
// must still clear it. Null leaves the focused button as it was. The callback comes last, when the
// new state can already be read.
void TCategoryButtons::SetSelectedButton(TButtonItem* button) {
    if (button == FSelectedButton && !FSelectedCategory)
        return;
    FSelectedButton = button;
    FSelectedCategory = nullptr;
    if (button)
        FFocusedButton = button;
    viewport()->update();
    if (OnSelectedItemChange)
        OnSelectedItemChange(button);
}

// The counterpart of SetSelectedButton. It leaves the focused button alone; FocusPlace clears that
// itself when the keyboard moves to a header.
void TCategoryButtons::SetSelectedCategory(TButtonCategory* category) {
    if (category == FSelectedCategory && !FSelectedButton)
        return;
    FSelectedCategory = category;
    FSelectedButton = nullptr;
    viewport()->update();
    if (OnSelectedCategoryChange)
        OnSelectedCategoryChange(category);
}

// Moves the focus without touching the selection. A button in a collapsed category has an empty
// rectangle, so nothing scrolls for it.
void TCategoryButtons::SetFocusedButton(TButtonItem* button) {
    FFocusedButton = button;
    if (button)
        ScrollIntoView(*button);
    viewport()->update();
}

// Acts only on a real change, so OnCategoryCollapse is not called for a state the category already
// has. The scroll range is brought up to date before the callback, unless an update is open.
// Selection and focus inside a collapsed category stay.
void TCategoryButtons::SetCollapsed(TButtonCategory& category, bool collapsed) {
    if (category.Collapsed == collapsed)
        return;
    category.Collapsed = collapsed;
    Changed();
    if (OnCategoryCollapse)
        OnCategoryCollapse(category);
}

void TCategoryButtons::SetFullWidth(bool on) {
    FFullWidth = on;
    Changed();
}

void TCategoryButtons::SetVerticalCaptions(bool on) {
    FVerticalCaptions = on;
    Changed();
}

void TCategoryButtons::SetVerticalFlow(bool on) {
    FVerticalFlow = on;
    Changed();
}

// The size is the side of a square cell in the grid and the row height at full width. It must be
// above zero, as Columns divides by it.
void TCategoryButtons::SetButtonSize(int size) {
    FButtonSize = size;
    Changed();
}

int TCategoryButtons::ScrollPosition() const {
    return verticalScrollBar()->value();
}

// The scroll bar clamps the value to its range, so callers may pass a position beyond either end.
void TCategoryButtons::SetScrollPosition(int position) {
    verticalScrollBar()->setValue(position);
}

// A viewport 200 wide with buttons of 24 has 8 columns, or 7 once an upright header takes 20. At
// least 1 is returned even when a button is wider than the viewport, since Rows and Places divide
// by the result.
int TCategoryButtons::Columns() const {
    const int width = viewport()->width() - (FVerticalCaptions ? HeaderHeight : 0);
    return FFullWidth ? 1 : std::max(1, width / FButtonSize);
}

// Rounds up: 7 buttons in 3 columns give (7 + 2) / 3 = 3 rows. An empty or collapsed category has
// none.
int TCategoryButtons::Rows(const TButtonCategory& category) const {
    const int columns = Columns();
    return category.Collapsed ? 0 : (static_cast<int>(category.Items.size()) + columns - 1) / columns;
}

int TCategoryButtons::CategoryHeight(const TButtonCategory& category) const {
    const int buttons = Rows(category) * FButtonSize;
    if (!FVerticalCaptions)
        return HeaderHeight + buttons;
    // An upright header is as tall as its caption, or as its buttons when they need more.
    QFont captionFont = font();
    // The weight has to match the one paintEvent draws headers with, or a bold caption would be
    // measured too short for its upright header.
    captionFont.setBold(BoldCaptions);
    const int caption = ArrowWidth + QFontMetrics(captionFont).horizontalAdvance(ToQt(category.Caption)) + 6;
    return std::max(buttons, caption);
}

// Lists each header followed by its buttons in their order, with collapsed categories giving the
// header alone. MoveFocus does its arithmetic on that order. Rectangles are in viewport
// coordinates with the scroll position taken off, so places scrolled out above have negative tops.
// The list is built anew on each call, so a loop should fetch it once.
std::vector<TCategoryButtons::TPlace> TCategoryButtons::Places() const {
    std::vector<TPlace> places;
    const int left = FVerticalCaptions ? HeaderHeight : 0;
    const int width = viewport()->width() - left;
    const int columns = Columns();
    int top = -verticalScrollBar()->value();
    for (const auto& category : FCategories) {
        const int height = CategoryHeight(*category);
        places.push_back({category.get(), nullptr,
                          FVerticalCaptions ? QRect(0, top, HeaderHeight, height)
                                            : QRect(0, top, viewport()->width(), HeaderHeight)});
        // Buttons start level with an upright header but below a lying one.
        const int buttonsTop = FVerticalCaptions ? top : top + HeaderHeight;
        top += height;
        if (category->Collapsed)
            continue;
        const int count = static_cast<int>(category->Items.size());
        const int rows = Rows(*category);
        for (int index = 0; index < count; ++index) {
            // With 7 buttons in 3 columns and so 3 rows, index 5 lies in column 2, row 1 when the
            // flow goes across, and in column 1, row 2 when it goes down. The divisor rows is
            // above zero here, because the loop runs only when there are buttons.
            const int column = FlowsDown() ? index / rows : index % columns;
            const int row = FlowsDown() ? index % rows : index / columns;
            const QRect rect = FFullWidth ? QRect(left, buttonsTop + row * FButtonSize, width, FButtonSize)
                                          : QRect(left + column * FButtonSize, buttonsTop + row * FButtonSize,
                                                  FButtonSize, FButtonSize);
            places.push_back({category.get(), category->Items[index].get(), rect});
        }
    }
    return places;
}

// An empty rectangle means the button has no place, as in a collapsed category. ScrollIntoView
// takes that as nothing to do.
QRect TCategoryButtons::ButtonRect(const TButtonItem& button) const {
    for (const auto& place : Places())
        if (place.Button == &button)
            return place.Rect;
    return {};
}

// The rectangle of the header alone, without the buttons that belong to it.
QRect TCategoryButtons::CategoryRect(const TButtonCategory& category) const {
    for (const auto& place : Places())
        if (place.Category == &category && !place.Button)
            return place.Rect;
    return {};
}

TButtonItem* TCategoryButtons::ButtonAt(QPoint point) const {
    for (const auto& place : Places())
        if (place.Button && place.Rect.contains(point))
            return place.Button;
    return nullptr;
}

// Finds headers only. Over a button it returns null, and callers that want the category there ask
// ButtonAt first.
TButtonCategory* TCategoryButtons::CategoryAt(QPoint point) const {
    for (const auto& place : Places())
        if (!place.Button && place.Rect.contains(point))
            return place.Category;
    return nullptr;
}

// Turns a point into a category and the index at which a dropped button would be inserted. False
// means there is no target; category is then null and index -1.
bool TCategoryButtons::DropTarget(QPoint point, TButtonCategory*& category, int& index) const {
    category = nullptr;
    index = -1;
    for (const auto& place : Places()) {
        if (!place.Rect.contains(point))
            continue;
        category = place.Category;
        if (!place.Button) {
            // A drop on the header puts the button first in that category.
            index = 0;
        } else {
            // The half of the button under the point decides between before and after, measured
            // along the flow. In a full-width row from 40 to 59 the centre is 49, so y = 49
            // inserts before the button and y = 50 after it.
            index = place.Category->IndexOf(place.Button);
            const bool after = FFullWidth || FlowsDown() ? point.y() > place.Rect.center().y()
                                                         : point.x() > place.Rect.center().x();
            index += after ? 1 : 0;
        }
        return true;
    }
    // Below the last button of a category: its end.
    for (auto it = FCategories.rbegin(); it != FCategories.rend(); ++it) {
        // Going from the last category up, the first header that starts at or above the point
        // wins, whatever the point's x. With headers at 0, 100 and 200, a free spot at y = 150
        // means the end of the second category. This also covers the space beside a short last
        // row.
        const QRect header = CategoryRect(**it);
        if (header.top() <= point.y()) {
            category = it->get();
            index = static_cast<int>(category->Items.size());
            return true;
        }
    }
    return false;
}

// The range is what does not fit: 500 rows of content in a viewport of 300 scroll from 0 to 200.
// When the range shrinks, Qt pulls the current position back into it.
void TCategoryButtons::UpdateScrollBar() {
    int height = 0;
    for (const auto& category : FCategories)
        height += CategoryHeight(*category);
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(FButtonSize);
}

void TCategoryButtons::ScrollIntoView(const TButtonItem& button) {
    ScrollIntoView(ButtonRect(button));
}

// Takes viewport coordinates and scrolls by the overshoot alone. At position 100 a rectangle with
// its top at -40 brings the position to 60. The upper edge is tested first, so it wins for a
// rectangle taller than the viewport.
void TCategoryButtons::ScrollIntoView(const QRect& rect) {
    if (rect.isNull())
        return;
    if (rect.top() < 0)
        SetScrollPosition(ScrollPosition() + rect.top());
    else if (rect.bottom() > viewport()->height())
        SetScrollPosition(ScrollPosition() + rect.bottom() - viewport()->height());
}

// Draws through an entry kept per caption and weight; the weight is in the key so that a bold
// header and a plain button of the same caption do not share one. An entry from the previous paint
// is moved over instead of being made again.
void TCategoryButtons::DrawCaption(QPainter& painter, const QRect& rect, std::string_view caption) {
    std::string key(caption);
    key += painter.font().bold() ? "\n1" : "\n0";
    auto found = FCaptions.find(key);
    if (found == FCaptions.end()) {
        auto before = FCaptionsBefore.extract(key);
        found = before ? FCaptions.insert(std::move(before)).position : FCaptions.try_emplace(key).first;
    }
    found->second.Draw(painter, rect, caption);
}

void TCategoryButtons::paintEvent(QPaintEvent*) {
    // Entries live for two paints: those drawn now move back into FCaptions, and the rest go when
    // the next paint replaces this map. That bounds the cache without counting anything. The clear
    // is needed because a moved-from map may still hold elements.
    FCaptionsBefore = std::move(FCaptions);
    FCaptions.clear();
    QPainter painter(viewport());
    const QPalette colours = palette();
    // A gradient from the first colour to the second, or the first alone when the second is invalid.
    auto fill = [&painter](const QRect& rect, const QColor& from, const QColor& to, Qt::Orientation direction) {
        if (!to.isValid())
            return FillInBands(painter, rect, from);
        QLinearGradient gradient(rect.topLeft(), direction == Qt::Horizontal ? rect.topRight() : rect.bottomLeft());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        FillInBands(painter, rect, gradient);
    };
    if (BackgroundColor.isValid())
        fill(viewport()->rect(), BackgroundColor, BackgroundGradientColor, BackgroundGradientDirection);
    for (const auto& place : Places()) {
        // Places outside the viewport are skipped, so the captions of rows scrolled away also drop
        // out of the cache.
        if (place.Rect.bottom() < 0 || place.Rect.top() > viewport()->height())
            continue;
        if (!place.Button) {
            const bool selected = place.Category == FSelectedCategory;
            const QColor face = place.Category->Color.isValid() ? place.Category->Color : colours.button().color();
            if (selected)
                painter.fillRect(place.Rect, SelectedButtonColor);
            else
                fill(place.Rect, face, place.Category->GradientColor, CategoryGradientDirection);
            painter.setPen(place.Category->TextColor.isValid() ? place.Category->TextColor
                                                                : colours.color(QPalette::ButtonText));
            // The saved state covers the turn and the bold font, but not the pen set above, which
            // the focus frame further down still uses.
            painter.save();
            // An upright header is drawn as a lying one turned a quarter to the left.
            QRect header = place.Rect;
            if (FVerticalCaptions) {
                // QRect's bottom is the last row inside, hence the extra 1 to reach the edge. For
                // a header with top 10 and height 100 the origin lands at y = 110, and a lying
                // point (x, y) is drawn at y pixels from the left and 110 - x from the top.
                painter.translate(place.Rect.bottomLeft() + QPoint(0, 1));
                painter.rotate(-90);
                header = QRect(0, 0, place.Rect.height(), place.Rect.width());
            }
            const QRect arrow(header.left(), header.top(), ArrowWidth, header.height());
            const bool collapsed = place.Category->Collapsed;
            painter.drawText(arrow, Qt::AlignCenter,
                             UsePlusMinus ? (collapsed ? u"+"_qs : u"\u2212"_qs)
                                          : (collapsed ? u"\u25B8"_qs : u"\u25BE"_qs));
            QFont bold = painter.font();
            bold.setBold(BoldCaptions);
            painter.setFont(bold);
            DrawCaption(painter, header.adjusted(ArrowWidth, 0, -2, 0), place.Category->Caption);
            painter.restore();
            // Drawn after restore, since place.Rect is in unturned viewport coordinates. The
            // outline of drawRect reaches one pixel past the right and bottom, so the rectangle is
            // shrunk to keep it inside.
            if (selected && !FSelectedButton && hasFocus())
                painter.drawRect(place.Rect.adjusted(0, 0, -1, -1));
            continue;
        }
        TButtonItem& button = *place.Button;
        // Selected comes before hot: a selected button keeps its look under the mouse.
        const TDrawState state = &button == FSelectedButton ? TDrawState::Selected
                                 : &button == FHotButton    ? TDrawState::Hot
                                                            : TDrawState::Normal;
        // The layers go from back to front: a lighter shade of the category's colour, then the
        // fill for the state, then the focus frame. A normal button with no valid regular colour
        // lets what lies below show through.
        if (!CaptionOnlyBorder && button.Category && button.Category->Color.isValid())
            painter.fillRect(place.Rect, button.Category->Color.lighter(115));
        if (state == TDrawState::Selected)
            painter.fillRect(place.Rect, SelectedButtonColor);
        else if (state == TDrawState::Hot)
            painter.fillRect(place.Rect, HotButtonColor.isValid() ? HotButtonColor : colours.midlight().color());
        else if (RegularButtonColor.isValid())
            painter.fillRect(place.Rect, RegularButtonColor);
        if (&button == FFocusedButton && hasFocus())
            painter.drawRect(place.Rect.adjusted(0, 0, -1, -1));
        // OnDrawIcon returns how much width it used, and the text starts that much further right.
        QRect text = place.Rect.adjusted(4, 0, -2, 0);
        if (OnDrawIcon)
            text.setLeft(text.left() + OnDrawIcon(button, painter, place.Rect, state));
        // In a grid the buttons show their icon alone; neither OnDrawText nor the caption is used
        // there.
        if (!FFullWidth)
            continue;
        painter.setPen(colours.color(QPalette::Text));
        if (OnDrawText)
            OnDrawText(button, painter, text, state);
        else
            DrawCaption(painter, text, button.Caption);
    }
}

// The width decides the number of columns and so the content's height, which means a change in
// either direction can alter the scroll range.
void TCategoryButtons::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

// A press selects and notifies at once and only remembers where it happened. Whether it becomes a
// drag is decided later in mouseMoveEvent, from the pressed item and FPressPoint.
void TCategoryButtons::PressAt(QPoint point, Qt::KeyboardModifiers modifiers) {
    FPressedCategory = nullptr;
    if (TButtonItem* button = ButtonAt(point)) {
        FPressedButton = button;
        FPressPoint = point;
        SetSelectedButton(button);
        // What the owner does with the click (placing a component) may fail; its error stops here, in the handler
        // that Qt called, and does not unwind through Qt's own frames.
        if (OnButtonClicked)
            Guarded([&] { OnButtonClicked(*button, modifiers); });
        return;
    }
    FPressedButton = nullptr;
    if (TButtonCategory* category = CategoryAt(point)) {
        FPressedCategory = category;
        FPressPoint = point;
        // The arrow toggles at the first press; the caption first selects and toggles only when
        // pressed again. This test has to come before SetSelectedCategory, otherwise the category
        // would already count as selected and each press would toggle it.
        if (point.x() < ArrowWidth || category == FSelectedCategory)
            SetCollapsed(*category, !category->Collapsed);
        SetSelectedCategory(category);
        if (OnCategoryClicked)
            OnCategoryClicked();
    }
}

void TCategoryButtons::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        PressAt(event->position().toPoint(), event->modifiers());
    QAbstractScrollArea::mousePressEvent(event);
}

void TCategoryButtons::mouseDoubleClickEvent(QMouseEvent* event) {
    // The owner counts clicks itself: a double click is a second press.
    if (event->button() == Qt::LeftButton)
        PressAt(event->position().toPoint(), event->modifiers());
}

// Follows the hot button, repainting only when it changes, and starts a drag once the pointer has
// gone far enough from the press. The distance is the sum of both axes: at a drag distance of 10,
// 6 across and 4 down are enough.
void TCategoryButtons::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (TButtonItem* hot = ButtonAt(point); hot != FHotButton) {
        FHotButton = hot;
        viewport()->update();
    }
    if ((event->buttons() & Qt::LeftButton) && FPressedCategory && AllowReorder &&
        (point - FPressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // The pressed category is cleared before exec, which runs events of its own until the
        // drop, so that further moves cannot start a second drag.
        TButtonCategory* dragged = std::exchange(FPressedCategory, nullptr);
        auto* data = new TControlDataObject(*this);
        // The drag carries the caption rather than a pointer; DraggedCategory looks the category
        // up again by it. Qt takes over both the data and the drag object.
        data->setData(CategoryMimeType, QByteArray::fromStdString(dragged->Caption));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton) || !FPressedButton ||
        (point - FPressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // For a button the control only remembers which one it is; OnBeginDrag is where the owner
    // starts the drag itself. Clearing the pressed button makes this happen once per press.
    FDragButton = std::exchange(FPressedButton, nullptr);
    if (OnBeginDrag)
        OnBeginDrag(*FDragButton);
}

void TCategoryButtons::mouseReleaseEvent(QMouseEvent* event) {
    FPressedButton = nullptr;
    FPressedCategory = nullptr;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

bool TCategoryButtons::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        TButtonItem* button = ButtonAt(help->pos());
        // The button's rectangle goes along with the hint, so Qt hides it once the mouse leaves
        // that button.
        if (ShowHints && button && !button->Hint.empty())
            QToolTip::showText(help->globalPos(), ToQt(button->Hint), viewport(), ButtonRect(*button));
        else
            QToolTip::hideText();
        return true;
    }
    // No move event follows once the mouse has left the viewport, so the hot button has to be
    // cleared here or it would stay lit.
    if (event->type() == QEvent::Leave && FHotButton) {
        FHotButton = nullptr;
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Finds the current place in one snapshot of Places and steps through it by index. A header is
// current when a category is selected, otherwise the focused button is.
void TCategoryButtons::MoveFocus(int key) {
    const std::vector<TPlace> places = Places();
    if (places.empty())
        return;
    const bool onHeader = FSelectedCategory && !FSelectedButton;
    auto at = std::find_if(places.begin(), places.end(), [&](const TPlace& place) {
        // The check for a button is needed because headers carry a null one: with nothing focused,
        // the comparison alone would match the first header.
        return onHeader ? place.Category == FSelectedCategory && !place.Button
                        : place.Button && place.Button == FFocusedButton;
    });
    const int last = static_cast<int>(places.size()) - 1;
    // With no current place, or a focused button hidden in a collapsed category, Up and Left start
    // at the last place and the other keys at the first.
    if (at == places.end())
        return FocusPlace(places[key == Qt::Key_Up || key == Qt::Key_Left ? last : 0]);
    const int index = static_cast<int>(at - places.begin());
    TButtonCategory& category = *at->Category;
    if (!at->Button) {
        // A header opens with Right and closes with Left, as a tree's branch does; otherwise the keys move on.
        if (key == Qt::Key_Right && category.Collapsed)
            return SetCollapsed(category, false);
        if (key == Qt::Key_Left && !category.Collapsed)
            return SetCollapsed(category, true);
        const int step = key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 1;
        return FocusPlace(places[std::clamp(index + step, 0, last)]);
    }
    const int count = static_cast<int>(category.Items.size());
    const int position = category.IndexOf(at->Button);
    // The header lies just before its buttons. If it is place 4, the third button is place 7 at
    // position 2, and 7 - 2 - 1 = 4. With 7 buttons, header + count + 1 = 12 is then the next
    // category's header, or past the end, which is why it is clamped to last.
    const int header = index - position - 1;
    if (FlowsDown()) {
        // Up and down follow the column, left and right go across to the next column of the category.
        const int rows = Rows(category);
        switch (key) {
            // Index - 1 cannot fall below zero here, as a button has at least its own header
            // before it.
            case Qt::Key_Up: return FocusPlace(places[index - 1]);
            case Qt::Key_Down: return FocusPlace(places[std::min(index + 1, last)]);
            case Qt::Key_Left: return FocusPlace(places[position >= rows ? index - rows : index - 1]);
            // With 7 buttons in columns of 3, Right from position 1 goes to 4. From 4 there is no
            // 7, but a later column exists, so the focus goes to 6, the last button. From 6 it
            // leaves for the next header.
            default:
                if (position + rows < count)
                    return FocusPlace(places[index + rows]);
                // From the column before a short last one the focus lands on the last button.
                if (position / rows < (count - 1) / rows)
                    return FocusPlace(places[index + count - 1 - position]);
                return FocusPlace(places[std::min(header + count + 1, last)]);
        }
    }
    switch (key) {
        case Qt::Key_Left: return FocusPlace(places[index - 1]);
        case Qt::Key_Right: return FocusPlace(places[std::min(index + 1, last)]);
        // Up and down keep to the column inside a category, and leave it at its header or past its last row.
        case Qt::Key_Up: return FocusPlace(places[position >= Columns() ? index - Columns() : header]);
        // With 7 buttons in 3 columns, Down from position 2 goes to 5, and from 5 to min(8, 6) = 6
        // in the short last row. From 6, already in that row, it goes on to the next header.
        default: {
            // From a short last row's far end the focus lands on its last button.
            if (position / Columns() < (count - 1) / Columns())
                return FocusPlace(places[index + std::min(position + Columns(), count - 1) - position]);
            return FocusPlace(places[std::min(header + count + 1, last)]);
        }
    }
}

// The arrow keys move selection and focus together, so the selection callbacks run for them as for
// a click. On a header the focused button is cleared, leaving the selected category as the current
// place.
void TCategoryButtons::FocusPlace(const TPlace& place) {
    if (!place.Button) {
        FFocusedButton = nullptr;
        SetSelectedCategory(place.Category);
        ScrollIntoView(CategoryRect(*place.Category));
        return;
    }
    SetSelectedButton(place.Button);
    // SetSelectedButton has already set the focus where the selection changed; this call adds the
    // scrolling, and sets the focus also when the button was selected before.
    SetFocusedButton(place.Button);
}

// The owner sees the key first and can claim it by returning true. Arrows come next, then keys
// with text go to OnKeyPress, and what nobody claimed goes to the scroll area.
void TCategoryButtons::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown && OnKeyDown(*event))
        return;
    switch (event->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Left: return MoveFocus(event->key());
        default: break;
    }
    if (OnKeyPress && !event->text().isEmpty() && OnKeyPress(event->text()))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

// Only committed text is passed on; a composition still in progress goes to the base class.
void TCategoryButtons::inputMethodEvent(QInputMethodEvent* event) {
    if (OnKeyPress && !event->commitString().isEmpty() && OnKeyPress(event->commitString()))
        return event->accept();
    QAbstractScrollArea::inputMethodEvent(event);
}

// Accepts drags that began in this very control, and none while reordering is off.
// OnDraggedButton, when set, decides which button the data means, and its null is final;
// FDragButton is used only without it.
TButtonItem* TCategoryButtons::DraggedButton(const QMimeData& data) const {
    if (!AllowReorder || DraggedControl(data) != this)
        return nullptr;
    return OnDraggedButton ? OnDraggedButton(data) : FDragButton;
}

TButtonCategory* TCategoryButtons::DraggedCategory(const QMimeData& data) const {
    if (!AllowReorder || DraggedControl(data) != this || !data.hasFormat(CategoryMimeType))
        return nullptr;
    // Looking the caption up at each event means that a category removed during the drag gives
    // null and not a dangling pointer.
    return FindCategory(data.data(CategoryMimeType).toStdString());
}

void TCategoryButtons::dragEnterEvent(QDragEnterEvent* event) {
    if (DraggedButton(*event->mimeData()) || DraggedCategory(*event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TCategoryButtons::dragMoveEvent(QDragMoveEvent* event) {
    TButtonCategory* category;
    int index;
    // A category may be dropped anywhere, so no target is looked for; a button needs one. The
    // category and index found here are discarded, and dropEvent works them out again.
    if (DraggedCategory(*event->mimeData()) ||
        (DraggedButton(*event->mimeData()) && DropTarget(event->position().toPoint(), category, index))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TCategoryButtons::dropEvent(QDropEvent* event) {
    TButtonCategory* category;
    int index;
    // Categories are asked for first because FDragButton outlives its drag, so DraggedButton may
    // also return a button while a category is dragged.
    if (TButtonCategory* source = DraggedCategory(*event->mimeData())) {
        // Dropped on a category, it takes that one's place; dropped below them all, it goes last.
        const QPoint point = event->position().toPoint();
        TButtonItem* onButton = ButtonAt(point);
        TButtonCategory* target = onButton ? onButton->Category : CategoryAt(point);
        event->setDropAction(Qt::MoveAction);
        event->accept();
        if (target == source)
            return;
        // In A B C, A dropped on C gives B C A, and C dropped on A gives C A B. Both indices are
        // taken before the move. The owner hears of it afterwards, with a null target when the
        // category went last.
        MoveCategory(IndexOf(source), target ? IndexOf(target) : CategoryCount() - 1);
        if (OnReorderCategory)
            OnReorderCategory(*source, target);
        return;
    }
    TButtonItem* button = DraggedButton(*event->mimeData());
    if (!button || !DropTarget(event->position().toPoint(), category, index)) {
        event->ignore();
        return;
    }
    const bool copy = AllowCopy && (event->modifiers() & Qt::ControlModifier);
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    // A copy is made here and then reported, but a move is left wholly to OnReorderButton. Its
    // index counts the dragged button where it still lies: in A B C, dropping A behind B reports 2
    // although A is still at 0.
    if (copy) {
        TButtonItem* made = AddButton(*category, button->Caption, button->Hint, button->Data, index);
        if (OnButtonCopied)
            OnButtonCopied(*button, *made);
    } else if (OnReorderButton) {
        OnReorderButton(*button, *category, index);
    }
}

namespace {

/// Escape abandons what was typed.
class TCaptionEditor : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Called for Escape in place of the line edit's own handling; when empty, Escape is treated
    // like other keys.
    std::function<void()> OnAbandon;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && OnAbandon)
            return OnAbandon();
        QLineEdit::keyPressEvent(event);
    }
};

}  // namespace

void TCategoryButtons::EditCategoryCaption(TButtonCategory& category) {
    // An editor still open is dropped with its text. The member is nulled before the delete, so
    // should finish run for the old editor meanwhile, it sees that the edit is over.
    delete std::exchange(FCategoryEditor, nullptr);
    FEditedCategory = &category;
    // The viewport is the parent, so the editor shares the coordinates of CategoryRect and is
    // destroyed with the viewport at the latest.
    auto* editor = new TCaptionEditor(ToQt(category.Caption), viewport());
    editor->setObjectName("CategoryEditor");
    editor->setGeometry(CategoryRect(category).adjusted(16, 1, -1, -1));
    FCategoryEditor = editor;
    // Ends the edit once: Enter and the focus leaving both come here, and an abandoned edit never does.
    auto finish = [this, editor](bool accept) {
        if (FCategoryEditor != editor)
            return;
        // Cleared before hide, which takes the focus from the editor and can emit editingFinished
        // again; that second call then stops at the check above.
        FCategoryEditor = nullptr;
        TButtonCategory* edited = std::exchange(FEditedCategory, nullptr);
        const std::string text = FromQt(editor->text());
        editor->hide();
        // Finish runs inside the editor's own signal or key handler, so the editor must outlive
        // this call and is deleted from the event loop.
        editor->deleteLater();
        setFocus();
        // The edited category may be gone by now: Clear nulls the pointer, and IndexOf confirms
        // that it is still listed. The caption is not written here; OnCategoryEdited gets the
        // text, and its true leads to a new layout.
        if (accept && edited && IndexOf(edited) >= 0 && OnCategoryEdited && OnCategoryEdited(*edited, text))
            Changed();
    };
    Connect(editor, &QLineEdit::editingFinished, editor, [finish] { finish(true); });
    editor->OnAbandon = [finish] { finish(false); };
    editor->show();
    editor->setFocus();
    editor->selectAll();
}

}  // namespace kiriv
