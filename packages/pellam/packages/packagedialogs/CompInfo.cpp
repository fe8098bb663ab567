/*
 * Shows the figures of a project's last compile in a modal dialog. ShowCompileInformation creates
 * the dialog, SetData fetches the compile record from the project, and SetInformation turns it
 * into label texts and passes the package paths to ListPackages. The list displays bare file names
 * while FFullPathStrings holds the full paths under the same row numbers, and PackageHint relies
 * on that match when the mouse rests on an entry.
 */
#include "pellam/packages/packagedialogs/CompInfo.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <filesystem>
#include <limits>

#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/projects/project/CompileInformation.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Hints.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

constexpr int HelpContext = 3025;

std::string Bytes(int64_t size) {
    return Format("%d bytes", size);
}

/// How the last compile went, by the worst kind of message it gave.
std::string CompileStatus(const tavrin::TCompilationInformation& info, const std::string& name) {
    // The numeric value of the message kind is the index into ErrorCounts.
    const auto count = [&](TOTAMessageKind kind) { return info.ErrorCounts[static_cast<size_t>(kind)]; };
    // The first test that holds decides: with 0 errors, 2 warnings and 5 hints the text mentions
    // warnings only. The counts themselves are not shown.
    if (count(TOTAMessageKind::Error) + count(TOTAMessageKind::Fatal) >= 1)
        return Format("%s Error(s) in last compile.", name);
    if (count(TOTAMessageKind::Warn) >= 1)
        return Format("%s Warning(s) in last compile.", name);
    if (count(TOTAMessageKind::Hint) >= 1)
        return Format("%s Hint(s) in last compile.", name);
    return Format("%s Successfully Compiled.", name);
}

}  // namespace

TCompInfoDlg::TCompInfoDlg()
    : TDialog("Information", HelpContext),
      FDataSizeCaption(Label("Label3", "Data size:")),
      FCompiledLabel(Label("CompiledLabel")),
      FCodeSizeLabel(Label("CodeSizeLabel")),
      FDataSizeLabel(Label("DataSizeLabel")),
      FStackSizeLabel(Label("StackSizeLabel")),
      FFileSizeLabel(Label("FileSizeLabel")),
      FStatusLabel(Label("StatusLabel")),
      FPkgListBox(ListBox("PkgListBox")) {
    FStatusLabel->setWordWrap(true);
    FPkgListBox->setFrameShape(QFrame::NoFrame);
    FPkgListBox->setBackgroundRole(QPalette::Button);
    // Cutting on the left keeps the end of a long name, with its extension, readable.
    FPkgListBox->setTextElideMode(Qt::ElideLeft);
    // The handler sits on the viewport because itemAt and visualItemRect in PackageHint work in
    // viewport coordinates.
    SetHintHandler(FPkgListBox->viewport(), [this](THintInfo& hint) { return PackageHint(hint); });
    FCompilerGroup = Group("Program", Grid{{Label("Label1", "Source compiled:"), FCompiledLabel},
                                           {Label("Label2", "Code size:"), FCodeSizeLabel},
                                           {FDataSizeCaption, FDataSizeLabel},
                                           {Label("Label4", "Initial stack size:"), FStackSizeLabel},
                                           {Label("Label5", "File size:"), FFileSizeLabel},
                                           {Stretch()}});
    FCompilerGroup->setObjectName("CompilerGroup");
    FPkgGroup = Group("Packages Used", Column{FPkgListBox});
    FPkgGroup->setObjectName("PkgGroup");
    auto* status = Group("Status", Column{FStatusLabel});
    status->setObjectName("GroupBox1");
    SetBody(Column{Row{Stretch(FCompilerGroup), Stretch(FPkgGroup)}, status, Buttons(Ok | Help)});
    if (QPushButton* ok = StandardButton(TModalResult::Ok))
        ok->setDefault(true);
}

void TCompInfoDlg::SetData(const Ref<tavrin::ICustomProject>& project) {
    const auto information = Supports<tavrin::IProjectCompileInformation>(project);
    // ShowCompileInformation still opens the dialog in this case, with its labels as constructed.
    if (!information)
        return;
    SetInformation(ExtractFileName(project->GetFileName()), information->GetCompileInfo());
}

void TCompInfoDlg::SetInformation(const std::string& name,
                                  const std::optional<tavrin::TCompilationInformation>& info) {
    SetCaption(Format("Information for %s", name));
    // Returning here leaves the figures blank and the package list empty; only the caption and the
    // status are set.
    if (!info) {
        FStatusLabel->setText(ToQt(Format("%s not compiled.", name)));
        return;
    }
    FCompiledLabel->setText(ToQt(Format("%d lines", info->TotalLines)));
    FCodeSizeLabel->setText(ToQt(Bytes(info->CodeSize)));
    // A size of 0 removes the row instead of showing "0 bytes". Nothing shows the row again, so
    // one dialog instance suits one set of figures.
    if (info->DataSize != 0)
        FDataSizeLabel->setText(ToQt(Bytes(info->DataSize)));
    else
        HideDataSizeRow();
    FStackSizeLabel->setText(ToQt(Bytes(info->StackSize)));
    // The size is read from disk now, not taken from the compile record, so an output file deleted
    // since then counts as 0 bytes.
    FFileSizeLabel->setText(ToQt(Bytes(FileSize(info->ExecName))));
    FStatusLabel->setText(ToQt(CompileStatus(*info, name)));
    ListPackages(info->UsedPackages ? &*info->UsedPackages : nullptr);
}

void TCompInfoDlg::HideDataSizeRow() {
    // The rows below close up in the grid.
    FDataSizeCaption->hide();
    FDataSizeLabel->hide();
}

// Null means that the package use is unknown and hides the group, while an empty list means that
// no packages are used and shows "(None)". In both cases FFullPathStrings stays empty, which marks
// the single entry as a placeholder.
void TCompInfoDlg::ListPackages(const TStrings* packages) {
    FPkgListBox->clear();
    FFullPathStrings.clear();
    if (!packages) {
        FPkgGroup->hide();
        FPkgListBox->addItem("Not available");
        return;
    }
    if (packages->empty()) {
        FPkgListBox->addItem("(None)");
        return;
    }
    FFullPathStrings = *packages;
    for (const std::string& package : *packages)
        FPkgListBox->addItem(ToQt(ExtractFileName(package)));
}

bool TCompInfoDlg::PackageHint(THintInfo& hint) const {
    hint.HintStr.clear();
    const QListWidgetItem* entry = FPkgListBox->itemAt(hint.CursorPos);
    const int row = entry ? FPkgListBox->row(entry) : -1;
    // A placeholder sits at row 0 while FFullPathStrings has size 0, so it ends here without a
    // hint.
    if (row < 0 || row >= std::ssize(FFullPathStrings))
        return false;
    const std::string& full = FFullPathStrings[static_cast<size_t>(row)];
    const std::string shown = FromQt(entry->text());
    // The hint is withheld only when it would add nothing. For "lib/abc.qpl" the entry reads
    // "abc.qpl", so the texts differ and the hint appears even though the entry fits.
    if (full == shown && FPkgListBox->fontMetrics().horizontalAdvance(entry->text()) <= FPkgListBox->width())
        return false;
    // Setting the left edge to 0 makes the rectangle start at the viewport's edge even when the
    // list is scrolled sideways. The hint is then placed over the entry itself.
    QRect bounds = FPkgListBox->visualItemRect(entry);
    bounds.setLeft(0);
    hint.HintStr = full;
    // The largest int is about 24.8 days in milliseconds, so in practice the hint does not time
    // out.
    hint.HideTimeout = TMilliseconds{std::numeric_limits<int>::max()};
    hint.CursorRect = bounds;
    hint.HintPos = FPkgListBox->viewport()->mapToGlobal(QPoint(0, bounds.top()));
    return true;
}

int64_t TCompInfoDlg::FileSize(const std::string& fileName) {
    if (fileName.empty())
        return 0;
    std::error_code error;
    // This overload reports failure through the error code instead of throwing. The value it
    // returns on failure is the largest unsigned number, so it must not reach the label.
    const auto size = std::filesystem::file_size(fileName, error);
    return error ? 0 : static_cast<int64_t>(size);
}

void ShowCompileInformation(const Ref<tavrin::ICustomProject>& project) {
    TCompInfoDlg dialog;
    dialog.SetData(project);
    dialog.ShowModal();
}

}  // namespace pellam
