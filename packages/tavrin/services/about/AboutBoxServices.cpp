/*
 * Keeps the about box's entries in one vector and derives the dialog's caption from them. A
 * product is an ordinary entry with its Product part filled in, so removal and listing treat both
 * kinds alike.
 */
#include "tavrin/services/about/AboutBoxServices.h"

#include "base/Format.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {

int TAboutBoxService::AddPluginInfo(std::string_view title, std::string_view description, const QPixmap& image) {
    // The counter never goes back: after adding 0, 1 and 2 and removing 1, the next entry gets 3.
    FEntries.push_back({FNextIndex, std::string(title), std::string(description), image});
    return FNextIndex++;
}

int TAboutBoxService::AddProductInfo(std::string_view dialogTitle, std::string_view copyright, std::string_view title,
                                     std::string_view description, const QPixmap& banner, const QPixmap& image) {
    const int index = AddPluginInfo(title, description, image);
    // The entry just added is the last one.
    FEntries.back().Product = TProductInfo{std::string(dialogTitle), std::string(copyright), banner};
    return index;
}

void TAboutBoxService::RemovePluginInfo(int index) {
    std::erase_if(FEntries, [index](const TPluginInfo& entry) { return entry.Index == index; });
}

// The pointer leads into FEntries, so it holds only until an entry is added or removed.
const TPluginInfo* TAboutBoxService::SingleProduct() const {
    const auto isProduct = [](const TPluginInfo& entry) { return entry.Product.has_value(); };
    return std::ranges::count_if(FEntries, isProduct) == 1 ? &*std::ranges::find_if(FEntries, isProduct) : nullptr;
}

std::string TAboutBoxService::Caption() const {
    const TPluginInfo* single = SingleProduct();
    return Format("About %s", single ? single->Product->DialogTitle : CoreProductTitle);
}

}  // namespace tavrin
