#pragma once

#include <string>

#include "base/Interfaces.h"

class QIcon;

inline namespace dravel {
struct IOTAGalleryCategory;
struct IOTAGalleryCategoryManager;
struct IOTARepositoryWizard;
struct IOTAWizard;
}

/// The repository wizards and gallery categories that the package cache keeps, and what the cache needs of the IDE's
/// windows: the icons of wizards as bytes, the stand-ins of cached wizards and the wizard that waits for its package to
/// load, and the counts of the IDE's commands. Main thread only.
namespace pellam {

class TProfiledPackage;

/// A category of the gallery that a package's wizards are in, as the package cache keeps it.
struct TGalleryCategoryCacheItem {
    /// Another item of the same profile, or null for a category at the top.
    const TGalleryCategoryCacheItem* Parent = nullptr;
    std::string Ident, DisplayName;

    /// Adds it to the gallery below its parent, which is added first; answers the gallery's category.
    Ref<IOTAGalleryCategory> RegisterCategory(IOTAGalleryCategoryManager& manager) const;
};

enum class TWizardType { wtForm, wtProject };

/// A repository wizard of a package as the package cache keeps it.
struct TWizardCacheItem {
    std::string IDString, Name, Author, Comment, Page, Designer, GalleryCategoryIdent, Personality;
    int State = 0;
    TWizardType WizardType = TWizardType::wtForm;
    /// The icon as a PNG file holds it; empty for none.
    std::string Glyph;
    /// Registered again by the package's last load.
    bool Valid = false;

    /// The wizard that stands in for the package's own until the package loads: running it loads the package and
    /// runs the real one.
    Ref<IOTARepositoryWizard> ConstructWizard(TProfiledPackage& package) const;
};

/// Stands in for a wizard of a package that is registered from the cache.
bool IsCachedWizard(const Ref<IOTAWizard>& wizard);
/// Runs the wizard registered under that identifier once a design library registers one that is not a stand-in: a
/// wizard registered from the package cache has loaded its package, whose wizard is in the library on its way.
void RunWizardWhenRegistered(std::string idString);
/// The library registered its wizards: runs the one waited for, if it is there now.
void RunAwaitedWizard();
/// Waits for none any more.
void ForgetAwaitedWizard();

/// The icon as a PNG file holds it, in its largest size; empty for none.
std::string GlyphBytes(const QIcon* icon);
/// The IDE's actions, and the items of its main menu at every depth.
int HostActionCount();
int HostMenuItemCount();

}  // namespace pellam
