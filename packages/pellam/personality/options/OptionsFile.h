#pragma once

#include "pellam/Pellam.h"

inline namespace tessel {
class TCustomIniFile;
class TMemIniFile;
}  // namespace tessel
namespace tavrin {
class TOptionsPackageList;
}

/// Options in sections and keys, as the old ".sof" files and projects that are no MSBuild files have them.
namespace pellam {

class TCompilerOptions;

/// An option that the file lacks stays as it is, but for a few that old files left out when they were empty.
void ReadOptionsFile(const TCustomIniFile& ini, TCompilerOptions& options);
void WriteOptionsFile(TCustomIniFile& ini, TCompilerOptions& options);

/// Brings the section names of an old file up to date, in memory.
void ModernizeOptionsFile(TCustomIniFile& ini);
/// Marks a file as one of this version.
void WriteOptionsFileVersion(TCustomIniFile& ini);
/// In files before version 6, the switch A meant only "aligned".
void UpgradeAlignment(const TCustomIniFile& ini, TCompilerOptions& options);
/// Takes what earlier project files kept about a package out of the file, into the options.
void MovePackageOptions(TCustomIniFile& ini, TCompilerOptions& options);

void ReadExcludedPackages(const TCustomIniFile& ini, TOptionsPackageList& packages);
void WriteExcludedPackages(TCustomIniFile& ini, const TOptionsPackageList& packages);

}  // namespace pellam
