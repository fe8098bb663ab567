/*
 * Pins down the text that window messages are logged with, from the whole line to its parts:
 * message names, virtual keys, decoded parameters and small code tables. The functions under test
 * are called with plain numbers and their strings compared exactly, so spacing, letter case and
 * padding count. Most tests walk a table of cases, where a new case is one more row.
 */
#include <gtest/gtest.h>

#include "drossel/messages/WinMsg.h"

namespace drossel {
namespace {

TEST(WinMsg, ALineNamesTheWayTheWindowAndTheMessage) {
    // The first argument picks "sent" or "posted", and the handle and both parameters are padded
    // to eight hex digits, so 0xFF reads $000000ff. The second call passes the same five values as
    // one braced argument.
    EXPECT_EQ(crack_message(true, 0x000A0B2C, 0x000F, 0, 0),
              "Message sent: hwnd=$000a0b2c WM_PAINT wParam $00000000 lParam $00000000");
    EXPECT_EQ(crack_message({false, 0xFF, 0x0005, 0xABCDEF01, 0x10}),
              "Message posted: hwnd=$000000ff WM_SIZE wParam $abcdef01 lParam $00000010");
}

TEST(WinMsg, MessagesWithoutANameShowTheirNumber) {
    // From 0x0400 up, a number is shown as its distance from WM_USER: 0x0464 - 0x0400 = 0x64,
    // hence WM_USER+100. Below that, a number without a name is given in hex and decimal, as
    // 0x03FF with 1023.
    const struct {
        uint32_t Msg;
        const char* Text;
    } cases[] = {
        {0x0400, "WM_USER"},           {0x0464, "(WM_USER+100)"},   {0x03FF, "( $000003ff[1023] )"},
        {0x0025, "( $00000025[37] )"}, {0x0029, "wm_alttabactive"},  // lower case as the table has it
        {0x0286, "WM_IME_CHAR"},       {0x03E8, "WM_DDE_EXECUTE"},
    };
    for (const auto& [msg, text] : cases)
        EXPECT_EQ(MsgToStr(msg), text) << msg;
}

TEST(WinMsg, VirtualKeysAreNamedByTableLetterOrLanguage) {
    // Letters and digits have their ASCII codes as keys. Codes 0x15 and 0x19 are named by the
    // keyboard language, so 0x15 is VK_HANGUL for Korean and VK_KANA for Japanese. A key without a
    // name falls back to its character, decimal and hex value, as 0x3B does with ';' and 59.
    const struct {
        uint32_t Key;
        TKeyboardLanguage Language;
        std::string Text;
    } cases[] = {
        {'A', TKeyboardLanguage::Other, "VK_A"},
        {'7', TKeyboardLanguage::Other, "VK_7"},
        {0x0D, TKeyboardLanguage::Other, "VK_RETURN"},
        {0x14, TKeyboardLanguage::Other, "VK_CAPTIAL"},
        {0x6B, TKeyboardLanguage::Other, "VK_ADD"},
        {0x69, TKeyboardLanguage::Other, "VK_NUMPAD9"},
        {0x87, TKeyboardLanguage::Other, "VK_F24"},
        {0xE5, TKeyboardLanguage::Other, "VK_PROCESSKEY"},
        {0x15, TKeyboardLanguage::Korean, "VK_HANGUL"},
        {0x15, TKeyboardLanguage::Japanese, "VK_KANA"},
        {0x19, TKeyboardLanguage::Japanese, "VK_KANJI"},
        {0x19, TKeyboardLanguage::Korean, "VK_HANJA"},
        {0x15, TKeyboardLanguage::Other, "'\x15' 21 $00000015"},
        {0x3B, TKeyboardLanguage::Other, "';' 59 $0000003b"},
    };
    for (const auto& [key, language, text] : cases)
        EXPECT_EQ(VkToStr(key, language), text) << key;
}

TEST(WinMsg, FamiliesSpellOutTheirParameters) {
    // Many rows pack two values into one number. For key messages 0x001C0005 holds scan code 1C
    // above a repeat count of 5, and a count of 1 is not mentioned. System commands drop their low
    // four bits, so 0xF012 is read as 0xF010, a move, and 0x00200010 is the point x 16, y 32. A
    // command with a zero LParam comes from a menu or accelerator, otherwise from the window it
    // names. Menu flags add up: 0x080C is 0x0800 separator, 0x0008 checked and 0x0004 bitmap.
    const struct {
        uint32_t Msg, WParam, LParam;
        std::string Text;
    } cases[] = {
        {0x0100, 'A', 0x001E0001, "41h 65d VK_A  Scan 1E"},
        {0x0101, 0x0D, 0x001C0005, "0Dh 13d VK_RETURN  Scan 1C  Repeat(missed 5)"},
        {0x0100, 'A', 0x001E00FF, "41h 65d VK_A  Scan 1E"},  // a repeat count that reads as negative
        {0x0111, 5, 0, "Menu  00000005  5d"},
        {0x0111, 0x00010007, 0, "Accelerator  00000007h  7d"},
        {0x0111, 0x03000009, 0x1234, "Notify   from hwnd 00001234  id 9"},
        {0x0112, 0xF012, 0x00200010, "move cmd requested (16,32)"},
        {0x0112, 0xF150, 0xABC, "hotkey cmd to hwnd 00000ABC"},
        {0x0112, 0xF1F0, 0xFFFFFFFF, "unknown cmd requested (-1,-1)"},
        {0x0006, 0x00010002, 0x77, "mouse activate minimized hwnd 00000077"},
        {0x0006, 0, 0x77, " deactivate  hwnd 00000077"},
        {0x001C, 1, 0x42, "activate task 00000042"},
        {0x0019, 0x11, 0x22, "unknown ctlcolor_type hwnd 00000022 hdc 00000011"},
        {0x0133, 0x11, 0x22, "edit hwnd 00000022 hdc 00000011"},
        {0x0138, 0x11, 0x22, "static hwnd 00000022 hdc 00000011"},
        {0x0121, 2, 0x9, "menu displayed hwnd 00000009"},
        {0x0121, 7, 0x9, "unknown MSGF_???? displayed hwnd 00000009"},
        {0x0110, 0x5, 0x00030004, "Focus to hwnd 00000005  Param 00000003:00000004"},
        {0x0117, 0x8, 0x00010002, "system hmenu 00000008  index 2"},
        {0x0120, 'x', 0x10, "'x' unknown menu 00000010"},
        {0x0120, 0x00100078, 0x10, "'x' popup menu 00000010"},
        {0x011F, 0x080C0003, 0x44, "Item id 00000003 Bitmap Checked Separator  Menu 00000044"},
        {0x011F, 0xFFFF0000, 0, "Popup menu 00000000  Menu 00000000"},  // closing the menu: every flag
        {0x0021, 0x5, 0x02010001, "WM_LBUTTONDOWN in Client  hwnd 00000005"},
        {0x0020, 0x5, 0x02000014, "MouseMove in unknown hwnd 00000005"},
        {0x0020, 0x5, 0x00210012, "WM_MOUSEACTIVATE in Border hwnd 00000005"},
        {0x0201, 0x9, 0x00140010, "(16-20) Control LeftButton "},
        {0x0086, 1, 0, "activated"},
        {0x0085, 0xAB, 0, "update region  000000AB"},
        {0x0210, 0x00070001, 0x99, "Child hwnd 0x00000099 id 7  create"},
        {0x0210, 0x0204, 0x00050006, "Point (6,5) RButtonDown"},
        {0x0048, 2, 0, "system resuming normally"},
        {0x0048, 9, 0, "system in unknown state"},
        {0x0305, 13, 0, "format 13"},
        {0x0018, 0, 0, "hide"},
        {0x002A, 1, 0x03, "job-status flag 1 with 3 jobs remaining"},
        {0x0113, 4, 0x401000, "id 4 lpfn 00401000"},
        {0x030D, 1, 2, "Removing hwnd 00000001 Next hwnd 00000002"},
        {0x0233, 0x33, 0, "drop handle 00000033"},
        {0x0041, 8, 0, "compacting ratio  8"},
        {0x0116, 0x66, 0, "hmenu 00000066"},
        {0x0286, 0x0041, 0x001E0001, "ch1 41h 65d  ch2 00h 0d  'A'  Scan 1E"},
        // Families whose parameters are not spelled out, and messages of no family, give the two numbers.
        {0x0005, 0x1, 0x00C80190, "wParam $00000001 lParam $00c80190"},
        {0x0102, 'a', 1, "wParam $00000061 lParam $00000001"},
        {0x0500, 0, 0, "wParam $00000000 lParam $00000000"},
    };
    // The message and WParam are printed in hex on a failure, so that the row can be found by the
    // way it is written above.
    for (const auto& [msg, wParam, lParam, text] : cases)
        EXPECT_EQ(MessageParamsText(msg, wParam, lParam), text) << std::hex << msg << " " << wParam;
}

// The values sit at the edges of the tables: hit code 18 still has a name and 19 has none, and a
// negative control colour must answer as unknown. 0xF06F is masked to 0xF060 before the look-up,
// hence "close".
TEST(WinMsg, SmallTablesAnswerUnknownOutsideTheirRange) {
    EXPECT_EQ(HTToStr(4), "SizeMox");
    EXPECT_EQ(HTToStr(18), "Border");
    EXPECT_EQ(HTToStr(19), "unknown");
    EXPECT_EQ(CtlColorToStr(6), "static");
    EXPECT_EQ(CtlColorToStr(-1), "unknown ctlcolor_type");
    EXPECT_EQ(SCToStr(0xF06F), "close");
    EXPECT_EQ(SCToStr(0xF110), "unknown");
    EXPECT_EQ(MouseMsgToStr(0x0203), "WM_LBUTTONDBLCLK");
}

}  // namespace
}  // namespace drossel
