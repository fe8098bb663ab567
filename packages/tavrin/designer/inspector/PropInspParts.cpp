/*
 * Supplies an object inspector's smaller widgets: a header for the active instance, a drop-down of
 * instances, a strip of command links and a pane with a title and a description. Header and
 * drop-down share DrawNamePair, so a name and its class look alike in both. The header asks its
 * source for the pair at each paint, while the drop-down holds "name=class" strings that its
 * delegate splits as it draws. Choices leave through callbacks. The drop-down is filled first, as
 * DropDown sizes it by its entries, and Qt deletes it once it closes.
 */
#include "tavrin/designer/inspector/PropInspParts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

/// Draws the entries of the instance list as name pairs.
class TNamePairDelegate : public QStyledItemDelegate {
public:
    TNamePairDelegate(QObject* parent, const TNamePairColors& colors) : QStyledItemDelegate(parent), FColors(colors) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const TNamePair pair = SplitNamePair(FromQt(index.data().toString()));
        DrawNamePair(*painter, option.rect, option.state & QStyle::State_Selected, false, pair.Name, pair.ClassName,
                     FColors);
    }

private:
    // A copy, so the list keeps the colours it was created with.
    TNamePairColors FColors;
};

}  // namespace

// Splits at the first equals sign: "Button1=TButton" gives "Button1" and "TButton", and "A=B=C"
// gives "A" and "B=C". Text without one is taken as a class name with an empty name.
TNamePair SplitNamePair(std::string_view item) {
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos)
        return {"", std::string(item)};
    return {std::string(item.substr(0, equals)), std::string(item.substr(equals + 1))};
}

void DrawNamePair(QPainter& painter, QRect rect, bool selected, bool grayed, std::string_view name,
                  std::string_view className, const TNamePairColors& colors) {
    painter.save();
    QColor brush = ToQColor(clWindow), text = ToQColor(colors.Name), classText = ToQColor(colors.ClassName);
    // Grayed takes precedence over selected, and both use one colour for name and class.
    if (grayed) {
        brush = ToQColor(clBtnFace);
        text = classText = ToQColor(clGrayText);
    } else if (selected) {
        brush = ToQColor(clHighlight);
        text = classText = ToQColor(clHighlightText);
    }
    painter.fillRect(rect, brush);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(text);
    const QPoint origin(rect.left() + 2, rect.top() + 2);
    const QString shownName = ToQt(name);
    // Measured after the font is made bold, as bold text is usually wider. In a row 200 pixels
    // wide with an advance of 60, the name takes pixels 2 to 61 and the class starts at 66.
    const int nameWidth = painter.fontMetrics().horizontalAdvance(shownName + " ");
    const QRect nameRect(origin.x(), rect.top(), std::min(nameWidth, rect.width() - 2), rect.height());
    if (colors.ShowClassNames && !className.empty()) {
        painter.drawText(nameRect.adjusted(0, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, shownName);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(classText);
        painter.drawText(QRect(nameRect.right() + 5, rect.top() + 2, rect.right() - nameRect.right() - 5,
                               rect.height() - 2),
                         Qt::AlignLeft | Qt::AlignTop, ToQt(className));
    } else {
        painter.drawText(QRect(origin, rect.bottomRight()), Qt::AlignLeft | Qt::AlignTop, shownName);
    }
    painter.restore();
}

// The header

TInspectorHeader::TInspectorHeader(TInspectorHeaderSource source) : FSource(std::move(source)) {
    setObjectName("PaintBox1");
    setMinimumHeight(fontMetrics().height() + 4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TInspectorHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect();
    if (auto* panel = parentWidget(); panel && panel->width() - 5 > area.width())
        area.setWidth(panel->width() - 5);
    // Nothing is cached here, so a new active instance or new colours show as soon as the widget
    // is repainted.
    const TNamePair active = FSource.Active();
    DrawNamePair(painter, area, false, false, active.Name, active.ClassName, FSource.Colors());
}

void TInspectorHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    FSource.Clicked();
}

// The instance list's drop-down

TInstanceListPopup::TInstanceListPopup(QWidget& owner, const TNamePairColors& colors)
    : QListWidget(&owner), FOwner(owner) {
    setObjectName("InstanceListPopup");
    setWindowFlag(Qt::Popup);
    // Makes the popup good for one use: after close() it must not be shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    setItemDelegate(new TNamePairDelegate(this, colors));
    setUniformItemSizes(true);
    Connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Set before close(), which hides the popup at once; hideEvent would otherwise report a
        // cancel. The text is copied first, and OnAccept runs when the list is already off the
        // screen. Qt defers the deletion, so the member can still be read after close().
        FAccepted = true;
        const std::string text = FromQt(item->text());
        close();
        if (OnAccept)
            OnAccept(text);
    });
}

void TInstanceListPopup::Fill(const TStrings& items) {
    clear();
    // Sorts a copy, so the caller's list keeps its order.
    TStrings sorted = items;
    std::ranges::sort(sorted, TLessText());
    for (const std::string& item : sorted)
        addItem(ToQt(item));
}

void TInstanceListPopup::DropDown() {
    // Shows at most 16 rows and leaves the rest to scrolling; an empty list still gets one row.
    // There sizeHintForRow gives -1, and the font's height takes over. With 40 entries of 20
    // pixels and a frame of 1, the height is 322.
    const int rows = std::clamp(count(), 1, 16);
    const int height = rows * std::max(sizeHintForRow(0), fontMetrics().height() + 4) + 2 * frameWidth();
    setGeometry(QRect(FOwner.mapToGlobal(QPoint(0, FOwner.height())), QSize(std::max(FOwner.width() - 3, 60), height)));
    show();
    setFocus(Qt::PopupFocusReason);
}

void TInstanceListPopup::keyPressEvent(QKeyEvent* event) {
    // Enter with no current item isn't handled here and goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        FAccepted = true;
        const std::string text = FromQt(currentItem()->text());
        close();
        if (OnAccept)
            OnAccept(text);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // FAccepted is still false, so hideEvent reports the cancel.
        close();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// Catches each way of closing without a choice, such as Escape or a click outside the popup. The
// callback is emptied before it is called, so it can't run twice.
void TInstanceListPopup::hideEvent(QHideEvent* event) {
    QListWidget::hideEvent(event);
    if (!FAccepted && OnCancel)
        std::exchange(OnCancel, nullptr)();
}

// Hot commands

THotCommands::THotCommands() {
    setObjectName("HotCommands");
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setMargin(3);
    Connect(this, &QLabel::linkActivated, this, [this](const QString& link) {
        // The link text is the command's index as Show wrote it.
        if (OnHotCommandClick)
            OnHotCommandClick(link.toInt());
    });
}

void THotCommands::Clear() {
    FCommands.clear();
    Show();
}

void THotCommands::Add(std::string_view caption, bool enabled) {
    FCommands.emplace_back(std::string(caption), enabled);
    Show();
}

void THotCommands::Show() {
    QStringList links;
    for (size_t index = 0; index < FCommands.size(); ++index) {
        // A disabled command has no link but still uses up its index: with the second of three
        // disabled, the links carry 0 and 2, which match the order of the Add calls.
        const auto& [caption, enabled] = FCommands[index];
        // The accelerator marks go before escaping, since escaping adds ampersands of its own:
        // "&Save <All>" becomes "Save <All>" and then "Save &lt;All&gt;".
        const QString shown = ToQt(ReplaceStr(caption, "&", "")).toHtmlEscaped();
        // The caption is put in last, so a "%1" inside it isn't taken for a placeholder.
        links << (enabled ? QString("<a href=\"%1\">%2</a>").arg(index).arg(shown)
                          : QString("<span style=\"color: gray\">%1</span>").arg(shown));
    }
    setText(links.join(", "));
}

// The description

TDescriptionPane::TDescriptionPane() : FTitle(Label("DescriptionTitle")), FDescription(Label("DescriptionText")) {
    setObjectName("DescriptionPane");
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    FDescription->setWordWrap(true);
    // The label stretches over the spare height, and top alignment keeps a short text directly
    // under the title.
    FDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetLayout(this, Column{FTitle, Stretch(FDescription)}, TMargins::None);
}

void TDescriptionPane::SetContent(std::string_view title, std::string_view description) {
    FTitle->setText(ToQt(title));
    FDescription->setText(ToQt(description));
}

// Reads back from the label, which is the one place the text is kept.
std::string TDescriptionPane::Title() const {
    return FromQt(FTitle->text());
}

std::string TDescriptionPane::Description() const {
    return FromQt(FDescription->text());
}

}  // namespace tavrin
