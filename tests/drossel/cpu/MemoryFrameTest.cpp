/*
 * Exercises the dump and stack panes on the memory of a scripted process: how rows are read, how
 * typed values are written, and how addresses and the stack pointer are followed. One fixture
 * template serves all the pane kinds; its Show stops the program, sets the stack pointer and only
 * then connects and shows the pane. Tests alter memory or registers directly in the process, let
 * the pane read or update, and compare its rows and selection, or the process memory itself, with
 * what is expected.
 */
#include <QComboBox>
#include "tests/drossel/cpu/CpuPanes.h"

#include "drossel/cpu/DumpFrame.h"
#include "drossel/cpu/StackFrame.h"
#include "tests/support/Gui.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace drossel::test {
namespace {

constexpr uint64_t Data = 0x500000, Stack = 0x7fff0000;

/// A dump pane whose process takes only the first `Writable` bytes of a write.
class TPartialDumpFrame : public TDumpViewFrame {
public:
    // Cuts the write short and passes the callback on, so the pane hears the outcome of the
    // shortened write. With Writable at 1, the bytes 42 and 7 become just 42. The minimum keeps
    // resize from padding a shorter write with zeros.
    void WriteMemory(TCpuAddress address, std::vector<uint8_t> bytes, std::function<void(size_t)> written) override {
        bytes.resize(std::min(bytes.size(), Writable));
        TDumpViewFrame::WriteMemory(address, std::move(bytes), std::move(written));
    }
    size_t Writable = 1;
};

// T is the pane under test. The base class depends on it, so inherited members are reached through
// this-> or through the using declarations below.
template <class T>
struct TMemoryPaneTest : TCpuPaneTest<T> {
    using TCpuPaneTest<T>::Pane;
    using TCpuPaneTest<T>::Proc;

    /// Starts the program, and the pane follows the debugger manager's events.
    T& Show(uint64_t stackPointer = Stack) {
        this->Start();
        if (this->State() != TOTAProcessState::Stopped) {
            this->Debugger->Pause();
            this->Kernel.Session->Queue.push_back([this] { Proc().StopThread(1, vorn::stop::Plain, this->Entry); });
            this->Pump();
        }
        // Set before the pane is connected and shown, because a stack pane selects the stack
        // pointer at its first update.
        this->Thread().Registers[vorn::TRegister::RSP] = stackPointer;
        ConnectCpuPane(Pane);
        Pane.resize(400, 300);
        Pane.show();
        Pane.EditViewShown();
        return Pane;
    }
    // Writes straight into the process and raises no memory event, so a pane has to read again to
    // show the bytes. Addresses that were never poked stay unreadable.
    void Poke(uint64_t address, std::vector<uint8_t> bytes) {
        for (size_t i = 0; i < bytes.size(); ++i)
            Proc().Memory[address + i] = bytes[i];
    }
    // Bytes that the process lacks come back as 0xEE. They are looked up with contains first,
    // since indexing would create them and make them readable.
    std::vector<uint8_t> Peek(uint64_t address, size_t size) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(Proc().Memory.contains(address + i) ? Proc().Memory[address + i] : 0xEE);
        return bytes;
    }
    /// Types the value into the Change dialog; the message that follows, if any, is kept.
    void ChangeTo(std::string_view text, std::string* message) {
        // Registered before the menu item is triggered, so that it is in place when the dialog
        // opens. It captures the arguments by reference and so has to run before ChangeTo returns.
        OnNextDialog([&](QWidget& dialog) {
            dialog.findChild<QComboBox*>("LineInput")->setEditText(ToQt(text));
            // The message comes up in response to the OK click, so its answer is prepared first.
            // With a null `message`, none is expected.
            if (message)
                AnswerNextMessage("OKButton", message);
            ClickButton(dialog, "OKButton");
        });
        FindMenuItem(&Pane.DumpPopupMenu(), "DumpChange")->trigger();
    }
    int MemoryChanges() const { return FMemoryChanges; }

    TMemoryPaneTest() {
        tavrin::DebugMgr->EvProcessMemoryChanged.Add([this] { ++FMemoryChanges; });
    }

private:
    // Counts the memory events since the fixture was built; writes made through Poke do not add to
    // it.
    int FMemoryChanges = 0;
};

using TDumpPaneTest = TMemoryPaneTest<TDumpViewFrame>;
using TPartialDumpPaneTest = TMemoryPaneTest<TPartialDumpFrame>;
using TStackPaneTest = TMemoryPaneTest<TStackViewFrame>;

TEST_F(TDumpPaneTest, StartsAboveTheProgramAndShowsUnreadableMemoryAsZeros) {
    EXPECT_EQ(Pane.DumpView().TopOffset(), TDumpViewFrame::InitialTopOffset);
    Show();
    Poke(Data, {0x41, 0x42, 0x43});
    Pane.DumpView().SetTopOffset(Data);
    // Three bytes were poked; the other five of the row do not exist in the process and show as 00
    // and as dots.
    EXPECT_EQ(Pane.DumpView().RowText(0), "00500000 41 42 43 00 00 00 00 00  ABC.....");

    Debugger->Run();
    Pump();
    EXPECT_TRUE(Pane.Disabled()) << "a running process cannot be read";
    std::array<uint8_t, 3> buffer{};
    EXPECT_EQ(Pane.ReadMemory(Data, buffer), 0u);
}

TEST_F(TDumpPaneTest, MemoryThatCannotBeReadIsAnAnswerNotAnError) {
    Show();
    Poke(Data, {0x41, 0x42, 0x43});
    TCpuDebugger* cpu = CpuDebuggerOf(Debugger.Get());
    TProcess& process = *Debugger->ProcessList().Current();
    // What can be read from the start, or nothing; never an exception, since a pane asks for every row it shows.
    EXPECT_EQ(cpu->ReadMemory(Data, 8), (std::vector<uint8_t>{0x41, 0x42, 0x43}));
    // Two bytes from Data + 1 are the poked 0x42 and 0x43. A request for no bytes gives no value
    // at all, just as unreadable memory does.
    EXPECT_EQ(process.Memory().Readable(Data + 1, 2), "BC");
    EXPECT_EQ(process.Memory().Readable(Data + 0x1000, 8), std::nullopt);
    EXPECT_EQ(process.Memory().Readable(Data, 0), std::nullopt);
    EXPECT_TRUE(cpu->ReadMemory(Data + 0x1000, 8).empty());
    // A plug-in reading the same memory still hears why it failed.
    EXPECT_THROW(process.ReadProcessMemory(Data + 0x1000, 8), std::exception);

    // Nothing is readable in this row, yet it is drawn in full, looking the same as memory that
    // holds zeros.
    Pane.DumpView().SetTopOffset(Data + 0x1000);
    EXPECT_EQ(Pane.DumpView().RowText(0), "00501000 00 00 00 00 00 00 00 00  ........");
}

TEST_F(TDumpPaneTest, RowsThatWaitedForOneAnswerAreReadOnceWhenItComes) {
    Show();
    Poke(Data, {0x41, 0x42, 0x43});
    // From here reads go unanswered and each visible row leaves a waiter behind.
    Proc().MemoryLater = true;
    Pane.DumpView().SetTopOffset(Data);
    const size_t rows = Pane.DumpView().RowAddresses().size();
    ASSERT_GT(rows, 2u);
    EXPECT_EQ(Pane.DumpView().RowText(0), "00500000 00 00 00 00 00 00 00 00  ........") << "unread until it comes";
    EXPECT_EQ(Proc().MemoryWaiters.size(), rows);

    // Switched off before the waiters run, or the rows would be put off once more.
    Proc().MemoryLater = false;
    const int reads = Proc().MemoryReads;
    // The exchange empties the list first, so a waiter that adds another cannot disturb the loop.
    for (const auto& ready : std::exchange(Proc().MemoryWaiters, {}))
        ready();
    EXPECT_EQ(Pane.DumpView().RowText(0), "00500000 41 42 43 00 00 00 00 00  ABC.....");
    // With ten rows, for example, this allows ten reads, where reading every row for each waiter
    // would take a hundred.
    EXPECT_EQ(Proc().MemoryReads - reads, static_cast<int>(rows)) << "each row once, not once for every row";
}

TEST_F(TDumpPaneTest, AChangedValueGoesIntoMemoryAndTheOtherPanesReadAgain) {
    Show();
    // Each part of the typed text is evaluated by itself: $2A gives 42 and 7 gives 7. They replace
    // the bytes 1 and 2, and the 3 after them stays.
    Kernel.Session->Answers["$2A"] = {0, "42"};
    Kernel.Session->Answers["7"] = {0, "7"};
    Poke(Data, {1, 2, 3});
    Pane.DumpView().SetSelectedOffset(Data);
    ChangeTo("$2A 7", nullptr);
    EXPECT_EQ(Peek(Data, 3), (std::vector<uint8_t>{42, 7, 3}));
    // One event for the whole value, not one for each byte.
    EXPECT_EQ(MemoryChanges(), 1);
    EXPECT_TRUE(Pane.DumpView().GetSelectedData().starts_with("00500000 2A 07 03"))
        << Pane.DumpView().GetSelectedData();
}

TEST_F(TPartialDumpPaneTest, APartlyWrittenValueShowsWhatMemoryHoldsAndReportsTheFailure) {
    Show();
    Kernel.Session->Answers["$2A"] = {0, "42"};
    Kernel.Session->Answers["7"] = {0, "7"};
    Poke(Data, {1, 2, 3});
    Pane.DumpView().SetSelectedOffset(Data);
    std::string message;
    ChangeTo("$2A 7", &message);
    // The address named is where the write began, not 0x500001, where the first byte was refused.
    EXPECT_EQ(message, "Memory at address $500000 cannot be changed");
    EXPECT_EQ(Peek(Data, 3), (std::vector<uint8_t>{42, 2, 3}));
    EXPECT_TRUE(Pane.DumpView().GetSelectedData().starts_with("00500000 2A 02 03")) << "the written byte shows";
    EXPECT_EQ(MemoryChanges(), 1) << "the other panes read the byte that went in";

    // Now not even one byte goes in, so the count below stays at the 1 from the partial write.
    Pane.Writable = 0;
    message.clear();
    ChangeTo("7", &message);
    EXPECT_EQ(message, "Memory at address $500000 cannot be changed");
    EXPECT_EQ(MemoryChanges(), 1) << "nothing changed";
}

TEST_F(TDumpPaneTest, FollowsTheStoredAddressAndPreviousReturns) {
    Show();
    // The lowest byte comes first, so these eight bytes hold the address 0x600010.
    Poke(Data, {0x10, 0x00, 0x60, 0, 0, 0, 0, 0});
    Pane.DumpView().SetSelectedOffset(Data);
    Pane.FollowData(Data);
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), 0x600010u);
    EXPECT_EQ(Pane.DumpView().TopOffset(), 0x600010u);
    Pane.DumpPrevious();
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), Data);
    // Going back also remembers the place it left, so a second call returns to 0x600010.
    Pane.DumpPrevious();
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), 0x600010u);

    Pane.FollowData(0x900000);  // nothing stored there
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), 0x600010u);
}

TEST_F(TStackPaneTest, SelectsTheStackPointerAtItsFirstUpdateAndAtEachStop) {
    Show();
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), Stack);
    Pane.DumpView().SetSelectedOffset(Stack + 64);
    Pane.InternalUpdate(false);
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), Stack + 64) << "only the first update follows unasked";
    // Unlike the plain update above, this goes to the stack pointer on request and keeps the
    // abandoned offset as the previous one.
    Pane.StackOrigin();
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), Stack);
    EXPECT_EQ(Pane.DumpView().PreviousOffset(), Stack + 64);

    // Read lowest byte first this is 0x7fff0008, which is Stack + 8.
    Poke(Stack, {0x08, 0x00, 0xff, 0x7f, 0, 0, 0, 0});
    Pane.FollowStack(Stack);
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), Stack + 8);
}

// As when a register that moves where the program stands is changed in Evaluate/Modify while the CPU view is hidden.
TEST_F(TStackPaneTest, ARegisterChangeThatMovesTheExecutionPointWhileHiddenIsFollowedOnceShownAgain) {
    Show();
    ASSERT_EQ(Pane.DumpView().SelectedOffset(), Stack);
    Pane.EditViewHidden();
    Thread().Registers[vorn::TRegister::RSP] = Stack - 0x40;
    // The hidden pane gets this event without moving, so the need to follow the stack pointer has
    // to last until it is shown again.
    tavrin::DebugMgr->ProcessMemoryChanged(true);
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), Stack) << "a hidden pane reads nothing";
    Pane.EditViewShown();
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), Stack - 0x40);
}

TEST_F(TStackPaneTest, TheStackPointerComesIntoViewAsTheLowestRowUnderWhatWasPushed) {
    Show();
    const auto rows = [&] { return Pane.DumpView().RowAddresses(); };
    // At least three rows are needed for Stack + 16, used below, to be in view already.
    ASSERT_GT(rows().size(), 2u);
    EXPECT_EQ(rows().back(), Stack) << "the first show";
    // Addresses fall by 8 from row to row down the pane. With ten rows the top one is Stack + 72.
    EXPECT_EQ(rows().front(), Stack + 8 * (rows().size() - 1));

    // A push or two stays in view without scrolling.
    const uint64_t top = Pane.DumpView().TopOffset();
    Thread().Registers[vorn::TRegister::RSP] = Stack + 16;
    Debugger->ProcessList().CurrentThread()->ResetContext();
    // True makes the update follow the stack pointer; with false, after the first update, the
    // selection stays put.
    Pane.InternalUpdate(true);
    EXPECT_EQ(Pane.DumpView().TopOffset(), top);
    EXPECT_EQ(Pane.DumpView().SelectedOffset(), Stack + 16);

    // Far below, as in a deep call.
    Thread().Registers[vorn::TRegister::RSP] = Stack - 0x1000;
    Debugger->ProcessList().CurrentThread()->ResetContext();
    Pane.InternalUpdate(true);
    EXPECT_EQ(rows().back(), Stack - 0x1000);
    // A taller pane gains its rows above, and the stack pointer remains the lowest.
    Pane.resize(400, 500);
    EXPECT_EQ(rows().back(), Stack - 0x1000) << "after a new height";
    Pane.DumpView().SetSelectedOffset(Stack + 0x1000);
    Pane.StackOrigin();
    EXPECT_EQ(rows().back(), Stack - 0x1000);
}

TEST_F(TStackPaneTest, EveryElementTypeFillsOneCellARow) {
    Show();
    // A cell holds 8 bytes, so the columns are 8 divided by the element size: words of 2 bytes
    // give 4. Doubles come last because the refusal below expects them to be still in place.
    const struct {
        TViewType type;
        int columns;
    } cases[] = {{TViewType::Bytes, 8},  {TViewType::Words, 4},   {TViewType::DWords, 2},
                 {TViewType::QWords, 1}, {TViewType::Singles, 2}, {TViewType::Doubles, 1}};
    for (const auto& [type, columns] : cases) {
        Pane.DumpChangeDisplayAs(type);
        EXPECT_EQ(Pane.DumpView().DataColumns(), columns) << static_cast<int>(type);
    }
    Pane.DumpChangeDisplayAs(TViewType::Extendeds);
    EXPECT_EQ(Pane.DumpView().ViewType(), TViewType::Doubles) << "a type that a cell cannot hold is refused";
    // The menu is updated first, so that the visibility of its items is current when checked.
    Pane.DumpPopupMenu().Update();
    for (const char* hidden : {"DumpExtendedsItem", "DumpMultiByteItem", "DumpUTF8Item", "DumpUnicodeItem"})
        EXPECT_FALSE(FindMenuItem(&Pane.DumpPopupMenu(), hidden)->isVisible()) << hidden;
    for (const char* shown : {"Dumpint64sItem", "DumpDoublesItem"})
        EXPECT_TRUE(FindMenuItem(&Pane.DumpPopupMenu(), shown)->isVisible()) << shown;
}

}  // namespace
}  // namespace drossel::test
