#pragma once

#include <string>

#include "base/Interfaces.h"

class QIcon;

inline namespace dravel {
struct IOTAWizard;
}

/// What the package cache needs of the IDE's windows: the icons of wizards as bytes, the stand-ins of cached wizards
/// and the wizard that waits for its package to load, and the counts of the IDE's commands. Main thread only.
namespace pellam {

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
