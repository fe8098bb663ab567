#include "ui/ClipboardOwner.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

inline namespace tessel {
namespace {

/// As long as the toolkit itself waits for an owner's answer.
constexpr std::chrono::milliseconds AnswerLimit(5000), StopSlice(50);

constexpr std::array<std::string_view, 6> TextTargets{"UTF8_STRING",   "STRING",     "TEXT",
                                                      "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8"};

struct TFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name);
    const TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

/// The names of the targets that the owner left in the property.
std::vector<std::string> Targets(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const auto cookie = xcb_get_property(connection, 1, window, property, XCB_ATOM_ATOM, 0, 4096);
    const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->format != 32)
        return {};
    const std::span atoms(static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get())),
                          static_cast<size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t));
    // All the names are asked at once: one round trip to the server, not one for each.
    std::vector<xcb_get_atom_name_cookie_t> asked;
    for (const xcb_atom_t atom : atoms)
        asked.push_back(xcb_get_atom_name(connection, atom));
    std::vector<std::string> names;
    for (const auto& question : asked)
        if (const TReply<xcb_get_atom_name_reply_t> name{xcb_get_atom_name_reply(connection, question, nullptr)})
            names.emplace_back(xcb_get_atom_name_name(name.get()),
                               static_cast<size_t>(xcb_get_atom_name_name_length(name.get())));
    return names;
}

}  // namespace

bool FormatsHoldText(const std::vector<std::string>& formats) {
    return std::ranges::any_of(TextTargets,
                               [&](std::string_view text) { return std::ranges::count(formats, text) > 0; });
}

std::optional<std::vector<std::string>> ClipboardOwnerFormats(const std::string& display,
                                                              const std::function<bool()>& stop) {
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int skipped = 0; skipped < screenNumber && screen.rem > 1; ++skipped)
        xcb_screen_next(&screen);
    const xcb_window_t window = xcb_generate_id(connection.get());
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, screen.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = Intern(connection.get(), "CLIPBOARD"), targets = Intern(connection.get(), "TARGETS"),
                     property = Intern(connection.get(), "ORVO_CLIPBOARD_TARGETS");
    xcb_convert_selection(connection.get(), window, clipboard, targets, property, XCB_CURRENT_TIME);
    xcb_flush(connection.get());

    const auto deadline = std::chrono::steady_clock::now() + AnswerLimit;
    pollfd wake{.fd = xcb_get_file_descriptor(connection.get()), .events = POLLIN, .revents = 0};
    while (std::chrono::steady_clock::now() < deadline && !(stop && stop())) {
        while (const TReply<xcb_generic_event_t> event{xcb_poll_for_event(connection.get())}) {
            if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                continue;
            // No owner, or one that lists no targets, offers nothing.
            const auto* notice = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if (notice->property == XCB_ATOM_NONE)
                return std::vector<std::string>{};
            return Targets(connection.get(), window, notice->property);
        }
        if (xcb_connection_has_error(connection.get()))
            return std::nullopt;
        poll(&wake, 1, static_cast<int>(StopSlice.count()));
    }
    return std::nullopt;
}

std::string ApplicationX11Display() {
    if (QGuiApplication::platformName() != "xcb")
        return "";
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const char* name = x11 && x11->display() ? DisplayString(x11->display()) : nullptr;
    return name ? name : "";
}

}  // namespace tessel
