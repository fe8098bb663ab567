#include "tavrin/designer/inspector/PropInspCustomRows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "controls/InspListBox.h"
#include "plugin-api/PropInsp.h"
#include "ui/Keys.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// What a row with a drop-down of its own shows its widget through.
class TListPropertyHost : public IPropertyHost20 {
public:
    explicit TListPropertyHost(TInspListBox& list) : FList(&list) {}
    void DropDownControl(QWidget* control) override {
        if (FList && control)
            FList->DropDownWidget(control);
    }
    void CloseDropDown() override {
        if (FList)
            FList->CloseUp();
    }
    int GetDropDownWidth() override { return FList ? FList->DropDownWidth() : 0; }

private:
    QPointer<TInspListBox> FList;
};

TPropertyMouseButton ButtonOf(const QMouseEvent& event) {
    switch (event.button()) {
        case Qt::RightButton: return TPropertyMouseButton::Right;
        case Qt::MiddleButton: return TPropertyMouseButton::Middle;
        default: return TPropertyMouseButton::Left;
    }
}

/// More than the style leaves between a cell's edge and its text.
constexpr int TextMargin = 8;

/// The part of the value cell that a row draws itself; the whole cell unless it says less.
QRect DrawnValueRect(IProperty& row, const QRect& cell) {
    const auto drawing = Supports<ICustomPropertyDrawing80>(&row);
    return drawing ? drawing->PropDrawValueRect(cell) & cell : cell;
}

}  // namespace

void ServeCustomRows(TInspListBox& list) {
    list.OnAfterCellPaint = [&list](const TCellPaintInfo& info) {
        const Ref<IProperty>& row = info.Node.As<Ref<IProperty>>();
        const auto drawing = Supports<ICustomPropertyDrawing>(row);
        if (!drawing)
            return;
        const auto drawing80 = Supports<ICustomPropertyDrawing80>(row);
        const QRect& content = info.ContentRect;
        // What the list drew is drawn over.
        info.Painter.fillRect(content, list.palette().brush(info.Selected ? QPalette::Highlight : QPalette::Base));
        if (info.Column == 0) {
            drawing->PropDrawName(info.Painter, drawing80 ? drawing80->PropDrawNameRect(content) : content,
                                  info.Selected);
            return;
        }
        const QRect drawn = DrawnValueRect(*row, content);
        info.Painter.save();
        drawing->PropDrawValue(info.Painter, drawn, info.Selected);
        info.Painter.restore();
        // The value's text stands right of what the row drew.
        if (drawn.right() < content.right()) {
            const QRect rest(drawn.right() + 4, content.top(), content.right() - drawn.right() - 4, content.height());
            const QString text = info.Painter.fontMetrics().elidedText(ToQt(row->GetValue()), Qt::ElideRight,
                                                                        rest.width());
            info.Painter.drawText(rest, Qt::AlignVCenter | Qt::AlignLeft, text);
        }
    };
    list.OnGetValueInset = [](IProperty& row, const QRect& cell) {
        if (!Supports<ICustomPropertyDrawing80>(&row))
            return 0;
        const QRect drawn = DrawnValueRect(row, cell);
        // The list paints its cells a few pixels in from the cell's edge, the style's margin.
        return drawn.width() < cell.width() ? drawn.right() - cell.left() + 1 + TextMargin : 0;
    };
    list.OnValueMouse = [&list](const Ref<IProperty>& row, QMouseEvent& event, const QRect& cell) {
        const auto messages = Supports<ICustomPropertyMessage>(row);
        if (!messages)
            return false;
        // In the row's own coordinates, with the name's part as the item.
        const int left = cell.left() - list.Middle();
        const QPoint point(event.pos().x() - left, event.pos().y() - cell.top());
        const QRect item(0, 0, list.Middle(), cell.height());
        const TShiftState shift = ShiftStateOf(event);
        switch (event.type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return messages->MouseDown(ButtonOf(event), shift, point.x(), point.y(), item);
            case QEvent::MouseMove: return messages->MouseMove(shift, point.x(), point.y(), item);
            case QEvent::MouseButtonRelease:
                return messages->MouseUp(ButtonOf(event), shift, point.x(), point.y(), item);
            default: return false;
        }
    };
    list.OnCustomDropDown = [&list](const Ref<IProperty>& row) {
        if (const auto dropDown = Supports<IProperty80>(row))
            dropDown->EditDropDown(New<TListPropertyHost>(list), false);
    };
    auto hint = list.OnGetHint;
    list.OnGetHint = [hint](TVirtualNode& node, int column) {
        if (const auto messages = Supports<ICustomPropertyMessage>(node.As<Ref<IProperty>>())) {
            std::string text;
            if (messages->HintShow(text))
                return text;
        }
        return hint ? hint(node, column) : std::string();
    };
}

}  // namespace tavrin
