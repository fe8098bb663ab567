/*
 * Plays the user inside the IDE's process: it finds menu items and controls, sends keys and
 * clicks, and answers the dialogs that these open. Announced dialogs wait in the queue FScript;
 * the Expect methods append to it and Answer takes from its front, so they must be announced in
 * the order they open. Menu, Press, Type, Click and Fill name themselves through Doing, act on
 * what they find, and end by settling the event loop for the next step. A target that cannot be
 * used throws, while a dialog that does not fit the queue ends the run through GiveUp.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <span>

#include "base/Environment.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "tavrin/services/IDEIntf.h"
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneyParts.h"
#include "tests/support/Gui.h"
#include "ui/Application.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

using namespace journeys;

namespace {

// For failure texts. The text of a child named Message is added where there is one, so that an
// unexpected message box also tells what it said.
std::string Describe(const QWidget& window) {
    const auto* message = FindComponent<QWidget>(&window, "Message");
    return Format("%s \"%s\" %s", ComponentName(&window), Text(&window), message ? Text(message) : "");
}

bool IsCalled(const QWidget& window, std::string_view name) {
    return SameText(ComponentName(&window), name) || Text(&window) == name;
}

/// The items that a user sees on opening a menu.
QList<QAction*> Open(QWidget* menu) {
    // No menu is popped up here, so a TMenu is updated by hand before its actions are read.
    if (auto* ours = dynamic_cast<TMenu*>(menu))
        ours->Update();
    return menu->actions();
}

QAction* FindByName(QWidget* menu, std::string_view name) {
    const auto items = Open(menu);
    // A hit counts when it is a direct item of this menu. One that lies deeper is reached through
    // the loop below, so that each submenu on the way to it goes through Open first.
    if (QAction* known = FindMenuItem(menu, name); items.contains(known))
        return known;
    for (QAction* item : items)
        if (QAction* found = item->menu() ? FindByName(item->menu(), name) : nullptr)
            return found;
    return nullptr;
}

// Takes one caption per menu level and hands the rest down. The first pass wants the whole
// caption, the second its start: "Save" finds Save even where Save As stands before it, and "0
// Unit1.pas" finds an item that goes on after that.
QAction* FindByCaptions(QWidget* menu, std::span<const std::string> captions) {
    const auto items = Open(menu);
    for (bool whole : {true, false})
        for (QAction* item : items) {
            // Qt keeps a shortcut shown in the item's text after a tab, so "Save\tCtrl+S" is
            // compared as "Save".
            const std::string caption = StripHotkey(Split(FromQt(item->text()), "\t").front());
            if (!item->isVisible() || !(whole ? caption == captions.front() : caption.starts_with(captions.front())))
                continue;
            if (captions.size() == 1)
                return item;
            // The first match decides: no later item is tried if the rest of the path is not below
            // it, and an item without a submenu gives null.
            return item->menu() ? FindByCaptions(item->menu(), captions.subspan(1)) : nullptr;
        }
    return nullptr;
}

/// Without a window manager nobody hands the focus back when a dialog closes.
QWidget* FocusIn(QWidget& window) {
    // An open popup takes the keys before any window, so no activation is awaited for it.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    // Keys sent before it is active would reach another window. A window that shows meanwhile (a progress window, a
    // form of the designer) takes the activation, as a window that shows does: it is asked for again.
    if (!WaitUntil(
            [&] {
                if (window.isActiveWindow())
                    return true;
                window.activateWindow();
                return false;
            },
            WaitLimit)) {
        const QWidget* active = QApplication::activeWindow();
        throw Exception(Format("This window never became the active one: %s, where %s is", Describe(window),
                               active ? Describe(*active) : "none"));
    }
    // With no focused control the window itself gets the keys.
    return QApplication::focusWidget() ? QApplication::focusWidget() : &window;
}

}  // namespace

void Journey::Answer(QWidget& dialog) {
    if (!dialog.isVisible())
        return;
    // An entry with an empty name takes whatever window comes; ExpectFileDialog relies on this and
    // checks the type in its answer. The front entry is compared before the tolerated names, so a
    // window that is both gets its answer.
    if (FScript.empty() || !(FScript.front().Name.empty() || IsCalled(dialog, FScript.front().Name))) {
        if (std::ranges::any_of(FTolerated, [&](const auto& name) { return IsCalled(dialog, name); }))
            return;
        GiveUp(Format("Unexpected dialog: %s, where %s was awaited; the last steps: %s", Describe(dialog),
                      FScript.empty()                ? "no dialog"
                      : FScript.front().Name.empty() ? "a file dialog"
                                                     : FScript.front().Name,
                      LastSteps()));
    }
    const TAnswer answer = std::move(FScript.front().Answer);
    // Removed before the answer runs, since the answer may open a further dialog, which has to
    // meet the next entry.
    FScript.pop_front();
    Took("the answer to " + Describe(dialog));
    // Turns null if the answer destroys the dialog, so the check below does not touch a dead
    // window.
    const QPointer<QWidget> open = &dialog;
    OrGiveUp([&] { answer(dialog); });
    if (open && open->isVisible())
        GiveUp("The answer left this dialog open: " + Describe(dialog));
}
void Journey::ExpectDialog(std::string name, TAnswer answer) {
    FScript.push_back({std::move(name), std::move(answer)});
}

void Journey::ExpectMessage(std::string textPart, std::string button) {
    // Captures by copy, as the answer runs long after this call has returned. A wrong text is
    // recorded without stopping, so the button is still clicked and the dialog closes.
    ExpectDialog("MessageDialog", [=](QWidget&) {
        EXPECT_THAT(Text(&Get("Message")), testing::HasSubstr(textPart));
        Click(button);
    });
}

void Journey::ExpectFileDialog(TStrings names, std::function<void()> shown) {
    // Needs at least one name. A single file is typed as its full path; several are typed as
    // quoted file names in the folder of the first, so they must share it: "a/One.pas" and
    // "a/Two.pas" become "One.pas" "Two.pas" in a.
    ExpectDialog("", [this, names, shown = std::move(shown)](QWidget& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        if (!dialog)
            throw Exception("Not a file dialog: " + Describe(window));
        if (shown)
            shown();
        dialog->setDirectory(ToQt(ExtractFileDir(Path(names.front()))));
        TStrings typed;
        for (const auto& name : names)
            typed.push_back(names.size() == 1 ? Path(name) : QuotedStr(ExtractFileName(name), '"'));
        // A selected file would count for more than the typed name.
        Get<QAbstractItemView>("listView").clearSelection();
        SetText(&Get("fileNameEdit"), Join(typed, " "));
        // QFileDialog declares accept protected, QDialog public; the virtual call still runs the
        // file dialog's own.
        static_cast<QDialog*>(dialog)->accept();
    });
}

void Journey::ExpectCancelledProgress(std::string pickedFile, std::string label, std::function<void()> shown) {
    if (!pickedFile.empty())
        ExpectFileDialog({std::move(pickedFile)});
    ExpectDialog("LoadingDialog", [label = std::move(label), shown = std::move(shown)](QWidget&) {
        if (!label.empty())
            EXPECT_EQ(Text(&Get("FileNameLabel")), label);
        if (shown)
            shown();
        Click("CancelButton");
    });
}

void Journey::WaitForDialogs(TWhere where) {
    // Entries leave the queue before their answers run, so empty means that the last dialog has
    // come up.
    WaitFor([this] { return FScript.empty(); }, where);
}

void Journey::AnswerReload(std::string_view module, TReloadQuestion question, TWhere where) {
    // Announced before the activation is sent, because the question may open while that call is
    // still running.
    ExpectMessage(Concat({"Module ", module,
                          question == TReloadQuestion::Plain ? "'s time/date changed. Reload?"
                                                             : "'s time/date on disk has changed."}),
                  "YesButton");
    // As the user comes back to the IDE from the program that wrote it.
    Call("the return to the IDE", [] { Application().Activated.Send(); }, where);
    WaitForDialogs(where);
}

QAction* Journey::FindItem(std::string_view item) {
    QMenuBar* bar = tavrin::QuorvelIDE->GetMainMenu();
    // Without a bar the text is taken as a component name, so a caption alone does not find a
    // top-level menu.
    return ContainsStr(item, "|") ? FindByCaptions(bar, Split(item, "|")) : FindByName(bar, item);
}

void Journey::Menu(std::string_view item) {
    Menu(item, {});
}

void Journey::Menu(std::string_view item, const std::function<void()>& atOnce) {
    Doing(Format("Menu(%s)", item));
    // Called for its wait: the command must find the front window active.
    FocusIn(FrontWindow());
    QAction* found = FindItem(item);
    if (!found || !found->isVisible() || !found->isEnabled())
        throw Exception(Format("The menu item %s is %s", item, found ? "disabled" : "missing"));
    // Runs the command before it returns. A modal dialog is thus answered inside this call and
    // must have been announced earlier.
    found->trigger();
    if (atOnce)
        atOnce();
    Settle();
}

void Journey::Press(std::string_view keys) {
    Doing(Format("Press(%s)", keys));
    for (const auto& name : SplitList(keys, ' ')) {
        // One chord per word: "Shift+Down End" is Down with Shift held, then End without it.
        const QKeyCombination key = QKeySequence(ToQt(name))[0];
        if (key.key() == Qt::Key_unknown)
            throw Exception("There is no key " + name);
        // The focus is looked up again for each key, as the one before may have moved it or opened
        // a window.
        QTest::keyClick(FocusIn(FrontWindow()), key.key(), key.keyboardModifiers());
        Settle();
    }
}

// With the focus on the first of A, B and C, Tab gives B, C, A. The round is given up after 100
// presses, or once the focus is nowhere or outside the window's controls.
TStrings Journey::TabRound(std::string_view key) {
    TStrings names;
    QWidget& window = FrontWindow();
    const QWidget* start = QApplication::focusWidget();
    for (int press = 0; press < 100; ++press) {
        Press(key);
        const QWidget* focused = QApplication::focusWidget();
        if (!focused || !window.isAncestorOf(focused))
            break;
        names.push_back(FromQt(focused->objectName()));
        if (focused == start)
            return names;
    }
    names.push_back("(no way back)");
    return names;
}

void Journey::Type(std::string_view text) {
    Doing(Format("Type(%s)", LeftChars(text, 20)));
    while (!text.empty()) {
        const std::string_view typed = LeftChars(text, 1);
        // Advances by the bytes of the character taken, so "é", two bytes in UTF-8, goes as one
        // key event.
        text.remove_prefix(typed.size());
        QWidget* control = FocusIn(FrontWindow());
        if (typed == "\n")
            QTest::keyClick(control, Qt::Key_Return);
        else if (IsAscii(typed))
            QTest::keyClick(control, typed.front());
        else
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, ToQt(typed), Qt::NoModifier);
        // Each key is an input of its own: a user's next key comes through the loop, which serves its timers first.
        Served();
    }
    Settle();
}

void Journey::Click(std::string_view name) {
    Doing(Format("Click(%s)", name));
    auto& button = Get<QAbstractButton>(name);
    if (!button.isVisible() || !button.isEnabled())
        throw Exception(Format("%s cannot be clicked", name));
    // Like a menu command, the button's handlers run within this call, including any modal dialog
    // they open.
    button.click();
    Settle();
}

bool Journey::ShowsViewTab(std::string_view caption) {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* tabs = qobject_cast<QTabBar*>(widget); tabs && tabs->objectName() == "ViewBar" && tabs->isVisible())
            for (int index = 0; index < tabs->count(); ++index)
                if (FromQt(tabs->tabText(index)) == caption)
                    return true;
    return false;
}

void Journey::ClickViewTab(std::string_view caption) {
    Doing(Format("ClickViewTab(%s)", caption));
    WaitFor([&] { return ShowsViewTab(caption); });
    auto& tabs = Get<QTabBar>("ViewBar");
    for (int index = 0; index < tabs.count(); ++index)
        if (FromQt(tabs.tabText(index)) == caption) {
            // A mouse click at the tab's centre, so the bar handles it as it does a user's.
            QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(index).center());
            Settle();
            return;
        }
    throw Exception(Format("There is no view tab %s", caption));
}

void Journey::Fill(std::string_view name, std::string_view text) {
    Doing(Format("Fill(%s)", name));
    QWidget& control = Get(name);
    if (!control.isVisible() || !control.isEnabled())
        throw Exception(Format("%s cannot be filled in", name));
    SetText(&control, text);
    Settle();
}
QWidget& Journey::MainWindow() {
    return *Application().MainForm();
}

QWidget& Journey::FrontWindow() {
    // A modal window blocks input to the others, so it comes before the active one. The main form
    // is the fallback when neither is visible.
    for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (window && window->isVisible())
            return *window;
    return MainWindow();
}

// Searches the front window fully before the others, in the order: the window itself, its visible
// controls, then whatever FindComponent gives. A control found last may be hidden, which is why
// Click and Fill check visibility themselves. The accepts test keeps the cast in Get from failing.
QObject& Journey::Locate(std::string_view name, bool (*accepts)(QObject*)) {
    for (QWidget* window : QWidgetList{&FrontWindow()} + QApplication::topLevelWidgets()) {
        if (SameText(ComponentName(window), name) && accepts(window))
            return *window;
        // Pages may hold controls of one name; a user sees only those of the page in front.
        for (QWidget* control : window->findChildren<QWidget*>())
            if (control->isVisible() && SameText(ComponentName(control), name) && accepts(control))
                return *control;
        if (QObject* found = FindComponent(window, name, accepts))
            return *found;
    }
    throw Exception(Format("There is no control %s of that class", name));
}

void Journey::Screenshot(std::string_view name) {
    const std::string folder = GetEnvironmentVariable("LINTERA_SHOTS");
    if (folder.empty())
        return;
    // Lets waiting events and posted calls finish first, so that the picture shows their outcome.
    Settle();
    ForceDirectories(folder);
    FrontWindow().grab().save(ToQt(JoinPath(folder, name) + ".png"));
}
