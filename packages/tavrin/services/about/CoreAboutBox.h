#pragma once

#include "tavrin/services/about/AboutBoxServices.h"
#include "ui/Forms.h"

class QStackedWidget;

namespace tavrin {

class TListScroller;

/// Help > About. Typing TEAM, THANKS or LOGO in it shows the credits.
class TAboutBox : public TDialog {
public:
    explicit TAboutBox(const TAboutBoxService& service);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeHeading();
    QWidget* MakeBanner() const;
    void UpdateProductInformation();
    void KeyTyped(const QString& text);
    void ShowCredits(TStrings lines, bool allowPicture);

    /// The rows of the list, which leaves out a single product.
    std::vector<TPluginInfo> FListed;
    std::optional<TPluginInfo> FSingleProduct;
    std::string FTyped;
    bool FAllowPicture = false;

    QListWidget* FProducts;
    QLabel* FProductImage;
    QPlainTextEdit* FProductInformation;
    QStackedWidget* FHeading = nullptr;
    TListScroller* FScroller = nullptr;
};

/// Offers the about-box service, and adds Help > About once the main window exists.
void InitAboutBox();
void DoneAboutBox();

}  // namespace tavrin
