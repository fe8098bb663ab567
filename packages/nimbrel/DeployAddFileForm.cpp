/*
 * Asks in a modal dialog for source files and a destination folder, and works out where its file
 * browser opens. Execute fills both fields from the caller's strings, shows the dialog and copies
 * the fields back only on OK. The accept handler set in the constructor turns blank fields away.
 * The browser writes into the same source field that the user can type in, so Execute reads one
 * text either way.
 */
#include "nimbrel/DeployAddFileForm.h"

#include <QLineEdit>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "nimbrel/DeployResStrs.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/ProjectOptions.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "ui/Dialogs.h"

namespace nimbrel {
namespace {

// Replaces the first occurrence alone; a text without the macro stays as it is.
void ReplaceFirst(std::string& text, std::string_view macro, std::string_view value) {
    if (const size_t at = text.find(macro); at != std::string::npos)
        text.replace(at, macro.size(), value);
}

}  // namespace

// Empty without an active project, its options or an OutputDir value, or when the folder is not on
// disk. With OutputDir "./$(Platform)/$(Config)", platform Win64 and configuration Debug, the
// result is Win64/Debug under the project file's folder.
std::string ProjectOutputFolder() {
    const auto modules = Service<IOTAModuleServices>();
    const auto project = modules ? modules->GetActiveProject() : nullptr;
    const auto options = project ? project->GetProjectOptions() : nullptr;
    if (!options)
        return {};
    std::string folder = options->GetOptionValue("OutputDir").AsString();
    if (folder.empty())
        return {};
    if (folder.starts_with('.'))
        folder = JoinPath(ExtractFileDir(project->GetFileName()), folder);
    ReplaceFirst(folder, "$(Platform)", project->GetCurrentPlatform());
    ReplaceFirst(folder, "$(Config)", project->GetCurrentConfiguration());
    folder = NormalizePath(NativePath(folder));
    return DirectoryExists(folder) ? folder : std::string();
}

TfrmDeployAddFile::TfrmDeployAddFile(QWidget* owner) : TDialog("Add Files to Deploy"), FInitialDir(ProjectOutputFolder()) {
    // Qt's one-argument setParent resets the window flags, so the present ones are passed along to
    // keep this a window.
    if (owner)
        setParent(owner, windowFlags());
    eSourceFile = Edit("eSourceFile");
    eDestinationFolder = Edit("eDestinationFolder");
    eSourceFile->setMinimumWidth(320);
    auto* browse = Button("BrowseButton", "...", [this] { BrowseClick(); });
    SetBody(Column{Form{{"&Source Files:", Row{Stretch(eSourceFile), browse}},
                        {"&Destination Folder:", eDestinationFolder}},
                   Buttons(Ok | Cancel)});
    // A blank field is refused and the dialog stays, so that nothing typed is lost.
    OnAccept([this] {
        // The source is tested first, so with both fields blank the message names the source
        // alone.
        const char* missing = Trim(SourceFilename()).empty() ? sSourceRequired
                              : Trim(Destination()).empty()  ? sDestinationRequired
                                                             : nullptr;
        if (!missing)
            return;
        TMessageBox{.Text = missing, .Type = TMsgDlgType::Error, .Buttons = TModalResult::Close}.Show();
        throw EAbort();
    });
}

bool TfrmDeployAddFile::Execute(QWidget* owner, std::string& source, std::string& destination) {
    TfrmDeployAddFile dialog(owner);
    dialog.SetSourceFilename(source);
    dialog.SetDestination(destination);
    if (dialog.ShowModal() != Ok)
        return false;
    source = dialog.SourceFilename();
    destination = dialog.Destination();
    // The texts go back untrimmed; trimming serves only the blank test.
    return !Trim(source).empty() && !Trim(destination).empty();
}

std::string TfrmDeployAddFile::SourceFilename() const {
    return FromQt(eSourceFile->text());
}

void TfrmDeployAddFile::SetSourceFilename(std::string_view value) {
    eSourceFile->setText(ToQt(value));
}

std::string TfrmDeployAddFile::Destination() const {
    return FromQt(eDestinationFolder->text());
}

void TfrmDeployAddFile::SetDestination(std::string_view value) {
    eDestinationFolder->setText(ToQt(value));
}

void TfrmDeployAddFile::BrowseClick() {
    TFileDialog dialog{.Title = "Select Files to Deploy", .Filter = "All Files|*.*", .InitialDir = FInitialDir};
    const TStrings files = dialog.OpenMany();
    // One file goes in as its plain name, several as one delimited text; an empty list leaves the
    // field alone.
    if (files.size() == 1)
        SetSourceFilename(files.front());
    else if (files.size() > 1)
        SetSourceFilename(ToDelimitedText(files, TDelimitedFormat{.Strict = true}));
}

}  // namespace nimbrel
