#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "ui/Forms.h"

class QGroupBox;
class QLabel;
class QListWidget;

inline namespace tessel {
struct THintInfo;
}

namespace tavrin {
struct ICustomProject;
struct TCompilationInformation;
}

namespace pellam {

/// What the last compile of a project made: lines, sizes, the file written, how it went, and the packages that the
/// output uses. A project that was never compiled says so and shows nothing else.
class TCompInfoDlg : public TDialog {
public:
    TCompInfoDlg();

    /// Does nothing for a project that keeps no compile information.
    void SetData(const Ref<tavrin::ICustomProject>& project);
    /// Fills it for the project file of that name, which was never compiled when there is no information.
    void SetInformation(const std::string& name, const std::optional<tavrin::TCompilationInformation>& info);

    /// 0 for an empty name and for a file that cannot be read.
    static int64_t FileSize(const std::string& fileName);

private:
    void HideDataSizeRow();
    void ListPackages(const TStrings* packages);
    /// The full path of an entry whose folder was cut off, or which does not fit.
    bool PackageHint(THintInfo& hint) const;

    QGroupBox* FCompilerGroup;
    QLabel* FDataSizeCaption;
    QLabel* FCompiledLabel;
    QLabel* FCodeSizeLabel;
    QLabel* FDataSizeLabel;
    QLabel* FStackSizeLabel;
    QLabel* FFileSizeLabel;
    QLabel* FStatusLabel;
    QGroupBox* FPkgGroup;
    QListWidget* FPkgListBox;
    /// Index for index with the entries of the package list; empty while it shows no packages.
    TStrings FFullPathStrings;
};

/// Shows the information of the project in a dialog of its own.
void ShowCompileInformation(const Ref<tavrin::ICustomProject>& project);

}  // namespace pellam
