#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "base/Text.h"
#include "tests/support/Accelerators.h"

/// What a user who has only the keyboard meets in a dialog: labels whose letter does not lead to their control, a Tab
/// ring that skips a control or does not let go of one, Esc that does not cancel, Enter that does not reach the
/// default button, and a dialog too large for a 1024 by 768 screen or too small for its own captions. Each fault is
/// told as "where: what".
class TDialogKeysCheck {
public:
    /// The room a window's frame and a panel leave of a 1024 by 768 screen.
    static constexpr QSize Screen{1024, 768 - 48};

    explicit TDialogKeysCheck(std::string where) : FWhere(std::move(where)) {}

    /// The face of the dialog now in view: its labels' letters and its Tab ring, with Shift+Tab the other way.
    void CheckFace(QWidget& dialog) {
        const std::vector<QWidget*> ring = Focusable(dialog);
        if (ring.empty())
            return;
        CheckLabels(dialog);
        CheckRing(dialog, ring, false);
        CheckRing(dialog, ring, true);
        CheckCaptions(dialog);
    }

    /// Enter and the least size, once for the dialog. Call before `CheckEscape`.
    void CheckWhole(QWidget& dialog) {
        CheckSize(dialog);
        CheckEnter(dialog);
    }

    /// Presses Esc where the focus is; answers whether the dialog went.
    bool CheckEscape(QWidget& dialog) {
        QWidget* focus = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QTest::keyClick(focus, Qt::Key_Escape);
        QApplication::processEvents();
        if (!dialog.isVisible())
            return true;
        Fault("Esc leaves it open");
        return false;
    }

    const TStrings& Faults() const { return FFaults; }

private:
    void Fault(const std::string& what) { FFaults.push_back(FWhere + ": " + what); }

    static std::string Named(const QWidget* widget) {
        if (!widget)
            return "nothing";
        std::string name = widget->objectName().toStdString();
        return name.empty() ? widget->metaObject()->className() : name;
    }

    /// The control that stands for the widget in the Tab ring.
    static QWidget* Standing(QWidget* widget) {
        while (widget && widget->focusProxy())
            widget = widget->focusProxy();
        return widget;
    }

    static bool Reaches(const QWidget* target, const QWidget* focus) {
        return focus && (focus == target || target->isAncestorOf(focus));
    }

    /// The controls that Tab stops at, in the order of the focus chain.
    static std::vector<QWidget*> Focusable(QWidget& dialog) {
        std::vector<QWidget*> ring;
        QWidget* at = &dialog;
        do {
            at = at->nextInFocusChain();
            if (at != &dialog && dialog.isAncestorOf(at) && !at->focusProxy() && at->isVisibleTo(&dialog) &&
                at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) && std::ranges::find(ring, at) == ring.end())
                ring.push_back(at);
        } while (at != &dialog);
        // Of a group of radio buttons Tab stops at one, and the arrows go on within it.
        std::erase_if(ring, [](QWidget* widget) { return qobject_cast<QRadioButton*>(widget) != nullptr; });
        return ring;
    }

    static bool TakesTab(const QWidget* widget) {
        if (auto* text = qobject_cast<const QPlainTextEdit*>(widget))
            return !text->tabChangesFocus() && !text->isReadOnly();
        if (auto* text = qobject_cast<const QTextEdit*>(widget))
            return !text->tabChangesFocus() && !text->isReadOnly();
        return false;
    }

    void CheckLabels(QWidget& dialog) {
        // A letter is a shortcut of the active window.
        QApplication::setActiveWindow(&dialog);
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&dialog) || !HotkeyOf(label->text()) || !label->buddy())
                continue;
            QWidget* buddy = label->buddy();
            if (!buddy->isVisibleTo(&dialog)) {
                Fault(label->text().toStdString() + " leads to a hidden " + Named(buddy));
                continue;
            }
            if (Standing(buddy)->focusPolicy() == Qt::NoFocus) {
                Fault(label->text().toStdString() + " leads to " + Named(buddy) + ", which takes no focus");
                continue;
            }
            const char letter = HotkeyOf(label->text());
            // A greyed control waits for another choice; a button would be pressed.
            if (!buddy->isEnabled() || qobject_cast<QAbstractButton*>(buddy) || !std::isalnum(letter))
                continue;
            if (dialog.focusWidget() && Reaches(buddy, dialog.focusWidget()))
                FocusSomewhereElse(dialog, buddy);
            const int key = std::isdigit(letter) ? Qt::Key_0 + (letter - '0') : Qt::Key_A + (letter - 'a');
            QTest::keyClick(&dialog, Qt::Key(key), Qt::AltModifier);
            if (!Reaches(Standing(buddy), dialog.focusWidget()))
                Fault(label->text().toStdString() + " leads to " + Named(dialog.focusWidget()) + ", not to " +
                      Named(buddy));
        }
    }

    static void FocusSomewhereElse(QWidget& dialog, QWidget* away) {
        for (QWidget* other : Focusable(dialog))
            if (!Reaches(away, other) && !Reaches(other, away)) {
                other->setFocus(Qt::OtherFocusReason);
                return;
            }
    }

    /// A grid of options may step through its rows with Tab before it lets the focus go on: that is no trap while it
    /// lets go at its last row.
    static constexpr size_t RowsInOneControl = 1000;

    void CheckRing(QWidget& dialog, const std::vector<QWidget*>& ring, bool backwards) {
        const std::string key = backwards ? "Shift+Tab" : "Tab";
        QWidget* start = ring.front();
        start->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> visited{Standing(dialog.focusWidget())};
        size_t stayed = 0;
        for (size_t step = 0; step < 2 * ring.size() + 2;) {
            QWidget* at = dialog.focusWidget();
            if (!at)
                break;
            // A text that takes Tab as a character must let the user go on with Ctrl+Tab, which a plain text of the
            // toolkit does not: such a text is a trap unless its dialog makes the key leave it.
            const bool takesTab = TakesTab(at);
            const auto modifiers = Qt::KeyboardModifiers(backwards ? Qt::ShiftModifier : Qt::NoModifier) |
                                   (takesTab ? Qt::ControlModifier : Qt::NoModifier);
            QTest::keyClick(at, Qt::Key_Tab, modifiers);
            QWidget* next = dialog.focusWidget();
            if (takesTab && Reaches(at, next)) {
                Fault(Named(at) + " takes Tab, and Ctrl+" + key + " does not leave it");
                return;
            }
            if (next == at) {
                if (++stayed < RowsInOneControl)
                    continue;
                Fault(key + " stays in " + Named(at));
                return;
            }
            stayed = 0;
            ++step;
            if (Reaches(start, next))
                break;
            visited.push_back(next);
        }
        if (!Reaches(start, dialog.focusWidget())) {
            std::string went;
            for (QWidget* seen : visited)
                went += " " + Named(seen);
            Fault(key + " does not come round to " + Named(start) + ", going" + went);
            return;
        }
        for (QWidget* widget : ring)
            if (std::ranges::none_of(visited, [&](QWidget* seen) { return Reaches(widget, seen); }))
                Fault(key + " skips " + Named(widget));
    }

    /// A browse button ("...") is square by choice.
    void CheckCaptions(QWidget& dialog) {
        const QSize shown = dialog.size();
        dialog.resize(dialog.minimumSizeHint().expandedTo(dialog.minimumSize()));
        if (dialog.layout())
            dialog.layout()->activate();
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&dialog))
                continue;
            auto* label = qobject_cast<QLabel*>(widget);
            auto* button = qobject_cast<QAbstractButton*>(widget);
            if ((label && !label->wordWrap() && !label->text().isEmpty() && label->pixmap().isNull()) ||
                (button && !button->text().isEmpty() && button->text() != "..."))
                if (widget->width() < widget->minimumSizeHint().width())
                    Fault((label ? label->text() : button->text()).toStdString() + " is cut");
        }
        dialog.resize(shown);
    }

    void CheckSize(QWidget& dialog) {
        QSize least = dialog.minimumSizeHint().expandedTo(dialog.minimumSize());
        if (dialog.layout() && dialog.layout()->sizeConstraint() == QLayout::SetFixedSize)
            least = dialog.size();
        if (least.width() > Screen.width() || least.height() > Screen.height())
            Fault("its least size " + std::to_string(least.width()) + "x" + std::to_string(least.height()) +
                  " does not fit a 1024x768 screen");
    }

    /// Enter goes to the dialog, which presses its default button (greyed until the fields are filled in, it may be),
    /// unless the focus is in a multi-line text or on a button, which Enter presses itself. The key is stopped where
    /// the dialog would take it.
    void CheckEnter(QWidget& dialog) {
        if (!qobject_cast<QDialog*>(&dialog))
            return;
        // A wizard gives Enter to its page, which goes forward with it where it can.
        if (dialog.objectName() == "WizardForm")
            return;
        auto buttons = dialog.findChildren<QPushButton*>();
        buttons.removeIf([&](QPushButton* button) { return !button->isVisibleTo(&dialog); });
        if (buttons.empty())
            return;  // A list to pick from, which Enter picks from itself.
        if (std::ranges::none_of(
                buttons, [&](QPushButton* button) { return button->isDefault() && button->isVisibleTo(&dialog); }))
            Fault("Enter has no default button");
        QWidget* focus = dialog.focusWidget();
        // A list that Enter opens an item of has that as its own command; the filter of a search form takes the item
        // chosen, as the form's OK does.
        if (!focus || TakesTab(focus) || qobject_cast<QAbstractButton*>(focus) ||
            qobject_cast<QAbstractItemView*>(focus) || focus->objectName() == "FilterEdit")
            return;
        struct TStop : QObject {
            explicit TStop(QWidget& dialog) : Dialog(dialog) {}
            bool eventFilter(QObject* receiver, QEvent* event) override {
                if (receiver == &Dialog && event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
                    Reached = true;
                    return true;
                }
                return false;
            }
            QWidget& Dialog;
            bool Reached = false;
        } stop(dialog);
        dialog.installEventFilter(&stop);
        QTest::keyClick(focus, Qt::Key_Return);
        dialog.removeEventFilter(&stop);
        if (!stop.Reached && dialog.isVisible())
            Fault("Enter in " + Named(focus) + " does not reach the default button");
    }

    std::string FWhere;
    TStrings FFaults;
};
