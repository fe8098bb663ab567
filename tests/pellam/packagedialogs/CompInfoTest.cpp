/*
 * Checks what TCompInfoDlg displays for a project, from a record of the last compile or from none.
 * Each test hands SetInformation a file name and an optional TCompilationInformation, then reads
 * the dialog's child widgets back by object name. The fixture holds one dialog, a temporary folder
 * and the lookups, while the table-driven tests build a new dialog for each case so that nothing
 * carries over. Except in the hint test the dialog stays unshown, so visibility is judged by the
 * widgets' own hidden flags.
 */
#include <gmock/gmock.h>

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include "base/Files.h"
#include "pellam/packages/packagedialogs/CompInfo.h"
#include "tavrin/projects/project/CompileInformation.h"
#include "tests/support/Gui.h"
#include "ui/Hints.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

using tavrin::TCompilationInformation;

struct CompileInformation : testing::Test {
    // Expects the object name of an existing QLabel; findChild matches both the name and the
    // widget type.
    std::string Text(const char* label) const { return FromQt(Dialog.findChild<QLabel*>(label)->text()); }
    TStrings Packages() const {
        TStrings entries;
        const auto* list = Dialog.findChild<QListWidget*>("PkgListBox");
        for (int row = 0; row < list->count(); ++row)
            entries.push_back(FromQt(list->item(row)->text()));
        return entries;
    }
    /// Without showing the dialog, as the layout would.
    bool Shown(const char* name) const { return !Dialog.findChild<QWidget*>(name)->isHidden(); }

    // The arguments go in the order in which ErrorCounts holds them; the fifth count stays 0 in
    // these tests.
    static TCompilationInformation Counted(int hints, int warnings, int errors, int fatals) {
        TCompilationInformation info;
        info.ErrorCounts = {hints, warnings, errors, fatals, 0};
        return info;
    }

    // Declared ahead of Dialog because members are constructed in this order, and Qt allows no
    // widget before the application object exists.
    TApplication& Application = NeedApplication();
    TCompInfoDlg Dialog;
    TTempDirectory Folder;
};

TEST_F(CompileInformation, ANeverCompiledProjectSaysSoAndShowsNothingElse) {
    Dialog.SetInformation("Gauges.sproj", std::nullopt);
    EXPECT_EQ(FromQt(Dialog.windowTitle()), "Information for Gauges.sproj");
    EXPECT_EQ(Text("StatusLabel"), "Gauges.sproj not compiled.");
    // Without a record the values are blank, not "0 bytes", so a project that was not compiled
    // differs from one with empty output.
    for (const char* value : {"CompiledLabel", "CodeSizeLabel", "DataSizeLabel", "StackSizeLabel", "FileSizeLabel"})
        EXPECT_EQ(Text(value), "") << value;
    EXPECT_THAT(Packages(), testing::IsEmpty());
    // The group stays visible around its empty list, whereas a record that lacks the package list
    // hides it.
    EXPECT_TRUE(Shown("PkgGroup"));
}

TEST_F(CompileInformation, TheStatusTellsTheWorstKindOfMessage) {
    // Severity decides, not number: two warnings and one error still give "Error(s)", and three
    // hints matter only once there are no warnings, errors or fatals.
    const struct {
        TCompilationInformation Info;
        const char* Status;
    } cases[] = {
        {Counted(0, 2, 1, 0), "P.spr Error(s) in last compile."},
        {Counted(0, 0, 0, 1), "P.spr Error(s) in last compile."},  // a fatal one counts as an error
        {Counted(3, 2, 0, 0), "P.spr Warning(s) in last compile."},
        {Counted(3, 0, 0, 0), "P.spr Hint(s) in last compile."},
        {Counted(0, 0, 0, 0), "P.spr Successfully Compiled."},
    };
    for (const auto& [info, status] : cases) {
        TCompInfoDlg dialog;
        dialog.SetInformation("P.spr", info);
        EXPECT_EQ(FromQt(dialog.findChild<QLabel*>("StatusLabel")->text()), status);
    }
}

TEST_F(CompileInformation, ShowsSizesAndTheFileWritten) {
    TCompilationInformation info;
    info.TotalLines = 42;
    info.CodeSize = 1000;
    info.DataSize = 64;
    info.StackSize = 8192;
    info.ExecName = Folder / "P";
    // The record itself is given no file size. The 1234 bytes come from the file that ExecName
    // names, so it is written before the dialog is filled.
    WriteFile(info.ExecName, std::string(1234, 'x'));
    Dialog.SetInformation("P.spr", info);
    EXPECT_EQ(Text("CompiledLabel"), "42 lines");
    EXPECT_EQ(Text("CodeSizeLabel"), "1000 bytes");
    EXPECT_EQ(Text("DataSizeLabel"), "64 bytes");
    EXPECT_EQ(Text("StackSizeLabel"), "8192 bytes");
    EXPECT_EQ(Text("FileSizeLabel"), "1234 bytes");
    EXPECT_TRUE(Shown("DataSizeLabel"));
}

TEST_F(CompileInformation, NoDataAndAMissingFileGiveNoRowAndNoBytes) {
    TCompilationInformation info;
    // DataSize keeps its default here, which hides the whole row: the value and its caption,
    // Label3.
    info.ExecName = Folder / "gone";
    Dialog.SetInformation("P.spr", info);
    EXPECT_FALSE(Shown("DataSizeLabel"));
    EXPECT_FALSE(Shown("Label3"));
    EXPECT_EQ(Text("FileSizeLabel"), "0 bytes");
    // An empty path counts as a missing file and gives 0 instead of an exception.
    EXPECT_EQ(TCompInfoDlg::FileSize(""), 0);
}

TEST_F(CompileInformation, ListsThePackagesUsedByNameOrSaysWhyNot) {
    // Three states of the optional: names lose their folders, an empty list reads "(None)" in a
    // visible group, and no list at all reads "Not available" in a hidden one.
    const struct {
        std::optional<TStrings> Used;
        TStrings Shown;
        bool GroupShown;
    } cases[] = {
        {TStrings{"/usr/lib/orvo/rtl.qpl", "/home/u/Gauges.qpl"}, {"rtl.qpl", "Gauges.qpl"}, true},
        {TStrings{}, {"(None)"}, true},
        {std::nullopt, {"Not available"}, false},
    };
    for (const auto& [used, shown, groupShown] : cases) {
        TCompInfoDlg dialog;
        TCompilationInformation info;
        info.UsedPackages = used;
        dialog.SetInformation("P.spr", info);
        const auto* list = dialog.findChild<QListWidget*>("PkgListBox");
        TStrings entries;
        for (int row = 0; row < list->count(); ++row)
            entries.push_back(FromQt(list->item(row)->text()));
        EXPECT_EQ(entries, shown);
        EXPECT_EQ(!dialog.findChild<QGroupBox*>("PkgGroup")->isHidden(), groupShown);
    }
}

TEST_F(CompileInformation, AnEntryWhoseFolderIsCutOffShowsItsFullPathAsAHint) {
    TCompilationInformation info;
    info.UsedPackages = TStrings{"/usr/lib/orvo/rtl.qpl"};
    Dialog.SetInformation("P.spr", info);
    // The hint depends on where the row lies, so this test shows the dialog.
    Dialog.show();
    auto* list = Dialog.findChild<QListWidget*>("PkgListBox");
    // visualItemRect answers in viewport coordinates, which is why the hint is activated on the
    // viewport and not on the list.
    const QPoint inside = list->visualItemRect(list->item(0)).center();
    ActivateHint(list->viewport(), inside);
    ASSERT_TRUE(CurrentHintWindow());
    EXPECT_EQ(FromQt(CurrentHintWindow()->text()), "/usr/lib/orvo/rtl.qpl");
    // Put away first, so that the check below can't meet the hint of the earlier entry.
    CancelHint();

    // "(None)" is all there is to it.
    Dialog.SetInformation("P.spr", TCompilationInformation{.UsedPackages = TStrings{}});
    // The same point still hits the first row, which now reads "(None)".
    ActivateHint(list->viewport(), inside);
    // Passes with no hint window at all as well as with one that is hidden.
    EXPECT_FALSE(CurrentHintWindow() && CurrentHintWindow()->isVisible());
    Dialog.hide();
}

}  // namespace
}  // namespace pellam
