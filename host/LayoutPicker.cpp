#include "host/LayoutPicker.h"

#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cmath>

#include "tavrin/workbench/desktop/DesktopStates.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

namespace host {

using namespace tavrin;

namespace {

/// The letters that the picker has room for.
constexpr int NamedLetters = 12;
/// What a combo box gives its text and icon beside the style's frame, as Qt measures it.
constexpr int LeastTextHeight = 14, TextMargin = 2, IconGap = 4;

}  // namespace

TLayoutPicker::TLayoutPicker() {
    SetComponentName(this, "cbDesktop");
    setToolTip("Desktop layout");
    setFocusPolicy(Qt::NoFocus);
    setMinimumContentsLength(NamedLetters);
    Connect(this, &QComboBox::activated, this,
            [this] { DesktopStates().LoadDesktop(DesktopStates().Find(Text(this))); });
    DesktopStates().EvSelectionChanged.Add(this, &TLayoutPicker::Fill);
    Fill();
}

void TLayoutPicker::showPopup() {
    Fill();
    QComboBox::showPopup();
}

/// As wide as its letters and an icon, whatever the names. Qt's policy of that name would do the same, but it makes the
/// list that drops down as it is set, where the window shows without one.
QSize TLayoutPicker::sizeHint() const {
    const QFontMetrics& metrics = fontMetrics();
    const QSize icon = iconSize();
    const int textHeight =
        std::max(static_cast<int>(std::ceil(QFontMetricsF(metrics).height())), LeastTextHeight) + TextMargin;
    const QSize contents(minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')) + icon.width() + IconGap,
                         std::max(textHeight, icon.height() + TextMargin));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
}

QSize TLayoutPicker::minimumSizeHint() const {
    return sizeHint();
}

void TLayoutPicker::Fill() {
    SetItems(this, DesktopStates().Names());
    insertItem(0, NoLayoutName);
    const TDesktopState* selected = DesktopStates().Selected();
    SetText(this, selected ? selected->DisplayName() : NoLayoutName);
}

}  // namespace host
