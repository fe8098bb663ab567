#include "ui/TextBoxPaste.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <functional>
#include <tuple>

#include "ui/Clipboard.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

/// The box that takes a paste: the widget itself, or the text box of an editable combo box or of a spin box, whose
/// keys the spin box hands on to it without an event of their own.
QLineEdit* TextBoxOf(QWidget& widget) {
    if (auto* combo = qobject_cast<QComboBox*>(&widget))
        return combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(&widget))
        return spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return qobject_cast<QLineEdit*>(&widget);
}

/// What the local menu asks of a single-line box.
struct TLineBox {
    static QString Tr(const char* text) { return QLineEdit::tr(text); }
    static bool Writable(const QLineEdit& box) { return !box.isReadOnly(); }
    static bool CanUndo(const QLineEdit& box) { return box.isUndoAvailable(); }
    static bool CanRedo(const QLineEdit& box) { return box.isRedoAvailable(); }
    static bool Selected(const QLineEdit& box) { return box.hasSelectedText(); }
    static bool Hidden(const QLineEdit& box) { return box.echoMode() != QLineEdit::Normal; }
    static bool AllSelected(const QLineEdit& box) { return box.text().isEmpty() || box.selectedText() == box.text(); }
    static void Delete(QLineEdit& box) { box.del(); }
};

/// What the local menu asks of a multi-line box.
template <typename Area>
struct TAreaBox {
    static QString Tr(const char* text) { return QCoreApplication::translate("QWidgetTextControl", text); }
    static bool Writable(const Area& box) { return !box.isReadOnly(); }
    static bool CanUndo(const Area& box) { return box.document()->isUndoAvailable(); }
    static bool CanRedo(const Area& box) { return box.document()->isRedoAvailable(); }
    static bool Selected(const Area& box) { return box.textCursor().hasSelection(); }
    static bool Hidden(const Area&) { return false; }
    static bool AllSelected(const Area& box) {
        const QTextCursor cursor = box.textCursor();
        return box.document()->isEmpty() ||
               (cursor.selectionStart() == 0 && cursor.selectionEnd() == box.document()->characterCount() - 1);
    }
    static void Delete(Area& box) { box.textCursor().removeSelectedText(); }
};

template <typename Box>
struct TBoxOf;
template <>
struct TBoxOf<QLineEdit> : TLineBox {};
template <>
struct TBoxOf<QPlainTextEdit> : TAreaBox<QPlainTextEdit> {};
template <>
struct TBoxOf<QTextEdit> : TAreaBox<QTextEdit> {};

/// The local menu that the box would show, whose Paste pastes aside, shown without a loop of its own: the box's own
/// menu reads another program's clipboard before it shows, to know whether Paste is enabled. Select All selects what
/// selectAll chooses.
template <typename Box>
QMenu* LocalMenu(Box& box, std::function<void()> selectAll) {
    using TAsk = TBoxOf<Box>;
    auto* menu = new QMenu(&box);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool writable = TAsk::Writable(box);
    const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, auto&& run) {
        QAction* action = menu->addAction(TAsk::Tr(text));
        action->setShortcut(key);
        action->setEnabled(enabled);
        Connect(action, &QAction::triggered, &box, run);
    };
    QPointer<Box> held(&box);
    const bool selected = TAsk::Selected(box);
    const bool hidden = TAsk::Hidden(box);
    // A read-only box offers only what reads it.
    if (writable) {
        add("&Undo", QKeySequence::Undo, TAsk::CanUndo(box), [held] { held->undo(); });
        add("&Redo", QKeySequence::Redo, TAsk::CanRedo(box), [held] { held->redo(); });
        menu->addSeparator();
        add("Cu&t", QKeySequence::Cut, selected && !hidden, [held] { held->cut(); });
    }
    add("&Copy", QKeySequence::Copy, selected && !hidden, [held] { held->copy(); });
    if (writable) {
        add("&Paste", QKeySequence::Paste, ClipboardOffersText(), [held] { PasteIntoTextBox(*held); });
        add("Delete", QKeySequence::UnknownKey, selected, [held] { TAsk::Delete(*held); });
    }
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !TAsk::AllSelected(box), std::move(selectAll));
    return menu;
}

template <typename Box>
void ShowMenu(Box& box, QPoint at) {
    LocalMenu(box, [held = QPointer(&box)] { held->selectAll(); })->popup(at);
}

/// Which way a spin box can step now, which it tells only itself and those derived from it.
struct TStepAsk : QAbstractSpinBox {
    using QAbstractSpinBox::stepEnabled;
};

QAbstractSpinBox::StepEnabled StepsOf(const QAbstractSpinBox& spin) {
    constexpr auto ask = &TStepAsk::stepEnabled;
    return (spin.*ask)();
}

/// A spin box's menu is its text box's, whose Select All leaves out the prefix and the suffix, and steps the value.
void ShowMenu(QAbstractSpinBox& spin, QLineEdit& box, QPoint at) {
    QMenu* menu = LocalMenu(box, [held = QPointer(&spin)] { held->selectAll(); });
    menu->addSeparator();
    const QAbstractSpinBox::StepEnabled steps = StepsOf(spin);
    for (const auto& [text, step, enabled] :
         {std::tuple{"&Step up", 1, steps.testFlag(QAbstractSpinBox::StepUpEnabled)},
          std::tuple{"Step &down", -1, steps.testFlag(QAbstractSpinBox::StepDownEnabled)}}) {
        QAction* action = menu->addAction(QAbstractSpinBox::tr(text));
        action->setEnabled(enabled);
        Connect(action, &QAction::triggered, &spin, [held = QPointer(&spin), step] { held->stepBy(step); });
    }
    menu->popup(at);
}

/// Ends the box's undo step at its caret, as a move of the caret does, so that what comes next is a step of its own.
/// A selection has ended the step already.
void EndUndoStep(QLineEdit& box) {
    const int caret = box.cursorPosition();
    if (box.hasSelectedText() || box.text().isEmpty())
        return;
    box.setCursorPosition(caret > 0 ? caret - 1 : caret + 1);
    box.setCursorPosition(caret);
}

}  // namespace

void PasteIntoTextBox(QLineEdit& box, bool primary) {
    auto paste = [box = QPointer(&box), typed = box.text(), caret = box.cursorPosition(),
                  selected = box.selectionStart(), focused = box.hasFocus(),
                  shown = box.isVisible()](TClipboardRead read, const std::string& text) {
        if (read != TClipboardRead::Read || !box || box->isReadOnly() || box->text() != typed ||
            box->cursorPosition() != caret || box->selectionStart() != selected || (focused && !box->hasFocus()) ||
            (shown && !box->isVisible()))
            return;
        EndUndoStep(*box);
        box->insert(ToQt(text));
        EndUndoStep(*box);
    };
    if (primary)
        ReadPrimarySelection(nullptr, std::move(paste));
    else
        ReadClipboard("", nullptr, std::move(paste));
}

namespace {

template <typename Area>
void PasteIntoArea(Area& box, bool primary) {
    const QTextCursor at = box.textCursor();
    auto paste = [box = QPointer(&box), revision = box.document()->revision(), caret = at.position(),
                  anchor = at.anchor(), focused = box.hasFocus(),
                  shown = box.isVisible()](TClipboardRead read, const std::string& text) {
        if (read != TClipboardRead::Read || !box || box->isReadOnly() || box->document()->revision() != revision ||
            box->textCursor().position() != caret || box->textCursor().anchor() != anchor ||
            (focused && !box->hasFocus()) || (shown && !box->isVisible()))
            return;
        // One edit block, one undo step.
        QTextCursor cursor = box->textCursor();
        cursor.beginEditBlock();
        cursor.insertText(ToQt(text));
        cursor.endEditBlock();
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
    };
    if (primary)
        ReadPrimarySelection(nullptr, std::move(paste));
    else
        ReadClipboard("", nullptr, std::move(paste));
}

}  // namespace

void PasteIntoTextBox(QPlainTextEdit& box, bool primary) {
    PasteIntoArea(box, primary);
}

void PasteIntoTextBox(QTextEdit& box, bool primary) {
    PasteIntoArea(box, primary);
}

namespace {

/// The multi-line box whose own events, or its page's, the widget receives.
QAbstractScrollArea* AreaOf(QWidget& widget) {
    if (qobject_cast<QPlainTextEdit*>(&widget) || qobject_cast<QTextEdit*>(&widget))
        return static_cast<QAbstractScrollArea*>(&widget);
    auto* area = qobject_cast<QAbstractScrollArea*>(widget.parentWidget());
    return area && area->viewport() == &widget ? AreaOf(*area) : nullptr;
}

template <typename Area>
bool PastesIntoArea(Area& box, QWidget& receiver, QEvent& event) {
    if (!box.isEnabled() || box.isReadOnly())
        return false;
    switch (event.type()) {
        case QEvent::KeyPress:
            if (&receiver != &box || !static_cast<QKeyEvent&>(event).matches(QKeySequence::Paste))
                return false;
            PasteIntoArea(box, false);
            return true;
        case QEvent::MouseButtonRelease: {
            const auto& click = static_cast<QMouseEvent&>(event);
            const QPoint at = click.position().toPoint();
            if (&receiver != box.viewport() || click.button() != Qt::MiddleButton || !receiver.rect().contains(at) ||
                !QGuiApplication::clipboard()->supportsSelection())
                return false;
            box.setTextCursor(box.cursorForPosition(at));
            PasteIntoArea(box, true);
            return true;
        }
        case QEvent::ContextMenu: {
            if (box.contextMenuPolicy() != Qt::DefaultContextMenu)
                return false;
            const auto& ask = static_cast<QContextMenuEvent&>(event);
            // From the keyboard the box itself is asked, and the menu shows at its caret.
            const QPoint at = &receiver == &box && ask.reason() == QContextMenuEvent::Keyboard
                                  ? box.viewport()->mapToGlobal(box.cursorRect().center())
                                  : ask.globalPos();
            ShowMenu(box, at);
            return true;
        }
        default: return false;
    }
}

bool PastesIntoArea(QWidget& receiver, QEvent& event) {
    QAbstractScrollArea* area = AreaOf(receiver);
    if (!area)
        return false;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(area))
        return PastesIntoArea(*plain, receiver, event);
    return PastesIntoArea(*static_cast<QTextEdit*>(area), receiver, event);
}

bool PastesIntoTextBox(QWidget& receiver, QEvent& event) {
    const QEvent::Type type = event.type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease && type != QEvent::ContextMenu)
        return false;
    QLineEdit* box = TextBoxOf(receiver);
    if (!box)
        return PastesIntoArea(receiver, event);
    if (!box->isEnabled())
        return false;
    switch (type) {
        case QEvent::KeyPress:
            if (box->isReadOnly() || !static_cast<QKeyEvent&>(event).matches(QKeySequence::Paste))
                return false;
            PasteIntoTextBox(*box);
            return true;
        case QEvent::MouseButtonRelease: {
            const auto& click = static_cast<QMouseEvent&>(event);
            if (&receiver != box || click.button() != Qt::MiddleButton || box->isReadOnly() ||
                !box->rect().contains(click.position().toPoint()) || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            PasteIntoTextBox(*box, true);
            return true;
        }
        case QEvent::ContextMenu: {
            const auto& ask = static_cast<QContextMenuEvent&>(event);
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(&receiver)) {
                if (spin->contextMenuPolicy() != Qt::DefaultContextMenu)
                    return false;
                // From the keyboard the menu shows in the middle of the box.
                ShowMenu(*spin, *box,
                         ask.reason() == QContextMenuEvent::Mouse ? ask.globalPos()
                                                                  : spin->mapToGlobal(spin->rect().center()));
                return true;
            }
            if (&receiver != box || box->contextMenuPolicy() != Qt::DefaultContextMenu)
                return false;
            ShowMenu(*box, ask.globalPos());
            return true;
        }
        default: return false;
    }
}

/// Sees every event before the receiver and its own filters do.
class TTextBoxPaste : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched->isWidgetType() && PastesIntoTextBox(*static_cast<QWidget*>(watched), *event);
    }
};

}  // namespace

void PasteTextBoxesAside(QApplication& application) {
    application.installEventFilter(new TTextBoxPaste(&application));
}

}  // namespace tessel
