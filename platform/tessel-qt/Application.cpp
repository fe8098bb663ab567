/*
 * Starts, runs and ends the Qt application for C callers, and gives them queued calls, an idle
 * handler, screen figures, synthetic keys and timers. Exceptions never cross the C boundary by
 * design of the two entries that catch for themselves, tq_initialize and tq_queue_call; the others
 * run their bodies through Entry. Initializing either makes a QApplication or joins one that is
 * already there, and then makes the receiver that both queued calls and the idle handler hang on.
 * Finalizing takes these down in turn: registry, receiver, application.
 */
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <mutex>

#include "tessel-qt/Registry.h"
#include "tessel-qt/Widgets.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Keys.h"

namespace {

using namespace tesselqt;

/// The application when this library made it, with the arguments that it holds on to.
struct TOwnApplication {
    // QApplication keeps a reference to Count and the pointer to the argument array for its whole
    // life, so all of these must outlive it. Members are destroyed in reverse order, which is why
    // Application stands last.
    std::vector<std::string> Arguments;
    std::vector<char*> Pointers;
    int Count = 0;
    std::unique_ptr<QApplication> Application;
};

TOwnApplication& Own() {
    static TOwnApplication own;
    return own;
}

/// Receives the queued calls on the application's thread. Any thread posts to it while the application's
/// thread may be finalizing: the lock keeps it alive for the length of a post.
QObject* CallReceiver = nullptr;
// Guards CallReceiver between a post from another thread and its making or deletion on the
// application's thread.
std::mutex CallReceiverLock;

}  // namespace

extern "C" {

TQ_API int32_t tq_initialize(int32_t argc, const char* const* argv) {
    try {
        // An application that exists already is kept: Own().Application is not set here, so where
        // a host made it, finalizing does not destroy it and tq_set_application_name leaves its
        // name alone.
        if (QCoreApplication::instance()) {
            CheckThread();
        } else {
            auto& own = Own();
            // A null argv counts as no arguments, and a null entry becomes an empty string so that
            // those after it keep their places.
            for (int32_t index = 0; index < argc && argv; ++index)
                own.Arguments.emplace_back(argv[index] ? argv[index] : "");
            if (own.Arguments.empty())
                own.Arguments.emplace_back("tessel");
            // Pointers are taken only once every string is in place: a growing vector moves its
            // strings, and a short string's characters move with it.
            for (auto& argument : own.Arguments)
                own.Pointers.push_back(argument.data());
            // The closing null is not counted: two arguments give three pointers and a Count of 2.
            own.Pointers.push_back(nullptr);
            own.Count = int(own.Arguments.size());
            own.Application = std::make_unique<QApplication>(own.Count, own.Pointers.data());
            // Programs end when they say so, not when their last window closes.
            QApplication::setQuitOnLastWindowClosed(false);
        }
        const std::lock_guard lock(CallReceiverLock);
        // The receiver belongs to the thread that makes it, and its queued calls run there. A
        // repeated call keeps the one that exists.
        if (!CallReceiver)
            CallReceiver = new QObject;
        return TQ_OK;
    } catch (...) {
        return EntryFailed();
    }
}

TQ_API int32_t tq_finalize(void) {
    return Entry([] {
        // The registry is cleared while the application still stands, since widgets must not
        // outlive QApplication.
        Registry().Clear();
        {
            const std::lock_guard lock(CallReceiverLock);
            // Deleting the receiver drops the calls still queued to it and ends the idle
            // connection. Posts that come later find null and fail with TQ_NO_APPLICATION.
            delete CallReceiver;
            CallReceiver = nullptr;
        }
        Own().Application.reset();
    });
}

TQ_API int32_t tq_set_application_name(const char* name, int32_t length) {
    // A display name would be appended to every window's title by the desktop's platform, so the application's
    // name is set instead; and only in a program's own application, never in the host of a designer.
    return Entry([&] {
        if (Own().Application)
            QApplication::setApplicationName(QtText(name, length));
    });
}

TQ_API int32_t tq_run(int32_t* code) {
    // Blocks until the event loop ends; the code given to tq_quit comes back in *code.
    return Entry([&] {
        CheckOut(code);
        *code = QApplication::exec();
    });
}

TQ_API int32_t tq_quit(int32_t code) {
    // Only asks the loop to end: control returns here first, and without a running loop the call
    // does nothing.
    return Entry([&] { QCoreApplication::exit(code); });
}

TQ_API int32_t tq_process_messages(void) {
    return Entry([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

// Returns once the call is queued, before fn has run, so data must stay valid until then. As a
// dropped call never runs, fn cannot be the only place that frees data.
TQ_API int32_t tq_queue_call(tq_call_fn fn, void* data) {
    try {
        if (!fn)
            Fail(TQ_BAD_ARGUMENT, "No function to call");
        // Held over both the test and the post, so that the receiver cannot be deleted between
        // them.
        const std::lock_guard lock(CallReceiverLock);
        if (!CallReceiver)
            Fail(TQ_NO_APPLICATION, "The application has not been initialized");
        // A call still queued when the receiver is destroyed is dropped with it.
        QMetaObject::invokeMethod(CallReceiver, [fn, data] { fn(data); }, Qt::QueuedConnection);
        return TQ_OK;
    } catch (...) {
        return EntryFailed();
    }
}

TQ_API int32_t tq_set_idle_handler(tq_call_fn fn, void* data) {
    return Entry([&] {
        // Kept between calls, so there is one handler at a time: a new one replaces the last, and
        // a null fn just removes it.
        static QMetaObject::Connection connection;
        QObject::disconnect(connection);
        if (!fn)
            return;
        // The dispatcher signals each time it is about to wait for events, so fn runs after every
        // burst of them, not once.
        auto* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || !CallReceiver)
            Fail(TQ_NO_APPLICATION, "The application has no event loop yet");
        // With the receiver as context, finalizing ends the connection too.
        connection = Connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, CallReceiver, [fn, data] { fn(data); });
    });
}

TQ_API int32_t tq_screen_size(int32_t* width, int32_t* height) {
    return Entry([&] {
        CheckOut(width), CheckOut(height);
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() : QSize(1024, 768);
        *width = size.width(), *height = size.height();
    });
}

TQ_API int32_t tq_work_area(int32_t x, int32_t y, int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
    return Entry([&] {
        CheckOut(left), CheckOut(top), CheckOut(width), CheckOut(height);
        // The area leaves out panels and docks, and is placed on the whole desktop, so left and
        // top need not be 0.
        const QScreen* screen = tessel::ScreenNearest({x, y});
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        *left = area.x(), *top = area.y(), *width = area.width(), *height = area.height();
    });
}

TQ_API int32_t tq_screen_ppi(int32_t* ppi) {
    return Entry([&] {
        CheckOut(ppi);
        // Adding 0.5 before the cut rounds to the nearest whole: 95.6 gives 96, and 96.5 gives 97.
        const QScreen* screen = QGuiApplication::primaryScreen();
        *ppi = screen ? int32_t(screen->logicalDotsPerInch() + 0.5) : 96;
    });
}

TQ_API int32_t tq_cursor_pos(int32_t* x, int32_t* y) {
    return Entry([&] {
        CheckOut(x), CheckOut(y);
        const QPoint point = QCursor::pos();
        *x = point.x(), *y = point.y();
    });
}

TQ_API int32_t tq_beep(void) {
    return Entry([] { QApplication::beep(); });
}

TQ_API int32_t tq_send_key(tq_handle from, int32_t key, int32_t shift, const char* text, int32_t length) {
    return Entry([&] {
        // Zero is allowed and means that only the text is sent; shift is then not looked at.
        if (key < 0 || key > 0xFF)
            Fail(TQ_BAD_ARGUMENT, "A key code lies between 0 and 255");
        QWidget* sender = from ? GetWidget(from) : nullptr;
        QWidget* target = QApplication::focusWidget();
        // A window that is not active yet still knows which of its widgets gets the keys.
        if (!target && sender)
            target = sender->window()->focusWidget();
        if (!target)
            return;
        const QString typed = QtText(text, length);
        Qt::Key qtKey = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (key != 0) {
            const TShiftState state = TShiftState::FromBits(uint32_t(shift));
            const QKeySequence sequence = ToKeySequence(ShortCut(TKey(key), state));
            // A code without a key sequence leaves Key_unknown, which still goes out if there is a
            // text to carry.
            if (!sequence.isEmpty()) {
                qtKey = sequence[0].key();
                modifiers = sequence[0].keyboardModifiers();
            }
        }
        if (qtKey == Qt::Key_unknown && typed.isEmpty())
            Fail(TQ_BAD_ARGUMENT, "The key has neither a code nor a text");
        // sendEvent returns only after the handlers of the press have run, and these may destroy
        // the target, as when a key closes its window. The pointer is then null and no release is
        // sent.
        QPointer alive(target);
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, typed);
        QApplication::sendEvent(target, &press);
        if (!alive)
            return;
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, typed);
        QApplication::sendEvent(target, &release);
    });
}

TQ_API int32_t tq_timer_create(tq_handle* result) {
    return Entry([&] {
        CheckOut(result);
        auto* timer = new QTimer;
        // One second until tq_timer_set_interval changes it.
        timer->setInterval(1000);
        WireTimer(timer);
        *result = Registry().Add(TKind::Timer, timer);
    });
}

TQ_API int32_t tq_timer_set_interval(tq_handle timer, int32_t interval) {
    return Entry([&] {
        if (interval < 0)
            Fail(TQ_BAD_ARGUMENT, "An interval cannot be negative");
        // Zero is accepted: a running QTimer then fires each time the event loop has dealt with
        // its pending events.
        Get<QTimer>(timer, TKind::Timer)->setInterval(interval);
    });
}

}
