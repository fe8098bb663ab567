/*
 * Exercises the C functions of the bridge as a calling program would: objects are named by integer
 * handles, results come back through out parameters or callbacks, and failures come back as codes
 * with a message to ask for. The tests create objects through these functions, mostly reach the Qt
 * widget behind a handle by its object name, act on it as a user would, and check what the bridge
 * reports. The fixture initializes the bridge before each test and finalizes it afterwards.
 * Widgets can be made only on the application's thread, while calls may be queued from others. A
 * script for a modal dialog is registered before the call that shows it.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QTest>
#include <gmock/gmock.h>
#include <set>
#include <thread>

#include "base/Files.h"
#include "tessel-qt/Registry.h"
#include "tessel-qt/TesselQt.h"
#include "tests/support/Gui.h"

namespace {

using testing::ElementsAre;

// The callback receives a pointer and a byte count and copies them into the string behind the
// context pointer. A failed call is recorded without stopping the test, and the caller goes on
// with an empty string.
std::string Text(tq_handle object) {
    std::string text;
    EXPECT_EQ(tq_get_text(object, [](void* c, const char* t, int32_t n) { static_cast<std::string*>(c)->assign(t, n); },
                          &text),
              TQ_OK);
    return text;
}

// Answers for the calling thread, since the bridge keeps its message per thread. The text stays
// empty when the callback is handed nothing.
std::string LastError() {
    std::string text;
    tq_last_error([](void* c, const char* t, int32_t n) { static_cast<std::string*>(c)->assign(t, n); }, &text);
    return text;
}

// Searches every widget of the application, not just one form, so a name must be unique among the
// live widgets of its type; otherwise whichever Qt lists first is found. A widget with the right
// name but another type is passed over, and null is answered when nothing matches. Menu items are
// actions, not widgets, and cannot be found this way.
template <class T = QWidget>
T* Named(std::string_view name) {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QString::fromUtf8(name.data(), qsizetype(name.size())))
            if (auto* found = dynamic_cast<T*>(widget))
                return found;
    return nullptr;
}

// Parent 0 makes an object without a parent. On failure the bridge's message is added to the
// test's report and the handle normally stays 0, which tq_set_text refuses.
tq_handle Make(int32_t kind, tq_handle parent = 0) {
    tq_handle widget = 0;
    EXPECT_EQ(tq_widget_create(kind, parent, &widget), TQ_OK) << LastError();
    return widget;
}

/// What the handler of an object received: the context it was given, the sender and the kinds of event.
struct TReceived {
    tq_handle Sender = 0;
    std::vector<int32_t> Kinds;
    // The text of all events, joined in the order they arrive.
    std::string Text;
    // If set, the object that the handler destroys at the next click, from inside that click.
    tq_handle DestroyOnClick = 0;
};

// The context is the TReceived that was passed to tq_set_handler.
void Receive(void* context, tq_handle sender, tq_event* event) {
    auto& received = *static_cast<TReceived*>(context);
    received.Sender = sender;
    received.Kinds.push_back(event->kind);
    // Events without text carry a null pointer; the length counts bytes.
    if (event->text)
        received.Text.append(event->text, size_t(event->text_length));
    // The field is cleared before tq_destroy runs, so a further click cannot destroy the same
    // handle twice.
    if (event->kind == TQ_EV_CLICK && received.DestroyOnClick)
        tq_destroy(std::exchange(received.DestroyOnClick, 0));
}

class TesselBridge : public testing::Test {
protected:
    // The application has to exist before the bridge starts. A fatal failure here makes the test
    // framework skip the test body.
    void SetUp() override {
        NeedApplication();
        ASSERT_EQ(tq_initialize(0, nullptr), TQ_OK);
    }
    // Finalizing has to succeed even though many tests leave their forms and widgets undestroyed.
    void TearDown() override { EXPECT_EQ(tq_finalize(), TQ_OK); }
};

TEST_F(TesselBridge, RefusesHandlesThatNameNoLiveObjectOfTheKind) {
    const tq_handle form = Make(TQ_FORM);
    const tq_handle button = Make(TQ_BUTTON, form);
    tq_handle timer = 0;
    ASSERT_EQ(tq_timer_create(&timer), TQ_OK);

    EXPECT_EQ(tq_set_text(0, "x", -1), TQ_BAD_HANDLE);
    EXPECT_EQ(tq_set_text(0xDEAD'0000'0042, "x", -1), TQ_BAD_HANDLE);
    EXPECT_EQ(tq_set_bounds(timer, 0, 0, 10, 10), TQ_BAD_HANDLE) << "a timer is no widget";
    EXPECT_EQ(tq_timer_set_interval(button, 10), TQ_BAD_HANDLE) << "a widget is no timer";
    EXPECT_FALSE(LastError().empty());

    // The form takes its children with it: their handles die too, and a new object never answers to an old handle.
    ASSERT_EQ(tq_destroy(form), TQ_OK);
    EXPECT_EQ(tq_set_text(form, "x", -1), TQ_BAD_HANDLE);
    EXPECT_EQ(tq_set_text(button, "x", -1), TQ_BAD_HANDLE);
    EXPECT_EQ(tq_destroy(button), TQ_BAD_HANDLE);
    // Created right after the old objects died, when a table would be likely to use their places
    // again. The new handle must still differ, so that the old one goes on failing while the new
    // one works.
    const tq_handle reused = Make(TQ_BUTTON);
    EXPECT_NE(reused, button);
    EXPECT_EQ(tq_set_text(button, "x", -1), TQ_BAD_HANDLE);
    EXPECT_EQ(tq_set_text(reused, "x", -1), TQ_OK);
}

TEST_F(TesselBridge, ForgetsObjectsThatQtDestroysWhateverTheirKind) {
    // Qt clears a non-widget's guarded pointers before it signals the object's end, a widget's after: both leave
    // the table by the address they were added under, so that freeing forms does not grow it.
    auto& registry = tesselqt::Registry();
    // Counts are compared with this starting value, so the test does not need an empty table.
    const size_t before = registry.ObjectCount();
    tq_handle timer = 0, item = 0;
    ASSERT_EQ(tq_timer_create(&timer), TQ_OK);
    ASSERT_EQ(tq_menu_create(TQ_MENUITEM, &item), TQ_OK);
    const tq_handle button = Make(TQ_BUTTON);
    const struct {
        tq_handle handle;
        tesselqt::TKind kind;
    } objects[] = {{timer, tesselqt::TKind::Timer}, {item, tesselqt::TKind::Menu}, {button, tesselqt::TKind::Widget}};
    EXPECT_EQ(registry.ObjectCount(), before + std::size(objects));
    for (const auto& [handle, kind] : objects) {
        // Deletes the Qt object directly instead of calling tq_destroy, so the table can learn of
        // it only from Qt.
        delete registry.Object(handle, kind);
        EXPECT_EQ(tq_set_enabled(handle, 0), TQ_BAD_HANDLE);
    }
    EXPECT_EQ(registry.ObjectCount(), before);
}

TEST_F(TesselBridge, AnswersBadArgumentsWithACodeAndAMessage) {
    tq_handle widget = 0;
    EXPECT_EQ(tq_widget_create(999, 0, &widget), TQ_BAD_ARGUMENT);
    // A refused call leaves no handle behind, even for a caller who ignores the code.
    EXPECT_EQ(widget, 0u);
    EXPECT_EQ(tq_widget_create(TQ_BUTTON, 0, nullptr), TQ_BAD_ARGUMENT);
    const tq_handle edit = Make(TQ_EDIT);
    EXPECT_EQ(tq_get_bounds(edit, nullptr, nullptr, nullptr, nullptr), TQ_BAD_ARGUMENT);
    EXPECT_EQ(tq_get_text(edit, nullptr, nullptr), TQ_BAD_ARGUMENT);
    // The timer is made inside the argument list, so the handle is valid and only the interval of
    // -5 can be refused.
    EXPECT_EQ(tq_timer_set_interval([] {
                  tq_handle timer = 0;
                  tq_timer_create(&timer);
                  return timer;
              }(),
                                    -5),
              TQ_BAD_ARGUMENT);
    // Has to be read before another call fails, as the message belongs to the latest failure.
    EXPECT_THAT(LastError(), testing::HasSubstr("negative"));
    EXPECT_EQ(tq_queue_call(nullptr, nullptr), TQ_BAD_ARGUMENT);
}

TEST_F(TesselBridge, KeepsTextAsUtf8BytesBothWays) {
    const tq_handle label = Make(TQ_LABEL);
    const std::string greeting = "Grüße, 世界";
    // The length is in bytes, not characters: this greeting has 9 characters but 15 bytes in
    // UTF-8.
    ASSERT_EQ(tq_set_text(label, greeting.data(), int32_t(greeting.size())), TQ_OK);
    EXPECT_EQ(Text(label), greeting);
    // G and r take one byte each and ü takes two, so the length is 4 and the text ends after three
    // characters.
    ASSERT_EQ(tq_set_text(label, "Grüße!", int32_t(std::string_view("Grü").size())), TQ_OK) << "length counts bytes";
    EXPECT_EQ(Text(label), "Grü");
    // A null pointer is accepted together with length 0 and clears the text.
    ASSERT_EQ(tq_set_text(label, nullptr, 0), TQ_OK);
    EXPECT_EQ(Text(label), "");
}

/// The caption whole stays with the control that gave it; the bridge keeps, and answers, only the start it shows.
TEST_F(TesselBridge, ALabelWithACaptionOfMegabytesShowsAndKeepsOnlyItsStart) {
    const tq_handle form = Make(TQ_FORM);
    const tq_handle label = Make(TQ_LABEL, form);
    ASSERT_EQ(tq_set_name(label, "Huge", -1), TQ_OK);
    // Characters of two UTF-16 units each, so that the part shown could end inside one.
    std::string caption = "a";
    // Runs until the caption reaches 16 MiB, that is 16,777,216 bytes, which still fits the 32-bit
    // length.
    for (int line = 0; caption.size() < size_t{16} << 20; ++line)
        caption += "\U0001F600 line " + std::to_string(line) + "\n";
    ASSERT_EQ(tq_set_text(label, caption.data(), int32_t(caption.size())), TQ_OK);
    const QString shown = Named<QLabel>("Huge")->text();
    EXPECT_EQ(Text(label), shown.toStdString());
    EXPECT_LT(shown.size(), 20'000);
    // What is shown has to be an exact start of the caption, so no ellipsis or other mark may be
    // added at the cut.
    EXPECT_TRUE(QString::fromStdString(caption).startsWith(shown));
    EXPECT_FALSE(shown.back().isHighSurrogate()) << "no character is cut in two";
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_LE(shown.count(u'\n') * Named<QLabel>("Huge")->fontMetrics().lineSpacing(), screenHeight)
        << "no more lines than the screen holds";
    // Grabbing paints the label at once, so the shown part is also laid out and drawn within the
    // test.
    Named("Huge")->grab();
}

TEST_F(TesselBridge, SendsSignalsToTheHandlerWithItsContext) {
    const tq_handle form = Make(TQ_FORM);
    const tq_handle button = Make(TQ_BUTTON, form);
    const tq_handle edit = Make(TQ_EDIT, form);
    ASSERT_EQ(tq_set_name(button, "Button1", -1), TQ_OK);
    ASSERT_EQ(tq_set_name(edit, "Edit1", -1), TQ_OK);
    TReceived clicked, typed;
    ASSERT_EQ(tq_set_handler(button, &Receive, &clicked), TQ_OK);
    ASSERT_EQ(tq_set_handler(edit, &Receive, &typed), TQ_OK);
    ASSERT_EQ(tq_set_visible(form, 1), TQ_OK);

    Named<QAbstractButton>("Button1")->click();
    EXPECT_EQ(clicked.Sender, button);
    EXPECT_THAT(clicked.Kinds, ElementsAre(TQ_EV_CLICK));

    auto* line = Named<QLineEdit>("Edit1");
    line->setFocus();
    QTest::keyClick(line, Qt::Key_A);
    // The event carries the ä as its text, because a line edit inserts the text of a key event;
    // the key code alone would insert nothing.
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier, "ä");
    QApplication::sendEvent(line, &umlaut);
    EXPECT_EQ(typed.Sender, edit);
    // Receive joins the text of all events, so this also shows that just one event for each key
    // carries it: with two, the result would be "aaää".
    EXPECT_EQ(typed.Text, "aä");
    EXPECT_EQ(Text(edit), "aä");
    // Other kinds of event may arrive as well, so only these three are required.
    EXPECT_THAT(typed.Kinds, testing::IsSupersetOf({TQ_EV_KEYDOWN, TQ_EV_KEYPRESS, TQ_EV_CHANGE}));

    // A null handler takes the old one off; the click that follows must leave the count at 1.
    ASSERT_EQ(tq_set_handler(button, nullptr, nullptr), TQ_OK);
    Named<QAbstractButton>("Button1")->click();
    EXPECT_EQ(clicked.Kinds.size(), 1u) << "a removed handler hears nothing";
}

TEST_F(TesselBridge, SurvivesAWidgetDestroyedByItsOwnHandler) {
    const tq_handle form = Make(TQ_FORM);
    const tq_handle button = Make(TQ_BUTTON, form);
    ASSERT_EQ(tq_set_name(button, "Doomed", -1), TQ_OK);
    // Receive will destroy the button while Qt is still delivering that button's own mouse event.
    TReceived received{.DestroyOnClick = button};
    ASSERT_EQ(tq_set_handler(button, &Receive, &received), TQ_OK);
    // A QPointer turns null when its object is deleted, so the end of the widget can be told apart
    // from the end of its handle.
    QPointer doomed = Named<QAbstractButton>("Doomed");
    ASSERT_TRUE(doomed);

    QTest::mouseClick(doomed, Qt::LeftButton);
    EXPECT_THAT(received.Kinds, testing::Contains(TQ_EV_CLICK));
    // The handle dies at once, but the widget itself may go later, when the event loop runs,
    // because Qt is still inside its event code when the handler destroys it. Hence the wait
    // below.
    EXPECT_EQ(tq_set_text(button, "x", -1), TQ_BAD_HANDLE);
    EXPECT_TRUE(WaitUntil([&] { return doomed.isNull(); }));
}

TEST_F(TesselBridge, RunsQueuedCallsFromOtherThreadsOnTheApplicationsThread) {
    struct TCall {
        std::atomic<int> Runs = 0;
        // Starts true and is only ever set to false, so a single call on a wrong thread among the
        // 100 is enough to fail the test.
        std::atomic<bool> OnMainThread = true;
    } call;
    const auto run = [](void* data) {
        auto& call = *static_cast<TCall*>(data);
        if (QThread::currentThread() != QApplication::instance()->thread())
            call.OnMainThread = false;
        // Counted last, so once Runs reads 100 every call has already made its thread check.
        ++call.Runs;
    };
    std::atomic<int> wrongThreadCode = TQ_OK;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(tq_queue_call(run, &call), TQ_OK);
        // Everything else belongs to the application's thread.
        tq_handle widget = 0;
        wrongThreadCode = tq_widget_create(TQ_LABEL, 0, &widget);
    });
    // Joining blocks without running the event loop, so all the calls are queued and none has run
    // when the next lines look.
    worker.join();
    EXPECT_EQ(wrongThreadCode, TQ_BAD_ARGUMENT);
    EXPECT_EQ(call.Runs, 0) << "a queued call waits for the event loop";
    EXPECT_TRUE(WaitUntil([&] { return call.Runs == 100; }));
    EXPECT_TRUE(call.OnMainThread);
}

// A library's finalization calls in after its thread's own objects are destroyed, as the main thread's are at exit.
TEST_F(TesselBridge, AnswersFailuresOfCallsMadeWhileItsThreadEnds) {
    struct TAtEnd {
        int32_t Code = TQ_OK;
        std::string Text = "not asked";
    } atEnd;
    std::thread worker([&] {
        // Its destructor runs during the end of the thread and makes a call there that fails, then
        // asks for the message.
        struct TCallsAtEnd {
            TAtEnd* Into = nullptr;
            ~TCallsAtEnd() {
                tq_handle widget = 0;
                // Into points at an object of the test body, which outlives the thread because the
                // body joins it before reading the results.
                Into->Code = tq_widget_create(TQ_LABEL, 0, &widget);
                Into->Text = LastError();
            }
        };
        // Made before the bridge keeps any text on this thread, so destroyed after it.
        thread_local TCallsAtEnd calls;
        // Objects local to a thread are destroyed in reverse order of construction, so this one
        // has to be constructed before the first failing call makes the bridge store a message.
        // Moved below that call, its destructor would run while the message still existed.
        calls.Into = &atEnd;
        tq_handle widget = 0;
        EXPECT_EQ(tq_widget_create(TQ_LABEL, 0, &widget), TQ_BAD_ARGUMENT);
        EXPECT_THAT(LastError(), testing::HasSubstr("application's thread"));
    });
    worker.join();
    EXPECT_EQ(atEnd.Code, TQ_BAD_ARGUMENT);
    // The code is still answered, but the message is empty because the thread's text is already
    // gone. The initial "not asked" would remain if the destructor had never run.
    EXPECT_EQ(atEnd.Text, "");
}

TEST_F(TesselBridge, TicksTimersWhileEnabled) {
    tq_handle timer = 0;
    ASSERT_EQ(tq_timer_create(&timer), TQ_OK);
    TReceived ticks;
    ASSERT_EQ(tq_set_handler(timer, &Receive, &ticks), TQ_OK);
    ASSERT_EQ(tq_timer_set_interval(timer, 5), TQ_OK);
    ASSERT_EQ(tq_set_enabled(timer, 1), TQ_OK);
    // Waiting for a second tick shows that the timer repeats and does not fire just once.
    EXPECT_TRUE(WaitUntil([&] { return ticks.Kinds.size() >= 2; }));
    EXPECT_EQ(ticks.Sender, timer);
    ASSERT_EQ(tq_set_enabled(timer, 0), TQ_OK);
    const size_t stopped = ticks.Kinds.size();
    // 30 ms spans several intervals of 5 ms, so a timer that was still running would have ticked
    // again.
    QTest::qWait(30);
    EXPECT_EQ(ticks.Kinds.size(), stopped);
}

TEST_F(TesselBridge, MenuItemsClickTheirHandler) {
    tq_handle bar = 0, file = 0, open = 0;
    ASSERT_EQ(tq_menu_create(TQ_MENUBAR, &bar), TQ_OK);
    ASSERT_EQ(tq_menu_create(TQ_MENUITEM, &file), TQ_OK);
    ASSERT_EQ(tq_menu_create(TQ_MENUITEM, &open), TQ_OK);
    ASSERT_EQ(tq_set_text(open, "&Open…", -1), TQ_OK);
    ASSERT_EQ(tq_set_name(open, "OpenItem", -1), TQ_OK);
    ASSERT_EQ(tq_menu_insert(bar, file, -1), TQ_OK);
    ASSERT_EQ(tq_menu_insert(file, open, -1), TQ_OK);
    // Both handles are live; a live handle of an unsuitable kind gets the same code as a dead one.
    EXPECT_EQ(tq_menu_insert(open, bar, -1), TQ_BAD_HANDLE) << "a menu bar goes inside nothing";
    const tq_handle form = Make(TQ_FORM);
    ASSERT_EQ(tq_form_set_menu(form, bar), TQ_OK);
    TReceived received;
    ASSERT_EQ(tq_set_handler(open, &Receive, &received), TQ_OK);

    // A menu item is a QAction, which Named cannot find, so the actions of every widget are
    // searched. The item turns up there because its menu was attached to a form first.
    QAction* action = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        for (QAction* shown : widget->actions())
            if (shown->objectName() == "OpenItem")
                action = shown;
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text().toStdString(), "&Open…");
    // Triggering the action emits the same Qt signal as choosing the item in the menu.
    action->trigger();
    EXPECT_THAT(received.Kinds, ElementsAre(TQ_EV_CLICK));
    EXPECT_EQ(received.Sender, open);
}


TEST_F(TesselBridge, MessageBoxesAnswerTheBitOfTheButtonPressed) {
    // Each value is both the bit that asks for a button and the answer when it is pressed. The
    // mask is 1 + 128 + 256 + 512 = 897.
    constexpr int32_t Yes = 0, All = 7, NoToAll = 8, YesToAll = 9;
    const int32_t buttons = 1 << Yes | 1 << All | 1 << NoToAll | 1 << YesToAll;
    const struct {
        // Picks the button to press, or answers null to have the box closed without one.
        std::function<QAbstractButton*(QMessageBox&)> press;
        int32_t expected;
    } cases[] = {
        {[](QMessageBox& box) { return box.button(QMessageBox::YesToAll); }, YesToAll},
        {[](QMessageBox& box) { return box.button(QMessageBox::NoToAll); }, NoToAll},
        {[](QMessageBox& box) {
             // QMessageBox has no standard button for All, so this one is found by its text.
             for (QAbstractButton* button : box.buttons())
                 if (button->text() == "&All")
                     return button;
             return static_cast<QAbstractButton*>(nullptr);
         },
         All},
        {[](QMessageBox&) { return static_cast<QAbstractButton*>(nullptr); }, -1},  // closed
    };
    for (const auto& [press, expected] : cases) {
        int shown = 0;
        // Registered before tq_message_box, which does not return until the box is closed. The
        // captured variables stay valid because that happens within the same pass of the loop.
        OnNextDialog([&](QWidget& dialog) {
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            shown = int(box.buttons().size());
            if (QAbstractButton* button = press(box))
                button->click();
            else
                box.reject();
        });
        // -2 is neither a button's bit nor the -1 of a closed box, so an answer that was never
        // written is noticed.
        int32_t pressed = -2;
        ASSERT_EQ(tq_message_box(0, TQ_MSG_CONFIRMATION, "Title", "Replace them all?", buttons, &pressed), TQ_OK);
        EXPECT_EQ(shown, 4) << "every bit has a button of its own";
        EXPECT_EQ(pressed, expected);
    }
}


TEST_F(TesselBridge, TreeNodesAreIdsThatDieWithTheirBranch) {
    const tq_handle tree = Make(TQ_TREEVIEW);
    int32_t fruit = 0, apple = 0, pear = 0, core = 0;
    // Parent 0 means the top level of the tree.
    ASSERT_EQ(tq_tree_insert(tree, 0, -1, "Fruit", -1, &fruit), TQ_OK);
    ASSERT_EQ(tq_tree_insert(tree, fruit, -1, "Pear", -1, &pear), TQ_OK);
    ASSERT_EQ(tq_tree_insert(tree, fruit, 0, "Äpfel", -1, &apple), TQ_OK);
    ASSERT_EQ(tq_tree_insert(tree, apple, -1, "Core", -1, &core), TQ_OK);
    EXPECT_EQ(std::set<int32_t>({fruit, apple, pear, core}).size(), 4u);
    // Fruit has two children, so position 5 is out of range. The refused call must not write to
    // core, because the selection below still uses its id.
    EXPECT_EQ(tq_tree_insert(tree, fruit, 5, "Far", -1, &core), TQ_BAD_ARGUMENT);

    TReceived selected;
    // Set after the nodes are inserted, so the record holds just what selecting does: one event,
    // even though the program and not the user selects.
    ASSERT_EQ(tq_set_handler(tree, &Receive, &selected), TQ_OK);
    ASSERT_EQ(tq_tree_set_selected(tree, core), TQ_OK);
    int32_t current = 0;
    ASSERT_EQ(tq_tree_get_selected(tree, &current), TQ_OK);
    EXPECT_EQ(current, core);
    EXPECT_THAT(selected.Kinds, ElementsAre(TQ_EV_SELECT));

    std::string text;
    const auto put = [](void* c, const char* t, int32_t n) { static_cast<std::string*>(c)->assign(t, n); };
    ASSERT_EQ(tq_tree_get_text(tree, apple, put, &text), TQ_OK);
    EXPECT_EQ(text, "Äpfel");

    // Removes Äpfel together with Core below it; Pear, its sibling, has to survive with its id and
    // text.
    ASSERT_EQ(tq_tree_delete(tree, apple), TQ_OK);
    // A node that is gone is a bad argument, since the tree's own handle is still good; a widget
    // that is no tree gives a bad handle, as at the end of this test.
    EXPECT_EQ(tq_tree_get_text(tree, core, put, &text), TQ_BAD_ARGUMENT) << "the branch went with it";
    int32_t fresh = 0;
    ASSERT_EQ(tq_tree_insert(tree, 0, -1, "New", -1, &fresh), TQ_OK);
    EXPECT_TRUE(fresh != apple && fresh != core) << "ids are never given out again";
    ASSERT_EQ(tq_tree_get_text(tree, pear, put, &text), TQ_OK);
    EXPECT_EQ(text, "Pear");

    const tq_handle list = Make(TQ_LISTVIEW);
    EXPECT_EQ(tq_tree_insert(list, 0, -1, "x", -1, &fresh), TQ_BAD_HANDLE) << "a list view has no nodes";
}


TEST_F(TesselBridge, ListViewCellsStayWithinTheirRowsAndColumns) {
    const tq_handle list = Make(TQ_LISTVIEW);
    // Rows can be added before the view has been given its columns.
    ASSERT_EQ(tq_items_insert(list, 0, "row", -1), TQ_OK);
    ASSERT_EQ(tq_listview_set_column(list, 0, "Name", -1, 80), TQ_OK);
    // Only column 0 has been set, so 1 is the next one allowed and 2 would leave a gap.
    EXPECT_EQ(tq_listview_set_column(list, 2, "Gap", -1, 0), TQ_BAD_ARGUMENT) << "columns come in order";
    ASSERT_EQ(tq_listview_set_column(list, 1, "Size", -1, 0), TQ_OK);
    ASSERT_EQ(tq_listview_set_cell(list, 0, 1, "10 kB", -1), TQ_OK);
    std::string text;
    const auto put = [](void* c, const char* t, int32_t n) { static_cast<std::string*>(c)->assign(t, n); };
    ASSERT_EQ(tq_listview_get_cell(list, 0, 1, put, &text), TQ_OK);
    EXPECT_EQ(text, "10 kB");
    // With one row and two columns, column 2 and, in the next line, row 1 are the first positions
    // past the end.
    EXPECT_EQ(tq_listview_set_cell(list, 0, 2, "x", -1), TQ_BAD_ARGUMENT);
    EXPECT_EQ(tq_listview_set_cell(list, 1, 0, "x", -1), TQ_BAD_ARGUMENT);
    // A list view keeps at least one column.
    EXPECT_EQ(tq_listview_set_column_count(list, 0), TQ_BAD_ARGUMENT);
    EXPECT_EQ(tq_listview_set_cell(Make(TQ_TREEVIEW), 0, 0, "x", -1), TQ_BAD_HANDLE);
}


TEST_F(TesselBridge, StatusBarPanelsComeAndGoInOrder) {
    const tq_handle bar = Make(TQ_STATUSBAR);
    // Turns a refusal into a word, so that a panel that is missing can be told from one that is
    // empty.
    const auto panel = [&](int32_t index) {
        std::string text;
        const int32_t code = tq_statusbar_get_panel(
            bar, index, [](void* c, const char* t, int32_t n) { static_cast<std::string*>(c)->assign(t, n); }, &text);
        return code == TQ_OK ? text : "refused";
    };
    ASSERT_EQ(tq_statusbar_set_panel_count(bar, 3), TQ_OK);
    for (int32_t index = 0; index < 3; ++index)
        ASSERT_EQ(tq_statusbar_set_panel(bar, index, std::to_string(index).c_str(), -1, 40), TQ_OK);
    // Drops panel 2 along with its text "2", which must not come back when the count is raised to
    // 3 again.
    ASSERT_EQ(tq_statusbar_set_panel_count(bar, 2), TQ_OK);
    EXPECT_EQ(panel(0), "0");
    EXPECT_EQ(panel(1), "1");
    EXPECT_EQ(panel(2), "refused");
    ASSERT_EQ(tq_statusbar_set_panel_count(bar, 3), TQ_OK);
    EXPECT_EQ(panel(2), "") << "a panel added again starts empty";
    EXPECT_EQ(tq_statusbar_set_panel(bar, 3, "x", -1, 0), TQ_BAD_ARGUMENT);
    EXPECT_EQ(tq_statusbar_set_panel_count(bar, -1), TQ_BAD_ARGUMENT);
}


TEST_F(TesselBridge, CallsTheIdleHandlerWhenTheLoopHasNothingLeft) {
    // Static, so that the handler can use it without a capture and still convert to a plain
    // function pointer. It is reset below because a static keeps its value if the test is repeated
    // in the same process.
    static std::atomic<int> idle = 0;
    idle = 0;
    ASSERT_EQ(tq_set_idle_handler([](void*) { ++idle; }, nullptr), TQ_OK);
    EXPECT_TRUE(WaitUntil([] { return idle > 0; }));
    ASSERT_EQ(tq_set_idle_handler(nullptr, nullptr), TQ_OK);
    // Read after the handler has been removed, so the number must not change any more.
    const int stopped = idle;
    QTest::qWait(20);
    EXPECT_EQ(idle, stopped);
}


TEST_F(TesselBridge, FileDialogsAnswerTheChosenNameAndFilter) {
    const TTempDirectory folder;
    WriteFile(folder / "Größe.txt", "x");
    QStringList shownFilters;
    OnNextDialog([&](QWidget& dialog) {
        // A cast to a reference throws if the dialog is not Qt's own file dialog, so the script
        // cannot go on with the wrong window.
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        shownFilters = files.nameFilters();
        // Qt's list counts from 0 and the bridge's filter index from 1, so choosing entry 1 here
        // comes back as 2. An entry that does not exist gives an empty string instead of a
        // failure.
        files.selectNameFilter(shownFilters.value(1));
        // Typed, as the user does: a name only selected does not replace what the focused name field holds.
        auto* name = files.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        name->setText(QString::fromStdString(folder / "Größe.txt"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    std::vector<std::string> names;
    int32_t filterIndex = 1;
    // Appends instead of assigning, so a call for each chosen name would collect them all.
    const auto put = [](void* c, const char* t, int32_t n) {
        static_cast<std::vector<std::string>*>(c)->emplace_back(t, n);
    };
    // The filter text alternates descriptions and patterns, separated by bars, with semicolons
    // between patterns. "Text files|*.txt;*.text" becomes "Text files (*.txt *.text)" for Qt, and
    // "*.*" becomes "*", which also matches names without a dot.
    ASSERT_EQ(tq_file_dialog(0, TQ_FILE_MUST_EXIST, "Open", folder.Path().c_str(), "", "Text files|*.txt;*.text|All|*.*",
                             &filterIndex, put, &names),
              TQ_OK)
        << LastError();
    EXPECT_THAT(shownFilters, ElementsAre("Text files (*.txt *.text)", "All (*)"));
    EXPECT_THAT(names, ElementsAre(folder / "Größe.txt"));
    EXPECT_EQ(filterIndex, 2);

    // Cancelling has a code of its own and reports no names. This call also passes null for the
    // filter index.
    OnNextDialog([](QWidget& dialog) { dynamic_cast<QDialog&>(dialog).reject(); });
    names.clear();
    EXPECT_EQ(tq_file_dialog(0, 0, "Open", "", "", "", nullptr, put, &names), TQ_CANCELLED);
    EXPECT_TRUE(names.empty());
}

TEST_F(TesselBridge, AnEmbeddedFormSitsAtItsHostsCornerAndLetsTheMouseThroughAtDesignTime) {
    QWidget host;
    const tq_handle form = Make(TQ_FORM);
    const tq_handle combo = Make(TQ_COMBOBOX, form);
    EXPECT_EQ(tq_embed(form, nullptr), TQ_BAD_ARGUMENT);
    ASSERT_EQ(tq_embed(form, &host), TQ_OK) << LastError();
    // Embedding makes the form's widget a child of the host; if there were none, value(0) would
    // give null and the next line would stop the test.
    auto* window = dynamic_cast<QWidget*>(host.children().value(0));
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isWindow());
    // The window is the form's own widget, and a form cannot be embedded in itself.
    EXPECT_EQ(tq_embed(form, window), TQ_BAD_ARGUMENT);

    // The position a program would get is not applied inside the designer; the size is.
    ASSERT_EQ(tq_set_bounds(form, 300, 200, 400, 250), TQ_OK);
    // The 300 and 200 are dropped and the form stays at the corner, while 400 by 250 is applied.
    // The combo box inside keeps its position as given.
    EXPECT_EQ(window->geometry(), QRect(0, 0, 400, 250));
    ASSERT_EQ(tq_set_bounds(combo, 10, 20, 100, 24), TQ_OK);
    auto* comboWidget = window->findChild<QComboBox*>();
    ASSERT_TRUE(comboWidget);
    EXPECT_EQ(comboWidget->pos(), QPoint(10, 20));

    // The form's own parts let the mouse through; the controls inside keep theirs until they are put in design mode.
    ASSERT_EQ(tq_set_design_mode(form, 1), TQ_OK);
    EXPECT_TRUE(window->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(comboWidget->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The edit field is a widget of its own inside the combo box, so it is checked separately and
    // has to follow the combo's mode both on and off.
    EXPECT_FALSE(comboWidget->lineEdit()->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_EQ(tq_set_design_mode(combo, 1), TQ_OK);
    EXPECT_TRUE(comboWidget->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(comboWidget->lineEdit()->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_EQ(tq_set_design_mode(combo, 0), TQ_OK);
    EXPECT_FALSE(comboWidget->lineEdit()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Destroyed while the host still exists, because a QWidget deletes its remaining children in
    // its own destructor.
    EXPECT_EQ(tq_destroy(form), TQ_OK);
}

TEST_F(TesselBridge, CheckBoxesThatMayBeGrayedGoThroughGrayedOnTheirClicks) {
    const tq_handle form = Make(TQ_FORM);
    const tq_handle box = Make(TQ_CHECKBOX, form);
    ASSERT_EQ(tq_set_name(box, "Box1", -1), TQ_OK);
    // Clicks the box the given number of times and records the state after each click: 0 is
    // unchecked, 1 checked and 2 grayed.
    const auto clicks = [&](int count) {
        std::vector<int32_t> states;
        for (int click = 0; click < count; ++click) {
            Named<QAbstractButton>("Box1")->click();
            int32_t state = -1;
            EXPECT_EQ(tq_get_checked(box, &state), TQ_OK);
            states.push_back(state);
        }
        return states;
    };
    EXPECT_THAT(clicks(3), ElementsAre(1, 0, 1));
    // Three clicks left the box checked, so it is put back to 0 to start the next round from a
    // known state.
    ASSERT_EQ(tq_set_checked(box, 0), TQ_OK);
    ASSERT_EQ(tq_set_allow_grayed(box, 1), TQ_OK);
    // From unchecked the round is grayed, checked, unchecked, and the fourth click begins it
    // again.
    EXPECT_THAT(clicks(4), ElementsAre(2, 1, 0, 2));
    // Set by the program, grayed needs no permission; the next click checks the box.
    ASSERT_EQ(tq_set_allow_grayed(box, 0), TQ_OK);
    ASSERT_EQ(tq_set_checked(box, 2), TQ_OK);
    // Without permission the clicks leave grayed for checked and then alternate between the two
    // plain states.
    EXPECT_THAT(clicks(2), ElementsAre(1, 0));
    EXPECT_EQ(tq_set_allow_grayed(Make(TQ_BUTTON, form), 1), TQ_BAD_ARGUMENT);
}

TEST_F(TesselBridge, LabelsUnderlineTheirAcceleratorInPlaceOfItsMark) {
    const tq_handle form = Make(TQ_FORM);
    // The dark pixels of a label with the caption, drawn with or without accelerators.
    const auto ink = [&](std::string_view caption, bool accelerators) {
        const tq_handle label = Make(TQ_LABEL, form);
        EXPECT_EQ(tq_set_name(label, "Ink", -1), TQ_OK);
        EXPECT_EQ(tq_set_text(label, caption.data(), int32_t(caption.size())), TQ_OK);
        EXPECT_EQ(tq_set_accelerators(label, accelerators), TQ_OK);
        EXPECT_EQ(tq_set_bounds(label, 0, 0, 60, 24), TQ_OK);
        // Grabbing renders the label into an image, so the pixels can be counted without reading
        // the screen.
        const QImage image = Named("Ink")->grab().toImage();
        int dark = 0;
        // Adds 1 for each pixel whose gray value, from 0 to 255, lies in the darker half.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        // Each label has the same name, so the old one has to go before the next is made, or Named
        // could find the wrong one.
        tq_destroy(label);
        return dark;
    };
    // The three drawings are N, N with a line under it, and an ampersand followed by N, and the
    // checks below expect more ink in that order.
    const int plain = ink("N", true), marked = ink("&N", true), literal = ink("&N", false);
    EXPECT_GT(marked, plain);
    EXPECT_LT(marked - plain, 20) << "only a line under the letter";
    EXPECT_GT(literal, marked) << "the mark drawn as it stands";
    EXPECT_EQ(ink("&&N", true), ink("&N", false)) << "a doubled mark is one literal mark";
    EXPECT_EQ(tq_set_accelerators(Make(TQ_BUTTON, form), 1), TQ_BAD_ARGUMENT);
}

}  // namespace
