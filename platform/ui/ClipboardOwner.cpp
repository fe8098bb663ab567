#include "ui/ClipboardOwner.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <limits>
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

namespace {

/// A connection of our own with a window for the owner's answers, which tells of changes to its properties.
class TAsker {
public:
    explicit TAsker(const std::string& display)
        : FConnection(xcb_connect(display.empty() ? nullptr : display.c_str(), &FScreen), xcb_disconnect) {
        if (Failed())
            return;
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(Connection()));
        for (int skipped = 0; skipped < FScreen && screen.rem > 1; ++skipped)
            xcb_screen_next(&screen);
        FWindow = xcb_generate_id(Connection());
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(Connection(), XCB_COPY_FROM_PARENT, FWindow, screen.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    bool Failed() const { return xcb_connection_has_error(Connection()) != 0; }
    xcb_connection_t* Connection() const { return FConnection.get(); }
    xcb_window_t Window() const { return FWindow; }

    /// The next event of the kind, or none when the time passes, the stop answers true or the connection breaks.
    TReply<xcb_generic_event_t> Next(uint8_t kind, const std::function<bool()>& stop) {
        const auto deadline = std::chrono::steady_clock::now() + AnswerLimit;
        pollfd wake{.fd = xcb_get_file_descriptor(Connection()), .events = POLLIN, .revents = 0};
        while (std::chrono::steady_clock::now() < deadline && !(stop && stop())) {
            while (TReply<xcb_generic_event_t> event{xcb_poll_for_event(Connection())})
                if ((event->response_type & 0x7F) == kind)
                    return event;
            if (Failed())
                return nullptr;
            poll(&wake, 1, static_cast<int>(StopSlice.count()));
        }
        return nullptr;
    }

    /// Asks the owner of the clipboard for its contents in the target, left in the property; none when the owner
    /// does not answer, else the property, which is none when it refuses.
    std::optional<xcb_atom_t> Convert(xcb_atom_t target, xcb_atom_t property, const std::function<bool()>& stop,
                                      const char* selection = "CLIPBOARD") {
        xcb_convert_selection(Connection(), Window(), Intern(Connection(), selection), target, property,
                              XCB_CURRENT_TIME);
        xcb_flush(Connection());
        const auto event = Next(XCB_SELECTION_NOTIFY, stop);
        if (!event)
            return std::nullopt;
        return reinterpret_cast<const xcb_selection_notify_event_t*>(event.get())->property;
    }

    /// Takes the property's value, deleting it, which tells an owner that sends in pieces to send the next.
    TReply<xcb_get_property_reply_t> Take(xcb_atom_t property) {
        const auto cookie = xcb_get_property(Connection(), 1, Window(), property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                             std::numeric_limits<uint32_t>::max() / 4);
        TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(Connection(), cookie, nullptr));
        xcb_flush(Connection());
        return reply;
    }

private:
    int FScreen = 0;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> FConnection;
    xcb_window_t FWindow = XCB_WINDOW_NONE;
};

std::string_view Value(const xcb_get_property_reply_t& reply) {
    return {static_cast<const char*>(xcb_get_property_value(&reply)),
            static_cast<size_t>(xcb_get_property_value_length(&reply)) * (reply.format / 8)};
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

/// The contents in one target: read whole, refused, or not answered within the time of a piece.
TOwnerContents Read(TAsker& asker, std::string_view targetName, const std::function<bool()>& stop,
                    const char* selection) {
    xcb_connection_t* connection = asker.Connection();
    const xcb_atom_t target = Intern(connection, std::string(targetName).c_str()),
                     property = Intern(connection, "ORVO_CLIPBOARD_CONTENTS"), incr = Intern(connection, "INCR");
    const auto answered = asker.Convert(target, property, stop, selection);
    if (!answered)
        return {.Outcome = TOwnerContents::NoAnswer};
    if (*answered == XCB_ATOM_NONE)
        return {.Outcome = TOwnerContents::Refused};
    const auto reply = asker.Take(*answered);
    if (!reply)
        return {.Outcome = TOwnerContents::NoAnswer};
    if (reply->type != incr)
        return {.Outcome = TOwnerContents::Read, .Bytes = std::string(Value(*reply))};
    // A large text comes in pieces, each asked for by deleting the one before, until an empty one ends it.
    std::string bytes;
    for (;;) {
        const auto event = asker.Next(XCB_PROPERTY_NOTIFY, stop);
        if (!event)
            return {.Outcome = TOwnerContents::NoAnswer};
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (change->atom != *answered || change->state != XCB_PROPERTY_NEW_VALUE)
            continue;
        const auto piece = asker.Take(*answered);
        if (!piece)
            return {.Outcome = TOwnerContents::NoAnswer};
        if (xcb_get_property_value_length(piece.get()) == 0)
            return {.Outcome = TOwnerContents::Read, .Bytes = std::move(bytes)};
        bytes += Value(*piece);
    }
}

}  // namespace

std::optional<std::vector<std::string>> ClipboardOwnerFormats(const std::string& display,
                                                              const std::function<bool()>& stop) {
    TAsker asker(display);
    if (asker.Failed())
        return std::nullopt;
    const xcb_atom_t targets = Intern(asker.Connection(), "TARGETS"),
                     property = Intern(asker.Connection(), "ORVO_CLIPBOARD_TARGETS");
    const auto answered = asker.Convert(targets, property, stop);
    if (!answered)
        return std::nullopt;
    // No owner, or one that lists no targets, offers nothing.
    if (*answered == XCB_ATOM_NONE)
        return std::vector<std::string>{};
    return Targets(asker.Connection(), asker.Window(), *answered);
}

TOwnerContents ClipboardOwnerContents(const std::string& display, std::string_view format,
                                      const std::function<bool()>& stop, bool primary) {
    TAsker asker(display);
    if (asker.Failed())
        return {.Outcome = TOwnerContents::NoAnswer};
    const char* selection = primary ? "PRIMARY" : "CLIPBOARD";
    if (!format.empty())
        return Read(asker, format, stop, selection);
    // Text is asked for as UTF-8 first, then as Latin-1, which is what the plainest owners offer.
    TOwnerContents text = Read(asker, "UTF8_STRING", stop, selection);
    if (text.Outcome != TOwnerContents::Refused)
        return text;
    text = Read(asker, "STRING", stop, selection);
    text.Bytes = Latin1ToUtf8(text.Bytes);
    return text;
}

std::string ApplicationX11Display() {
    if (QGuiApplication::platformName() != "xcb")
        return "";
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const char* name = x11 && x11->display() ? DisplayString(x11->display()) : nullptr;
    return name ? name : "";
}

}  // namespace tessel
