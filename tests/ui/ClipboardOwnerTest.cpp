#include "ui/ClipboardOwner.h"

#include <gmock/gmock.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <QTimer>
#include <cstdio>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Process.h"
#include "base/Text.h"
#include "tests/support/ClipboardOwners.h"
#include "tests/support/Gui.h"
#include "ui/Clipboard.h"
#include "ui/Connect.h"

using namespace std::string_literals;

namespace {

using namespace clipboard_owners;

TEST(ClipboardOwner, IsAskedForItsFormatsOnAConnectionOfItsOwnAndNotWaitedForBeyondAStop) {
    const TServer server;
    const auto never = [] { return false; };
    EXPECT_EQ(ClipboardOwnerFormats(server.Display(), never), TStrings{}) << "nobody owns the clipboard";
    const struct {
        TStrings targets;
        bool text;
    } cases[] = {
        {{"TARGETS", "UTF8_STRING"}, true},
        {{"TARGETS", "text/plain;charset=utf-8", "text/html"}, true},
        {{"TARGETS", "image/png", "application/x-components"}, false},
        {{}, false},
    };
    for (const auto& [targets, text] : cases) {
        const TOwner owner(server.Display(), targets, true);
        const auto formats = ClipboardOwnerFormats(server.Display(), never);
        ASSERT_TRUE(formats) << Join(targets, " ");
        EXPECT_EQ(*formats, targets);
        EXPECT_EQ(FormatsHoldText(*formats), text) << Join(targets, " ");
    }

    const TOwner silent(server.Display(), {"UTF8_STRING"}, false);
    const auto start = std::chrono::steady_clock::now();
    const auto stopped = [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200); };
    EXPECT_EQ(ClipboardOwnerFormats(server.Display(), stopped), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(ClipboardOwner, IsReadForAPasteOnAConnectionOfItsOwnInOnePieceOrMany) {
    const TServer server;
    const auto never = [] { return false; };
    EXPECT_EQ(ClipboardOwnerContents(server.Display(), "", never).Outcome, TOwnerContents::Refused)
        << "nobody owns the clipboard";
    std::string large;
    for (int line = 0; large.size() < 300'000; ++line)
        large += "line " + std::to_string(line) + " \u00e9\n";
    const struct {
        TStrings targets;
        std::string format, text;
        size_t piece;
        std::string expected;
    } cases[] = {
        {{"TARGETS", "UTF8_STRING"}, "", "caf\u00e9", 0, "caf\u00e9"},
        {{"TARGETS", "STRING"}, "", "caf\xe9", 0, "caf\u00e9"},
        {{"TARGETS", "UTF8_STRING"}, "", large, 65'536, large},
        {{"TARGETS", "application/x-components"},
         "application/x-components",
         "object A: TButton",
         0,
         "object A: TButton"},
    };
    for (const auto& [targets, format, text, piece, expected] : cases) {
        const TOwner owner(server.Display(), targets, true, text, piece);
        const TOwnerContents contents = ClipboardOwnerContents(server.Display(), format, never);
        EXPECT_EQ(contents.Outcome, TOwnerContents::Read) << Join(targets, " ");
        EXPECT_EQ(contents.Bytes, expected) << Join(targets, " ");
    }
    {
        const TOwner pictures(server.Display(), {"TARGETS", "image/png"}, true, "picture");
        EXPECT_EQ(ClipboardOwnerContents(server.Display(), "", never).Outcome, TOwnerContents::Refused);
    }

    const TOwner silent(server.Display(), {"UTF8_STRING"}, false);
    const auto start = std::chrono::steady_clock::now();
    const auto stopped = [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200); };
    EXPECT_EQ(ClipboardOwnerContents(server.Display(), "", stopped).Outcome, TOwnerContents::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

/// A paste on the private server: another program's text comes to the call aside, once the call has returned, a silent
/// owner's answer is given up after the limit while the window serves its events throughout, and our own contents
/// come at once.
[[noreturn]] void PastesWithoutHoldingTheWindow() {
    const TServer server;
    ShowOn(server);
    NeedApplication();
    std::optional<std::pair<TClipboardRead, std::string>> read;
    const auto keep = [&read](TClipboardRead outcome, std::string text) { read.emplace(outcome, std::move(text)); };
    {
        // The owner holds its text until the call has returned: a call that waited for it would give it up.
        TOwner owner(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "pasted", 0, UntilReleased);
        ReadClipboard("", nullptr, keep);
        if (read)
            Fail("The paste ended before the owner answered");
        owner.Release();
        if (!WaitUntil([&] { return read.has_value(); }) || *read != std::pair{TClipboardRead::Read, "pasted"s})
            Fail("Another program's text was not read");
    }
    read.reset();
    const TOwner silent(server.Display(), {"TARGETS", "UTF8_STRING"}, false);
    int ticks = 0;
    QTimer events;
    Connect(&events, &QTimer::timeout, &events, [&ticks] { ++ticks; });
    events.start(20);
    ReadClipboard("", nullptr, keep);
    if (read)
        Fail("The paste ended before the owner was given up");
    if (!WaitUntil([&] { return read.has_value(); }, TMilliseconds(10'000)) || read->first != TClipboardRead::NoAnswer)
        Fail("A silent owner was not given up");
    // The owner is waited for five seconds: a window that served its events had a tick every twenty milliseconds.
    if (ticks < 100)
        Fail("The window did not serve its events while the paste waited");
    read.reset();
    SetClipboardText("ours");
    ReadClipboard("", nullptr, keep);
    if (!read || *read != std::pair{TClipboardRead::Read, "ours"s})
        Fail("Our own contents did not come at once");
    std::_Exit(EXIT_SUCCESS);
}

TEST(Clipboard, PastesWithoutHoldingTheWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PastesWithoutHoldingTheWindow(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

/// An application on the private server: what a Paste command's state asks of the clipboard is known from the
/// owner's formats, told aside, and asking it while an owner never answers holds up none of the window's events.
[[noreturn]] void ServesItsEventsWhileAnOwnerDoesNotAnswer() {
    const TServer server;
    ShowOn(server);
    NeedApplication();
    constexpr std::string_view components = "application/x-components";
    ClipboardOffersText();
    {
        const TOwner owner(server.Display(), {"TARGETS", "UTF8_STRING", std::string(components)}, true);
        if (!WaitUntil([&] { return ClipboardOffers(components) && ClipboardOffersText(); }))
            Fail("The owner's formats were not told");
    }
    const TOwner silent(server.Display(), {"TARGETS", "image/png"}, false);
    // Each tick is an idle update of the Paste commands, as the window runs them, until the time an owner is waited
    // for has passed twice over: a tick that waited for the owner holds back every one after it.
    int ticks = 0;
    QTimer updates;
    Connect(&updates, &QTimer::timeout, &updates, [&ticks, components] {
        ClipboardOffersText();
        ClipboardOffers(components);
        ++ticks;
    });
    updates.start(20);
    const auto start = std::chrono::steady_clock::now();
    if (!WaitUntil([&] { return ticks >= 50; }, TMilliseconds(10'000)))
        Fail("The window stopped serving its events while the commands updated");
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5))
        Fail("An update waited for the owner");
    std::_Exit(EXIT_SUCCESS);
}

TEST(Clipboard, ServesTheWindowsEventsWhileAnOwnerDoesNotAnswer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ServesItsEventsWhileAnOwnerDoesNotAnswer(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
