#pragma once

#include <QComboBox>
#include <functional>
#include <string_view>

#include "ui/Colors.h"

inline namespace kiriv {

/// A drop-down of colours: "Custom...", which opens the colour dialog, then optionally "None" and "Default", then the
/// standard, extended and desktop colours by name. A colour that none of these names is added once it is shown.
class TColorBox : public QComboBox {
public:
    struct TOptions {
        bool OfferNone = false;
        /// "Default" stands for clDefault and shows this colour; clNone offers no such item.
        TColor DefaultColor = clNone;
    };

    TColorBox(std::string_view name, TOptions options);

    /// The colour shown; clDefault for the default item.
    TColor Color() const;
    /// Shows the colour without telling anyone.
    void SetColor(TColor color);
    /// The colour the box means: its default colour for clDefault.
    TColor Resolved() const;

    /// The user chose a colour from the list or the dialog.
    std::function<void(TColor)> OnChange;

private:
    void Picked(int index);
    void AddColor(TColor color);

    TOptions FOptions;
    TColor FShown = clNone;
};

/// "Window Text" for clWindowText, "None" for no colour, "Default" for the default colour, the number for a mixed one.
QString PrettyColorName(TColor color);

}  // namespace kiriv
