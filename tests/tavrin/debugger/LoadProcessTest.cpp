/*
 * Drives the Load Process dialog through the manager's run command and checks what reaches the
 * debugger. TLoader is a fake debugger that can also load processes and keeps the last request.
 * The first pass fills in the dialog and accepts it; the second checks that the entries were
 * remembered and that an empty process name is refused. A separate test covers how a host
 * application's name is expanded.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "base/Files.h"
#include "tavrin/debugger/LoadProcessDlg.h"
#include "tavrin/debugger/RunParameterPages.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/Debuggers.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using enum TLoadProcessCommand;

// Implements the loading interface beside the debugger one.
struct TLoader : TFakeDebugger, IOTADebuggerLoadProcess {
    using TFakeDebugger::TFakeDebugger;
    void LoadProcess(const TOTALoadProcess& process) override { Loaded = process; }
    TLoadProcessCommands GetSupportedLoadProcessCommands() override { return Commands; }
    // Offers three of the choices for what to do after loading, so the dialog shows three radio
    // buttons, with Run at index 2.
    TLoadProcessCommands Commands{HostApplication, Parameters, DoNotRun, RunToFirstSource, TLoadProcessCommand::Run};
    // Empty until LoadProcess is called, which lets a test tell "not loaded" from "loaded with
    // blank values".
    std::optional<TOTALoadProcess> Loaded;
};

struct LoadProcess : TDebuggerTest {
    LoadProcess() {
        // The pages are set up before any dialog opens, and the destructor takes them down before
        // the base fixture ends the debugger manager.
        InitRunParameterPages();
        DebugMgr->RegisterDebugger(Loader);
    }
    ~LoadProcess() override { DoneRunParameterPages(); }
    Ref<TLoader> Loader = New<TLoader>("loader", Log);
};

void Fill(QWidget& dialog, const char* name, std::string_view text) {
    dialog.findChild<QComboBox*>(name)->setCurrentText(ToQt(text));
}

TEST_F(LoadProcess, TheChosenDebuggerLoadsWhatWasTypedAndItIsRemembered) {
    const std::string program = Folder / "prog";
    // Creates an empty file so that the typed path names something that exists.
    WriteFile(program, "");
    std::string refusal;
    OnNextDialog([&](QWidget& dialog) {
        auto* load = dialog.findChild<QPushButton*>("OKButton");
        EXPECT_FALSE(load->isEnabled());
        Fill(dialog, "HostAppInput", program);
        EXPECT_TRUE(load->isEnabled());
        Fill(dialog, "ParamInput", "-v x");
        // The groups go by their own names, which plug-ins and key maps find them by.
        for (const auto [name, caption] :
             {std::pair{"HostAppGroupBox", "P&rocess"}, {"ParamGroupBox", "&Parameters"},
              {"CWDGroupBox", "&Working directory"}, {"SourcePathGroupBox", "&Source path"}, {"LauncherGroupBox", ""},
              {"rgAfterLoad", "After load"}}) {
            auto* group = dialog.findChild<QGroupBox*>(name);
            ASSERT_TRUE(group) << name;
            // The title is trimmed before comparing, so a caption made of blanks counts as the
            // empty one expected for LauncherGroupBox.
            EXPECT_EQ(Trim(FromQt(group->title())), caption) << name;
        }
        const auto choices = dialog.findChildren<QRadioButton*>("rbAfterLoad");
        ASSERT_EQ(choices.size(), 3);  // not to the entry point
        EXPECT_EQ(choices[2]->text(), "R&un");
        choices[2]->setChecked(true);
        ClickButton(dialog, "OKButton");
    });
    DebugMgr->RunCommands.LoadProcess();
    ASSERT_TRUE(Loader->Loaded);
    EXPECT_EQ(Loader->Loaded->ProcessName, program);
    EXPECT_EQ(Loader->Loaded->Params, "-v x");
    EXPECT_EQ(Loader->Loaded->AfterLoad, TLoadProcessAfterLoad::Run);
    EXPECT_EQ(DebugMgr->GetCurrentDebugger(), Loader);

    // Cleared so that the check after the second dialog can show that nothing was loaded this
    // time.
    Loader->Loaded.reset();
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_EQ(FromQt(dialog.findChild<QComboBox*>("ParamInput")->currentText()), "-v x");
        EXPECT_TRUE(dialog.findChildren<QRadioButton*>("rbAfterLoad")[2]->isChecked());
        Fill(dialog, "HostAppInput", "");
        AnswerNextMessage("OKButton", &refusal);
        // An empty process name is expected to leave the button disabled, so it is enabled by
        // force to reach the check made on accepting.
        dialog.findChild<QPushButton*>("OKButton")->setEnabled(true);
        ClickButton(dialog, "OKButton");
        // The refusal leaves the dialog open; without this click the command would not return.
        ClickButton(dialog, "CancelButton");
    });
    DebugMgr->RunCommands.LoadProcess();
    EXPECT_EQ(refusal, "Please specify a Process");
    EXPECT_FALSE(Loader->Loaded);
}

TEST(ExpandHostApplication, FindsTheProgramOrLeavesTheText) {
    EXPECT_EQ(ExpandHostApplication("/bin/sh"), "/bin/sh");
    EXPECT_EQ(ExpandHostApplication("no/such/program"), "no/such/program");
    // A program's name gains no extension: "tool" is not a "tool.exe" that lies beside it.
    const TTempDirectory folder;
    WriteFile(folder / "tool.exe", "");
    EXPECT_EQ(ExpandHostApplication(folder / "tool"), folder / "tool");
}

}  // namespace
}  // namespace tavrin
