/*
 * Keeps a combo box of colours in which each item carries its TColor as data, save the first,
 * whose missing data marks it as the way to the colour dialog. The colour shown lives in FShown
 * rather than being read from the current item, so that the list can be put back after a cancelled
 * dialog. A choice by the user runs through Picked, which calls SetColor and then OnChange;
 * SetColor alone reports nothing.
 */
#include "controls/ColorBox.h"

#include <QColorDialog>
#include <QPixmap>

#include "ui/Connect.h"
#include "ui/QtText.h"

inline namespace kiriv {
namespace {

/// The colours a box offers by name: the standard sixteen, the extended four, then the desktop's.
constexpr TColor BoxColors[] = {
    clBlack,      clMaroon,    clGreen,    clOlive,   clNavy,         clPurple,     clTeal,      clGray,
    clSilver,     clRed,       clLime,     clYellow,  clBlue,         clFuchsia,    clAqua,      clWhite,
    clMoneyGreen, clSkyBlue,   clCream,    clMedGray, clWindow,       clWindowText, clHighlight, clHighlightText,
    clBtnFace,    clBtnShadow, clGrayText, clBtnText, clBtnHighlight, clInfoText,   clInfoBk,    clHotLight,
};

QIcon Swatch(TColor color, int size) {
    QPixmap swatch(size, size);
    swatch.fill(ToQColor(color));
    return swatch;
}

}  // namespace

QString PrettyColorName(TColor color) {
    if (color == clNone)
        return "None";
    if (color == clDefault)
        return "Default";
    const std::string name = ColorToString(color);
    if (!name.starts_with("cl"))
        return ToQt(name);
    // A blank goes before each capital but the first, so clBtnFace loses its prefix and becomes
    // "Btn Face".
    std::string pretty;
    for (char c : name.substr(2)) {
        if (!pretty.empty() && std::isupper(static_cast<unsigned char>(c)))
            pretty += ' ';
        pretty += c;
    }
    return ToQt(pretty);
}

TColorBox::TColorBox(std::string_view name, TOptions options) : FOptions(options) {
    setObjectName(ToQt(name));
    addItem("Custom...", QVariant());
    if (FOptions.OfferNone)
        addItem(PrettyColorName(clNone), QVariant::fromValue(clNone));
    if (FOptions.DefaultColor != clNone)
        addItem(Swatch(FOptions.DefaultColor, iconSize().height()), PrettyColorName(clDefault),
                QVariant::fromValue(clDefault));
    for (TColor color : BoxColors)
        AddColor(color);
    // Qt sends activated only for a choice by the user, so the setCurrentIndex in SetColor does
    // not lead back into Picked.
    Connect(this, &QComboBox::activated, this, [this](int index) { Picked(index); });
}

void TColorBox::AddColor(TColor color) {
    addItem(Swatch(color, iconSize().height()), PrettyColorName(color), QVariant::fromValue(color));
}

TColor TColorBox::Color() const {
    return FShown;
}

TColor TColorBox::Resolved() const {
    return FShown == clDefault ? FOptions.DefaultColor : FShown;
}

void TColorBox::SetColor(TColor color) {
    FShown = color;
    int index = findData(QVariant::fromValue(color));
    if (index < 0) {
        // The new item stays in the list, so showing the same colour again finds it and adds no
        // second one.
        AddColor(color);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

void TColorBox::Picked(int index) {
    TColor chosen;
    if (const QVariant data = itemData(index); data.isValid()) {
        chosen = data.value<TColor>();
    } else {
        QColorDialog dialog(ToQColor(Resolved()), this);
        dialog.setObjectName("ColorDialog1");
        // The box already stands on "Custom..." by now; showing FShown again moves it back, and
        // OnChange is not called.
        if (dialog.exec() != QDialog::Accepted)
            return SetColor(FShown);
        chosen = FromQColor(dialog.selectedColor());
    }
    SetColor(chosen);
    if (OnChange)
        OnChange(chosen);
}

}  // namespace kiriv
