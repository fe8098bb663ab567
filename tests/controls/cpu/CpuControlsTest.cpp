/*
 * Drives the dump, disassembler, register, flag and address status widgets with synthetic key,
 * mouse and wheel events, then reads back their rows, selection and scroll position. Two in-memory
 * sources take the place of a real process: one serves 256 known bytes and holds back the answer
 * to a write, the other produces two-byte instructions and counts how often it is asked. The dump
 * and disassembler fixtures build a new source and view for each test, while the other tests
 * create their widget themselves. NeedApplication has to run before the first widget is
 * constructed, because Qt widgets need an application object.
 */
#include <gmock/gmock.h>

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <map>

#include "base/Errors.h"
#include "base/Format.h"
#include "controls/cpu/AddressStatus.h"
#include "controls/cpu/DisassemblerView.h"
#include "controls/cpu/DumpView.h"
#include "controls/cpu/RegisterView.h"
#include "tests/support/Gui.h"

namespace {

using testing::ElementsAre;

/// Memory from 0x1000 to 0x1100 that takes writes only below 0x1010.
class TFakeMemory : public IMemorySource {
public:
    TFakeMemory() {
        // Each byte equals its offset, so an expected row can be worked out from its address:
        // 0x1008 holds 08, 0x1080 holds 80.
        for (size_t i = 0; i < FBytes.size(); ++i)
            FBytes[i] = static_cast<uint8_t>(i);
    }
    // Stops at the first address outside the range and leaves the rest of the buffer untouched.
    // Eight bytes from 0x10FC give 4; eight bytes from 0x0FFC give 0, although the last four of
    // them are readable.
    size_t ReadMemory(TCpuAddress address, std::span<uint8_t> buffer) override {
        size_t count = 0;
        for (; count < buffer.size() && address + count >= 0x1000 && address + count < 0x1100; ++count)
            buffer[count] = FBytes[address + count - 0x1000];
        return count;
    }
    /// Writes the first 16 bytes of its memory, and tells how many it wrote once Answer is called.
    void WriteMemory(TCpuAddress address, std::vector<uint8_t> bytes, std::function<void(size_t)> written) override {
        size_t count = 0;
        for (; count < bytes.size() && address + count >= 0x1000 && address + count < 0x1010; ++count)
            FBytes[address + count - 0x1000] = bytes[count];
        // The bytes are already stored at this point; only the report is held back. That gap lets
        // a test look at the view between the write and its completion. There is room for one
        // pending answer, so a second write before Answer replaces the first.
        FAnswer = [count, written] { written(count); };
    }
    // Empties FAnswer before running it, so the callback may start another write without losing
    // it. Needs a write since the last call: invoking an empty std::function throws.
    void Answer() { std::exchange(FAnswer, {})(); }
    std::array<uint8_t, 0x100> FBytes;
    std::function<void()> FAnswer;
};

class DumpView : public testing::Test {
protected:
    DumpView() {
        view.resize(400, 200);
        view.SetSource(&memory);
    }

    // Members are built in this order and destroyed in reverse: the application exists before the
    // view, and the view goes before the memory it was given a pointer to.
    TApplication& Application = NeedApplication();
    TFakeMemory memory;
    TDumpView view{"DumpView"};
};

TEST_F(DumpView, ShowsUnreadableMemoryAsZerosAndFollowsTheViewType) {
    // Row 0 covers 0x0FF8 to 0x0FFF, where nothing can be read, and row 1 starts on the first
    // readable byte. The failed row must not spoil the one after it.
    view.SetTopOffset(0x0FF8);
    EXPECT_EQ(view.RowText(0), "00000FF8 00 00 00 00 00 00 00 00  ........");
    EXPECT_EQ(view.RowText(1), "00001000 00 01 02 03 04 05 06 07  ........");
    view.SetViewType(TViewType::DWords);
    EXPECT_EQ(view.BytesPerRow(), 8u);
    // The same eight bytes grouped in fours, lowest address as the least significant byte: 00 01
    // 02 03 becomes 03020100. The text column is gone in this view type.
    EXPECT_EQ(view.RowText(1), "00001000 03020100 07060504");
}

TEST_F(DumpView, APartlyWrittenValueShowsWhatWentInOnceWrittenAndReportsTheFailure) {
    view.SetTopOffset(0x1008);
    // Four bytes from 0x100E cross the write limit at 0x1010: AA and BB go in, CC and DD do not.
    // The fake reports 2 of 4.
    view.SetSelectedOffset(0x100E);
    const std::vector<uint8_t> value = {0xAA, 0xBB, 0xCC, 0xDD};
    int changes = 0;
    std::vector<std::string> failures;
    const auto changed = [&] { ++changes; };
    const auto failed = [&](const std::string& why) { failures.push_back(why); };
    view.WriteAtSelection(value, changed, failed);
    // Until the memory has taken them the view shows what it read before, and nobody hears of a change.
    EXPECT_EQ(view.RowText(0), "00001008 08 09 0A 0B 0C 0D 0E 0F  ........");
    EXPECT_EQ(changes, 0);
    // The selection moves on meanwhile: the failure names the address that was written.
    view.SetSelectedOffset(0x1009);
    memory.Answer();
    // A partial write counts as both a change and a failure, so both callbacks run, and the row is
    // read again to show AA BB.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(failures, std::vector<std::string>{"Memory at address $100E cannot be changed"});
    EXPECT_EQ(view.RowText(0), "00001008 08 09 0A 0B 0C 0D AA BB  ........");
    // Here no byte is accepted, so only the failure is reported and the change count stays at 1.
    view.SetSelectedOffset(0x1080);
    view.WriteAtSelection(value, changed, failed);
    memory.Answer();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(failures.back(), "Memory at address $1080 cannot be changed");
    view.SetSelectedOffset(0x1000);
    // Both callbacks may be left out. All four bytes fit below 0x1010, which puts 0xDD at offset
    // 3.
    view.WriteAtSelection(value);
    memory.Answer();
    EXPECT_EQ(memory.FBytes[3], 0xDD);
}

TEST_F(DumpView, KeysStartChangesAndMoveTheSelection) {
    view.SetSelectedOffset(0x1000);
    std::vector<std::string> requests;
    view.OnChangeRequest.Add([&](const std::string& text) { requests.push_back(text); });
    QTest::keyClick(&view, Qt::Key_5);
    QTest::keyClick(&view, Qt::Key_F2);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Escape);
    // A typed digit opens the change with that digit as its text, F2 opens it with empty text, and
    // Backspace and Escape ask for nothing.
    EXPECT_THAT(requests, ElementsAre("5", ""));
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Right);
    // Down adds a row of 8 bytes and Right adds one: 0x1000 + 8 + 1 = 0x1009.
    EXPECT_EQ(view.SelectedOffset(), 0x1009u);

    // Higher addresses above: the wheel turned down goes to lower ones.
    view.SetDescending(true);
    view.SetTopOffset(0x1080);
    // An angle delta of -120 is one wheel notch downwards. The event goes to the viewport, because
    // that is where a QAbstractScrollArea takes its wheel input. With descending rows the top
    // moves from 0x1080 to 0x1078.
    QWheelEvent wheel(QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_EQ(view.TopOffset(), 0x1078u);
    EXPECT_EQ(view.RowAddresses()[1], 0x1070u);
}

/// Instructions two bytes long from 0x400000; the line at 0x400004 starts source line 12 of "/src/main.pas"; a
/// label at 0x400008.
class TFakeCode : public IDisassemblySource {
public:
    std::string Disassemble(TCpuAddress& address) override {
        // Counts every decode, so a test can tell whether lines came from the view's cache or were
        // asked for again.
        ++Decoded;
        // The contains check keeps operator[] from adding an empty entry to Patched for each
        // address that is merely looked at.
        const std::string text = Format("%.8x nop%s", address, Patched.contains(address) ? Patched[address] : "");
        address += 2;
        return text;
    }
    TCpuAddress NextAddress(TCpuAddress address) override { return address + 2; }
    // Yields 0 when there is no instruction before the address, as for 0x400000.
    TCpuAddress PrevAddress(TCpuAddress address) override { return address >= 0x400002 ? address - 2 : 0; }
    std::optional<std::string> Label(TCpuAddress address) override {
        return address == 0x400008 ? std::optional<std::string>("main") : std::nullopt;
    }
    std::optional<TCPUSourceLine> FindSourceLine(TCpuAddress address) override {
        if (address < 0x400004)
            return {};
        // Every address from 0x400004 on maps to the same source line, whose start is given as
        // 0x400004. The view can therefore show the source text once, above 0x400004, and not
        // again above 0x400006.
        return TCPUSourceLine{0x400004, 0, MakeCPUSourcePos(1, 12, 1)};
    }
    std::string FileName(const TCPUSourcePos&) override { return "/src/main.pas"; }
    std::optional<std::string> SourceText(const TCPUSourcePos&) override { return "x := 1;"; }

    int Decoded = 0;
    std::map<TCpuAddress, std::string> Patched;
};

/// Makes room for exactly that many lines.
void SizeForRows(QAbstractScrollArea& view, int rows) {
    // The frame takes its width at the top and at the bottom, hence twice. The count holds only
    // while no horizontal scroll bar takes height from the viewport.
    view.resize(400, rows * view.fontMetrics().height() + 2 * view.frameWidth());
}

class DisassemblerView : public testing::Test {
protected:
    /// Room for that many lines, with or without source.
    void Show(int rows, bool mixedSource) {
        SizeForRows(view, rows);
        view.SetMixedSource(mixedSource);
        view.SetSource(&code);
    }

    TApplication& Application = NeedApplication();
    TFakeCode code;
    TDisassemblerView view{"DisassemblerView1"};
};

std::vector<std::string> Texts(const TDisassemblerView& view) {
    std::vector<std::string> texts;
    for (const TDisassemblyLine& line : view.Lines())
        texts.push_back(line.Text);
    return texts;
}

TEST_F(DisassemblerView, MixesSourceAndLabelsIntoTheInstructions) {
    Show(6, true);
    view.SetTopAddress(0x400002);
    // Source lines and labels use up rows like instructions do: four instructions, one source line
    // and one label fill the six. Without source the freed row goes to one more instruction, and
    // the label stays.
    EXPECT_THAT(Texts(view), ElementsAre("00400002 nop", "main.pas.12: x := 1;", "00400004 nop", "00400006 nop",
                                         "main:", "00400008 nop"));
    view.SetMixedSource(false);
    EXPECT_THAT(Texts(view), ElementsAre("00400002 nop", "00400004 nop", "00400006 nop", "main:", "00400008 nop",
                                         "0040000A nop"));
}

TEST_F(DisassemblerView, CachesLinesUntilTheyAreInvalidated) {
    Show(4, false);
    view.SetTopAddress(0x400000);
    view.Lines();
    // Taken after Lines has filled the cache. Setting the same top address again must not decode
    // anything, so the patch made in between stays unseen until its address is invalidated.
    const int decoded = code.Decoded;
    code.Patched[0x400002] = " ; patched";
    view.SetTopAddress(0x400000);
    EXPECT_EQ(Texts(view)[1], "00400002 nop");
    EXPECT_EQ(code.Decoded, decoded);
    view.InvalidateAtAddress(0x400002, false);
    EXPECT_EQ(Texts(view)[1], "00400002 nop ; patched");
    view.SetDisableCaching(true);
    EXPECT_EQ(view.CachedLines(), 0u);
    view.Lines();
    EXPECT_EQ(view.CachedLines(), 0u);
}

TEST_F(DisassemblerView, KeysMoveTheSelectionAndSteppingScrollsOnlyWhenNeeded) {
    Show(4, false);
    std::vector<TCpuAddress> moves;
    view.OnAddressChanged.Add([&](TCpuAddress address) { moves.push_back(address); });
    view.SetSelectedAddress(0x400002);
    EXPECT_EQ(view.TopAddress(), 0x400002u);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.TopAddress(), 0x400000u);
    QTest::keyClick(&view, Qt::Key_Up);  // nothing above the first instruction
    EXPECT_EQ(view.SelectedAddress(), 0x400000u);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.GetSelectedText(), "00400000 nop\n00400002 nop\n");
    // The Up press at the first instruction leaves no entry here: only real moves of the selection
    // are announced.
    EXPECT_THAT(moves, ElementsAre(0x400002, 0x400000, 0x400002));

    // The four rows are 0x400000 to 0x400006. 0x400004 is the third of them, so the view stays
    // put; the step also drops the range that Shift+Down had selected.
    view.SteppingSetSelectedAddress(0x400004);
    EXPECT_EQ(view.TopAddress(), 0x400000u);
    view.SteppingSetSelectedAddress(0x400006);  // the bottom line: it comes to the top
    EXPECT_EQ(view.TopAddress(), 0x400006u);
    EXPECT_EQ(view.GetSelectedText(), "00400006 nop\n");
}

TEST_F(DisassemblerView, GutterClicksSelectTheLineFirst) {
    Show(4, false);
    view.SetTopAddress(0x400000);
    view.show();
    std::vector<TCpuAddress> clicked;
    // The handler records the selection at the moment of the event, which proves that the clicked
    // line is selected before the event is raised.
    view.OnGutterClicked.Add([&](Qt::MouseButton, Qt::KeyboardModifiers) { clicked.push_back(view.SelectedAddress()); });
    const int row = view.fontMetrics().height();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, row + row / 2));
    // At x = 200 the click lands in the text, not the gutter: it selects row 0 but raises no
    // gutter event, so clicked keeps its single entry.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(200, row / 2));
    EXPECT_THAT(clicked, ElementsAre(0x400002));
    EXPECT_EQ(view.SelectedAddress(), 0x400000u);
}

TEST_F(DisassemblerView, ScrollsSidewaysOverTheWidestLineWhileTheGutterStays) {
    // Patched before the view first decodes the line; a later change would stay hidden behind the
    // cached text.
    code.Patched[0x400002] = " ; a comment far wider than the view leaves room for";
    Show(4, false);
    view.resize(200, view.height());
    view.SetTopAddress(0x400000);
    view.show();
    QApplication::processEvents();
    QScrollBar& bar = *view.horizontalScrollBar();
    EXPECT_TRUE(bar.isVisible());
    // Only the text scrolls, so the room for it is the viewport less the gutter, and the bar
    // covers whatever part of the widest line exceeds that.
    EXPECT_EQ(bar.maximum(), view.TextExtent() - (view.viewport()->width() - view.GutterWidth()));
    EXPECT_GT(view.TextExtent(), view.fontMetrics().horizontalAdvance("00400002 nop ; a comment far wider"));

    // The bar covers the bottom line: a step onto it scrolls, and a gutter click still hits the line it is beside.
    view.SetSelectedAddress(0x400000);
    view.SteppingSetSelectedAddress(0x400004);
    EXPECT_EQ(view.TopAddress(), 0x400004u);
    view.SetTopAddress(0x400000);
    bar.setValue(bar.maximum());
    std::vector<TCpuAddress> clicked;
    view.OnGutterClicked.Add([&](Qt::MouseButton, Qt::KeyboardModifiers) { clicked.push_back(view.SelectedAddress()); });
    const int row = view.fontMetrics().height();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, row + row / 2));
    EXPECT_THAT(clicked, ElementsAre(0x400002));

    // Once the wide line is off the screen, or the view is wide enough, nothing is left to scroll.
    view.SetTopAddress(0x400004);
    QApplication::processEvents();
    EXPECT_EQ(bar.maximum(), 0);
    view.SetTopAddress(0x400000);
    // Exactly the gutter, the widest line and both frame edges: the smallest width at which the
    // bar has nothing left to do.
    view.resize(view.GutterWidth() + view.TextExtent() + 2 * view.frameWidth(), view.height());
    QApplication::processEvents();
    EXPECT_EQ(bar.maximum(), 0);
    EXPECT_FALSE(bar.isVisible());
}

TEST(RegisterView, ScrollsToTheSelectedRegisterWhenTooShortForAll) {
    NeedApplication();
    TRegisterView view("RegisterView");
    const int row = view.fontMetrics().height();
    view.resize(300, 2 + 5 * row);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.ShownRowCount(), 5u);
    // The bar counts in rows: its maximum is the first row at which the last five registers fill
    // the view.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), static_cast<int>(RegisterCount) - 5);
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());

    view.SetSelectedRegister(TRegister::R15);
    EXPECT_EQ(view.FirstRow(), RegisterCount - 5);
    // RowAt gives the index in the whole list, not the position on screen: the fifth shown row is
    // FirstRow + 4, which is R15.
    EXPECT_EQ(view.RowAt(QPoint(10, 2 + 4 * row + row / 2)), static_cast<int>(TRegister::R15));
    // The shown rows are R11 to R15. Four presses stay inside them, and the fifth reaches R10 and
    // scrolls by just one row.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.GetSelectedRegister(), TRegister::R10);
    EXPECT_EQ(view.FirstRow(), static_cast<size_t>(TRegister::R10));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, 2 + row + row / 2));
    EXPECT_EQ(view.GetSelectedRegister(), TRegister::R11);

    // Hidden registers take no rows: with nine gone the rest fit.
    for (TRegister reg : {TRegister::Rip, TRegister::Efl, TRegister::Cs, TRegister::Ds, TRegister::Ss, TRegister::Es,
                          TRegister::Fs, TRegister::Gs, TRegister::R8, TRegister::R9, TRegister::R10, TRegister::R11,
                          TRegister::R12, TRegister::R13, TRegister::R14, TRegister::R15, TRegister::Rsp, TRegister::Rbp,
                          TRegister::Rdi})
        view.SetVisibleReg(reg, false);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    // The view was scrolled down to R10 before, so hiding rows must also pull the scroll position
    // back to the start.
    EXPECT_EQ(view.FirstRow(), 0u);
}

TEST(FlagsView, ScrollsToTheSelectedFlagAndMapsPointsToScrolledRows) {
    NeedApplication();
    TFlagsView view("FlagsView");
    view.SetRowHeight(view.fontMetrics().height());
    const int row = view.RowHeight();
    view.resize(80, 2 + 6 * row);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), static_cast<int>(FlagDescriptors.size()) - 6);
    // As many presses as there are flags reach the last one from any starting row, and a press
    // beyond it must not wrap round.
    for (size_t i = 0; i < FlagDescriptors.size(); ++i)
        QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.LineText(view.GetSelectedFlag()), "ID 0");
    EXPECT_EQ(view.FirstRow(), FlagDescriptors.size() - 6);
    EXPECT_EQ(view.RowAt(QPoint(5, 2 + row / 2)), static_cast<int>(FlagDescriptors.size()) - 6);
    // The rows start 2 pixels down, so y = 1 lies above the first one and gives -1 even though the
    // list is scrolled.
    EXPECT_EQ(view.RowAt(QPoint(5, 1)), -1);
    EXPECT_EQ(view.RowAt(QPoint(5, 2 + 6 * row + 1)), -1);  // below the last row
}

TEST(RegisterView, TypingStartsAChangeButNavigationDoesNot) {
    NeedApplication();
    TRegisterView view("RegisterView");
    std::vector<std::string> requests;
    view.OnChangeRequest.Add([&](const std::string& text) { requests.push_back(text); });
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_5);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_THAT(requests, ElementsAre("5"));
    EXPECT_EQ(view.GetSelectedRegister(), TRegister::Rbx);
    view.SetVisibleReg(TRegister::Rbx, false);
    // Hiding the selected register hands the selection to a visible one, here Rax. Down from there
    // passes over the hidden Rbx to Rcx.
    EXPECT_EQ(view.GetSelectedRegister(), TRegister::Rax);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.GetSelectedRegister(), TRegister::Rcx);
}

TEST(AddressStatus, ShowsTheThreadAndTheOperand) {
    TAddressStatusData data;
    data.ThreadId = 4711;
    EXPECT_EQ(AddressStatusText(data), "Thread #4711");
    data.ShowEffective = true;
    data.Effective = 0x7FFF00001000;
    data.Indirect = 0x2A;
    // The effective address does not fit in 32 bits and gets 16 digits, while the operand 0x2A is
    // padded to 8. If the operand cannot be read, question marks take the place of its digits.
    EXPECT_EQ(AddressStatusText(data), "Thread #4711  00007FFF00001000 = 0000002A");
    data.IndirectError = true;
    EXPECT_EQ(AddressStatusText(data), "Thread #4711  00007FFF00001000 = ????????");
    data.ShowEffective = false;
    data.ShowTarget = true;
    data.Target = 0x401000;
    EXPECT_EQ(AddressStatusText(data), "Thread #4711  -> 00401000");
    data.ShowAnyThing = false;
    // ShowAnyThing overrules the other settings: even the thread number goes, although ShowTarget
    // is still on.
    EXPECT_EQ(AddressStatusText(data), "");
}

// While the program runs a step the line has nothing to say: it stays in its place, empty, so that the instructions
// below it do not move down and up again with each step.
TEST(AddressStatus, KeepsItsPlaceWhileItHasNothingToShow) {
    NeedApplication();
    QWidget pane;
    auto* status = new TAddressStatus("AddressStatus");
    auto* below = new QWidget;
    below->setMinimumHeight(100);
    // The layout gives both widgets to pane as children, so pane deletes them and the test must
    // not.
    auto* layout = new QVBoxLayout(&pane);
    layout->addWidget(status);
    layout->addWidget(below);
    status->Data().ThreadId = 4711;
    status->Changed();
    pane.show();
    const int top = below->geometry().top();
    // Shows that the status line really takes up height. With a top of 0 the comparisons below
    // would prove nothing.
    ASSERT_GT(top, 0);

    status->Data().ShowAnyThing = false;
    status->Changed();
    // Carries out any pending relayout at once, so a status line that gave up its place would
    // already have moved the widget below it.
    pane.layout()->activate();
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->Text(), "");
    EXPECT_EQ(below->geometry().top(), top) << "the instructions stay where they were";

    status->Data().ShowAnyThing = true;
    status->Changed();
    pane.layout()->activate();
    EXPECT_EQ(status->Text(), "Thread #4711");
    EXPECT_EQ(below->geometry().top(), top);
}

}  // namespace
