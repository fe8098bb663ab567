#include "controls/cpu/AddressStatus.h"

#include <QFontDatabase>
#include <QPainter>

#include "base/Format.h"
#include "ui/QtText.h"

inline namespace kiriv {

std::string AddressStatusText(const TAddressStatusData& data) {
    if (!data.ShowAnyThing)
        return {};
    std::string text = Format("%s%u", data.ThreadString, data.ThreadId);
    if (data.ShowEffective) {
        text += "  " + FormatCpuAddress(data.Effective) + " = ";
        text += data.IndirectError ? std::string("????????") : Format("%.8x", data.Indirect);
    } else if (data.ShowTarget) {
        text += "  -> " + FormatCpuAddress(data.Target);
    }
    return text;
}

TAddressStatus::TAddressStatus(std::string_view name, QWidget* parent) : QWidget(parent) {
    setObjectName(ToQt(name));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TAddressStatus::Changed() {
    setVisible(FData.ShowAnyThing);
    update();
}

QSize TAddressStatus::sizeHint() const { return {200, fontMetrics().height() + 1}; }

void TAddressStatus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ToQt(Text()));
}

}  // namespace kiriv
