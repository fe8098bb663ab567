#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "controls/PropertySheets.h"
#include "tavrin/project-manager/browsing/PakUtil.h"

namespace tavrin {
struct IProject;
}  // namespace tavrin

/// The pages of the dialogs that put files into a package, and what their dialog tells them.
namespace pellam {

/// What a page adds to the package.
enum class TAddType { atAddFile, atNewComponent, atImportActiveX, atRequiredPackage };

// Told to every page.

struct TSetPathsMessage : TSheetMessage {
    TSetPathsMessage(std::string fileName, std::string searchPath)
        : FileName(std::move(fileName)), SearchPath(std::move(searchPath)) {}
    std::string FileName, SearchPath;
};
struct TSetValidatePathMessage : TSheetMessage {
    explicit TSetValidatePathMessage(tavrin::TValidatePathEvent event) : Event(std::move(event)) {}
    tavrin::TValidatePathEvent Event;
};
struct TSetProjectMessage : TSheetMessage {
    explicit TSetProjectMessage(Ref<tavrin::IProject> project) : Project(std::move(project)) {}
    Ref<tavrin::IProject> Project;
};
/// Answered by the new-component page only: what is wrong with its entries, or nothing.
struct TComponentValidationMessage : TSheetMessage {
    std::string Result;
};

// Asked of the active page only.

struct TResultFilesMessage : TSheetMessage {
    const TStrings* Files = nullptr;
};
struct TResultSearchPathMessage : TSheetMessage {
    std::optional<std::string> SearchPath;
};
struct TAddTypeMessage : TSheetMessage {
    std::optional<TAddType> AddType;
};
/// OK was pressed: the page checks its entries, and throws what is wrong.
struct TAcceptMessage : TSheetMessage {
    bool Valid = false;
};

/// The base of every package page: it answers the messages above through its virtual operations.
class TPackageAddBasePage : public TPropertySheet {
public:
    TPackageAddBasePage(std::string_view caption, int helpContext);

    /// The result file name alone, when there is one.
    virtual const TStrings& GetResultFiles();
    virtual std::string GetResultFileName() const = 0;
    virtual std::string GetResultSearchPath() const = 0;
    virtual void SetProject(Ref<tavrin::IProject> project) { FProject = std::move(project); }
    virtual void SetResultFileName(std::string_view) {}
    virtual void SetResultSearchPath(std::string_view) {}
    virtual void SetPaths(std::string_view fileName, std::string_view searchPath) = 0;
    /// Throws for what is wrong; the dialog then stays open.
    virtual void Validate() {}

    TAddType AddType() const { return FAddType; }
    /// Enables the form's "InstallButton", "OKButton" and "AddToButton", those that it has.
    void DoEnableButtons(bool enabled);

protected:
    Ref<tavrin::IProject> FProject;
    TStrings FResultFiles;
    TAddType FAddType = TAddType::atAddFile;
};

}  // namespace pellam
