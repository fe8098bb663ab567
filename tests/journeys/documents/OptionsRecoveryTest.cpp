#include <unistd.h>
#include <csignal>

#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/files/Recovery.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/QtText.h"

namespace {

/// A user whose project's options are changed outside its file's compiler settings, and whose IDE is then killed.
class OptionsRecovery : public PascalProjects {
protected:
    /// What the copy of that kind, which the running IDE's recovery sets name, holds; empty while there is none.
    static std::string LiveCopy(TRecoveryKind kind) {
        static constexpr std::string_view kinds[] = {"text", "form", "options"};
        for (const TFileInfo& set : ListDirectory(RecoveryDirectory(), "*.set"))
            try {
                for (const std::string& line : SplitLines(ReadFile(JoinPath(RecoveryDirectory(), set.Name)))) {
                    const TStrings fields = Split(line, "\t");
                    if (fields.size() == 3 && fields[0] == kinds[static_cast<int>(kind)])
                        return ReadFile(JoinPath(RecoveryDirectory(), fields[2]));
                }
            } catch (const EOSError&) {
                // The next set took its place meanwhile.
            }
        return {};
    }

    /// What the editor holds of the file whose name ends so.
    static std::string TextEndingIn(std::string_view name) {
        for (TEditBuffer* buffer : EditBufferList())
            if (buffer->FileName().ends_with(name))
                return buffer->GetText();
        return {};
    }

    /// Run > Parameters: the program's parameters become these.
    void SetRunParameters(std::string_view parameters) {
        ExpectDialog("SarvikProjectOptionsDialog", [=](QWidget&) {
            Fill("ParamInput", parameters);
            Click("OKButton");
        });
        Menu("RunParametersItem");
        WaitForDialogs();
    }

    /// What Run > Parameters shows; the dialog is left with Cancel.
    std::string RunParameters() {
        std::string shown;
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget&) {
            shown = Text(&Get("ParamInput"));
            Click("CancelButton");
        });
        Menu("RunParametersItem");
        WaitForDialogs();
        return shown;
    }
};

TEST_F(OptionsRecovery, RunParametersOfANewApplicationComeBackAfterSigkill) {
    RunUntilEnded(
        {"-NS"},
        [&] {
            Menu("File|New|Application");
            WaitFor([] { return ActiveDesigner() != nullptr; });
            Press("F12");
            TypeBefore("implementation", "{ typed }\n");
            // The set that holds the typing is written before the parameters change, which comes on its own.
            WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Text), "{ typed }"); });
            SetRunParameters("alpha beta");
            WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Options), "alpha beta"); });
            kill(getpid(), SIGKILL);
        },
        SIGKILL);

    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    ExpectMessage("Cannot find resource file");
    Run({"-NS"}, [&] {
        EXPECT_EQ(RunParameters(), "alpha beta");
        EXPECT_THAT(TextEndingIn("Unit1.pas"), HasSubstr("{ typed }"));
        Menu("FileSaveAllItem");
    });
}

TEST_F(OptionsRecovery, ASavedProjectWhoseRunParametersAloneChangedIsOfferedAndAsksToBeSaved) {
    const struct {
        const char* how;
        std::function<void()> change;
    } cases[] = {
        {"Run > Parameters", [this] { SetRunParameters("alpha beta"); }},
        {"a plug-in",
         [] {
             const auto platforms = Supports<IDebugParamOptionsPlatforms>(Project().GetOptions());
             platforms->GetOptionsForPlatform({})->SetRunParams("alpha beta");
         }},
    };
    for (const auto& [how, change] : cases) {
        SCOPED_TRACE(how);
        Run({"-NS", WriteProgram("App/App.spr", "WriteLn('x');")});
        const std::string saved = Read("App/App.sproj");
        Write("notes.txt", "notes\n");
        RunUntilEnded(
            {"-NS", Path("App/App.sproj"), Path("notes.txt")},
            [&] {
                // Once what the opening did is copied, the set changes only if the parameters' change reaches it.
                As<IModule>(FindDocModule(Path("notes.txt")))->GetSource()->GetUndoableWriter()->Insert("typed ");
                WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Text), "typed notes"); });
                change();
                WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Options), "alpha beta"); });
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
        EXPECT_EQ(Read("App/App.sproj"), saved);

        ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
        Run({"-NS"}, [&] {
            EXPECT_EQ(RunParameters(), "alpha beta");
            ExpectMessage("Save changes to project App?", "YesButton");
            ExpectMessage("Save changes to notes.txt?", "NoButton");
        });
        EXPECT_THAT(Read("App/App.sproj"), HasSubstr("alpha beta"));
        DeleteFile(Path("App/App.sproj"));
    }
}

}  // namespace
