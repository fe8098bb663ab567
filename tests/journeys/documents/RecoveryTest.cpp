#include <QListWidget>
#include <QPlainTextEdit>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "tavrin/projects/code/Source.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/services/files/Recovery.h"
#include "tests/journeys/Journey.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;
using testing::HasSubstr;

class Recovery : public Journey {
protected:
    Ref<ISource> Source(std::string_view name) { return As<IModule>(FindDocModule(Path(name)))->GetSource(); }
    std::string TextOf(std::string_view name) { return ReadAllText(*Source(name)->GetReader()); }

    /// As logout does: the system asks the IDE to end, and it goes without asking the user anything.
    void EndedBySystemWith(int signal, std::string_view name, std::string_view typed) {
        Run({"-NS", Path(name)}, [&] {
            Source(name)->GetUndoableWriter()->Insert(typed);
            kill(getpid(), signal);
            WaitFor([] { return !MainWindow().isVisible(); });
        });
    }
};

TEST_F(Recovery, UnsavedEditsOutliveSigtermAndComeBackAtTheNextStart) {
    Write("a.txt", "old\n");
    EndedBySystemWith(SIGTERM, "a.txt", "my ");
    EXPECT_EQ(Read("a.txt"), "old\n") << "the user's file is never written";
    ASSERT_EQ(RecoveryCopies().size(), 1u);

    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        EXPECT_THAT(Items(&Get<QListWidget>("RecoveryList")).front(), HasSubstr(Path("a.txt")));
        Click("CompareButton");
        Click("OpenButton");
    });
    ExpectDialog("CompareDialog", [&](QWidget&) {
        EXPECT_THAT(Text(&Get<QPlainTextEdit>("DifferencesMemo")), HasSubstr("-old\n+my old\n"));
        Click("CloseButton");
    });
    Run({"-NS"}, [&] {
        EXPECT_EQ(TextOf("a.txt"), "my old\n");
        EXPECT_TRUE(RecoveryCopies().empty());
        ExpectMessage("Save changes to a.txt?", "YesButton");
    });
    EXPECT_EQ(Read("a.txt"), "my old\n");
}

TEST_F(Recovery, SighupKeepsEditsTooAndADiscardedCopyIsGone) {
    Write("b.txt", "b\n");
    EndedBySystemWith(SIGHUP, "b.txt", "x");
    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("DiscardButton"); });
    Run({"-NS"}, [&] { EXPECT_TRUE(RecoveryCopies().empty()); });
    EXPECT_EQ(Read("b.txt"), "b\n");
}

TEST_F(Recovery, AStartClearsTheTemporaryFoldersOfKilledIDEs) {
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string stale = Path(Format("tmp/orvo-%d-abcdef", gone)), kept = Path("tmp/orvo-other");
    Write(stale + "/Unit1.pas", "a copy of the sources");
    Write(kept + "/mine", "not the IDE's");
    const std::string oldTemporaries = GetEnvironmentVariable("TMPDIR");
    SetEnvironmentVariable("TMPDIR", Path("tmp"));
    Run({"-NS"}, [&] { WaitFor([&] { return !DirectoryExists(stale); }); });
    SetEnvironmentVariable("TMPDIR", oldTemporaries);
    EXPECT_TRUE(FileExists(kept + "/mine"));
}

}  // namespace
