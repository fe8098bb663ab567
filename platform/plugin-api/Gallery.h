#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

class QIcon;

inline namespace dravel {

inline constexpr char sCategoryRoot[] = "Quorvel.Root";

/// A folder of the New Items gallery.
struct IOTAGalleryCategory : virtual IInterface {
    virtual std::string GetDisplayName() = 0;
    virtual std::string GetIDString() = 0;
    /// Empty for the root, and when the parent is no longer in the gallery.
    virtual Ref<IOTAGalleryCategory> GetParent() = 0;
};

/// Identifiers ignore case, and are unique in the whole tree. Main thread only.
struct IOTAGalleryCategoryManager : virtual IInterface {
    virtual Ref<IOTAGalleryCategory> FindCategory(std::string_view id) = 0;
    /// Without a parent it goes to the top level. Answers the category that has the identifier already, as it is; and
    /// nothing when the parent is not in the gallery.
    virtual Ref<IOTAGalleryCategory> AddCategory(const Ref<IOTAGalleryCategory>& parent, std::string_view id,
                                                 std::string_view displayName, const QIcon* icon = nullptr) = 0;
    /// With all below it.
    virtual void DeleteCategory(const Ref<IOTAGalleryCategory>& category) = 0;
};

}  // namespace dravel
