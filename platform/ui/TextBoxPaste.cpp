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
#include <QPointer>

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

/// The local menu that the box would show, whose Paste pastes aside, shown without a loop of its own: the box's own
/// menu reads another program's clipboard before it shows, to know whether Paste is enabled.
void ShowMenu(QLineEdit& box, QPoint at) {
    auto* menu = new QMenu(&box);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool writable = !box.isReadOnly();
    const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, auto&& run) {
        QAction* action = menu->addAction(QLineEdit::tr(text));
        action->setShortcut(key);
        action->setEnabled(enabled);
        Connect(action, &QAction::triggered, &box, run);
    };
    QPointer<QLineEdit> held(&box);
    const bool password = box.echoMode() != QLineEdit::Normal;
    // A read-only box offers only what reads it.
    if (writable) {
        add("&Undo", QKeySequence::Undo, box.isUndoAvailable(), [held] { held->undo(); });
        add("&Redo", QKeySequence::Redo, box.isRedoAvailable(), [held] { held->redo(); });
        menu->addSeparator();
        add("Cu&t", QKeySequence::Cut, box.hasSelectedText() && !password, [held] { held->cut(); });
    }
    add("&Copy", QKeySequence::Copy, box.hasSelectedText() && !password, [held] { held->copy(); });
    if (writable) {
        add("&Paste", QKeySequence::Paste, ClipboardOffersText(), [held] { PasteIntoTextBox(*held); });
        add("Delete", QKeySequence::UnknownKey, box.hasSelectedText(), [held] { held->del(); });
    }
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !box.text().isEmpty() && box.selectedText() != box.text(),
        [held] { held->selectAll(); });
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
                  selected = box.selectionStart(),
                  focused = box.hasFocus()](TClipboardRead read, const std::string& text) {
        if (read != TClipboardRead::Read || !box || box->isReadOnly() || box->text() != typed ||
            box->cursorPosition() != caret || box->selectionStart() != selected || (focused && !box->hasFocus()))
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

bool PastesIntoTextBox(QWidget& receiver, QEvent& event) {
    const QEvent::Type type = event.type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease && type != QEvent::ContextMenu)
        return false;
    QLineEdit* box = TextBoxOf(receiver);
    if (!box || !box->isEnabled())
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
        case QEvent::ContextMenu:
            if (&receiver != box || box->contextMenuPolicy() != Qt::DefaultContextMenu)
                return false;
            ShowMenu(*box, static_cast<QContextMenuEvent&>(event).globalPos());
            return true;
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
