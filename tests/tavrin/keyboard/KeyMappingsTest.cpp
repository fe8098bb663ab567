/*
 * Checks the key mappings from two sides: by pressing keys in a live editor control, and by
 * reading mapping resources and macro streams without one. The behaviour tests choose a mapping,
 * show a text with its caret marked, press keys and compare the marked text that comes back.
 * Others count or record what a key asks of templates and code insight, or look up the hot keys of
 * menu items. Tests on the fixture start from the Internal mapping and switch by name when they
 * need another.
 */
#include <functional>
#include <map>
#include <set>

#include "base/Streams.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/editor-core/keymap/KeyMapImage.h"
#include "tavrin/editor/control/EditorInsightCommands.h"
#include "tavrin/editor/keyboard/KeyMacro.h"
#include "tavrin/editor/keyboard/KeyMapFiles.h"
#include "tavrin/services/IDEServices.h"
#include "tests/tavrin/keyboard/Keyboards.h"

namespace {

using namespace tavrin;
using namespace std::string_literals;

// Before and After each mark the caret with one "|", and Keys is written as Press reads it. After
// may be a plain pointer because it is compared with the std::string from Shown, so by content.
struct TCase {
    const char *Before, *Keys, *After;
};

struct KeyMappings : TKeyboardTest {
    // The mapping is set once for the whole list, but Show opens a new buffer for each case, so
    // neither text nor undo steps pass from one case to the next. A failure names the mapping and
    // the keys.
    void Expect(std::string_view mapping, std::initializer_list<TCase> cases) {
        UseMapping(mapping);
        for (const auto& [before, keys, after] : cases) {
            Show(before);
            Press(keys);
            EXPECT_EQ(Shown(), after) << mapping << ": " << keys;
        }
    }
};

TEST_F(KeyMappings, TheDefaultFollowsDesktopHabits) {
    // The less obvious cases: Shift+Right twice and Shift+Left once leave only "o" selected, so
    // 'x' replaces one letter. Ctrl+Shift+Right takes the blank after the word too, so "one " is
    // what comes back after "two". Ins switches to overwriting and back: 'x' replaces "a", then
    // 'y' is inserted before "b". In "Ctrl+K J 'j'" the first J belongs to the sequence and only
    // the quoted one reaches the text. Moving Left ends a run of typing, so Ctrl+Z takes back the
    // 'd' and leaves "abc".
    Expect("Internal", {
                           {"a|b\n", "'xY' Space Shift+Space Num+1", "axY  1|b\n"},
                           {"ab|\ncd\n", "Right", "ab\n|cd\n"},
                           {"ab\n|cd\n", "Left", "ab|\ncd\n"},
                           {"  ab|\n", "Return 'c'", "  ab\n  c|\n"},
                           {"|one two\n  three\n", "Ctrl+Right Ctrl+Right Ctrl+Right", "one two\n  |three\n"},
                           {"one two|\n", "Ctrl+Backspace", "one |\n"},
                           {"|one two\n", "Ctrl+Del", "|two\n"},
                           {"a\nb|b\nc\n", "Ctrl+D", "a\n|c\n"},
                           {"a\nb|b\nc\n", "Ctrl+D Ctrl+Z Ctrl+Y", "a\n|c\n"},
                           {"a\nb|b\nc\n", "Ctrl+D Ctrl+Z Ctrl+Shift+Z", "a\n|c\n"},
                           {"  a b|\n", "Home", "  |a b\n"},
                           {"  |a b\n", "Home", "|  a b\n"},
                           {"  a| b\n", "Shift+Home Del", "  | b\n"},
                           {"|one two\n", "Shift+Right Shift+Right Shift+Left 'x'", "x|ne two\n"},
                           {"|one two\n", "Ctrl+Shift+Right Ctrl+X End Ctrl+V", "twoone |\n"},
                           {"a|b\ncd\n", "Ctrl+A Del", "|"},
                           // The window manager's keys select nothing.
                           {"|ab\ncd\n", "Shift+Alt+Right Shift+Alt+Down Del", "|b\ncd\n"},
                           {"|a\nb\nc", "Shift+Down Shift+Down Tab Tab Shift+Tab", "        a\n        b\n|c"},
                           {"|a\n", "Tab", "        |a\n"},
                           {"|ab\n", "Ins 'x' Ins 'y'", "xy|b\n"},
                           {"a\n|b\nc\n", "Ctrl+Shift+1 Ctrl+End Ctrl+1", "a\n|b\nc\n"},
                           {"|(a(b))\n", "Alt+[", "(a(b)|)\n"},
                           {"a w|ord\n", "Ctrl+K F", "a WORD|\n"},
                           {"|a\n", "Ctrl+K J 'j' Meta+A Alt+Q", "j|a\n"},
                           {"|\n", "'abc' Left 'd' Ctrl+Z", "ab|c\n"},
                       });
}

TEST_F(KeyMappings, EachOtherMappingHasItsOwnWays) {
    // Several keys differ on purpose from Internal: Left stops at the start of a line, Home goes
    // straight to the first column, and Shift+Alt with arrows marks a column block, here "a" above
    // "c", which Del removes from both lines. Ctrl+P puts the next key into the text as it is, so
    // Ctrl+A becomes the byte 1; F3 has no character and adds nothing, and the 'x' after it is
    // typed as usual.
    Expect("Classic", {{"|ab\ncd\n", "Ctrl+X Ctrl+D Ctrl+G", "ab\nc|\n"},
                       {"ab\n|cd\n", "Left", "ab\n|cd\n"},
                       {"a|b c\n", "Ctrl+Q Ctrl+Y", "a|\n"},
                       {"a\nb|b\nc\n", "Ctrl+Y", "a\n|c\n"},
                       {"  a b|\n", "Home", "|  a b\n"},
                       {"|ab\ncd\n", "Shift+Alt+Right Shift+Alt+Down Del", "|b\nd\n"},
                       {"|\n", "Ctrl+P Ctrl+A Ctrl+P F3 'x'", "\x01x|\n"}});
    // Alt+L marks whole lines: with Down it covers "a" and "b", Num+- cuts both, and Ins puts them
    // back below "c".
    Expect("Brief", {{"|a\nb\nc\n", "Alt+L Down Num+- Down Ins", "c\na\nb\n|"},
                     {"|abcd\n", "Alt+A Right Right Del Right", "c|d\n"},
                     {"a\n|b\n", "Alt+D Alt+U", "a\n|b\n"}});
    // Kills in a row add up: the first Ctrl+K takes "one", the second its line break, and Ctrl+Y
    // brings back both as one line. Esc before F acts as Alt+F. In the last case the 'a' between
    // the brackets is typed and recorded, Ctrl+X E types it again, and 'b' follows, which gives
    // "aab".
    Expect("Epsilon", {{"|one\ntwo\n", "Ctrl+K Ctrl+K Ctrl+N Ctrl+Y", "two\none\n|"},
                       {"|one two\n", "Ctrl+Space Alt+F Ctrl+W Ctrl+E Ctrl+Y", " twoone|\n"},
                       {"|one two\n", "Esc F Alt+U", "one TWO|\n"},
                       {"|\n", "Ctrl+X '(a' Ctrl+X ')' Ctrl+X E 'b'", "aab|\n"}});
    Expect("VisualStudio", {{"  a b|\n", "Home", "  |a b\n"},
                            {"  |a b\n", "Home", "|  a b\n"},
                            {"a\n|b\n", "Ctrl+L Ctrl+Z Ctrl+Y", "a\n|"}});
    // Ctrl+Y cuts the line to the clipboard here, where Internal uses it for redo; that is why
    // Ctrl+V can put "aa" back below "b".
    Expect("VisualBasic", {{"a|a\nb\n", "Ctrl+Y Down Ctrl+V", "b\naa\n|"}});
}

TEST_F(KeyMappings, EveryMappingHasTheMenusCommands) {
    for (const char* mapping : {"Internal", "Classic", "Brief", "Epsilon", "VisualStudio", "VisualBasic", "Marrow32"}) {
        UseMapping(mapping);
        Show("|ab\n");
        Press("Shift+Right");
        // The commands are called by name, with no key involved. The text expected follows from
        // the order: the cut stores "a", Undo brings it back still selected, ClipClear removes it,
        // and two pastes put "aa" before "b". Had Undo lost the selection, a third "a" would
        // remain.
        for (const char* command : {"ClipCut", "Undo", "setMark3", "ClipClear", "ClipPaste", "ClipPaste"})
            EXPECT_TRUE(MainKBD->ExecuteCommand(command)) << mapping << " " << command;
        EXPECT_EQ(Shown(), "aa|b\n") << mapping;
        // A Key1 of 0 means that the item has no key in this mapping.
        for (const char* item : {"RunRunItem", "ProjectCompileItem", "RunStepOverItem", "RunTraceIntoItem",
                                 "RunResetItem", "FileSaveItem", "FileOpenItem", "ecToggleBreakpoint"})
            EXPECT_NE(KbdMac->LookUpHotKeyByName(item)->Key1, 0) << mapping << " " << item;
    }
}

TEST_F(KeyMappings, EveryMappingOffersTheTemplatesInItsOwnStyle) {
    const struct {
        const char *Mapping, *Keys;
    } cases[] = {
        {"Internal", "Ctrl+J"},          {"Classic", "Ctrl+J"}, {"Brief", "Ctrl+J"},
        {"Marrow32", "Ctrl+J"},          {"Epsilon", "Alt+J"},  {"VisualStudio", "Ctrl+K X"},
        {"VisualBasic", "Shift+Ctrl+T"},
    };
    // Stands in for the code templates and only counts how often they are asked for. It never
    // touches the text, so an unchanged "for|" shows that no part of the keys, such as the X of
    // Ctrl+K X, was typed as well.
    struct TTemplates : ICodeTemplateKeys {
        bool ExpandOnKey(TCustomEditControl&, char32_t) override { return false; }
        void ShowTemplates(TCustomEditControl&) override { ++Offered; }
        bool Filling() override { return false; }
        int Offered = 0;
    };
    const auto templates = New<TTemplates>();
    TOTAExtensionSlot offered;
    offered.Add(templates);
    for (const auto& [mapping, keys] : cases) {
        UseMapping(mapping);
        Show("for|\n");
        // One counter serves all the mappings, so each case looks at the increase and not at the
        // total.
        const int before = templates->Offered;
        Press(keys);
        EXPECT_EQ(templates->Offered, before + 1) << mapping << ": " << keys;
        EXPECT_EQ(Shown(), "for|\n") << mapping;
    }
    // The object belongs to this test alone, so it leaves the slot before the next test runs.
    offered.Remove();
}

TEST_F(KeyMappings, EveryMappingReachesCodeInsightInItsOwnStyle) {
    std::string asked;
    // The number is the key argument printed as an integer, not as a character: in Internal,
    // Ctrl+Space gives "complete 0" and Shift+Ctrl+Space gives "complete 1".
    Control->OnCodeCompletion.Add([&asked](char32_t key, bool) { asked = "complete " + std::to_string(key); });
    Control->OnClassComplete.Add([&asked] { asked = "class"; });
    Control->OnSyncEdit.Add([&asked] { asked = "sync"; });
    Control->OnClassNavigate.Add([&asked](char32_t) { asked = "navigate"; });
    // Where a style keeps a key for itself, its own key does the same work; "" is a key that asks for none of it.
    const struct {
        const char *Mapping, *Keys, *Asked;
    } cases[] = {
        {"Internal", "Ctrl+Space", "complete 0"},
        {"Internal", "Shift+Ctrl+Space", "complete 1"},
        {"Internal", "Shift+Ctrl+C", "class"},
        {"Internal", "Shift+Ctrl+J", "sync"},
        {"Internal", "Shift+Ctrl+Up", "navigate"},
        {"Internal", "Shift+Ctrl+Down", "navigate"},
        {"Classic", "Ctrl+Space", "complete 0"},
        {"Classic", "Shift+Ctrl+C", "class"},
        {"Classic", "Shift+Ctrl+J", "sync"},
        {"Classic", "Shift+Ctrl+Down", "navigate"},
        {"Brief", "Ctrl+Space", "complete 0"},
        {"Brief", "Shift+Ctrl+C", "class"},
        {"Brief", "Shift+Ctrl+Up", "navigate"},
        {"Marrow32", "Shift+Ctrl+Space", "complete 1"},
        {"Marrow32", "Shift+Ctrl+J", "sync"},
        {"Epsilon", "Ctrl+Space", ""},
        {"Epsilon", "Alt+/", "complete 0"},
        {"Epsilon", "Shift+Ctrl+Space", "complete 1"},
        {"Epsilon", "Shift+Ctrl+C", "class"},
        {"Epsilon", "Shift+Ctrl+J", "sync"},
        {"Epsilon", "Shift+Ctrl+Up", "navigate"},
        {"VisualStudio", "Ctrl+J", "complete 0"},
        {"VisualStudio", "Shift+Ctrl+Space", "complete 1"},
        {"VisualStudio", "Shift+Ctrl+C", "class"},
        {"VisualStudio", "Shift+Ctrl+J", "sync"},
        {"VisualStudio", "Shift+Ctrl+Down", "navigate"},
        {"VisualBasic", "Ctrl+J", "complete 0"},
        {"VisualBasic", "Ctrl+I", "complete 1"},
        {"VisualBasic", "Shift+Ctrl+C", "class"},
        {"VisualBasic", "Shift+Ctrl+J", "sync"},
        {"VisualBasic", "Shift+Ctrl+Up", "navigate"},
    };
    for (const auto& [mapping, keys, expected] : cases) {
        UseMapping(mapping);
        Show("a|b\n");
        // Without this the answer to the case before could pass for this one, and a key that
        // should ask for nothing would find old text here.
        asked.clear();
        Press(keys);
        // Press has run the event loop once after each key; another turn lets through calls that
        // were posted during that one.
        QApplication::processEvents();
        EXPECT_EQ(asked, expected) << mapping << ": " << keys;
        EXPECT_EQ(Shown(), "a|b\n") << mapping << ": " << keys;
    }
}

TEST_F(KeyMappings, TheDebuggersCommandsNeverShareAKey) {
    // The editor's own debug commands that run a menu item's command may share its key; no other two may.
    const char* items[] = {
        "RunRunItem",           "RunRunNoDebugItem", "RunStepOverItem",    "RunTraceIntoItem",
        "RunTraceToSourceItem", "RunGotoCursorItem", "RunUntilReturnItem", "RunShowExecutionPointItem",
        "RunPauseItem",         "RunResetItem",      "RunLoadProcessItem", "RunAttachToProcessItem",
        "RunDetachItem",        "RunEvalModItem",    "RunAddWatchItem",    "RunAddSourceBreakpointItem",
        "ViewBreakpointsItem",  "ViewCallStackItem", "ViewWatchesItem",    "ViewEventLogItem",
        "ecToggleBreakpoint"};
    for (const char* mapping : {"Internal", "Classic", "Brief", "Epsilon", "VisualStudio", "VisualBasic", "Marrow32"}) {
        UseMapping(mapping);
        // Built anew for each mapping, as the same key may well serve different items in different
        // mappings. The pair holds both keys of a sequence, so two items may share a first key if
        // the second differs. Items without a key are passed over, or they would all meet at 0.
        std::map<std::pair<TKeyCode, TKeyCode>, std::string> owners;
        for (const char* item : items)
            if (const auto key = KbdMac->LookUpHotKeyByName(item); key && key->Key1 != 0) {
                // emplace leaves an entry that is already there untouched, so on a clash owner
                // still points to the first item and the message can name both.
                const auto [owner, fresh] = owners.emplace(std::pair{key->Key1, key->Key2}, item);
                EXPECT_TRUE(fresh) << mapping << ": " << item << " has the key of " << owner->second;
            }
    }
}

// The keys that Linux desktops keep for themselves, so that a program never sees them: Alt+F1 opens the desktop's
// menu, Alt+F2 its run box, Alt+F4 closes the window, Alt+F5 restores it from maximised, Alt+F6 goes to the
// application's next window, Alt+F7 moves it, Alt+F8 sizes it, Alt+F9 minimises it, Alt+F10 maximises it and Alt+Space
// opens its menu; Ctrl+Alt with an arrow switches workspaces, with Home and End moves the window to the workspace
// before or after, and with a function key switches to a text console. The Super key never comes to a key map at
// all. A command of a mapping may have one of these, but never only these.
constexpr std::string_view DesktopKeys[] = {
    "Alt+F1",        "Alt+F2",       "Alt+F4",      "Alt+F5",      "Alt+F6",        "Alt+F7",        "Alt+F8",
    "Alt+F9",        "Alt+F10",      "Alt+Space",   "Ctrl+Alt+Up", "Ctrl+Alt+Down", "Ctrl+Alt+Left", "Ctrl+Alt+Right",
    "Ctrl+Alt+Home", "Ctrl+Alt+End", "Ctrl+Alt+F1", "Ctrl+Alt+F2", "Ctrl+Alt+F3",   "Ctrl+Alt+F4",   "Ctrl+Alt+F5",
    "Ctrl+Alt+F6",   "Ctrl+Alt+F7",  "Ctrl+Alt+F8", "Ctrl+Alt+F9", "Ctrl+Alt+F10",  "Ctrl+Alt+F11",  "Ctrl+Alt+F12",
};

// Works on the mapping resources alone, so it needs neither the keyboard nor a window.
TEST(KeyMappingFiles, GiveEveryCommandAKeyThatTheDesktopLetsThrough) {
    std::set<TKeyCode> taken;
    for (const std::string_view key : DesktopKeys)
        taken.insert(ShortCutToKeyCode(TextToShortCut(key)));
    const auto keyText = [](TKeyCode code) { return ShortCutToText(KeyCodeToShortCut(code)); };

    for (const char* mapping :
         {"INTERNAL", "CLASSIC", "BRIEF", "EPSILON", "VISUALSTUDIO", "VISUALBASIC", "MARROW32", "EMPTY"}) {
        SCOPED_TRACE(mapping);
        TKeyMapImage image;
        // A mapping that can't be read ends the whole test, since nothing below makes sense
        // without an image. The trace adds the mapping's name to failures.
        ASSERT_EQ(ReadKeyMapImage(LoadKeyMapResource(mapping), image), LoadOK);

        // The image holds each program once, so its offset stands for the command; a sequence is free when each of
        // its keys is.
        std::map<uint16_t, std::string> keysOf;
        // Filled from all the maps of an image together: a command passes if any one of them gives
        // it a free key.
        std::set<uint16_t> reachable;
        // A std::function, because the lambda has to call itself through a name. The keys pressed
        // so far travel down in before, and free stays false below any key that the desktop takes:
        // whatever follows Alt+F1 in a sequence is out of reach too.
        std::function<void(const std::vector<TKeyMapImage::TKey>&, std::string_view, const std::string&, bool)> walk =
            [&](const auto& keys, std::string_view map, const std::string& before, bool free) {
                for (const TKeyMapImage::TKey& key : keys) {
                    const std::string text = before + keyText(key.Code);
                    const bool keyFree = free && !taken.contains(key.Code);
                    // A prefix runs no command itself, so only the keys after it are looked at and
                    // nothing is recorded for it.
                    if (image.IsPrefix(key)) {
                        walk(key.NextKeys, map, text + " ", keyFree);
                        continue;
                    }
                    // Gathers every key of the command, free or not, for the message below. Each
                    // entry begins with a blank, which is why that message ends in "only" without
                    // one.
                    keysOf[key.Program] += Concat({" ", map, ":", text});
                    if (keyFree)
                        reachable.insert(key.Program);
                }
            };
        for (const TKeyMapImage::TMap& map : image.Maps)
            walk(map.Keys, map.Name, "", true);
        for (const auto& [program, keys] : keysOf)
            EXPECT_TRUE(reachable.contains(program)) << "a command has only" << keys;

        std::map<std::string, bool> itemReachable;
        // An entry starts as false and |= never turns true back, so one good hot key is enough for
        // an item that has several. Within one hot key both keys must be free.
        for (const THotKey& hotKey : image.HotKeys)
            itemReachable[hotKey.Name] |= !taken.contains(hotKey.Key1) && !taken.contains(hotKey.Key2);
        for (const auto& [item, free] : itemReachable)
            EXPECT_TRUE(free) << item << " has only keys that the desktop takes";
    }
}

TEST_F(KeyMappings, AMacroRepeatsKeysAndCommandsAsOneUndoStep) {
    Show("|a\nb\nc\n");
    // Records while working on line "a": Shift+End and ClipCut take the letter, then '(' and
    // Ctrl+V put it back behind a bracket. Right steps over the line end, so each playback begins
    // on the next line. The Ctrl+Shift+P pressed during the recording leaves nothing in the text.
    Press("Ctrl+Shift+R Shift+End");
    MainKBD->ExecuteCommand("ClipCut");
    Press("'(' Ctrl+V Ctrl+Shift+P");
    // This character lies above U+FFFF and takes two QChars, so it goes straight to the keyboard
    // as one code point instead of through Press.
    MainKBD->MapAndEval(U'𝒳');
    Press("Right Ctrl+Shift+R");
    EXPECT_FALSE(MainKBD->IsRecording());
    Press("Ctrl+Shift+P Ctrl+Shift+P");
    EXPECT_EQ(Shown(), "(a𝒳\n(b𝒳\n(c𝒳\n|");
    Press("Ctrl+Z");
    // Only the last playback is undone, in one step: "(c𝒳" is "c" again and the "b" line stays.
    // The caret is taken out because its place is not part of this check.
    EXPECT_EQ(ReplaceStr(Shown(), "|", ""), "(a𝒳\n(b𝒳\nc\n");
}

TEST_F(KeyMappings, RecordingAndPlaybackPauseAndResume) {
    // Gives the macro a key that pauses its own playback, so that the test can resume in the
    // middle.
    Services().AddKeyboardBinding(New<TTestBinding>("Pause", [](IOTAKeyBindingServices& keys) {
        keys.AddKeyBinding({vkF2}, [](IOTAKeyContext& context, TShortCut) {
            context.GetKeyboardServices()->PausePlayback();
            return TKeyBindingResult::Handled;
        });
    }));
    Show("|");
    const Ref<IOTARecord> macro = Services().NewRecordObject();
    Services().SetRecordObject(macro);
    Services().ResumeRecord();
    // The macro receives 'a', F2 and 'b', but not the '-' typed during the pause, while the text
    // receives all three characters: "a-b".
    Press("'a' F2");
    Services().PauseRecord();
    Press("'-'");
    Services().ResumeRecord();
    Press("'b'");
    Services().ResumeRecord();

    Services().SetPlaybackObject(macro);
    // Plays 'a' and stops at F2, which gives "a-ba"; the second call goes on with 'b' and reaches
    // the end, so the macro no longer plays.
    Services().ResumePlayback();
    EXPECT_EQ(Shown(), "a-ba|");
    Services().ResumePlayback();
    EXPECT_EQ(Shown(), "a-bab|");
    EXPECT_FALSE(macro->GetIsPlaying());
}

TEST(KeyMacro, KeepsItsStreamFormat) {
    // The s suffix keeps the zero bytes, at the first of which a plain C string would end. The
    // string has 19 bytes, so substr(0, 18) below is the same macro without its last byte.
    const std::string bytes = "KMRS\x01\x0B\0\0\0\x02\x04\0\0\0Undo\0"s;
    TRecord macro;
    macro.Append(std::vector{TextToShortCut("Ctrl+K")});
    macro.Append("Undo", true);
    TMemoryStream stream;
    macro.WriteToStream(stream);
    EXPECT_EQ(stream.Bytes(), bytes);

    // Writing left the stream at its end, so it must be wound back before reading.
    stream.Seek(0);
    macro.ReadFromStream(stream);
    // Reading adds to the entries already there: the two appended above stay at 0 and 1, their
    // copies come in at 2 and 3, and 4 is out of range.
    EXPECT_EQ(macro.Entry(3), macro.Entry(1));
    EXPECT_THROW(macro.Entry(4), EListError);
    // In turn: a wrong fourth letter, another byte than the \x01 or \x02 of the good stream, four
    // \xFF bytes where that stream has \x04\0\0\0, and a stream cut short. Each must end in an
    // exception.
    for (const std::string& bad : {"KMRX\0"s, "KMRS\x03"s, "KMRS\x02\xFF\xFF\xFF\xFF"s, bytes.substr(0, 18)}) {
        TMemoryStream damaged(bad);
        EXPECT_THROW(macro.ReadFromStream(damaged), ENonAIRException);
    }
}

}  // namespace
