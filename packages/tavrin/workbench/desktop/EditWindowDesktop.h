#pragma once

#include "base/IniFile.h"

/// The edit windows in a desktop: the sections "EditWindow0" and "View0" onwards.
namespace tavrin {

/// Their pages. A page that cannot be made again is left out.
void LoadEditViews(const TCustomIniFile& desktop);
void SaveEditViews(TCustomIniFile& desktop);

/// Makes as many windows as the layout has.
void OpenEditWindows(const TCustomIniFile& layout);
/// Where they are and what is docked in them. A window with pages stays open, whatever the layout says.
void LoadEditWindowStates(const TCustomIniFile& layout);
void SaveEditWindowStates(TCustomIniFile& layout, bool isProject);

}  // namespace tavrin
