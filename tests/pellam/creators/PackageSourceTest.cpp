/*
 * Checks the project source that is generated from a known package. A test describes the package
 * in a TPackageInfo, registers it with the shared package list, and has
 * TPascalPackageSourceCreator turn it into text, which is compared down to line breaks. Names in
 * the requires list are resolved through that same list, and contained units through files on
 * disk, so both must be in place before the source is made.
 */
#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "pellam/packages/creators/PasPkgCreators.h"
#include "plugin-api/Creators.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/modules/Creators.h"
#include "tavrin/services/modules/MemoryFiles.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {
namespace {

using ::testing::HasSubstr;

/// A package that the IDE knows of without loading it.
class TKnownPackage : public tavrin::TDesignPackage {
public:
    using TDesignPackage::TDesignPackage;

protected:
    Ref<tavrin::TDesignPackage> CreateCustomPackage(std::string_view, std::string_view) override { return {}; }
};

struct PackageSource : ::testing::Test {
    // The package list outlives each test, so it is emptied here; a leftover package could
    // otherwise resolve a name in the next test.
    ~PackageSource() override { tavrin::Packages().Clear(); }

    /// The library "Widgets.qpl" in the folder, with the package's information.
    Ref<TKnownPackage> Library(tavrin::TPackageInfo info) {
        auto package = tavrin::Packages().Create<TKnownPackage>(Folder / "Widgets.qpl");
        // A test that gives no symbol name gets "Widgets"; one that does keeps its own, even a bad
        // one.
        info.SymbolFileName = info.SymbolFileName.empty() ? "Widgets" : info.SymbolFileName;
        package->SetInfo(std::move(info));
        return package;
    }
    void Known(std::string_view fileName, std::string_view symbols) {
        tavrin::Packages().Create<TKnownPackage>(fileName)->SetSymbolFileName(symbols);
    }
    static std::string Source(const tavrin::TPackage& package) {
        return FileToString(TPascalPackageSourceCreator::CreateFromPackage(package)->GetSource());
    }

    TTempDirectory Folder;
};

TEST_F(PackageSource, ABarePackageHasOnlyItsFrame) {
    auto package = Library({});
    const auto creator = TPascalPackageSourceCreator::CreateFromPackage(*package);
    // The source is placed beside the library, with the library's extension replaced.
    EXPECT_EQ(creator->GetSource()->GetName(), Folder / "Widgets.spk");
    EXPECT_EQ(Source(*package),
              "package Widgets;\r\n\r\n{$R *.res}\r\n{$IMPLICITBUILD OFF}\r\n\r\n\r\n\r\nend.\r\n");
}

// The new project's options take their first values only from a creator that answers the marker they ask for.
TEST_F(PackageSource, TheNewPackagesOptionsStartFromIt) {
    const auto creator = TPascalPackageSourceCreator::CreateFromPackage(*Library({}));
    // Asked through the project creator's interface, because that is the type under which the
    // creator is handed on.
    EXPECT_TRUE(Supports<tavrin::IOptionsInitializer>(Ref<tavrin::IProjectCreator>(creator)));
}

TEST_F(PackageSource, FlagsDescriptionRequiresAndContainsInTheirOrder) {
    Known("/opt/lib/stdrtl.qpl", "stdrtl");
    Known("/opt/lib/stdctl.qpl", "Quorvel.StdCtl");
    WriteFile(Folder / "Gauges.pas", "unit Gauges;");
    tavrin::TPackageInfo info;
    info.Description = "Bob's gauges";
    info.Flags.SetDesigntimeOnly(true);
    info.Flags.SetRuntimeOnly(true);
    // "stdctl.qpl" is written by its symbol name, Quorvel.StdCtl. The unknown package and the
    // package itself are dropped, and the rest keep their order.
    info.Requires = {"stdctl.qpl", "unknown.qpl", "Widgets.qpl", "stdrtl.qpl"};
    // System and SysInit are left out. Gauges has a file in the folder and gets an "in" path,
    // while Dials has none and is written bare.
    info.Contains = {"System", "Gauges", "SysInit", "Dials"};
    EXPECT_EQ(Source(*Library(info)),
              "package Widgets;\r\n\r\n{$R *.res}\r\n"
              "{$DESCRIPTION 'Bob''s gauges'} // 1\r\n{$RUNONLY}\r\n{$DESIGNONLY}\r\n{$IMPLICITBUILD OFF}\r\n\r\n"
              "requires\r\n  Quorvel.StdCtl,\r\n  stdrtl;\r\n\r\n"
              "contains\r\n  Gauges in '" +
                  Folder / "Gauges.pas" + "',\r\n  Dials;\r\n\r\nend.\r\n");
}

// A description or a folder with a quote in it still makes a source that reads back as it was; a line break,
// which a directive cannot hold, is refused rather than written as code.
TEST_F(PackageSource, QuotesAreDoubledAndLineBreaksRefused) {
    TTempDirectory parent;
    const std::string folder = parent / "o'neil";
    ForceDirectories(folder);
    WriteFile(JoinPath(folder, "Gauges.pas"), "unit Gauges;");
    tavrin::TPackageInfo info;
    info.SymbolFileName = JoinPath(folder, "Widgets");
    info.Contains = {"Gauges"};
    // Registered directly, since Library would put the package into the fixture's folder and not
    // the one with the quote.
    auto package = tavrin::Packages().Create<TKnownPackage>(JoinPath(folder, "Widgets.qpl"));
    package->SetInfo(info);
    // Only the quote inside the literal is doubled; the folder on disk still has one.
    EXPECT_THAT(Source(*package), HasSubstr("Gauges in '" + parent.Path() + "/o''neil/Gauges.pas';"));

    info.Description = "gauges} {$I /etc/passwd\r\n";
    package->SetInfo(info);
    EXPECT_THROW(Source(*package), EModuleError);
}

TEST_F(PackageSource, ANameThatIsNoIdentifierIsRefused) {
    tavrin::TPackageInfo info;
    info.SymbolFileName = "my package";
    const auto package = Library(info);
    // The creator itself refuses the name, before any source is asked for; the blank in "my
    // package" is what makes it no identifier.
    EXPECT_THROW(TPascalPackageSourceCreator::CreateFromPackage(*package), EModuleError);
}

}  // namespace
}  // namespace pellam
