#pragma once

/// The main window's own toolbars. Packages add buttons to them, and toolbars beside them.
namespace host {

class TMainForm;

/// Makes them, still empty.
void AddToolBars(TMainForm& form);
/// Once the packages have brought their commands: adds the buttons, then applies what the user has changed.
void LoadToolBars(TMainForm& form);
/// Opens the customize window over them. What the user changes is stored, and Reset puts back what LoadToolBars made.
void CustomizeToolBars(TMainForm& form);

}  // namespace host
