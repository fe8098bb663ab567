/*
 * Drives a CPU pane, its dialogs and its memory search against a fake debugger and fake memory,
 * with no real process behind them. The fake debugger holds back its answers: a question is parked
 * until the test calls Answer, so a test can check that nothing has happened before it and what
 * happens after. Dialogs and messages are met by hooks that have to be set before the step that
 * opens them. What the pane did is read back from its log, from the addresses and bytes handed to
 * callbacks, and from the message texts.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "base/Errors.h"
#include "controls/cpu/CpuPaneFrame.h"
#include "tests/support/Gui.h"
#include "ui/Actions.h"

namespace {

using testing::ElementsAre;

// Holds one question at a time: a later one replaces a question not yet answered. The tests change
// State, Type and Stepping directly, without telling the pane.
class TFakeDebugger : public ICpuDebugger {
public:
    std::optional<TCpuProcessState> ProcessState() const override { return State; }
    TCpuProcessType ProcessType() const override { return Type; }
    bool InstructionStepping() const override { return Stepping; }
    /// Answers once Answer is called.
    void EvaluateGotoAddress(std::string_view expression, std::function<void(TGotoResult)> done) override {
        // The view is copied into a string, because the text it looks at may be gone by the time
        // the answer is given.
        Pending = [expression = std::string(expression), done] {
            done(expression == "main" ? TGotoResult{0x401000, {}} : TGotoResult{{}, "Undeclared identifier"});
        };
    }
    TTokenValue EvaluateToken(std::string_view token) {
        if (token == "7")
            return {{}, "7"};
        throw Exception("Undeclared identifier");
    }
    void EvaluateTokens(std::vector<std::string> tokens, std::function<void(std::vector<TTokenAnswer>)> done) override {
        // Kept over all requests in the order asked, so a test can see which tokens reached the
        // debugger.
        Asked.insert(Asked.end(), tokens.begin(), tokens.end());
        Pending = [this, tokens, done] {
            std::vector<TTokenAnswer> answers;
            for (const auto& token : tokens) {
                // A failure becomes the answer of its own token, so one bad token does not lose
                // the answers of the others.
                try {
                    answers.push_back({.Value = EvaluateToken(token)});
                } catch (const Exception& error) {
                    answers.push_back({.Error = error.Message()});
                }
            }
            done(answers);
        };
    }
    // Pending is emptied before the old question runs, so a callback that asks again can park its
    // question without destroying the function under way. With nothing parked the call throws
    // std::bad_function_call.
    void Answer() { std::exchange(Pending, {})(); }
    std::function<void()> Pending;
    std::vector<std::string> Asked;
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
    // Binding the debugger gives the first entry, the single step none, the running process
    // "disabled", and the stop at an exception the last two.
    EXPECT_THAT(pane.Log, ElementsAre("update, follow", "disabled", "enabled", "update, follow"));
    EXPECT_GE(captions, 3);

    // An empty state means no process at all. That unbinds the debugger, while a running process
    // only disables the pane.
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
    // An update from a debugger the pane is not bound to leaves its contents alone, though the
    // caption is still refreshed once.
    pane.DebugUpdate(&other);
    EXPECT_TRUE(pane.Log.empty());
    EXPECT_EQ(captions, 1);
    // Set before the notice, as the pane takes its layout from the process type of the debugger it
    // is being bound to.
    other.Type = TCpuProcessType::Win32Managed;
    pane.ProcessCreated(&other);
    EXPECT_EQ(pane.Debugger(), &other);
    EXPECT_EQ(pane.LayoutProcType(), TCpuProcessType::Win32Managed);
}

TEST(CpuPaneFrame, OffersTheFloatingPointViewOnlyWhenAModuleHasOne) {
    NeedApplication();
    TFakeDebugger debugger;
    TRecordingPane pane("Pane", &debugger);
    // The action's state is worked out in Update, so Update has to run again after something it
    // depends on has changed and before the state is checked.
    pane.ViewFPUAction().Update();
    EXPECT_FALSE(pane.ViewFPUAction().isVisible());
    QWidget* asked = nullptr;
    // The handler does not belong to one pane, so it is told which pane asked.
    OnCPUViewFPU = [&](QWidget& sender) { asked = &sender; };
    EXPECT_TRUE(pane.ViewFPUAction().Execute());
    EXPECT_EQ(asked, &pane);
    debugger.Type = TCpuProcessType::Win32Managed;
    pane.ViewFPUAction().Update();
    EXPECT_FALSE(pane.ViewFPUAction().isEnabled());
    // The handler refers to a local variable of this test and must not outlive it.
    OnCPUViewFPU = nullptr;
}

// Plays the user in an input dialog. ASSERT_NE returns only from the function it stands in, so if
// the input is missing the dialog is left unanswered and the caller goes on.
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

    std::vector<TCpuAddress> went;
    const auto go = [&](TCpuAddress address) { went.push_back(address); };

    // The pane goes once the debugger has answered, not before.
    OnNextDialog([](QWidget& dialog) {
        // Has to be set before the blank text is confirmed, because the message opens during that
        // click.
        AnswerNextMessage("OKButton");  // blank input keeps the dialog open
        Type(dialog, "   ");
        Type(dialog, "main");
    });
    // The dialog opens and closes inside this call, so when it returns the expression is already
    // parked with the debugger.
    pane.GetGotoAddress(go);
    EXPECT_TRUE(went.empty());
    debugger.Answer();
    EXPECT_THAT(went, ElementsAre(0x401000u));
    OnNextDialog([](QWidget& dialog) { Type(dialog, "nowhere"); });
    pane.GetGotoAddress(go);
    // Set only now, because this message comes with the debugger's answer and not with the dialog.
    AnswerNextMessage("OKButton", &message);
    debugger.Answer();
    EXPECT_EQ(went.size(), 1u);
    EXPECT_EQ(message, "Unable to get address of 'nowhere'.  Undeclared identifier");
    pane.GetGotoAddress(go, {}, "main");  // an expression needs no dialog
    debugger.Answer();
    // The failed lookup added nothing, so the second entry comes from the expression passed in.
    EXPECT_THAT(went, ElementsAre(0x401000u, 0x401000u));
    {
        // A pane that has gone goes nowhere.
        auto gone = std::make_unique<TRecordingPane>("Gone", &debugger);
        gone->GetGotoAddress(go, {}, "main");
        // The question stays parked in the debugger after its pane is destroyed, so the answer
        // arrives for a pane that no longer exists. The list must stay at two entries.
        gone.reset();
        debugger.Answer();
        EXPECT_EQ(went.size(), 2u);
    }

    // A value's tokens are evaluated together, and its bytes come once they have answered.
    const TParseFlags strict = {TParseFlag::NoStrings, TParseFlag::AlignmentSize, TParseFlag::NoSpaceSeparator};
    std::vector<std::vector<uint8_t>> values;
    const auto use = [&](const std::vector<uint8_t>& bytes) { values.push_back(bytes); };
    OnNextDialog([](QWidget& dialog) { Type(dialog, "7"); });
    // With these flags the whole input is one token, a token that cannot be evaluated is an error,
    // and the result is filled up to the element size. So 7 as a double word gives 7, 0, 0, 0.
    pane.Change("", TViewType::DWords, strict, use);
    EXPECT_TRUE(values.empty());
    debugger.Answer();
    EXPECT_THAT(values, ElementsAre(ElementsAre(7, 0, 0, 0)));
    OnNextDialog([](QWidget& dialog) { Type(dialog, "x"); });
    pane.Change("", TViewType::DWords, strict, use);
    AnswerNextMessage("OKButton", &message);
    debugger.Answer();
    // Input that fails hands over no bytes, not even an empty list, so the count stays at one.
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(message, "Undeclared identifier");
    // Where text may stand for itself, a token that does not evaluate is its characters.
    OnNextDialog([](QWidget& dialog) { Type(dialog, "7 ab 7"); });
    pane.Change("", TViewType::Bytes, {}, use);
    debugger.Answer();
    // The last input has three tokens but adds only two entries: the repeated 7 is asked for once
    // and its answer is used in both places.
    EXPECT_THAT(debugger.Asked, ElementsAre("7", "x", "7", "ab"));
    EXPECT_THAT(values.back(), ElementsAre(7, 'a', 'b', 7));
}

TEST(CpuPaneFrame, SearchesAgainForTheLastBytesFound) {
    NeedApplication();
    TFakeDebugger debugger;
    TRecordingPane pane("Pane", &debugger);
    const std::vector<uint8_t> memory = {0x07, 0x00, 0x07};  // at 0x1000
    // Answers within the call and gives everything from the address to the end, whatever size was
    // asked for. An address outside the three bytes gives an empty answer.
    const TMemoryReaderLater read = [&](TCpuAddress address, size_t, auto done) {
        if (address < 0x1000 || address >= 0x1000 + memory.size())
            return done({});
        done(std::vector<uint8_t>(memory.begin() + static_cast<long>(address - 0x1000), memory.end()));
    };
    std::vector<TCpuAddress> found;
    const auto heard = [&](TCpuAddress at) { found.push_back(at); };
    std::string message;
    AnswerNextMessage("OKButton", &message);
    // The third argument asks for the last bytes found. There are none yet, so the pane reports
    // that instead of opening the input dialog.
    pane.Search(0x1000, TViewType::Bytes, true, read, heard);
    EXPECT_EQ(message, "Byte not found");
    // What is typed is evaluated without waiting; the search starts once the answer has come.
    OnNextDialog([](QWidget& dialog) { Type(dialog, "7"); });
    pane.Search(0x1000, TViewType::Bytes, false, read, heard);
    EXPECT_TRUE(found.empty());
    debugger.Answer();
    // Starts one past the first match, so the 7 at 0x1000 is passed over and the one at 0x1002 is
    // found.
    pane.Search(0x1001, TViewType::Bytes, true, read, heard);
    EXPECT_THAT(found, ElementsAre(0x1000u, 0x1002u));
    // Bytes that are not found leave the last ones found to search for again.
    OnNextDialog([](QWidget& dialog) { Type(dialog, "ab"); });
    pane.Search(0x1000, TViewType::Bytes, false, read, heard);
    AnswerNextMessage("OKButton", &message);
    debugger.Answer();
    // Had the failed bytes been kept, this would look for 0x61 0x62 and add nothing. It finds the
    // 7 at 0x1002 once more.
    pane.Search(0x1001, TViewType::Bytes, true, read, heard);
    EXPECT_THAT(found, ElementsAre(0x1000u, 0x1002u, 0x1002u));
}

/// Memory whose readings answer when the test lets them.
struct TLaterMemory {
    std::vector<uint8_t> Bytes;
    std::vector<std::pair<TCpuAddress, std::function<void()>>> Asked;

    TMemoryReaderLater Reader() {
        return [this](TCpuAddress address, size_t size, std::function<void(std::vector<uint8_t>)> done) {
            // The bytes are picked when the reading is answered, not when it is asked for. The
            // function points to this object, which therefore has to outlive its readings.
            Asked.emplace_back(address, [this, address, size, done] {
                // Both ends are held to the bytes there are, so a slice that runs past the end
                // comes back short and one that begins past it comes back empty.
                const size_t from = std::min<size_t>(address - 0x1000, Bytes.size());
                const size_t to = std::min(from + size, Bytes.size());
                done({Bytes.begin() + static_cast<long>(from), Bytes.begin() + static_cast<long>(to)});
            });
        };
    }
    // The function runs where it lies in Asked, so the next reading has to be asked for after it
    // returns: an entry added meanwhile could move the list from under it.
    void Answer(size_t index) { Asked.at(index).second(); }
};

// Gives null when no progress window is on screen. A window that exists but is hidden does not
// count.
QWidget* SearchProgress() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "CpuSearchProgress" && window->isVisible())
            return window;
    return nullptr;
}

TEST(CpuPaneFrame, ALongSearchShowsHowFarItHasComeAndCancelOrAnotherSearchGivesItUp) {
    NeedApplication();
    TFakeDebugger debugger;
    TRecordingPane pane("Pane", &debugger);
    TLaterMemory memory;
    // The only 7 is the last byte of the third slice, so the search cannot finish before it has
    // read all three.
    memory.Bytes.assign(3 * TBaseCPUViewFrame::SearchSliceSize, 0);
    memory.Bytes.back() = 7;
    std::vector<TCpuAddress> found;
    const auto heard = [&](TCpuAddress at) { found.push_back(at); };
    OnNextDialog([](QWidget& dialog) { Type(dialog, "7"); });
    pane.Search(0x1000, TViewType::Bytes, false, memory.Reader(), heard);
    debugger.Answer();
    ASSERT_EQ(memory.Asked.size(), 1u);
    EXPECT_FALSE(SearchProgress());
    // Past the first slice the window shows, and the next slice is asked for from the event loop.
    memory.Answer(0);
    ASSERT_TRUE(SearchProgress());
    ASSERT_TRUE(WaitUntil([&] { return memory.Asked.size() == 2; }));
    EXPECT_EQ(memory.Asked[1].first, 0x1000 + TBaseCPUViewFrame::SearchSliceSize);
    ClickButton(*SearchProgress(), "CancelButton");
    EXPECT_FALSE(pane.Searching());
    EXPECT_FALSE(SearchProgress());
    // The answer of a search given up is not heard.
    memory.Answer(1);
    // A next slice would be asked for from the event loop, so the events have to run before an
    // unchanged count means anything.
    QApplication::processEvents();
    EXPECT_EQ(memory.Asked.size(), 2u);
    // Nor that of one that another search took the place of; a search given up leaves nothing to search again.
    const auto typed = [&] {
        OnNextDialog([](QWidget& dialog) { Type(dialog, "7"); });
        pane.Search(0x1000, TViewType::Bytes, false, memory.Reader(), heard);
        debugger.Answer();
    };
    // The first of these asks for reading 2 and the second for reading 3. Reading 2 then belongs
    // to a search that was replaced, and only answering 3 leads on to 4 and 5.
    typed();
    typed();
    memory.Answer(2);
    QApplication::processEvents();
    EXPECT_EQ(memory.Asked.size(), 4u);
    memory.Answer(3);
    ASSERT_TRUE(WaitUntil([&] { return memory.Asked.size() == 5; }));
    memory.Answer(4);
    ASSERT_TRUE(WaitUntil([&] { return memory.Asked.size() == 6; }));
    memory.Answer(5);
    EXPECT_THAT(found, ElementsAre(0x1000 + memory.Bytes.size() - 1));
    EXPECT_FALSE(pane.Searching());
    EXPECT_FALSE(SearchProgress());
}

}  // namespace
