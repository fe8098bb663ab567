#pragma once

#include <QPixmap>
#include <optional>
#include <string>
#include <vector>

#include "plugin-api/ProductInfo.h"

namespace tavrin {

/// What an entry that describes a whole product has besides.
struct TProductInfo {
    std::string DialogTitle;
    std::string Copyright;
    QPixmap Banner;
};

struct TPluginInfo {
    int Index = 0;
    std::string Title;
    std::string Description;
    QPixmap Image;
    std::optional<TProductInfo> Product;
};

/// The entries of the about box, in the order of adding. An index is never used twice. The about box offers it as
/// `Service<IOTAAboutBoxServices>()` from start-up on.
class TAboutBoxService : public IOTAAboutBoxServices {
public:
    int AddPluginInfo(std::string_view title, std::string_view description, const QPixmap& image) override;
    int AddProductInfo(std::string_view dialogTitle, std::string_view copyright, std::string_view title,
                       std::string_view description, const QPixmap& banner, const QPixmap& image) override;
    void RemovePluginInfo(int index) override;

    const std::vector<TPluginInfo>& Entries() const { return FEntries; }
    /// Null unless exactly one entry is a product.
    const TPluginInfo* SingleProduct() const;
    /// "About ..."
    std::string Caption() const;

private:
    std::vector<TPluginInfo> FEntries;
    int FNextIndex = 0;
};

}  // namespace tavrin
