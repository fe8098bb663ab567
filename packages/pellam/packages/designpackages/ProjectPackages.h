#pragma once

#include <string_view>

#include "ui/Forms.h"

class QCheckBox;
class QLabel;

namespace tavrin {
class TOptionsPackageList;
}

/// The design packages of the active project, and their unloading before one of them is built. Main thread only.
namespace pellam {

/// "Compiling package %s": asks before a loaded design package is built anew.
class TRebuildWarningDlg : public TDialog {
public:
    TRebuildWarningDlg();

    QLabel* const MessageText;
    QCheckBox* const DontShowAgain;
};

/// Puts the open forms to sleep, so that they survive their packages' unloading; with `force` even when they all sleep.
void MakeComponentsDormant(bool force);
/// Loads the list's packages that are not disabled, and releases the design packages that neither it nor the IDE
/// needs. What fails in one goes to the list's error handler, and the others go on.
void LoadProjectPackages(tavrin::TOptionsPackageList& list);
/// Loads the first package of the list that LoadProjectPackages would load from its file, on its own, and answers
/// whether it loaded one: false when none is left, or when that one failed, whose error LoadProjectPackages then
/// reports. Loaded one at a time, many packages leave the window live between them. In a turn that `mapsAside`, one
/// whose library the main thread would have to map is left to the next turn, which maps it aside first (see
/// MapDesignPackageAside): the answer is then true with nothing loaded. Mapped on the main thread, it waited for the
/// loader, which the mapping of another library holds, as long as that took.
bool LoadNextProjectPackage(tavrin::TOptionsPackageList& list, bool mapsAside = false);
/// Whether LoadNextProjectPackage would try one of the list's packages.
bool HasNextProjectPackage(tavrin::TOptionsPackageList& list);
/// The file of the package that LoadNextProjectPackage would try, or empty.
std::string NextProjectPackage(tavrin::TOptionsPackageList& list);
void UnloadProjectPackages();
/// Installs the package for every project: "Known Packages" lists it, and it loads. A package that fails to load is
/// not listed; its error passes on.
bool InstallDesignPackage(std::string_view fileName);
/// Forgets that the package failed to load, so that its next load tries it again and tells of a new failure.
void ForgetPackageFailure(std::string_view fileName);
/// Keeps that the package failed to load as its file is now, the user told of it: the projects' lists skip it.
void NotePackageFailure(std::string_view fileName);
/// Unloads it and takes it off "Known Packages". False when it was neither loaded nor listed.
bool UninstallDesignPackage(std::string_view fileName);

/// Before the package is built: -1 to go on, 0 when the user would not have it unloaded. Throws for one that the IDE
/// itself needs.
int UnloadForCompile(std::string_view packageName, bool silent);

}  // namespace pellam
