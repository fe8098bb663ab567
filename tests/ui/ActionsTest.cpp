/*
 * Checks commands, their shortcuts and the menus that hold them, along with the values that keys,
 * colours and icons are turned into. The command tests build a small form or menu bar, add actions
 * to a list, then drive them through key presses, idle passes or lookups by name. What the
 * callbacks do reaches the assertions through locals captured by reference, so the order of steps
 * within a test matters. The key tests mostly go from text to a value and back.
 */
#include "ui/Actions.h"

#include <gmock/gmock.h>

#include <memory>

#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include "tests/support/Gui.h"
#include "ui/Colors.h"
#include "ui/Components.h"
#include "ui/Forms.h"
#include "ui/Images.h"
#include "ui/Keys.h"
#include "ui/Menus.h"

namespace {

// Widgets, actions and pixmaps need a running application, so each test on this fixture asks for
// one first. The Keys tests convert plain values and do without it.
class Actions : public testing::Test {
    void SetUp() override { NeedApplication(); }
};

TEST_F(Actions, AShortcutSeesTheStateOfTheMomentAndPrefersTheActionNearTheFocus) {
    TForm form;
    auto *outer = CheckBox("Outer", "Outer"), *inner = CheckBox("Inner", "Inner");
    auto* part = Panel(inner);
    form.SetBody(Column{outer, part});
    std::string log;
    bool enabled = false;
    // Both lists hold the same shortcut, one for the whole form and one for the panel that
    // contains only the inner box.
    TActionList global(&form), local(part);
    global.Add({.Shortcut = "Ctrl+D", .Execute = [&] { log += "global "; }, .Enabled = [&] { return enabled; }});
    local.Add({.Shortcut = "Ctrl+D", .Execute = [&] { log += "local "; }});
    form.Show();
    // Focus arrives through the event loop after showing, and the presses below count on it being
    // outside the panel.
    ASSERT_TRUE(WaitUntil([&] { return outer->hasFocus(); }));

    // The key goes to the window rather than to a widget, so the focus decides which action gets
    // it.
    auto press = [&] { QTest::keyClick(form.windowHandle(), Qt::Key_D, Qt::ControlModifier); };
    press();
    enabled = true;
    press();
    inner->setFocus();
    press();
    press();
    // The first press adds nothing, as the global action is disabled and the focus is outside the
    // panel. The second gives "global ", and the two with the focus on the inner box give "local "
    // each.
    EXPECT_EQ(log, "global local local ");
}

TEST_F(Actions, IdleUpdatesOnlyWhatAButtonShows) {
    TForm form;
    TActionList list(&form);
    int menuOnlyUpdates = 0;
    bool broken = true;
    auto* shown = list.Add({.Update = [&](TAction&) {
        // A throwing update must leave its action disabled and must not stop later idle passes
        // from trying it again.
        if (broken)
            throw Exception("broken");
    }});
    TMenu menu("Menu");
    menu.Add(list.Add({.Update = [&](TAction&) { ++menuOnlyUpdates; }}));
    form.SetBody(ToolBar("Bar", {shown}));
    form.Show();
    ASSERT_TRUE(WaitUntil([&] { return !shown->isEnabled(); }));
    broken = false;
    Application().RequestIdle();
    EXPECT_TRUE(WaitUntil([&] { return shown->isEnabled(); }));
    // The idle passes that updated the button have left the action that is only in the menu alone.
    // Opening the menu then updates it once, before Popup returns.
    EXPECT_EQ(menuOnlyUpdates, 0);
    menu.Popup({});
    EXPECT_EQ(menuOnlyUpdates, 1);
}

TEST_F(Actions, MenuItemsAreFoundAndPlacedByEitherName) {
    QMenuBar bar;
    TActionList list;
    auto* file = new TMenu("FileMenu", "&File", &bar);
    bar.addMenu(file);
    // The item now has two names, the action's own and the one given for its place in the menu.
    file->Add(list.Add({.Name = "CloseCommand"}), "FileCloseItem");
    auto* recent = file->AddSubMenu("RecentItem", "Recent");

    EXPECT_TRUE(InsertMenuItem(&bar, TMenuPlace::Before, "filecloseitem", list.Add({.Name = "A"})));
    EXPECT_TRUE(InsertMenuItem(&bar, TMenuPlace::After, "RecentItem", list.Add({.Name = "B"})));
    EXPECT_TRUE(InsertMenuItem(&bar, TMenuPlace::LastChild, "RecentItem", list.Add({.Name = "C"})));
    // A plain command has no submenu to take a child, so the insertion is refused.
    EXPECT_FALSE(InsertMenuItem(&bar, TMenuPlace::LastChild, "CloseCommand", list.Find("A")));
    TStrings names;
    for (QAction* item : file->actions())
        names.push_back(ComponentName(item));
    // C is missing here because it went into the submenu of RecentItem, not beside it.
    EXPECT_THAT(names, testing::ElementsAre("A", "CloseCommand", "RecentItem", "B"));
    EXPECT_EQ(FindComponent<TAction>(&bar, "FileCloseItem"), list.Find("closecommand"));
    EXPECT_EQ(FindMenu(&bar, "recentitem"), recent);
}

// Stored keys, toolbars and plug-ins that name what an item or its command was called before still reach it, and
// only the new names are what it gives first.
TEST_F(Actions, ARenamedItemAnswersToItsFormerNames) {
    QMenuBar bar;
    TActionList list;
    auto* menu = new TMenu("ComponentMenu", "&Component", &bar);
    bar.addMenu(menu);
    TAction* command = list.Add({.Name = "ComponentAddtoPackageCommand"});
    SetMenuItemName(command, "ComponentAddToPackage");
    SetFormerNames(command, {"ComponentInstallComponentCommand", "ComponentInstallComponentItem"});
    menu->addAction(command);

    EXPECT_EQ(list.Find("componentinstallcomponentcommand"), command);
    EXPECT_EQ(list.Find("ComponentInstallComponentItem"), command);
    EXPECT_EQ(FindMenuItem(&bar, "ComponentInstallComponentItem"), command);
    // This resembles the former names but was never given, so a partial likeness finds nothing.
    EXPECT_EQ(list.Find("ComponentInstallCommand"), nullptr);
    EXPECT_EQ(MenuItemNames(*command).front(), "ComponentAddToPackage");
    // Neither the menu name nor the former names replace the action's own name.
    EXPECT_EQ(ComponentName(command), "ComponentAddtoPackageCommand");
}

// An item's further name goes with it, even when it is deleted with its signals blocked: Qt tells of its destruction
// all the same. The next item is likely to take its memory, and must not take its name.
TEST_F(Actions, AnItemsFurtherNameGoesWithItHoweverItIsDeleted) {
    for (const bool blocked : {false, true}) {
        auto* item = new QAction;
        SetMenuItemName(item, "GoneItem");
        item->blockSignals(blocked);
        delete item;
        const auto next = std::make_unique<QAction>();
        // An item without a name gives one empty name, not an empty list.
        EXPECT_THAT(MenuItemNames(*next), testing::ElementsAre("")) << blocked;
    }
}

TEST_F(Actions, IconsComeFromTheTheme) {
    auto blank = [](std::string_view name) {
        QImage empty(16, 16, QImage::Format_ARGB32_Premultiplied);
        empty.fill(0);
        // Image equality covers size and format too, so an unknown icon must still yield a
        // transparent 16 by 16 pixmap; a null one would not count as blank.
        return ThemeIcon(name).pixmap(16).toImage() == empty;
    };
    EXPECT_FALSE(blank("document-save"));
    EXPECT_TRUE(blank("no-such-icon"));
}

TEST(Keys, ShortcutsSurviveTextAndQt) {
    for (auto text : {"Ctrl+S", "Shift+Ctrl+Alt+F12", "Ctrl+Num +", "Alt+BkSp", "Ctrl+/", "Shift+Tab", "Num 5"}) {
        const TShortCut shortCut = TextToShortCut(text);
        EXPECT_EQ(ShortCutToText(shortCut), text);
        EXPECT_EQ(FromKeySequence(ToKeySequence(shortCut)), shortCut) << text;
    }
    // Case and the order of the modifiers do not matter: 0x41 is the letter A, and Ctrl and Shift
    // together add 0x6000.
    EXPECT_EQ(TextToShortCut("ctrl+shift+a"), 0x6041);
    EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
}

TEST(Keys, KeysAndColoursAreNamedInAnyCase) {
    // A zero means the text is no shortcut, as with a modifier lacking its key or a trailing
    // space, which is not trimmed. The digit 5 and the keypad's 5 stay distinct.
    const struct {
        std::string_view Text;
        TShortCut ShortCut;
    } keys[] = {{"pageup", vkPrior},
                {"PGUP", vkPrior},
                {"ctrl+RETURN", scCtrl | vkReturn},
                {"enter", vkReturn},
                {"num 5", vkNumpad0 + 5},
                {"5", '5'},
                {"f12", vkF12},
                {"\u212A", 'K'},  // the Kelvin sign is a capital K without case
                {"Ctrl+Ä", 0},
                {"", 0},
                {"Delete ", 0},
                {"Shift+", 0}};
    for (const auto& [text, shortCut] : keys)
        EXPECT_EQ(TextToShortCut(text), shortCut) << text;
    EXPECT_EQ(TryStringToColor("CLWINDOWTEXT"), clWindowText);
    EXPECT_EQ(TryStringToColor("clnone"), clNone);
    EXPECT_EQ(TryStringToColor("$00FF00"), 0x00FF00);
    EXPECT_EQ(TryStringToColor("clBlackish"), std::nullopt);
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
}

TEST_F(Actions, KeyEventsGiveTheKeyRatherThanTheSign) {
    // With the Cyrillic letter only the text leads to C: control code 3 is 0x43, the letter C,
    // less 0x40. An empty expectation means the key gives no shortcut.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *text, *expected;
    } cases[] = {
        {Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier, "", "Shift+Ctrl+1"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", "Shift+Tab"},
        {Qt::Key_Enter, Qt::KeypadModifier, "", "Enter"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "*", "Num *"},
        {0x0421, Qt::ControlModifier, "\x03", "Ctrl+C"},  // a Cyrillic layout
        {Qt::Key_Odiaeresis, {}, "ö", ""},
    };
    for (const auto& [key, modifiers, text, expected] : cases)
        EXPECT_EQ(ShortCutToText(ShortCutOf(QKeyEvent(QEvent::KeyPress, key, modifiers, text))), expected);
}

}  // namespace
