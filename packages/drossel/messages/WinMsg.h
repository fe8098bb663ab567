#pragma once

#include <cstdint>
#include <string>

/// Event-log lines for the window messages that a debugged program sends or posts, with their parameters spelled out
/// for the families of messages that are known here. Pure text: nothing here asks a window system.
namespace drossel {

/// One message as the kernel reports it.
struct TWindowMessage {
    bool Sent = false;
    uint32_t Hwnd = 0, Msg = 0, WParam = 0, LParam = 0;
};

/// The primary languages that give some virtual keys other names.
enum class TKeyboardLanguage { Other, Japanese, Korean };

/// "Message sent: hwnd=$000a0b2c WM_PAINT wParam $00000000 lParam $00000000".
std::string crack_message(bool sent, uint32_t hwnd, uint32_t msg, uint32_t wParam, uint32_t lParam);
inline std::string crack_message(const TWindowMessage& m) {
    return crack_message(m.Sent, m.Hwnd, m.Msg, m.WParam, m.LParam);
}
/// The parameters of the message, as its family spells them out, else as two hexadecimal numbers.
std::string MessageParamsText(uint32_t msg, uint32_t wParam, uint32_t lParam);

/// The message's name, "(WM_USER+n)" from WM_USER on, else its number in parentheses.
std::string MsgToStr(uint32_t msg);
/// The name of a virtual key; some keys are named after the system's language.
std::string VkToStr(uint32_t key, TKeyboardLanguage language);
std::string VkToStr(uint32_t key);
/// Hit-test areas: "Client", "Caption" ...
std::string HTToStr(uint32_t code);
/// As MsgToStr, with shorter names for the common mouse messages.
std::string MouseMsgToStr(uint32_t msg);
/// The kinds of control-colour messages, from 0 to 6.
std::string CtlColorToStr(int kind);
/// System commands by the upper twelve bits: "size", "move" ...
std::string SCToStr(uint32_t command);

/// What the user's locale says.
TKeyboardLanguage SystemKeyboardLanguage();

}  // namespace drossel
