#include <gmock/gmock.h>

#include <QComboBox>
#include <QTest>

#include "base/Errors.h"
#include "controls/cpu/CpuPaneFrame.h"
#include "tests/support/Gui.h"
#include "ui/Actions.h"

namespace {

using testing::ElementsAre;

class TFakeDebugger : public ICpuDebugger {
public:
    std::optional<TCpuProcessState> ProcessState() const override { return State; }
    TCpuProcessType ProcessType() const override { return Type; }
    bool InstructionStepping() const override { return Stepping; }
    TGotoResult EvaluateGotoAddress(std::string_view expression) override {
        if (expression == "main")
            return {0x401000, {}};
        return {{}, "Undeclared identifier"};
    }
    TTokenValue EvaluateToken(std::string_view token) override {
        if (token == "7")
            return {{}, "7"};
        throw Exception("Undeclared identifier");
    }
    std::vector<uint8_t> ReadMemory(TCpuAddress, size_t) override { return {}; }

    std::optional<TCpuProcessState> State = TCpuProcessState::Stopped;
    TCpuProcessType Type = TCpuProcessType::Linux;
    bool Stepping = false;
};

/// Records what the base asks of a pane.
class TRecordingPane : public TBaseCPUViewFrame {
public:
    using TBaseCPUViewFrame::TBaseCPUViewFrame;
    std::vector<std::string> Log;

protected:
    void DoInternalUpdate(bool follow) override { Log.push_back(follow ? "update, follow" : "update"); }
    void DoSetDisabled(bool disabled) override { Log.push_back(disabled ? "disabled" : "enabled"); }
};

TEST(CpuPaneFrame, IsDisabledWhileTheProcessCannotBeRead) {
    NeedApplication();
    TFakeDebugger debugger;
    TRecordingPane pane("Pane");
    int captions = 0;
    pane.OnUpdateCaption = [&] { ++captions; };
    pane.CurrentDebuggerChanged(&debugger);
    EXPECT_FALSE(pane.Disabled());
    debugger.State = TCpuProcessState::Running;
    debugger.Stepping = true;
    pane.RunDebugUpdate(&debugger);  // a single step keeps the pane live
    EXPECT_FALSE(pane.Disabled());
    debugger.Stepping = false;
    pane.RunDebugUpdate(&debugger);
    EXPECT_TRUE(pane.Disabled());
    debugger.State = TCpuProcessState::Exception;
    pane.DebugUpdate(&debugger);
    EXPECT_FALSE(pane.Disabled());
    EXPECT_THAT(pane.Log, ElementsAre("update, follow", "disabled", "enabled", "update, follow"));
    EXPECT_GE(captions, 3);

    debugger.State.reset();
    pane.CurrentDebuggerChanged(&debugger);  // a debugger without a process binds nothing
    EXPECT_EQ(pane.Debugger(), nullptr);
    EXPECT_TRUE(pane.Disabled());
}

TEST(CpuPaneFrame, FollowsOnlyItsOwnDebugger) {
    NeedApplication();
    TFakeDebugger mine, other;
    TRecordingPane pane("Pane", &mine);
    int captions = 0;
    pane.OnUpdateCaption = [&] { ++captions; };
    pane.DebugUpdate(&other);
    EXPECT_TRUE(pane.Log.empty());
    EXPECT_EQ(captions, 1);
    other.Type = TCpuProcessType::Win32Managed;
    pane.ProcessCreated(&other);
    EXPECT_EQ(pane.Debugger(), &other);
    EXPECT_EQ(pane.LayoutProcType(), TCpuProcessType::Win32Managed);
}

TEST(CpuPaneFrame, OffersTheFloatingPointViewOnlyWhenAModuleHasOne) {
    NeedApplication();
    TFakeDebugger debugger;
    TRecordingPane pane("Pane", &debugger);
    pane.ViewFPUAction().Update();
    EXPECT_FALSE(pane.ViewFPUAction().isVisible());
    QWidget* asked = nullptr;
    OnCPUViewFPU = [&](QWidget& sender) { asked = &sender; };
    EXPECT_TRUE(pane.ViewFPUAction().Execute());
    EXPECT_EQ(asked, &pane);
    debugger.Type = TCpuProcessType::Win32Managed;
    pane.ViewFPUAction().Update();
    EXPECT_FALSE(pane.ViewFPUAction().isEnabled());
    OnCPUViewFPU = nullptr;
}

void Type(QWidget& dialog, const std::string& text) {
    auto* input = dialog.findChild<QComboBox*>("LineInput");
    ASSERT_NE(input, nullptr);
    input->setEditText(QString::fromStdString(text));
    ClickButton(dialog, "OKButton");
}

TEST(CpuPaneFrame, AsksForAddressesAndValuesAndReportsWhatFails) {
    NeedApplication();
    TFakeDebugger debugger;
    TRecordingPane pane("Pane", &debugger);
    std::string message;

    OnNextDialog([](QWidget& dialog) {
        AnswerNextMessage("OKButton");  // blank input keeps the dialog open
        Type(dialog, "   ");
        Type(dialog, "main");
    });
    EXPECT_EQ(pane.GetGotoAddress(), 0x401000u);
    OnNextDialog([](QWidget& dialog) { Type(dialog, "nowhere"); });
    AnswerNextMessage("OKButton", &message);
    EXPECT_EQ(pane.GetGotoAddress(), std::nullopt);
    EXPECT_EQ(message, "Unable to get address of 'nowhere'.  Undeclared identifier");
    EXPECT_EQ(pane.GetGotoAddress({}, "main"), 0x401000u);  // an expression needs no dialog

    const TParseFlags strict = {TParseFlag::NoStrings, TParseFlag::AlignmentSize, TParseFlag::NoSpaceSeparator};
    OnNextDialog([](QWidget& dialog) { Type(dialog, "7"); });
    EXPECT_THAT(pane.Change("", TViewType::DWords, strict), testing::Optional(ElementsAre(7, 0, 0, 0)));
    OnNextDialog([](QWidget& dialog) { Type(dialog, "x"); });
    AnswerNextMessage("OKButton", &message);
    EXPECT_EQ(pane.Change("", TViewType::DWords, strict), std::nullopt);
    EXPECT_EQ(message, "Undeclared identifier");
}

TEST(CpuPaneFrame, SearchesAgainForTheLastBytesFound) {
    NeedApplication();
    TFakeDebugger debugger;
    TRecordingPane pane("Pane", &debugger);
    const std::vector<uint8_t> memory = {0x07, 0x00, 0x07};  // at 0x1000
    const TMemoryReader read = [&](TCpuAddress address, size_t) {
        if (address < 0x1000 || address >= 0x1000 + memory.size())
            return std::vector<uint8_t>{};
        return std::vector<uint8_t>(memory.begin() + static_cast<long>(address - 0x1000), memory.end());
    };
    std::string message;
    AnswerNextMessage("OKButton", &message);
    EXPECT_EQ(pane.Search(0x1000, TViewType::Bytes, true, read), std::nullopt);
    EXPECT_EQ(message, "Byte not found");
    OnNextDialog([](QWidget& dialog) { Type(dialog, "7"); });
    EXPECT_EQ(pane.Search(0x1000, TViewType::Bytes, false, read), 0x1000u);
    EXPECT_EQ(pane.Search(0x1001, TViewType::Bytes, true, read), 0x1002u);
}

}  // namespace
