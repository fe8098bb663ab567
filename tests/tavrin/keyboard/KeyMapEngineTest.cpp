/*
 * Runs the key map engine from source text to key press: a source is parsed and compiled into a
 * binary image, the image is loaded, maps are pushed by name and key codes go through Evaluate.
 * The commands are small functions that append to one global log or set a result, so the log shows
 * which programs ran and in what order. Commands are added to the engine's table before the image
 * that uses them is loaded. The last tests check the reader of the command map and the key codes
 * without an engine.
 */
#include <gmock/gmock.h>

#include "tavrin/editor/keyboard/CommandMap.h"
#include "tavrin/editor/keyboard/KeyMapFiles.h"
#include "tavrin/editor/keyboard/KeyStroke.h"
#include "tavrin/tools/ImageBytes.h"
#include "tavrin/tools/KeyMapCompiler.h"

namespace {

using namespace tavrin;
using namespace tavrin::tools;
using namespace std::string_literals;
using testing::HasSubstr;

// Global because the commands are plain functions with no place for state; it has to be cleared
// before each run that is compared.
std::string Log;

void Say(TCmdObject& object, int) {
    // A text and a number are read separately, and an argument of the other type adds nothing.
    Log += object.Argument<std::string_view>().value_or("");
    if (const auto number = object.Argument<int>())
        Log += std::to_string(*number);
}

// The answer is the third value of the command's table entry: 1 for Yes, 0 for No.
void Answer(TCmdObject& object, int answer) {
    object.Result = answer;
}

TKeyCode Code(std::string_view key) {
    return ShortCutToKeyCode(TextToShortCut(key));
}

std::string Compile(const std::string& text) {
    // Any name other than "test" loads the small base map, so "include base" works without a file.
    auto load = [&](const std::string& name) { return name == "test" ? text : "map Editor\nF1 = Say(1) -> One"; };
    // The compiler knows "Absent", but no engine here has it in its table. A program can therefore
    // name it, and it is missing only when the program runs.
    return CompileKeyMap(ParseKeyMap("test", load), {"Say", "Yes", "No", "Absent"});
}

struct KeyMapEngine : testing::Test {
    KeyMapEngine() {
        const TCmdMapEntry commands[] = {{"Say", Say}, {"Yes", Answer, 1}, {"No", Answer, 0}};
        Kbd.AddToCmdTable(commands);
    }

    void Load(const std::string& text) {
        ASSERT_EQ(Kbd.LoadKeyboardFile(Compile(text)), LoadOK);
        // The map pushed last is asked first, so Editor goes before System. Sources write these
        // names with a capital, so the lookup has to ignore case.
        Kbd.PushNamedKeyMap("system");
        Kbd.PushNamedKeyMap("editor");
    }

    /// What the keys say, with "?" for each that is not handled.
    std::string Press(std::initializer_list<TKeyCode> keys) {
        Log.clear();
        for (const TKeyCode key : keys)
            if (!Kbd.Evaluate(Context, key, false))
                Log += "?";
        return Log;
    }

    bool Bind(std::vector<TKeyCode> keys, std::string text, TKeyProcResult result = krHandled, bool implicit = false) {
        // Captured by copy, because the binding is called long after Bind has returned.
        auto proc = [=](TKeyContext&, TKeyCode, bool) {
            Log += text;
            return result;
        };
        return Kbd.AddKeyBinding("EDITOR", keys, proc, implicit);
    }

    // Declared before Context, which is built from it.
    TKbdMac Kbd{""};
    TKeyContext Context{Kbd};
    const TKeyCode F1 = Code("F1"), F2 = Code("F2"), CtrlK = Code("Ctrl+K");
};

TEST_F(KeyMapEngine, ProgramsPassArgumentsAndBranch) {
    // The character 'é' arrives as the number 233. Say writes nothing without an argument or with
    // two, and a missing command is passed over. As a condition, though, a missing command ends in
    // nothing said, even after a Yes. Twice puts its argument in for each "$", so Twice inside
    // Twice says 1 four times.
    const std::pair<std::string, std::string> cases[] = {
        {R"(Say(7) Say(-70000) Say('é') Say("(a) b"))", "7-70000233(a) b"},
        {"Say Say(1 2) Absent Say(3)", "3"},
        {"if Yes { Say(1) } Say(2)", "12"},
        {"if No { Say(1) } else if not No { Say(2) } else { Say(3) } Say(4)", "24"},
        {"if not Yes { Say(1) } else { if Yes { Say(2) } else { Say(3) } }", "2"},
        {"Yes if Absent { Say(1) }", ""},
        {"Twice(Twice(Say(1)))\ndefine Twice = $\n  $", "1111"},
    };
    for (const auto& [program, expected] : cases) {
        Load("map Editor\nF1 = " + program);
        EXPECT_EQ(Press({F1}), expected) << program;
    }
}

void Wait(TCmdObject& object, int) {
    // The command only notes the delay; the engine does the pausing once the command has returned.
    // Without an argument the delay is 0.
    object.Pause = TMilliseconds(object.Argument<int>().value_or(0));
}

TEST(KeyMapPrograms, APauseGoesOnLaterFromWhereItStopped) {
    // Takes the place of a timer: the engine leaves its delay and resume function here, and the
    // test calls them by hand, so no time passes.
    std::vector<std::pair<TMilliseconds, std::function<void()>>> later;
    int ended = 0;
    TKbdMac kbd(
        "", [&](TKeyContext&) { ++ended; },
        [&](TMilliseconds delay, std::function<void()> resume) { later.emplace_back(delay, resume); });
    const TCmdMapEntry commands[] = {{"Say", Say}, {"Wait", Wait}, {"Yes", Answer, 1}};
    kbd.AddToCmdTable(commands);
    auto load = [](const std::string&) {
        return std::string("map Editor\nF1 = Say(1) Wait(40) if Yes { Say(2) Wait(5) } Say(3)");
    };
    ASSERT_EQ(kbd.LoadKeyboardFile(CompileKeyMap(ParseKeyMap("test", load), {"Say", "Wait", "Yes"})), LoadOK);
    kbd.PushNamedKeyMap("editor");
    TKeyContext context{kbd};
    Log.clear();
    EXPECT_TRUE(kbd.Evaluate(context, Code("F1"), false));
    EXPECT_EQ(Log, "1");
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].first, TMilliseconds(40));
    // A paused program has not ended, so the end callback must not have run yet.
    EXPECT_EQ(ended, 0);
    // Goes on with the condition, enters the block and stops again inside it. The second resume
    // has to find its way out of the block to Say(3).
    later[0].second();
    EXPECT_EQ(Log, "12");
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[1].first, TMilliseconds(5));
    later[1].second();
    EXPECT_EQ(Log, "123");
    EXPECT_EQ(ended, 1);
}

TEST(KeyMapPrograms, APausedProgramDoesNotOutliveItsEngine) {
    // Kept outside the block so that it outlives the engine and the context that it was made for.
    std::function<void()> resume;
    {
        TKbdMac kbd("", {}, [&](TMilliseconds, std::function<void()> later) { resume = later; });
        const TCmdMapEntry commands[] = {{"Say", Say}, {"Wait", Wait}};
        kbd.AddToCmdTable(commands);
        auto load = [](const std::string&) { return std::string("map Editor\nF1 = Wait(1) Say(2)"); };
        ASSERT_EQ(kbd.LoadKeyboardFile(CompileKeyMap(ParseKeyMap("test", load), {"Say", "Wait"})), LoadOK);
        kbd.PushNamedKeyMap("editor");
        TKeyContext context{kbd};
        Log.clear();
        kbd.Evaluate(context, Code("F1"), false);
    }
    ASSERT_TRUE(resume);
    // The engine is gone, so the function has to notice that and do nothing; Say(2) must not run.
    resume();
    EXPECT_EQ(Log, "");
}

TEST_F(KeyMapEngine, KeysFallThroughTheStackAndSequencesSwallow) {
    Load("map System\nF2 = Say(2)\nmap Editor\nCtrl+K B = Say(3)\nCtrl+K Ctrl+K X = Say(4)\nCtrl+K Y = Say(5)");
    // Editor has no F2, so the key falls through to System; F1 is in neither map.
    EXPECT_EQ(Press({F2, F1}), "2?");
    // After Ctrl+K the second key matches as "B", "b" or Ctrl+B alike. The last "B" comes without
    // its prefix and is not handled.
    EXPECT_EQ(Press({CtrlK, 'B', CtrlK, 'b', CtrlK, Code("Ctrl+B"), 'B'}), "333?");
    EXPECT_EQ(Press({CtrlK, CtrlK, 'x', CtrlK, 'y'}), "45");
    // No sequence goes on with F2, so the first F2 is swallowed: it counts as handled but says
    // nothing. The second one reaches System.
    EXPECT_EQ(Press({CtrlK, F2, F2}), "2");
    // A code with only the Shift flag, and no key, leaves the sequence waiting for its next key.
    EXPECT_EQ(Press({CtrlK, kcVirtual | kcShift, 'B'}), "3");

    // With true as the last argument the key is reported as handled, but no sequence is begun.
    EXPECT_TRUE(Kbd.Evaluate(Context, CtrlK, true));
    EXPECT_FALSE(Kbd.InSequence());
    // System is on the stack already, so pushing it again leaves Editor on top.
    EXPECT_EQ(Kbd.PushNamedKeyMap("System"), "Editor");
    EXPECT_EQ(Kbd.TopKeyMap()->Name, "Editor");
    Press({CtrlK});
    // Taking away the map in the middle of its sequence ends the sequence, so "B" is a plain key
    // again and F2 is not swallowed.
    Kbd.PopNamedKeyMap("editor");
    EXPECT_EQ(Press({'B', F2}), "?2");
}

TEST_F(KeyMapEngine, NewBindingsGoInFrontOfOldOnes) {
    Load("map Editor\nF1 = Say(1)\nCtrl+K B = Say(2)\ncommand Cut = Say(3)");
    // These three are refused: Ctrl+K already begins a longer sequence, F1 has a program and
    // cannot begin one, and an implicit binding does not go over an existing one.
    EXPECT_FALSE(Bind({CtrlK}, "x"));
    EXPECT_FALSE(Bind({F1, 'A'}, "x"));
    EXPECT_FALSE(Bind({F1}, "x", krHandled, true));
    EXPECT_TRUE(Bind({F1}, "a", krNotHandled));
    EXPECT_TRUE(Bind({CtrlK, 'B'}, "b", krNextProc));
    EXPECT_TRUE(Bind({F2}, "implicit", krHandled, true));
    EXPECT_TRUE(Bind({F2}, "c", krNextProc));
    // Procedures that do not finish the key let the older program run after them: "a" then 1, "b"
    // then 2. After "c" nothing follows, since an explicit binding displaces the implicit one.
    EXPECT_EQ(Press({F1, CtrlK, 'B', F2}), "a1b2c");

    // The comma operator sets the log and then returns krNextProc, so the mapped command runs next
    // and adds its 3.
    Kbd.AddMenuCmd("CUT", [](auto&&...) { return Log = "plug-in ", krNextProc; });
    EXPECT_TRUE(Kbd.RunChain(Context, Kbd.LookUpMenuCmd("cut"), 0, false));
    EXPECT_EQ(Log, "plug-in 3");
}

TEST_F(KeyMapEngine, AKeyMayReplaceTheMappingThatItCameFrom) {
    Load("map Editor\nF1 = Say(1)");
    // The procedure replaces the map while the chain of its own key is running. The first press
    // still has to finish with the old program and say 1; the second finds the new one and says 2.
    Kbd.AddKeyBinding(
        "Editor", {{F1}}, [this](auto&&...) { return Load("map Editor\nF1 = Say(2)"), krNextProc; }, false);
    EXPECT_EQ(Press({F1, F1}), "12");
}

TEST_F(KeyMapEngine, LaterLinesTakeKeysAndItemsFromEarlierOnes) {
    // F1 -> Two takes F1 from the included map, so item One has no key left and Say(1) is gone.
    // Item Three moves from F2 to Ctrl+K B, as an item keeps the last key given to it.
    Load("include base\nmap System\nF1 -> Two\nF2 -> Three\nmap Editor\nCtrl+K B = Say(2) -> Three");
    EXPECT_EQ(Press({F1}), "?");
    EXPECT_EQ(Kbd.LookUpHotKeyByName("one")->Key1, 0);
    EXPECT_EQ(Kbd.LookUpHotKeyByName("three")->Key2, 'B');
    Kbd.RegisterHotKeys({{{1, "One"}, {2, "Two"}}});
    // Item 1 is One, which lost its key above, so there is nothing to look up.
    EXPECT_FALSE(Kbd.LookUpHotKey(1));
    EXPECT_EQ(Kbd.LookUpHotKey(2)->Key1, F1);
}

TEST_F(KeyMapEngine, TheCompilerNamesTheLineOfAMistake) {
    const std::pair<std::string, std::string> cases[] = {
        {"Ctrl+Nope = Yes", "Unknown key Ctrl+Nope"}, {"F1 = Sya", "Unknown command Sya"},
        {"F1 = if Yes { No", "ends too early"},       {"F1 = A\ndefine A = A", "uses itself"},
        {"include test", "include each other"},       {"F1", "needs a program"},
    };
    for (const auto& [line, message] : cases)
        EXPECT_THAT([&] { Compile("map Editor\n" + line); },
                    testing::ThrowsMessage<EKeyMapSourceError>(AllOf(HasSubstr("test:2: "), HasSubstr(message))));
}

TEST_F(KeyMapEngine, ReadsAVersionTwoImageAndKeepsItWhenALoadFails) {
    // The numbers have to fit the parts joined below: 2 + 16 + 18 + 8 + 4 + 11 bytes make 59, the
    // program begins at 2 + 16 + 18 = 36, is 8 bytes long and ends at 44. A change to the length
    // of one part has to be carried into them.
    const std::string header = Word(2) + Word(1) + Word(36) + Word(8) + Word(44) + Word(2) + Word(59) + Word(0);
    const std::string map = Word(0) + Word(4) + Word(8) + Word(1) + Long(0) + Long(F1) + Word(0);
    const std::string program = "\x0D\x05\x01\x01\x00\x03\x03\x02"s;
    const std::string image = Word(59) + header + map + program + Word(4) + Word(11) + "Editor\0Say\0"s;
    ASSERT_EQ(Kbd.LoadKeyboardFile(image), LoadOK);
    Kbd.PushNamedKeyMap("Editor");
    // One byte short of the length that the image states for itself.
    EXPECT_EQ(Kbd.LoadKeyboardFile(image.substr(0, 58)), LoadFileReadError);
    // Bytes 2 and 3 hold the version; bytes 18 and 19, changed in the next line, are the first
    // word of the map.
    EXPECT_EQ(Kbd.LoadKeyboardFile(std::string(image).replace(2, 2, Word(1))), LoadBadVersion);
    EXPECT_EQ(Kbd.LoadKeyboardFile(std::string(image).replace(18, 2, Word(2))), LoadFileReadError);
    // The three failed loads must leave both the loaded map and its place on the stack as they
    // were.
    EXPECT_EQ(Press({F1}), "9");
}

TEST(CommandMap, ReadsNamesListsAndNumbersAndRefusesTheRest) {
    const auto entries =
        ReadCommandMap(Word(2) + Word(0xFFFF) + "\x8C" + Long(0xFFFF0009) + Word(1) + "A\x03" + Long(31));
    // A name number of 0xFFFF gives an empty name, and a context of 0xFFFF0009 is read as 9.
    EXPECT_EQ(entries[0].CmdName, "");
    EXPECT_EQ(entries[0].Context, 9);
    EXPECT_EQ(entries[1].Context, 31);
    for (const std::string& entry : {"\x2E" + Long(0), "\x0C" + Long(0xFFFF000B), "\x0C"s})
        EXPECT_THROW(ReadCommandMap(Word(1) + Word(0) + entry), Exception);
    // The count of the built-in command map, which has to be changed here whenever entries are
    // added or removed.
    EXPECT_EQ(ReadCommandMap(LoadKeyMapResource("CommandMap")).size(), 250u);
}

TEST(KeyCodes, AShortcutHasTheCodeOfItsKeyPressAndComesBack) {
    // Ctrl+K is the control character 0x0B; the codes from 0x800000 up are made of flags and a
    // key. Ctrl adds 0x100000, Alt 0x200000 and Shift 0x400000, so Ctrl+Alt+; is 0xB0003B. The
    // flag 0x080000 keeps Ctrl+Del (0x98002E) apart from Ctrl+. (0x90002E), whose low parts are
    // equal.
    const std::pair<const char*, TKeyCode> cases[] = {
        {"Ctrl+K", 0x0B},        {"Ctrl+]", 0x1D},       {"Enter", 0x80000D},      {"F11", 0x80007A},
        {"Num 5", 0x800065},     {"Ctrl+'", 0x900027},   {"Ctrl+Right", 0x980027}, {"Ctrl+Alt+;", 0xB0003B},
        {"Ctrl+.", 0x90002E},    {"Ctrl+Del", 0x98002E}, {"Num /", 0x88006F},      {"Shift+Space", 0xC00020},
        {"Shift+Esc", 0xC0001B}, {"Alt+X", 0xA00058},    {"Ctrl+F4", 0x900073},
    };
    for (const auto& [name, code] : cases) {
        const TShortCut key = TextToShortCut(name);
        // The code is reached from the shortcut and from a key stroke, then turned back, so it
        // must not lose any part of the shortcut.
        EXPECT_EQ(ShortCutToKeyCode(key), code) << name;
        EXPECT_EQ((TKeyStroke{KeyOf(key), ShiftStateOf(key)}.Code()), code) << name;
        EXPECT_EQ(KeyCodeToShortCut(code), key) << name;
    }
}

}  // namespace
