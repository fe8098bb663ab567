#pragma once

#include <string>

#include "ui/Forms.h"

class QLineEdit;

/// Asks for the files to add, or the file to change, and the folder they go to on the machine.
namespace nimbrel {

class TfrmDeployAddFile : public TDialog {
public:
    explicit TfrmDeployAddFile(QWidget* owner);

    /// Both fields are preset and, on OK, read back. True on OK with neither field blank.
    static bool Execute(QWidget* owner, std::string& source, std::string& destination);

    std::string SourceFilename() const;
    void SetSourceFilename(std::string_view value);
    std::string Destination() const;
    void SetDestination(std::string_view value);

private:
    void BrowseClick();

    QLineEdit* eSourceFile;
    QLineEdit* eDestinationFolder;
    std::string FInitialDir;
};

/// Where the open dialog starts: the active project's output folder, when it exists.
std::string ProjectOutputFolder();

}  // namespace nimbrel
