#include "tavrin/project-manager/opening/ProjectWelcomeIntf.h"

#include "base/Files.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/FileUtils.h"
#include "tavrin/services/utils/ShellUtils.h"
#include "tavrin/services/utils/UIIntf.h"

namespace tavrin {

namespace {

bool HasPageName(std::string_view fileName) {
    return IndexText(ExtractFileExt(fileName), {".htm", ".html", ".xhtml", ".txt", ".md"}) >= 0;
}

/// The desktop may go by the name, by that of a link's target, or by the content.
bool IsPage(const std::string& fileName) {
    const auto info = GetFileInfo(fileName);
    return info && info->IsRegular && HasPageName(fileName) && HasPageName(RealPath(fileName)) &&
           !IsBinaryFile(fileName) && !IsExecutableFile(fileName);
}

}  // namespace

bool OpenProjectWelcomePage(TDocModule& project) {
    auto options = Supports<IProjectWelcomePageOptions>(&project);
    return options && OpenAsWelcomePage(project, options->GetWelcomePageFile(), true);
}

bool OpenAsWelcomePage(TDocModule& project, std::string_view fileName, bool checkOptions) {
    const std::string fullName = QualifyPath(project.GetFileName(), fileName);
    if (!IsPage(fullName) || (checkOptions && !ShouldOpenAsWelcomePage(project, fullName)))
        return false;

    auto options = Supports<IProjectWelcomePageOptions>(&project);
    if (TDocModule* page = options ? options->GetWelcomePageModule() : nullptr) {
        As<IURLModule>(page)->LoadURL(fullName);
        page->Show();
        return true;
    }
    TDocModule* page = OpenWebPage(fullName);
    if (options)
        options->SetWelcomePageModule(page);
    return true;
}

bool ShouldOpenAsWelcomePage(TDocModule& project, std::string_view fileName) {
    auto options = Supports<IProjectWelcomePageOptions>(&project);
    return options && options->GetOpenAsWelcomePage(fileName);
}

}  // namespace tavrin
