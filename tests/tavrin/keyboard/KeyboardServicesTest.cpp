/*
 * Adds bindings to the running keyboard, presses keys and checks which handlers ran, what became
 * of the text and which shortcuts the menus show. Handlers append to a shared log in the order in
 * which they run, so one string proves both the calls and their order. Bindings take effect when
 * added and vanish when removed. Where stored settings matter, the keyboard is stopped and started
 * again around the change.
 */
#include <QLineEdit>

#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/PackageGroups.h"
#include "plugin-api/SourceEditor.h"
#include "tests/tavrin/keyboard/Keyboards.h"
#include "ui/Menus.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

struct KeyboardServices : TKeyboardTest {
    // Makes a handler that logs its text and answers with a fixed result. Handled ends the search
    // for a binding; NextProc lets the key go on to the next one, down to the built-in action.
    // Text and result are copied into the handler, but the log is reached through the fixture.
    TKeyBindingProc Say(std::string text, TKeyBindingResult result = TKeyBindingResult::Handled) {
        return [=, this](IOTAKeyContext&, TShortCut) {
            Log += text;
            return result;
        };
    }

    // Returns the index that RemoveKeyboardBinding takes. Without a function the binding holds no
    // keys but still counts as an entry.
    int Add(std::string name, TTestBinding::TBind bind = [](auto&) {}) {
        return Services().AddKeyboardBinding(New<TTestBinding>(name, bind));
    }

    // The result is one sequence and not a list of alternatives: "Ctrl+L Ctrl+B" means the second
    // key after the first.
    static std::vector<TShortCut> Keys(std::string_view names) {
        std::vector<TShortCut> keys;
        for (const std::string& name : SplitList(names, ' '))
            keys.push_back(TextToShortCut(name));
        return keys;
    }

    static std::string ShortcutOf(const QAction& item) { return ShortCutToText(FromKeySequence(item.shortcut())); }

    std::string Log;
};

TEST_F(KeyboardServices, ABindingWorksAtOnceAndGoesAtOnce) {
    Show("a|b\n");
    TMenu menu("Menu");
    TAction& item = *menu.Add({.Name = "MyItem", .Shortcut = "F6"});
    RegisterMenu(&menu);
    const int index = Add("Test", [&](IOTAKeyBindingServices& keys) {
        keys.AddKeyBinding(Keys("Left"), Say("left ", TKeyBindingResult::NextProc));
        keys.AddKeyBinding(Keys("Ctrl+L Ctrl+B"), Say("b "));
        // The last argument ties the key to the menu item, whose shortcut changes from F6 to F11
        // for as long as the binding is there.
        keys.AddKeyBinding(Keys("F11"), Say("F11 "), nullptr, {}, "", "MyItem");
        keys.AddKeyBinding(Keys("Ctrl+'"), [&](IOTAKeyContext& context, TShortCut key) {
            Log += ShortCutToText(key) + ExtractFileExt(context.GetEditBuffer()->GetFileName());
            return TKeyBindingResult::Handled;
        });
    });
    // Left logs and passes the key on, so the caret still moves before "a". After Ctrl+L the
    // second key matches with Ctrl, as a capital and as a small letter, hence "b " three times.
    // The final 'z' shows that typing works normally afterwards.
    Press("Left Ctrl+L Ctrl+B Ctrl+L 'B' Ctrl+L 'b' F11 Ctrl+' Esc 'z'");
    EXPECT_EQ(Log, "left b b b F11 Ctrl+'.txt");
    EXPECT_EQ(Shown(), "z|ab\n");
    EXPECT_EQ(ShortcutOf(item), "F11");
    // Names are compared without regard to case, so "TEST" clashes with "Test".
    EXPECT_THROW(Add("TEST"), Exception);

    // The binding added last is found first, and the built-in one comes next. That one has no
    // KeyProc of its own, yet CallKeyBindingProc carries it out: the caret moves from "z|ab" to
    // "|zab".
    const auto mine = Services().LookupKeyBinding(Keys("Left"), "");
    const auto builtIn = Services().GetNextBindingRec(*mine);
    EXPECT_TRUE(mine->KeyProc && !builtIn->KeyProc);
    EXPECT_TRUE(Services().CallKeyBindingProc(*builtIn));
    EXPECT_EQ(Shown(), "|zab\n");

    Services().RemoveKeyboardBinding(index);
    Log.clear();
    Press("F11 Right Left");
    EXPECT_EQ(Log, "");
    EXPECT_EQ(ShortcutOf(item), "F6");
    // The index that was freed is given out again.
    EXPECT_EQ(Add("Test"), index);
    EXPECT_THROW(Services().RemoveKeyboardBinding(99), EListError);
}

TEST_F(KeyboardServices, UninstallingAPackageTakesItsBindingsAlong) {
    struct TPlugIn : TDesignPackage {
        using TDesignPackage::TDesignPackage;
        Ref<TDesignPackage> CreateCustomPackage(std::string_view, std::string_view) override { return {}; }
    } package("PlugIn.qpl", Packages());
    for (const int group : {1, 2}) {
        // Bindings belong to the group that is current while they are added, and the old value
        // comes back after each turn. The package ends up with group 2, so only the second binding
        // is its own.
        const TScopedValue registering(CurrentGroup, package.Group = group);
        const std::string name = std::to_string(group);
        Add(name, [=, this](auto& keys) { keys.AddKeyBinding({vkF2}, Say(name, TKeyBindingResult::NextProc)); });
    }
    Show("|");
    Press("F2");
    Packages().EvUninstalling.Send(package);
    Press("F2");
    // The first F2 runs the newest binding and then the older one, "21"; after the uninstall only
    // "1" is left.
    EXPECT_EQ(Log, "211");
}

TEST_F(KeyboardServices, ACompleteBindingStartsFromNothing) {
    Show("|a\n");
    const auto mapping = New<TTestBinding>("Quorvel.Mine", [&](auto& keys) { keys.AddKeyBinding({vkF2}, Say("F2")); });
    // Set before the binding is added. The mapping option already names it by then, so it takes
    // over as soon as it arrives.
    mapping->Type = TBindingType::Complete;
    UseMapping("Mine");
    const int index = Services().AddKeyboardBinding(mapping);
    Press("Del F2 'x'");
    Services().RemoveKeyboardBinding(index);
    Press("Del F2");
    // While the mapping is in force Del has no meaning and "a" stays, though plain typing works.
    // Once it is removed Del deletes the "a" and F2 logs nothing more.
    EXPECT_EQ(Log + Shown(), "F2x|\n");
}

TEST_F(KeyboardServices, StoredPrioritiesMayBeAnything) {
    // The keyboard is stopped first, so the priorities written here are the ones that the next
    // start reads.
    StopKBD();
    // Only these, not those that the tests before stored.
    AppIniFile().EraseSection("Editor\\Options\\Known Editor Enhancements");
    for (const auto& [name, priority] : {std::pair{"None", -1}, {"Far", 70}, {"First", 3}, {"Twin", 3}})
        AppIniFile().WriteInteger(JoinKey("Editor\\Options\\Known Editor Enhancements", name), "Priority", priority);
    StartKBD();
    Add("New");
    Add("Far");
    StopKBD();
    StartKBD();

    TStrings order;
    for (int index = 0; index < Services().GetBindingCount(); ++index) {
        const TKeyBindingRecord& record = Services().GetBindingRec(index);
        order.push_back(record.BindingName + (record.BindingState.Has(bsEnabled) ? "+" : ""));
    }
    // The two with priority 3 both survive, 70 follows although there are far fewer bindings, -1
    // comes after it, and New, which had no stored priority, is last. The others were stored with
    // nothing but a priority, and only New shows as enabled.
    EXPECT_THAT(order, ElementsAre("First", "Twin", "Far", "None", "New+"));
}

TEST_F(KeyboardServices, AKeyMayThrowOrDestroyItsEditor) {
    Show("|\n");
    Add("Test", [&](IOTAKeyBindingServices& keys) {
        // The return type is spelled out because the body only throws. The keys after F2 must work
        // as if nothing had happened.
        keys.AddKeyBinding({vkF2}, [](auto&&...) -> TKeyBindingResult { throw EAbort(); }, nullptr, {}, "system");
        keys.AddKeyBinding({vkF3}, [&](auto&&...) { return delete Control, TKeyBindingResult::NextProc; });
    });
    Press("F2 'a' Left");
    EXPECT_EQ(Shown(), "|a\n");
    // Called directly, since Press needs a focused widget and the control is gone. Control dangles
    // from here on; Qt has taken it out of its parent, so the window does not delete it again.
    EXPECT_TRUE(MainKBD->ProcessKeyStroke({vkF3}));
    EXPECT_EQ(KbdMac->TopKeyMap()->Name, "System");
}

TEST_F(KeyboardServices, MenusShowTheKeysOfTheMapping) {
    TMenu menu("Menu");
    TMenu& subMenu = *menu.AddSubMenu("Sub", "Sub");
    // The mapping finds this item by the name given to the menu, FileSaveItem, not by the action's
    // own. The Ctrl+S set here gives way to the mapping's key.
    QAction& save = *subMenu.Add(new TAction(&menu, {.Name = "SaveCommand", .Shortcut = "Ctrl+S"}), "FileSaveItem");
    TAction& watches = *menu.Add({.Name = "ViewWatchesItem"});
    TAction& manager = *menu.Add({.Name = "ViewPrjMgrItem"});
    MainKBD->RegisterMenu(&menu);
    UseMapping("Internal");
    EXPECT_EQ(ShortcutOf(watches), "Ctrl+Alt+W");
    // Only the traditional mappings give the Project Manager a key, with Shift, as Ctrl+Alt with a function key
    // switches to a text console.
    EXPECT_EQ(ShortcutOf(manager), "");
    UseMapping("Classic");
    EnvironmentOptions().UseCtrlAltKeys.Set(false);
    // Joined, so only one item may show a key: the one with Shift stays although UseCtrlAltKeys is
    // off.
    EXPECT_EQ(ShortcutOf(watches) + ShortcutOf(manager), "Shift+Ctrl+Alt+F11");

    for (const auto& [mapping, key] : {std::pair{"Classic", "F2"}, {"Epsilon", ""}, {"Internal", "Ctrl+S"}}) {
        UseMapping(mapping);
        EXPECT_EQ(ShortcutOf(save), key);
    }
    MainKBD->UnRegisterMenu(&menu);
    EXPECT_EQ(ShortcutOf(save), "");
}

TEST_F(KeyboardServices, AMenusKeysAskedForSeveralTimesComeInOneUpdateFromTheEventLoop) {
    UseMapping("Internal");
    TMenu menu("Menu");
    TAction& watches = *menu.Add({.Name = "ViewWatchesItem"});
    MainKBD->SetMenuAccelText(&menu);
    // Added after the first request, yet it gets its key too, because the menu is read when the
    // update runs.
    TAction& save = *menu.Add({.Name = "FileSaveItem"});
    MainKBD->SetMenuAccelText(&menu);
    EXPECT_EQ(ShortcutOf(watches), "");
    ProcessPostedCalls();
    EXPECT_EQ(ShortcutOf(watches) + " " + ShortcutOf(save), "Ctrl+Alt+W Ctrl+S");

    // Taking the keys away is done at once, and an update asked for before it gives none back.
    MainKBD->SetMenuAccelText(&menu);
    MainKBD->SetMenuAccelText(&menu, true);
    ProcessPostedCalls();
    EXPECT_EQ(ShortcutOf(watches), "");
    // A menu that has gone by the time of its update is left out.
    {
        TMenu gone("Gone");
        gone.Add({.Name = "ViewWatchesItem"});
        MainKBD->SetMenuAccelText(&gone);
    }
    // Nothing is compared here: the update must simply run without touching the destroyed menu.
    ProcessPostedCalls();
}

TEST_F(KeyboardServices, AToolWindowGetsItsMapAndItsLocalMenu) {
    Show("|\n");
    auto* tool = new QWidget(Window.get());
    auto* edit = new QLineEdit("text", tool);
    auto* menu = new TMenu("Local", {}, tool);
    // Hidden, yet its key F5 must still run it.
    menu->Add({.Name = "CPUToggleBreakpointItem", .Execute = [&] { Log += "breakpoint "; }})->setVisible(false);
    // Must not run: Ctrl+A belongs to the line edit, where it selects the old text so that 'new'
    // replaces it.
    menu->Add({.Name = "AddWatchItem", .Execute = [&] { Log += "taken from the edit "; }});
    RegisterMenu(menu);
    SetKeyMapName(*tool, "projectMgr");
    Add("Test", [&](auto& keys) { keys.AddKeyBinding({vkF2}, Say("tool "), nullptr, {}, "projectMgr"); });
    tool->show();

    edit->setFocus();
    Press("F5 F2 Ctrl+A 'new'");
    EXPECT_EQ(Log, "breakpoint tool ");
    EXPECT_EQ(Text(edit), "new");
    Control->setFocus();
    // The binding lives in the tool window's map, so with the focus in the editor F2 logs nothing.
    Press("F2 'a'");
    EXPECT_EQ(Log + Shown(), "breakpoint tool a|\n");
}

}  // namespace
