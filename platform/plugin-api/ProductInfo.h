#pragma once

#include <string_view>

#include "base/Interfaces.h"

class QIcon;
class QPixmap;

/// How a plug-in or a whole product shows itself on the splash screen and in the about box.
inline namespace dravel {

struct IOTASplashScreenServices : virtual IInterface {
    /// The picture is shown 24 by 24.
    virtual void AddPluginBitmap(std::string_view caption, const QPixmap& bitmap) = 0;
    /// Listed only when several personalities are installed.
    virtual void AddProductBitmap(std::string_view caption, const QPixmap& bitmap) = 0;
    /// Shows the splash screen with this picture, unless one is showing.
    virtual void ShowProductSplash(const QPixmap& bitmap) = 0;
    virtual void StatusMessage(std::string_view text) = 0;
    /// Has an effect once, and only when a single personality is installed.
    virtual void SetProductIcon(const QIcon& icon) = 0;
};

/// Set before any plug-in is loaded.
extern Ref<IOTASplashScreenServices> SplashScreenServices;

/// The adding functions answer an index for the removing ones. Pictures may be null.
struct IOTAAboutBoxServices : virtual IInterface {
    virtual int AddPluginInfo(std::string_view title, std::string_view description, const QPixmap& image) = 0;
    /// The only product gives the about box its title, text and banner.
    virtual int AddProductInfo(std::string_view dialogTitle, std::string_view copyright, std::string_view title,
                               std::string_view description, const QPixmap& banner, const QPixmap& image) = 0;
    virtual void RemovePluginInfo(int index) = 0;
    void RemoveProductInfo(int index) { RemovePluginInfo(index); }
};

}  // namespace dravel
