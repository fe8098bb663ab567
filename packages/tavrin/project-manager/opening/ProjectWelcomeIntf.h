#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

/// A page that a project shows in the place of its usual first view.
namespace tavrin {

class TDocModule;

/// Offered by a project that can have one.
struct IProjectWelcomePageOptions : virtual IInterface {
    virtual bool GetOpenAsWelcomePage(std::string_view fileName) = 0;
    /// Empty for none. It may be relative to the project.
    virtual std::string GetWelcomePageFile() = 0;
    /// The document that shows the page, for as long as that is open.
    virtual TDocModule* GetWelcomePageModule() = 0;
    virtual void SetWelcomePageModule(TDocModule* module) = 0;
};

/// These two answer whether a page was shown. Only a web page or a text can be one, since merely opening a project must
/// never start a program.
bool OpenProjectWelcomePage(TDocModule& project);
bool OpenAsWelcomePage(TDocModule& project, std::string_view fileName, bool checkOptions);

bool ShouldOpenAsWelcomePage(TDocModule& project, std::string_view fileName);

}  // namespace tavrin
