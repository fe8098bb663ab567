#include <gmock/gmock.h>

#include <QComboBox>
#include <QLineEdit>

#include "base/Files.h"
#include "pellam/packages/install/BasePackageInstall.h"
#include "pellam/packages/install/PackageInstallPages.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

using ::testing::ElementsAre;

/// The Pascal personality's names of files, as far as the package pages ask them.
struct TPascalExtensions : tavrin::IExtensionsTrait {
    std::string UnitSourceExt() override { return ".pas"; }
    std::string UnitIntfExt() override { return ".scu"; }
    std::string UnitBinaryExt(std::string_view) override { return ".o"; }
    std::string ProjectExt() override { return ".sproj"; }
    std::string ProjectSourceExt() override { return ".spr"; }
    std::string PackageExt() override { return ".spk"; }
    std::string PackageExtPlatform() override { return ".spkw"; }
    std::string PackageSourceExt() override { return ".spk"; }
    std::string PackageLibraryExt(std::string_view) override { return ".qpl"; }
    std::string PackageImportExt(std::string_view) override { return ".scp"; }
    std::string ContainsFilter(std::string_view) override { return {}; }
};

// Holds one path whatever option or platform is asked for, and leaves Path open so that a test can
// see what was written.
struct TLibraryPath : tavrin::ICompilerEnvOptionsTrait {
    explicit TLibraryPath(std::string path) : Path(std::move(path)) {}
    std::string GetValue(tavrin::TCompilerEnvOption, std::string_view) override { return Path; }
    void SetValue(tavrin::TCompilerEnvOption, std::string_view, std::string_view value) override { Path = value; }
    // Hands out a reference to the member, so the event lives no longer than this object.
    TEvent<>& ChangedEvent() override { return Changed; }
    std::string Path;
    TEvent<> Changed;
};

struct PackageInstallPages : ::testing::Test {
    PackageInstallPages() {
        // Qt widgets need an application object before the first of them is made, and the services
        // must be started before a trait can be added to them.
        NeedApplication();
        tavrin::InitPersonalityServices();
        PersonalityServices()->AddPersonalityTrait<tavrin::IExtensionsTrait>(sSarvikPersonality,
                                                                            New<TPascalExtensions>());
        PersonalityServices()->SetCurrentPersonality(sSarvikPersonality);
    }
    // Removes the library path traits of both personalities although most tests add neither, so a
    // test that stops halfway leaves none behind. This has to happen before the services are shut
    // down.
    ~PackageInstallPages() override {
        PersonalityServices()->RemovePersonalityTrait<tavrin::IExtensionsTrait>(sSarvikPersonality);
        PersonalityServices()->RemovePersonalityTrait<tavrin::ICompilerEnvOptionsTrait>(sSarvikPersonality);
        PersonalityServices()->RemovePersonalityTrait<tavrin::ICompilerEnvOptionsTrait>(sDotNetPersonality);
        tavrin::DonePersonalityServices();
    }

    TTempDirectory Folder;
};

TEST_F(PackageInstallPages, ReplacingAPackageKeepsTheOldFileUntilANewOneIsSavedOverIt) {
    const std::string old = Folder / "Gauges.spk";
    WriteFile(old, "package Gauges;");
    TNewPackagePage page;
    page.findChild<QLineEdit*>("EditPackageName")->setText(ToQt(old));

    // The answer has to be waiting before Validate asks. Refusing to replace the file ends in
    // EAbort, which keeps the page from being accepted.
    AnswerNextMessage("NoButton");
    EXPECT_THROW(page.Validate(), EAbort);
    std::string question;
    // One answer is queued for the two Validate calls that follow, since the second must not ask.
    AnswerNextMessage("YesButton", &question);
    page.Validate();
    EXPECT_THAT(question, ::testing::HasSubstr("already exists."));
    EXPECT_EQ(ReadFile(old), "package Gauges;") << "agreeing to replace it deletes nothing yet";
    // Once agreed, the question is not asked again for that name.
    page.Validate();

    // Without a personality that can make packages, no project comes about, and the old one stays.
    bool created = false;
    // Even after the user agreed, a project that cannot be made must not cost the old file.
    EXPECT_EQ(page.GetProject(created), nullptr);
    EXPECT_EQ(ReadFile(old), "package Gauges;");
}

// Three names tell the rule: a foreign extension is refused, a name starting with a digit is
// refused because it is no Pascal identifier, and a name without an extension passes.
TEST_F(PackageInstallPages, ANewPackageOfAnotherKindOrWithoutANameIsRefused) {
    TNewPackagePage page;
    auto* name = page.findChild<QLineEdit*>("EditPackageName");
    name->setText(ToQt(Folder / "Gauges.pas"));
    EXPECT_THROW(page.Validate(), tavrin::EModuleError);
    name->setText(ToQt(Folder / "1Gauges.spk"));
    EXPECT_THROW(page.Validate(), tavrin::EModuleError);
    name->setText(ToQt(Folder / "Gauges"));
    page.Validate();
}

TEST_F(PackageInstallPages, TheSearchPathsOfBothPersonalitiesAreJoinedWithASemicolon) {
    // With no library path trait registered the result is empty and not an error.
    EXPECT_EQ(TBasePackageInstallDlg::GetSearchPath(), "");
    const auto native = New<TLibraryPath>("/lib/a;/lib/b");
    PersonalityServices()->AddPersonalityTrait<tavrin::ICompilerEnvOptionsTrait>(sSarvikPersonality, native);
    EXPECT_EQ(TBasePackageInstallDlg::GetSearchPath(), "/lib/a;/lib/b");
    const auto managed = New<TLibraryPath>("/net/c");
    PersonalityServices()->AddPersonalityTrait<tavrin::ICompilerEnvOptionsTrait>(sDotNetPersonality, managed);
    EXPECT_EQ(TBasePackageInstallDlg::GetSearchPath(), "/lib/a;/lib/b;/net/c");

    // Equal to the joined path, so nothing is stored; otherwise the first personality would take
    // over /net/c, which belongs to the second.
    TBasePackageInstallDlg::SetSearchPath("/lib/a;/lib/b;/net/c");
    EXPECT_EQ(native->Path, "/lib/a;/lib/b") << "an unchanged path is not written";
    // A changed path is not split up again: the whole of it goes to both personalities.
    TBasePackageInstallDlg::SetSearchPath("/src");
    EXPECT_EQ(native->Path, "/src");
    EXPECT_EQ(managed->Path, "/src");
}

}  // namespace
}  // namespace pellam

namespace pellam {
namespace {

TEST_F(PackageInstallPages, InstallComponentCarriesTheUnitAndThePathFromPageToPage) {
    // The dialog takes its sheets from the registered pages, so this comes before it is built.
    RegisterPackageInstallPages();
    {
        // The inner block destroys the dialog and its pages before they are unregistered.
        TInstallComponentDlg dialog;
        const auto sheets = dialog.PropSheets->Sheets();
        ASSERT_EQ(sheets.size(), 2u);
        // A cast to a reference throws when the type is wrong, so this also checks that the page
        // for an existing package comes first.
        auto& existing = dynamic_cast<TAddUnitToExistingPackagePage&>(*sheets[0]);
        auto& fresh = dynamic_cast<TAddUnitToNewPackagePage&>(*sheets[1]);
        existing.SetResultFileName("/src/Gauges.pas");
        existing.SetResultSearchPath("/src");
        // Gauges.spk is not created in the folder, which is what makes the other page propose it
        // as the new package.
        existing.findChild<QComboBox*>("PackageName")->setEditText(ToQt(Folder / "Gauges.spk"));
        // Changing the active page is what carries the values over; setting them on one page does
        // not touch the other.
        dialog.PropSheets->SetActivePage(&fresh);
        EXPECT_EQ(fresh.GetResultFileName(), "/src/Gauges.pas");
        EXPECT_EQ(fresh.GetResultSearchPath(), "/src");
        EXPECT_EQ(fresh.GetPackageName(), Folder / "Gauges.spk") << "a package that is not there is proposed";

        // Several files travel as one text with each name in quotes. The quotes keep the blank in
        // "A b.pas" from splitting it, and the text goes back unchanged before GetResultFiles
        // takes it apart.
        fresh.SetResultFileName("\"/src/A b.pas\" \"/src/C.pas\"");
        dialog.PropSheets->SetActivePage(&existing);
        EXPECT_EQ(existing.GetResultFileName(), "\"/src/A b.pas\" \"/src/C.pas\"");
        EXPECT_THAT(existing.GetResultFiles(), ElementsAre("/src/A b.pas", "/src/C.pas"));
    }
    UnregisterPackageInstallPages();
}

}  // namespace
}  // namespace pellam
