#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "compiler/DesignLibrary.h"
#include "design-runtime/DesignRuntime.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

/// The design library that the IDE builds while the web design package is installed, and a runtime that uses it.
class DesignedUsers : public testing::Test {
protected:
    void SetUp() override { Runtime.Use(Builder.Build(Units)); }

    const bool Started = (NeedApplication(), true);
    TTempDirectory Temporary;
    const std::vector<ormic::TDesignUnit> Units{
        StandardPackageUnit(), {.Name = "PagewellReg", .Directory = JoinPath(InstallDirectory(), "lib/pagewell")}};
    ormic::TDesignLibraryBuilder Builder{Temporary / "design"};
    design::TDesignRuntime Runtime{Temporary / "cache"};
};

/// A password given at design time is hashed aside. The designer's own states of the form, which it goes back to in
/// the same library, take what stands for a hash still on its way rather than wait for it, and read back as that
/// hash once it has come; the form that is stored waits for it, and holds neither the password nor its placeholder.
TEST_F(DesignedUsers, TheDesignersStatesTakeAHashOnItsWayAsItStandsAndTheStoredFormWaitsForIt) {
    const auto module = Runtime.CreateRoot("TDataModule", "TDataModule1", nullptr);
    const auto& library = module->Library();
    const auto users = library.CreateComponent(module->Handle(), "TWebUserList");
    library.SetCollection(users, "UserItems", "<\n  item\n    UserName = 'ann'\n    Password = 'first secret'\n  end>");

    const std::string state = module->Snapshot();
    EXPECT_THAT(state, AllOf(HasSubstr("(hashing "), Not(HasSubstr("first secret")))) << "the state waited";
    const std::string stored = module->Save();
    const auto hashAt = stored.find("$y$");
    ASSERT_NE(hashAt, std::string::npos);
    EXPECT_THAT(stored, AllOf(Not(HasSubstr("(hashing ")), Not(HasSubstr("secret"))));
    // A short string of the stream: its length comes before it.
    const std::string hash = stored.substr(hashAt, static_cast<unsigned char>(stored[hashAt - 1]));

    // The state kept meanwhile goes back to the hash, which the form stored again holds.
    Runtime.Reload(*module, {}, state);
    EXPECT_THAT(module->Snapshot(), AllOf(HasSubstr(hash), Not(HasSubstr("(hashing "))));
    EXPECT_EQ(module->Save(), stored);
}

}  // namespace
