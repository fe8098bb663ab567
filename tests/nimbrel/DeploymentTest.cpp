#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "nimbrel/DeployProject.h"

namespace nimbrel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// Keeps what a deployment reports; a line under another reads "  " and its text.
class TRecordingSink : public IDeploySink {
public:
    void AddTitle(std::string_view text) override {
        Lines.clear();
        Title = text;
    }
    TOTAMessageRef AddMessage(std::string_view text, const TOTAMessageRef& parent) override {
        Lines.push_back((parent ? "  " : "") + std::string(text));
        return FLines.emplace_back(std::make_unique<TObject>()).get();
    }
    void ShowError(std::string_view text) override { Errors.emplace_back(text); }
    void ShowProgress() override { ProgressShown = true; }
    bool UpdateProgress(std::string_view source, std::string_view) override {
        Shown.push_back(ExtractFileName(source));
        return static_cast<int>(Shown.size()) <= FilesBeforeCancel;
    }
    void SetProgressState(TProgressBarState state) override { States.push_back(state); }

    std::string Title;
    TStrings Lines, Errors, Shown;
    std::vector<TProgressBarState> States;
    bool ProgressShown = false;
    int FilesBeforeCancel = 1000;

private:
    std::vector<std::unique_ptr<TObject>> FLines;
};

class Deployment : public testing::Test {
protected:
    Deployment() { ForceDirectories(Share()); }

    std::string Share() const { return Root / "machines/web01"; }
    std::string Source(std::string_view name, std::string_view text = "text") const {
        const std::string path = Root / Concat({"src/", name});
        ForceDirectories(ExtractFileDir(path));
        WriteFile(path, text);
        return path;
    }
    std::string Missing(std::string_view name) const { return Root / Concat({"src/", name}); }
    bool Run(std::vector<TFileDeployItem> files, std::string machine = "web01") {
        return TDeployment(std::move(machine), Root / "machines", Sink).Run(files);
    }

    TTempDirectory Root;
    TRecordingSink Sink;
};

TEST_F(Deployment, GoesOnPastAMissingFileAndCountsWhatItDeployed) {
    const std::string source = Source("b.txt", "bee");
    EXPECT_TRUE(Run({{Missing("a.txt"), "//web01/d/a.txt"}, {source, "//web01/d/b.txt"}}));
    EXPECT_EQ(Sink.Title, "Deploying to web01");
    EXPECT_THAT(Sink.Lines, ElementsAre("File not found: " + Missing("a.txt"), "Deploying \"b.txt\" to //web01/d",
                                        "Deployed 1 of 2 files"));
    EXPECT_EQ(ReadFile(Share() + "/d/b.txt"), "bee");
    EXPECT_THAT(Sink.Errors, IsEmpty());
}

TEST_F(Deployment, FailsWhenNoSourceExists) {
    EXPECT_FALSE(Run({{Missing("a.txt"), "//web01/a.txt"}}));
    EXPECT_THAT(Sink.Lines, ElementsAre(HasSubstr("File not found"), "Deployed 0 of 1 files"));
}

TEST_F(Deployment, StopsBeforeCopyingWhenTheShareCannotBeReached) {
    const std::string source = Source("a.txt");
    for (const char* machine : {"web02", "../machines/web01", "a/b"}) {
        Sink = {};
        EXPECT_FALSE(Run({{source, "//web01/a.txt"}}, machine)) << machine;
        EXPECT_THAT(Sink.Errors, ElementsAre(testing::AnyOf(HasSubstr("network path was not found: //web02/"),
                                                            HasSubstr("is not a machine name"))));
        EXPECT_FALSE(Sink.ProgressShown);
    }
    EXPECT_FALSE(FileExists(Share() + "/a.txt"));
}

TEST_F(Deployment, StopsAfterTheFileDuringWhichTheUserCancelled) {
    Sink.FilesBeforeCancel = 1;
    EXPECT_FALSE(Run({{Source("a.txt"), "//web01/a.txt"}, {Source("b.txt"), "//web01/b.txt"}}));
    EXPECT_TRUE(FileExists(Share() + "/a.txt"));
    EXPECT_FALSE(FileExists(Share() + "/b.txt"));
    EXPECT_THAT(Sink.Lines, ElementsAre("Deploying \"a.txt\" to //web01"));
}

TEST_F(Deployment, RefusesADestinationThatLeavesTheMachinesFolder) {
    const std::string source = Source("a.txt");
    EXPECT_FALSE(Run({{source, "//web01/../web02/a.txt"}}));
    EXPECT_THAT(Sink.Lines, ElementsAre(HasSubstr("Deploying"), "  The destination leaves the machine's folder: "
                                                                "//web01/../web02/a.txt"));
    EXPECT_THAT(Sink.Errors, ElementsAre(HasSubstr("leaves the machine's folder")));
    EXPECT_FALSE(DirectoryExists(Root / "machines/web02"));
}

TEST_F(Deployment, TriesAFailedCopyOnceMoreOnANewConnectionThenGivesItsError) {
    ForceDirectories(Share() + "/a.txt/taken");  // a folder where the file should go
    EXPECT_THROW(Run({{Source("a.txt"), "//web01/a.txt"}}), EOSError);
    EXPECT_THAT(Sink.States,
                ElementsAre(TProgressBarState::Paused, TProgressBarState::Normal, TProgressBarState::Error));
    EXPECT_THAT(Sink.Lines, ElementsAre("Deploying \"a.txt\" to //web01", "  Deploying \"a.txt\" to //web01"));
}

}  // namespace
}  // namespace nimbrel
