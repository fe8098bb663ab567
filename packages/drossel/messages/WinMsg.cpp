/*
 * Turns the raw numbers of a window message into one line of log text. A message number passes
 * through two lookups: one table gives its name, and a second maps it to a decoder function that
 * words the two parameters, with a plain hexadecimal form when no decoder fits. The decoders share
 * small helpers for splitting words, testing flag bits and formatting, and they call the public
 * name functions for keys, hit-test areas and commands. The tables are constant and calls may come
 * in any order; the only outside inputs are the process's C locale and the locale environment
 * variables, which affect how characters and some keys are shown.
 */
#include "drossel/messages/WinMsg.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <span>
#include <string_view>

#include "base/EnvironmentVariables.h"
#include "base/Utf8.h"

namespace drossel {
namespace {

/// Shown before hexadecimal numbers.
constexpr const char* HexPrefix = "$";

// A row of a lookup table. The names are string literals, so a pointer taken from a row stays
// valid for the whole run and can be handed out without copying.
struct TNamed {
    uint32_t Code;
    const char* Name;
};

// clang-format off
constexpr TNamed MessageNames[] = {
    {0x0000, "WM_NULL"}, {0x0001, "WM_CREATE"}, {0x0002, "WM_DESTROY"}, {0x0003, "WM_MOVE"}, {0x0004, "wm_sizewait"},
    {0x0005, "WM_SIZE"}, {0x0006, "WM_ACTIVATE"}, {0x0007, "WM_SETFOCUS"}, {0x0008, "WM_KILLFOCUS"},
    {0x0009, "wm_setvisible"}, {0x000A, "WM_ENABLE"}, {0x000B, "WM_SETREDRAW"}, {0x000C, "WM_SETTEXT"},
    {0x000D, "WM_GETTEXT"}, {0x000E, "WM_GETTEXTLENGTH"}, {0x000F, "WM_PAINT"}, {0x0010, "WM_CLOSE"},
    {0x0011, "WM_QUERYENDSESSION"}, {0x0012, "WM_QUIT"}, {0x0013, "WM_QUERYOPEN"}, {0x0014, "WM_ERASEBKGND"},
    {0x0015, "WM_SYSCOLORCHANGE"}, {0x0016, "WM_ENDSESSION"}, {0x0017, "WM_SYSTEMERROR"}, {0x0018, "WM_SHOWWINDOW"},
    {0x0019, "WM_CTLCOLOR"}, {0x001A, "WM_WININICHANGE"}, {0x001B, "WM_DEVMODECHANGE"}, {0x001C, "WM_ACTIVATEAPP"},
    {0x001D, "WM_FONTCHANGE"}, {0x001E, "WM_TIMECHANGE"}, {0x001F, "WM_CANCELMODE"}, {0x0020, "WM_SETCURSOR"},
    {0x0021, "WM_MOUSEACTIVATE"}, {0x0022, "WM_CHILDACTIVATE"}, {0x0023, "WM_QUEUESYNC"},
    {0x0024, "WM_GETMINMAXINFO"}, {0x0026, "WM_PAINTICON"}, {0x0027, "WM_ICONERASEBKGND"}, {0x0028, "WM_NEXTDLGCTL"},
    {0x0029, "wm_alttabactive"}, {0x002A, "WM_SPOOLERSTATUS"}, {0x002B, "WM_DRAWITEM"}, {0x002C, "WM_MEASUREITEM"},
    {0x002D, "WM_DELETEITEM"}, {0x002E, "WM_VKEYTOITEM"}, {0x002F, "WM_CHARTOITEM"}, {0x0030, "WM_SETFONT"},
    {0x0031, "WM_GETFONT"}, {0x0032, "WM_SETHOTKEY"}, {0x0033, "WM_GETHOTKEY"}, {0x0034, "wm_filesyschange"},
    {0x0035, "wm_isactiveicon"}, {0x0036, "wm_queryparkicon"}, {0x0037, "WM_QUERYDRAGICON"},
    {0x0038, "wm_querysavestate"}, {0x0039, "WM_COMPAREITEM"}, {0x0040, "wm_testing"}, {0x0041, "WM_COMPACTING"},
    {0x0042, "WM_OTHERWINDOWCREATED"}, {0x0043, "WM_OTHERWINDOWDESTROYED"}, {0x0044, "WM_COMMNOTIFY"},
    {0x0045, "WM_HOTKEYEVENT"}, {0x0046, "WM_WINDOWPOSCHANGING"}, {0x0047, "WM_WINDOWPOSCHANGED"},
    {0x0048, "WM_POWER"}, {0x004A, "WM_COPYDATA"}, {0x004B, "WM_CANCELJOURNAL"}, {0x0081, "WM_NCCREATE"},
    {0x0082, "WM_NCDESTROY"}, {0x0083, "WM_NCCALCSIZE"}, {0x0084, "WM_NCHITTEST"}, {0x0085, "WM_NCPAINT"},
    {0x0086, "WM_NCACTIVATE"}, {0x0087, "WM_GETDLGCODE"}, {0x0088, "wm_syncpaint"}, {0x0089, "wm_synctask"},
    {0x00A0, "WM_NCMOUSEMOVE"}, {0x00A1, "WM_NCLBUTTONDOWN"}, {0x00A2, "WM_NCLBUTTONUP"},
    {0x00A3, "WM_NCLBUTTONDBLCLK"}, {0x00A4, "WM_NCRBUTTONDOWN"}, {0x00A5, "WM_NCRBUTTONUP"},
    {0x00A6, "WM_NCRBUTTONDBLCLK"}, {0x00A7, "WM_NCMBUTTONDOWN"}, {0x00A8, "WM_NCMBUTTONUP"},
    {0x00A9, "WM_NCMBUTTONDBLCLK"}, {0x0100, "WM_KEYDOWN"}, {0x0101, "WM_KEYUP"}, {0x0102, "WM_CHAR"},
    {0x0103, "WM_DEADCHAR"}, {0x0104, "WM_SYSKEYDOWN"}, {0x0105, "WM_SYSKEYUP"}, {0x0106, "WM_SYSCHAR"},
    {0x0107, "WM_SYSDEADCHAR"}, {0x0286, "WM_IME_CHAR"}, {0x0290, "WM_IME_KEYDOWN"}, {0x0291, "WM_IME_KEYUP"},
    {0x010F, "WM_IME_COMPOSITION"}, {0x0284, "WM_IME_COMPOSITIONFULL"}, {0x0283, "WM_IME_CONTROL"},
    {0x010E, "WM_IME_ENDCOMPOSITION"}, {0x0282, "WM_IME_NOTIFY"}, {0x0285, "WM_IME_SELECT"},
    {0x0281, "WM_IME_SETCONTEXT"}, {0x010D, "WM_IME_STARTCOMPOSITION"}, {0x0108, "wm_yomichar"},
    {0x010A, "wm_convertrequest"}, {0x010B, "wm_convertresult"}, {0x010C, "wm_interim"}, {0x0110, "WM_INITDIALOG"},
    {0x0111, "WM_COMMAND"}, {0x0112, "WM_SYSCOMMAND"}, {0x0113, "WM_TIMER"}, {0x0114, "WM_HSCROLL"},
    {0x0115, "WM_VSCROLL"}, {0x0116, "WM_INITMENU"}, {0x0117, "WM_INITMENUPOPUP"}, {0x0118, "wm_systimer"},
    {0x011F, "WM_MENUSELECT"}, {0x0120, "WM_MENUCHAR"}, {0x0121, "WM_ENTERIDLE"}, {0x0131, "wm_lbtrackpoint"},
    {0x0132, "WM_CTLCOLORMSGBOX"}, {0x0133, "WM_CTLCOLOREDIT"}, {0x0134, "WM_CTLCOLORLISTBOX"},
    {0x0135, "WM_CTLCOLORBTN"}, {0x0136, "WM_CTLCOLORDLG"}, {0x0137, "WM_CTLCOLORSCROLLBAR"},
    {0x0138, "WM_CTLCOLORSTATIC"}, {0x0200, "WM_MOUSEMOVE"}, {0x0201, "WM_LBUTTONDOWN"}, {0x0202, "WM_LBUTTONUP"},
    {0x0203, "WM_LBUTTONDBLCLK"}, {0x0204, "WM_RBUTTONDOWN"}, {0x0205, "WM_RBUTTONUP"}, {0x0206, "WM_RBUTTONDBLCLK"},
    {0x0207, "WM_MBUTTONDOWN"}, {0x0208, "WM_MBUTTONUP"}, {0x0209, "WM_MBUTTONDBLCLK"}, {0x0210, "WM_PARENTNOTIFY"},
    {0x0211, "WM_ENTERMENULOOP"}, {0x0212, "WM_EXITMENULOOP"}, {0x0213, "wm_nextmenu"}, {0x0220, "WM_MDICREATE"},
    {0x0221, "WM_MDIDESTROY"}, {0x0222, "WM_MDIACTIVATE"}, {0x0223, "WM_MDIRESTORE"}, {0x0224, "WM_MDINEXT"},
    {0x0225, "WM_MDIMAXIMIZE"}, {0x0226, "WM_MDITILE"}, {0x0227, "WM_MDICASCADE"}, {0x0228, "WM_MDIICONARRANGE"},
    {0x0229, "WM_MDIGETACTIVE"}, {0x022A, "wm_dropobject"}, {0x022B, "wm_querydropobject"}, {0x022C, "wm_begindrag"},
    {0x022D, "wm_dragloop"}, {0x022E, "wm_dragselect"}, {0x022F, "wm_dragmove"}, {0x0230, "WM_MDISETMENU"},
    {0x0231, "wm_entersizemove"}, {0x0232, "wm_exitsizemove"}, {0x0233, "WM_DROPFILES"}, {0x0234, "WM_REFRESHMENU"},
    {0x0300, "WM_CUT"}, {0x0301, "WM_COPY"}, {0x0302, "WM_PASTE"}, {0x0303, "WM_CLEAR"}, {0x0304, "WM_UNDO"},
    {0x0305, "WM_RENDERFORMAT"}, {0x0306, "WM_RENDERALLFORMATS"}, {0x0307, "WM_DESTROYCLIPBOARD"},
    {0x0308, "WM_DRAWCLIPBOARD"}, {0x0309, "WM_PAINTCLIPBOARD"}, {0x030A, "WM_VSCROLLCLIPBOARD"},
    {0x030B, "WM_SIZECLIPBOARD"}, {0x030C, "WM_ASKCBFORMATNAME"}, {0x030D, "WM_CHANGECBCHAIN"},
    {0x030E, "WM_HSCROLLCLIPBOARD"}, {0x030F, "WM_QUERYNEWPALETTE"}, {0x0310, "WM_PALETTEISCHANGING"},
    {0x0311, "WM_PALETTECHANGED"}, {0x0312, "WM_HOTKEY"}, {0x03E0, "WM_DDE_INITIATE"}, {0x03E1, "WM_DDE_TERMINATE"},
    {0x03E2, "WM_DDE_ADVISE"}, {0x03E3, "WM_DDE_UNADVISE"}, {0x03E4, "WM_DDE_ACK"}, {0x03E5, "WM_DDE_DATA"},
    {0x03E6, "WM_DDE_REQUEST"}, {0x03E7, "WM_DDE_POKE"}, {0x03E8, "WM_DDE_EXECUTE"}, {0x0400, "WM_USER"},
};

// Letters and digits have no rows because VkToStr builds their names from the code itself. 0x15
// and 0x19 have none either, since their names depend on the keyboard language. The rows need not
// be sorted, as Find scans them one by one.
constexpr TNamed VirtualKeyNames[] = {
    {0x01, "VK_LBUTTON"}, {0x02, "VK_RBUTTON"}, {0x03, "VK_CANCEL"}, {0x04, "VK_MBUTTON"}, {0x08, "VK_BACK"},
    {0x09, "VK_TAB"}, {0x0C, "VK_CLEAR"}, {0x0D, "VK_RETURN"}, {0x10, "VK_SHIFT"}, {0x11, "VK_CONTROL"},
    {0x12, "VK_MENU"}, {0x13, "VK_PAUSE"}, {0x14, "VK_CAPTIAL"}, {0x1B, "VK_ESCAPE"}, {0x20, "VK_SPACE"},
    {0x21, "VK_PRIOR"}, {0x22, "VK_NEXT"}, {0x23, "VK_END"}, {0x24, "VK_HOME"}, {0x25, "VK_LEFT"}, {0x26, "VK_UP"},
    {0x27, "VK_RIGHT"}, {0x28, "VK_DOWN"}, {0x29, "VK_SELECT"}, {0x2A, "VK_PRINT"}, {0x2B, "VK_EXECUTE"},
    {0x2C, "VK_SNAPSHOT"}, {0x2D, "VK_INSERT"}, {0x2E, "VK_DELETE"}, {0x2F, "VK_HELP"}, {0x60, "VK_NUMPAD0"},
    {0x61, "VK_NUMPAD1"}, {0x62, "VK_NUMPAD2"}, {0x63, "VK_NUMPAD3"}, {0x64, "VK_NUMPAD4"}, {0x65, "VK_NUMPAD5"},
    {0x66, "VK_NUMPAD6"}, {0x67, "VK_NUMPAD7"}, {0x68, "VK_NUMPAD8"}, {0x69, "VK_NUMPAD9"}, {0x6A, "VK_MULTIPLY"},
    {0x6B, "VK_ADD"}, {0x6C, "VK_SEPARATOR"}, {0x6D, "VK_SUBTRACT"}, {0x6E, "VK_DECIMAL"}, {0x6F, "VK_DIVIDE"},
    {0x70, "VK_F1"}, {0x71, "VK_F2"}, {0x72, "VK_F3"}, {0x73, "VK_F4"}, {0x74, "VK_F5"}, {0x75, "VK_F6"},
    {0x76, "VK_F7"}, {0x77, "VK_F8"}, {0x78, "VK_F9"}, {0x79, "VK_F10"}, {0x7A, "VK_F11"}, {0x7B, "VK_F12"},
    {0x7C, "VK_F13"}, {0x7D, "VK_F14"}, {0x7E, "VK_F15"}, {0x7F, "VK_F16"}, {0x80, "VK_F17"}, {0x81, "VK_F18"},
    {0x82, "VK_F19"}, {0x83, "VK_F20"}, {0x84, "VK_F21"}, {0x85, "VK_F22"}, {0x86, "VK_F23"}, {0x87, "VK_F24"},
    {0x90, "VK_NUMLOCK"}, {0x91, "VK_SCROLL"}, {0x17, "VK_JUNJA"}, {0x18, "VK_FINAL"}, {0x1C, "VK_CONVERT"},
    {0x1D, "VK_NONCONVERT"}, {0x1E, "VK_ACCEPT"}, {0x1F, "VK_MODECHANGE"}, {0xE5, "VK_PROCESSKEY"},
};
// clang-format on

constexpr uint32_t WM_USER = 0x400;

// Formats in two passes: the first only measures, the second writes into a string of exactly that
// length. The attribute makes the compiler check the arguments against the pattern, which is why
// callers pass unsigned values through Signed before printing them with %d.
[[gnu::format(printf, 1, 2)]] std::string Printf(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy, taken before args
    // is first read.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    // vsnprintf returns a negative number on failure; that case and an empty result both give an
    // empty string.
    std::string text(size > 0 ? size : 0, '\0');
    // The size passed below is one more than the text because vsnprintf also writes a terminating
    // zero. It lands on the string's own terminator, where writing a zero is allowed.
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

/// When a code occurs twice, the later row holds.
const char* Find(std::span<const TNamed> table, uint32_t code) {
    // Walking from the back is what lets a later row win over an earlier one with the same code.
    for (auto row = table.rbegin(); row != table.rend(); ++row)
        if (row->Code == code)
            return row->Name;
    // A null result leaves the fallback to the caller: MsgToStr and VkToStr print the number,
    // SCToStr says "unknown", and MouseMsgToStr asks MsgToStr.
    return nullptr;
}

// For 0x00140007 this gives 0x0007, and HiWord gives 0x0014.
uint32_t LoWord(uint32_t value) {
    return value & 0xFFFF;
}
// No mask is needed: shifting an unsigned value right fills the top with zeros.
uint32_t HiWord(uint32_t value) {
    return value >> 16;
}
/// The low byte, read as a signed number, as repeat counts are.
int LowSignedByte(uint32_t value) {
    // The narrowing cast sets the sign: 0x7F gives 127, 0xFF gives -1.
    return static_cast<int8_t>(value & 0xFF);
}
// Keeps the bits and changes the type to the int that %d expects; 0xFFFFFFFF prints as -1.
int Signed(uint32_t value) {
    return static_cast<int32_t>(value);
}
// Reads the low 16 bits as a signed number, so 0xFFF6 gives -10. Screen coordinates need this, as
// they can be negative.
int SignedWord(uint32_t value) {
    return static_cast<int16_t>(value & 0xFFFF);
}
// Gives an empty string when the bit is clear, so a caller can list all its flags in one fixed
// pattern and the absent ones leave no trace. The texts passed in carry their own trailing space
// for the same reason.
const char* Flag(uint32_t flags, uint32_t flag, const char* text) {
    return flags & flag ? text : "";
}

/// The code as one character of text.
std::string CharText(uint32_t code) {
    // ASCII codes are the same single byte in UTF-8. Code 0 gives a string holding one zero byte,
    // which prints as nothing once it goes through c_str() and %s.
    if (code < 0x80)
        return std::string(1, static_cast<char>(code));
    // Only the low 16 bits are taken as the character; higher bits of the code are dropped.
    return EncodeUtf8(static_cast<char32_t>(code & 0xFFFF));
}

/// Whether the locale's character set takes the byte as the first of a character of two bytes.
bool IsDoubleByteLead(uint8_t byte) {
    // In a single-byte locale, including the "C" locale a program starts in, no byte can be a lead
    // byte. ASCII bytes are ruled out as well.
    if (MB_CUR_MAX < 2 || byte < 0x80)
        return false;
    // A fresh state makes each byte count as the start of a character, whatever was tested before.
    std::mbstate_t state{};
    const char c = static_cast<char>(byte);
    // mbrlen returns -2, converted to size_t, when the bytes seen so far begin a valid character
    // but do not finish it. With just one byte offered, that marks a lead byte.
    return std::mbrlen(&c, 1, &state) == static_cast<size_t>(-2);
}

// The two message parameters, filled from wParam and lParam in that order by MessageParamsText.
// Bundling them gives all decoders the one signature that the Families table needs.
struct TParams {
    uint32_t W, L;
};

using TDecoder = std::string (*)(TParams);

// Shared by all the control-colour messages; kind picks the word in front and may be -1, which
// CtlColorToStr words as unknown.
std::string CtlColor(int kind, TParams p) {
    return Printf("%s hwnd %08X hdc %08X", CtlColorToStr(kind).c_str(), p.L, p.W);
}

// Turns the kind into a template argument, so that each kind becomes a plain function of the
// TDecoder type. A table row holds only a function pointer and has no place for an extra argument.
template <int Kind>
std::string CtlColorOf(TParams p) {
    return CtlColor(Kind, p);
}

// The low word tells how the window changed: 0 is deactivated, any other value activated, and 2
// activated by the mouse. Words that don't apply are left empty but their separating spaces stay,
// so W = 2 gives "mouse activate  hwnd ..." with two spaces.
std::string Activate(TParams p) {
    return Printf("%s %s %s hwnd %08X", LoWord(p.W) == 2 ? "mouse" : "", LoWord(p.W) != 0 ? "activate" : "deactivate",
                  HiWord(p.W) != 0 ? "minimized" : "", p.L);
}

std::string ActivateApp(TParams p) {
    return Printf("%s task %08X", p.W != 0 ? "activate" : "deactivate", p.L);
}

std::string ChangeCBChain(TParams p) {
    return Printf("Removing hwnd %08X Next hwnd %08X", p.W, p.L);
}

// The order of the tests matters. A nonzero L means a control sent the message, and then the high
// word of W carries a notification code, so it may tell accelerator from menu only once L is known
// to be zero. W = 0x00010005 with L = 0 gives "Accelerator  00000005h  5d".
std::string Command(TParams p) {
    if (p.L != 0)
        return Printf("Notify %s  from hwnd %08X  id %d", "", p.L, Signed(LoWord(p.W)));
    if (HiWord(p.W) != 0)
        return Printf("Accelerator  %08Xh  %dd", LoWord(p.W), Signed(LoWord(p.W)));
    return Printf("Menu  %08X  %dd", LoWord(p.W), Signed(LoWord(p.W)));
}

std::string Compacting(TParams p) {
    return Printf("compacting ratio  %d", Signed(p.W));
}

std::string DropFiles(TParams p) {
    return Printf("drop handle %08X", p.W);
}

std::string EnterIdle(TParams p) {
    const char* what = p.W == 0 ? "dialog" : p.W == 2 ? "menu" : "unknown MSGF_????";
    return Printf("%s displayed hwnd %08X", what, p.L);
}

// The character's two bytes sit in the low word of W, lead byte on top: 0x8341 has lead 0x83 and
// trail 0x41. They are shown together as text if the locale knows the lead byte, otherwise the
// trail byte is shown alone. The pair is copied unconverted, so it is in the locale's encoding and
// not in UTF-8.
std::string ImeChar(TParams p) {
    const uint32_t c = LoWord(p.W), lead = c >> 8, trail = c & 0xFF;
    const std::string text = IsDoubleByteLead(static_cast<uint8_t>(lead))
                                 ? std::string{static_cast<char>(lead), static_cast<char>(trail)}
                                 : CharText(trail);
    const int repeat = LowSignedByte(p.L);
    // The scan code is in bits 16 to 23 of L; the mask drops the key-state bits above it.
    const uint32_t scan = HiWord(p.L) & 0xFF;
    std::string line = Printf("ch1 %02Xh %dd  ch2 %02Xh %dd  '%s'  Scan %02X", trail, Signed(trail), lead, Signed(lead),
                              text.c_str(), scan);
    // A count of 1 is an ordinary key press, so the repeat note appears only from 2 on.
    if (repeat >= 2)
        line += Printf("  Repeat(missed %d)", repeat);
    return line;
}

// The 32-bit parameter is printed as two halves, each padded to eight digits: 0x00120034 appears
// as 00000012:00000034.
std::string InitDialog(TParams p) {
    return Printf("Focus to hwnd %08X  Param %08X:%08X", p.W, HiWord(p.L), LoWord(p.L));
}

std::string InitMenu(TParams p) {
    return Printf("hmenu %08X", p.W);
}

std::string InitMenuPopup(TParams p) {
    return Printf("%s hmenu %08X  index %d", HiWord(p.L) != 0 ? "system" : "", p.W, Signed(LoWord(p.L)));
}

// Serves key-down and key-up messages alike, as crack_message puts the message's own name in
// front. W = 0x41 with L = 0x001E0001 gives "41h 65d VK_A  Scan 1E".
std::string Key(TParams p) {
    const int repeat = LowSignedByte(p.L);
    const uint32_t scan = HiWord(p.L) & 0xFF;
    std::string line = Printf("%02Xh %dd %s  Scan %02X", p.W, Signed(p.W), VkToStr(p.W).c_str(), scan);
    if (repeat >= 2)
        line += Printf("  Repeat(missed %d)", repeat);
    return line;
}

// The typed character is in the low word of W and the kind of menu in the high word, which is
// compared as a whole value.
std::string MenuChar(TParams p) {
    const uint32_t kind = HiWord(p.W);
    const char* menu = kind == 0x10 ? "popup" : kind == 0x2000 ? "system" : "unknown";
    return Printf("'%s' %s menu %08X", CharText(LoWord(p.W)).c_str(), menu, p.L);
}

std::string MenuSelect(TParams p) {
    uint32_t flags = HiWord(p.W);
    if ((flags & 0xFF) == 0xFF)
        flags = 0xFFFFFFFF;
    const uint32_t item = LoWord(p.W);
    // An entry that opens a submenu gets its own wording, without the item id and the state flags.
    if (flags & 0x10) {
        // The handle of the submenu lives in the debugged program's window system, which is not asked here.
        const uint32_t submenu = 0;
        return Printf("Popup menu %08X  Menu %08X", submenu, p.L);
    }
    // W = 0x00090064 has item 0x64 and flags 0x9, which is 0x8 and 0x1, so the line reads "Item id
    // 00000064 Checked Grayed" followed by the menu handle.
    return Printf("Item id %08X %s%s%s%s%s%s Menu %08X", item, Flag(flags, 0x4, "Bitmap "),
                  Flag(flags, 0x8, "Checked "), Flag(flags, 0x2, "Disabled "), Flag(flags, 0x1, "Grayed "),
                  Flag(flags, 0x100, "Ownerdraw "), Flag(flags, 0x800, "Separator "), p.L);
}

// The low word of L is the hit-test area and the high word the mouse message that caused the
// activation. The message appears under its full name here, whereas SetCursor uses the shorter
// mouse names.
std::string MouseActivate(TParams p) {
    return Printf("%s in %s  hwnd %08X", MsgToStr(HiWord(p.L)).c_str(), HTToStr(LoWord(p.L)).c_str(), p.W);
}

// W holds the buttons and modifier keys that are down, L the point with x in the low word. W = 0x9
// and L = 0x00640032 give "(50-100) Control LeftButton ".
std::string MouseButton(TParams p) {
    return Printf("(%d-%d) %s%s%s%s%s", Signed(LoWord(p.L)), Signed(HiWord(p.L)), Flag(p.W, 0x8, "Control "),
                  Flag(p.W, 0x1, "LeftButton "), Flag(p.W, 0x10, "MiddleButton "), Flag(p.W, 0x2, "RightButton "),
                  Flag(p.W, 0x4, "Shift "));
}

std::string NCActivate(TParams p) {
    return p.W != 0 ? "activated" : "deactivated";
}

std::string NCPaint(TParams p) {
    return Printf("update region  %08X", p.W);
}

// What L means depends on the event in the low word of W. For creation and destruction (1 and 2)
// it is the child's handle, with the child's id in the high word of W; otherwise it is the point
// of a mouse click. An event that is not listed still prints the point, with no button name.
std::string ParentNotify(TParams p) {
    const uint32_t event = LoWord(p.W);
    if (event == 1 || event == 2)
        return Printf("Child hwnd 0x%08X id %d  %s", p.L, Signed(HiWord(p.W)), event == 1 ? "create" : "destroy");
    const char* button = event == 0x201   ? "LButtonDown"
                         : event == 0x204 ? "RButtonDown"
                         : event == 0x207 ? "MButtonDown"
                                          : "";
    return Printf("Point (%d,%d) %s", Signed(LoWord(p.L)), Signed(HiWord(p.L)), button);
}

std::string Power(TParams p) {
    const char* state = p.W == 1   ? "entering suspended mode"
                        : p.W == 2 ? "resuming normally"
                        : p.W == 3 ? "resuming from critical suspension"
                                   : "in unknown state";
    return Printf("system %s", state);
}

std::string RenderFormat(TParams p) {
    return Printf("format %u", p.W);
}

std::string SetCursor(TParams p) {
    return Printf("%s in %s hwnd %08X", MouseMsgToStr(HiWord(p.L)).c_str(), HTToStr(LoWord(p.L)).c_str(), p.W);
}

std::string ShowWindow(TParams p) {
    return LoWord(p.W) != 0 ? "show" : "hide";
}

std::string SpoolerStatus(TParams p) {
    return Printf("job-status flag %d with %d jobs remaining", Signed(p.W), LowSignedByte(p.L));
}

// For the hotkey command L is a window handle; for the others it is read as a point with signed
// coordinates. W = 0xF012 and L = 0xFFF60014 give "move cmd requested (20,-10)".
std::string SysCommand(TParams p) {
    if (p.W == 0xF150)
        return Printf("%s cmd to hwnd %08X", SCToStr(p.W).c_str(), p.L);
    return Printf("%s cmd requested (%d,%d)", SCToStr(p.W).c_str(), SignedWord(LoWord(p.L)), SignedWord(HiWord(p.L)));
}

std::string Timer(TParams p) {
    return Printf("id %d lpfn %08X", Signed(p.W), p.L);
}

// A range of message numbers, both ends included, that share one decoder. A single message has
// First equal to Last.
struct TFamily {
    uint32_t First, Last;
    TDecoder Decode;
};

/// The messages whose parameters are spelled out. Every other message shows them as numbers.
constexpr TFamily Families[] = {
    {0x006, 0x006, Activate},      {0x01C, 0x01C, ActivateApp},   {0x30D, 0x30D, ChangeCBChain},
    {0x111, 0x111, Command},       {0x041, 0x041, Compacting},    {0x019, 0x019, CtlColorOf<-1>},
    {0x132, 0x132, CtlColorOf<0>}, {0x133, 0x133, CtlColorOf<1>}, {0x134, 0x134, CtlColorOf<2>},
    {0x135, 0x135, CtlColorOf<3>}, {0x136, 0x136, CtlColorOf<4>}, {0x137, 0x137, CtlColorOf<5>},
    {0x138, 0x138, CtlColorOf<6>}, {0x233, 0x233, DropFiles},     {0x121, 0x121, EnterIdle},
    {0x286, 0x286, ImeChar},       {0x110, 0x110, InitDialog},    {0x116, 0x116, InitMenu},
    {0x117, 0x117, InitMenuPopup}, {0x100, 0x101, Key},           {0x104, 0x105, Key},
    {0x290, 0x291, Key},           {0x120, 0x120, MenuChar},      {0x11F, 0x11F, MenuSelect},
    {0x021, 0x021, MouseActivate}, {0x200, 0x209, MouseButton},   {0x086, 0x086, NCActivate},
    {0x085, 0x085, NCPaint},       {0x210, 0x210, ParentNotify},  {0x048, 0x048, Power},
    {0x305, 0x305, RenderFormat},  {0x020, 0x020, SetCursor},     {0x018, 0x018, ShowWindow},
    {0x02A, 0x02A, SpoolerStatus}, {0x112, 0x112, SysCommand},    {0x113, 0x113, Timer},
};

std::string GenericText(TParams p) {
    return Printf("wParam %s%.8x lParam %s%.8x", HexPrefix, p.W, HexPrefix, p.L);
}

}  // namespace

// Scans the families in order and uses the first whose range contains msg. The ranges do not
// overlap, so the order of the rows has no effect; a new row that overlaps an old one would make
// it matter.
std::string MessageParamsText(uint32_t msg, uint32_t wParam, uint32_t lParam) {
    const TParams params{wParam, lParam};
    for (const TFamily& family : Families)
        if (msg >= family.First && msg <= family.Last) {
            // The decoders all write some fixed text, so an empty result means that formatting
            // failed, and the generic form then stands in for it.
            if (std::string text = family.Decode(params); !text.empty())
                return text;
            break;
        }
    return GenericText(params);
}

// The strings whose c_str() is passed here are temporaries that live until the whole return
// expression has been evaluated, so the pointers stay valid during the formatting. A posted
// message 0x113 with parameters 1 and 0 ends in "WM_TIMER id 1 lpfn 00000000".
std::string crack_message(bool sent, uint32_t hwnd, uint32_t msg, uint32_t wParam, uint32_t lParam) {
    return Printf("%s hwnd=%s%.8x %s %s", sent ? "Message sent:" : "Message posted:", HexPrefix, hwnd,
                  MsgToStr(msg).c_str(), MessageParamsText(msg, wParam, lParam).c_str());
}

std::string MsgToStr(uint32_t msg) {
    // The table is asked before the range test, so 0x400 itself reads "WM_USER" and the offset
    // form starts at 0x401 with "(WM_USER+1)".
    if (const char* name = Find(MessageNames, msg))
        return name;
    if (msg >= WM_USER)
        return Printf("(WM_USER+%u)", msg - WM_USER);
    // Reached for gaps in the table below WM_USER: 0x25 gives "( $00000025[37] )".
    return Printf("( %s%.8x[%u] )", HexPrefix, msg, msg);
}

// Starts with a descriptive fallback and replaces it when a proper name is found. Code 0x3A has no
// name, so it stays "':' 58 $0000003a".
std::string VkToStr(uint32_t key, TKeyboardLanguage language) {
    std::string name = Printf("'%s' %d %s%.8x", CharText(key).c_str(), Signed(key), HexPrefix, key);
    // Virtual keys for letters and digits equal the ASCII codes of the capital letters and digits.
    // Lower-case letters must not be added to this test: 0x61 is 'a' in ASCII but names
    // VK_NUMPAD1.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        name = "VK_" + std::string(1, static_cast<char>(key));
    else if (const char* known = Find(VirtualKeyNames, key))
        name = known;
    // The same code names different keys on Japanese and Korean keyboards. Once Other is excluded,
    // anything that isn't Japanese is taken as Korean, so a further language in the enumeration
    // would need its own case here and below. For Other the fallback text stays.
    if (key == 0x15 && language != TKeyboardLanguage::Other)
        name = language == TKeyboardLanguage::Japanese ? "VK_KANA" : "VK_HANGUL";
    else if (key == 0x19 && language != TKeyboardLanguage::Other)
        name = language == TKeyboardLanguage::Japanese ? "VK_KANJI" : "VK_HANJA";
    return name;
}

// Works out the language anew at each call, so a change of the environment shows in the next line.
std::string VkToStr(uint32_t key) {
    return VkToStr(key, SystemKeyboardLanguage());
}

// The code is the index into the array, so the order of the names must not change. Larger codes
// give "unknown"; so does -1, which arrives from the decoders as the low word 0xFFFF.
std::string HTToStr(uint32_t code) {
    static constexpr const char* Names[] = {"Nowhere", "Client",     "Caption",     "SysMenu",   "SizeMox",
                                            "Menu",    "HorzScroll", "VertScroll",  "MinButton", "MaxButton",
                                            "Left",    "Right",      "Top",         "TopLeft",   "TopRight",
                                            "Bottom",  "BottomLeft", "BottomRight", "Border"};
    return code < std::size(Names) ? Names[code] : "unknown";
}

// Messages without a short name, such as the double clicks, fall through to MsgToStr: 0x203 gives
// "WM_LBUTTONDBLCLK".
std::string MouseMsgToStr(uint32_t msg) {
    static constexpr TNamed Names[] = {{0x200, "MouseMove"},   {0x201, "LButtonDown"}, {0x202, "LButtonUp"},
                                       {0x204, "RButtonDown"}, {0x205, "RButtonUp"},   {0x207, "MButtonDown"},
                                       {0x208, "MButtonUp"}};
    const char* name = Find(Names, msg);
    return name ? name : MsgToStr(msg);
}

std::string CtlColorToStr(int kind) {
    static constexpr const char* Names[] = {"message box", "edit",       "listbox", "button",
                                            "dialog",      "scroll bar", "static"};
    // As an unsigned number, -1 becomes the largest value, so the single upper bound check also
    // catches negative kinds.
    const auto index = static_cast<unsigned>(kind);
    return index < std::size(Names) ? Names[index] : "unknown ctlcolor_type";
}

std::string SCToStr(uint32_t command) {
    static constexpr TNamed Names[] = {{0xF000, "size"},      {0xF010, "move"},       {0xF020, "minimize"},
                                       {0xF030, "maximize"},  {0xF040, "nextwindow"}, {0xF050, "prevwindow"},
                                       {0xF060, "close"},     {0xF070, "vscroll"},    {0xF080, "hscroll"},
                                       {0xF090, "mousemenu"}, {0xF100, "keymenu"},    {0xF120, "restore"},
                                       {0xF130, "tasklist"},  {0xF140, "screensave"}, {0xF150, "hotkey"}};
    // Windows uses the low four bits of a system command internally, so they are cleared before
    // the lookup: 0xF012 is found as 0xF010, "move".
    const char* name = Find(Names, command & ~0xFu);
    return name ? name : "unknown";
}

// The first variable that isn't empty decides alone, in the usual order of precedence for locales.
// With LC_ALL set to "C" and LANG to "ja_JP.UTF-8" the result is Other, because LANG is never
// read.
TKeyboardLanguage SystemKeyboardLanguage() {
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale = GetEnvironmentVariable(variable); !locale.empty())
            break;
    // Only the start is compared, as a locale name usually goes on with a country and an encoding.
    // If no variable was set, locale is empty here, neither prefix matches and the result is
    // Other.
    if (locale.starts_with("ja"))
        return TKeyboardLanguage::Japanese;
    if (locale.starts_with("ko"))
        return TKeyboardLanguage::Korean;
    return TKeyboardLanguage::Other;
}

}  // namespace drossel
