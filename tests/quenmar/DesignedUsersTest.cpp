#include <dlfcn.h>
#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "compiler/DesignLibrary.h"
#include "design-runtime/DesignRuntime.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

namespace {

/// While held, the system makes no password hash: a hash stays on its way for as long as a test needs.
struct THashHold {
    std::mutex Lock;
    std::condition_variable Released;
    bool Held = false;

    void Hold() {
        const std::scoped_lock lock(Lock);
        Held = true;
    }
    void Release() {
        {
            const std::scoped_lock lock(Lock);
            Held = false;
        }
        Released.notify_all();
    }
};

THashHold& HashHold() {
    static THashHold hold;
    return hold;
}

}  // namespace

/// The design library's hashing thread calls this in place of the system's, which it calls once the hold is off.
extern "C" char* crypt_rn(const char* phrase, const char* setting, void* data, int size) {
    {
        std::unique_lock lock(HashHold().Lock);
        HashHold().Released.wait(lock, [] { return !HashHold().Held; });
    }
    using TCrypt = char* (*)(const char*, const char*, void*, int);
    static const auto system = [] {
        void* library = dlopen("libcrypt.so.1", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<TCrypt>(dlsym(library, "crypt_rn")) : nullptr;
    }();
    return system ? system(phrase, setting, data, size) : nullptr;
}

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

/// A form that is written unless that would wait, as the recovery copies are, is not written while a hash is on its
/// way, and says so at once; once the hash has come it is written with the hash, as a saved form is.
TEST_F(DesignedUsers, AWriteThatWouldWaitForAHashIsRefusedAtOnceAndHoldsTheHashOnceItCame) {
    HashHold().Hold();
    // Should the write wait all the same, it ends once the hold goes, too late for what this expects.
    std::jthread unhold([](std::stop_token stop) {
        std::mutex lock;
        std::unique_lock held(lock);
        std::condition_variable_any().wait_for(held, stop, std::chrono::seconds(5), [] { return false; });
        HashHold().Release();
    });
    const auto module = Runtime.CreateRoot("TDataModule", "TDataModule1", nullptr);
    const auto& library = module->Library();
    const auto users = library.CreateComponent(module->Handle(), "TWebUserList");
    library.SetCollection(users, "UserItems", "<\n  item\n    UserName = 'ann'\n    Password = 'first secret'\n  end>");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(module->SaveUnlessWaiting()) << "the write did not say that it would wait";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the write waited for the hash";
    // The designer's own states go on as they did.
    EXPECT_THAT(module->Snapshot(), HasSubstr("(hashing "));

    unhold.request_stop();
    unhold.join();
    std::optional<std::string> written;
    ASSERT_TRUE(WaitUntil([&] { return (written = module->SaveUnlessWaiting()).has_value(); }));
    EXPECT_THAT(*written, AllOf(HasSubstr("$y$"), Not(HasSubstr("(hashing ")), Not(HasSubstr("secret"))));
    EXPECT_EQ(*written, module->Save());
}

}  // namespace
