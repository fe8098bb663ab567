#include "jostrin/Range.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>

#include "tavrin/debugger/DebugProcs.h"
#include "ui/Components.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace jostrin {

TRangeDlg::TRangeDlg() : TDialog("Range", 1420) {
    setObjectName("Range");
    FStart = Named<QLineEdit>("StartVal");
    FCount = Named<QLineEdit>("EndVal");
    SetBody(Column{Form{{"&Start", FStart}, {"&Count", FCount}}, Buttons(Ok | Cancel | Help)});
    SetStartVal(0);
    SetEndVal(1);
    FCount->setFocus();
    OnAccept([this] {
        // The start first, then the count; a refusal keeps the dialog open with the box in question focused.
        const auto start =
            tavrin::DebugVerifyIntInEdit(FStart, MinStart, MaxStart, "Start", tavrin::TVerifyMsg::IntGen);
        if (!start)
            throw EAbort();
        const auto count =
            tavrin::DebugVerifyIntInEdit(FCount, MinCount, MaxCount, "Count", tavrin::TVerifyMsg::IntGTZero);
        if (!count)
            throw EAbort();
        FStartVal = *start;
        FEndVal = *count;
    });
}

void TRangeDlg::SetPosition(QPoint point) {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    QPoint place = point;
    if (place.x() + width() > screen.width())
        place.rx() -= width();
    if (place.y() + height() > screen.height())
        place.ry() -= height();
    move(place);
}

void TRangeDlg::SetStartVal(int value) {
    FStartVal = std::clamp(value, MinStart, MaxStart);
    FStart->setText(ToQt(std::to_string(FStartVal)));
}

void TRangeDlg::SetEndVal(int value) {
    FEndVal = std::clamp(value, MinCount, MaxCount);
    FCount->setText(ToQt(std::to_string(FEndVal)));
}

}  // namespace jostrin
