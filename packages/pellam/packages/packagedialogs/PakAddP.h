#pragma once

#include <memory>
#include <string>

#include "base/Text.h"
#include "ui/Forms.h"

class QLineEdit;
class QPushButton;

namespace tavrin {
class TBrowseFileDirector;
}

namespace pellam {

class TPackageList;

/// "Add Runtime Package": a package to build with, by name or file, and the search path on which it is found.
class TAddPackageDlg : public TDialog {
public:
    TAddPackageDlg();
    ~TAddPackageDlg() override;

    /// Before the dialog shows: its search path starts as the list's.
    void SetPackageList(TPackageList& list);

    /// The packages named, each without folder, extension and quotes.
    const TStrings& GetResultFiles();
    /// The first of them; empty when there is none.
    std::string GetResultFileName();
    std::string GetResultSearchPath() const;

private:
    void SetDefaultButton();
    void EditSearchPath();

    QLineEdit* FEditFileName;
    QLineEdit* FEditSearchPath;
    QPushButton* FBrowseButton;
    TPackageList* FPackageList = nullptr;
    std::unique_ptr<tavrin::TBrowseFileDirector> FDirector;
    TStrings FResultFiles;
};

}  // namespace pellam
