#pragma once

#include <string>
#include <string_view>

#include "base/Event.h"

inline namespace tessel {
class TMenu;
}

inline namespace dravel {
struct IOTAProject;
}

/// Routes between the user and the version-control systems that plug-ins register.
namespace tavrin {

/// Carries out "AddVersionControl", and ignores other verbs.
void HandleVersionControl(std::string_view verb, const Ref<IOTAProject>& project);

/// Whether a system can check projects out.
bool CanOpenFromRepository();
/// These open the project that was checked out. Among several systems, the first lets the user choose.
void DoOpenFromRepository();
void DoOpenFromRepositoryWithConnection(std::string_view systemName, std::string_view connection);

/// How many systems manage the file; 2 stands for any more too.
int SupportedVersionControl(const std::string& fileName);
/// Appends their commands for it.
void BuildVersionControlSubMenu(TMenu& menu, const std::string& fileName);

/// Adds IOTAVersionControlServices, and joins the project manager's menus.
void InitVersionControl();
void DoneVersionControl();

}  // namespace tavrin
