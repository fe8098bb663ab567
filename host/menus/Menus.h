#pragma once

/// The main menu. Packages add their own items beside these, by the items' names.
namespace host {

class TMainForm;

void AddFileMenu(TMainForm& form);
void AddEditMenu(TMainForm& form);
void AddSearchMenu(TMainForm& form);
void AddViewMenu(TMainForm& form);
void AddProjectMenu(TMainForm& form);
void AddRunMenu(TMainForm& form);
void AddComponentMenu(TMainForm& form);
void AddToolsMenu(TMainForm& form);
void AddWindowMenu(TMainForm& form);
void AddHelpMenu(TMainForm& form);

}  // namespace host
