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
    // It fills its whole line: what lies beneath is not painted with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAddressStatus::Changed() {
    // Once shown, the line keeps its place while it has nothing to say, as while the program runs a step: the
    // instructions below stay where they are and are not laid out and painted again.
    if (FData.ShowAnyThing)
        show();
    // The kernel's answers come a piece at a time and each tells the line again, mostly with what it shows already.
    if (std::string text = Text(); text != FShown) {
        FShown = std::move(text);
        update();
    }
}

QSize TAddressStatus::sizeHint() const { return {200, fontMetrics().height() + 1}; }

void TAddressStatus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ToQt(Text()));
}

}  // namespace kiriv
