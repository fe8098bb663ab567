#pragma once

#include <string>

#include "base/Interfaces.h"

class QIcon;

inline namespace dravel {
struct IOTAWizard;
}

/// What the package cache needs of the IDE's windows: the icons of wizards as bytes, the stand-ins of cached wizards,
/// and the counts of the IDE's commands. Main thread only.
namespace pellam {

/// Stands in for a wizard of a package that is registered from the cache.
bool IsCachedWizard(const Ref<IOTAWizard>& wizard);
/// The icon as a PNG file holds it, in its largest size; empty for none.
std::string GlyphBytes(const QIcon* icon);
/// The IDE's actions, and the items of its main menu at every depth.
int HostActionCount();
int HostMenuItemCount();

}  // namespace pellam
