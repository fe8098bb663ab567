#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>

#include "tessel-qt/Registry.h"
#include "tessel-qt/Widgets.h"

using namespace tesselqt;

namespace {

/// The check state that is neither checked nor unchecked.
constexpr int32_t Grayed = 2;

TFormWidget* GetForm(tq_handle form) {
    return Get<TFormWidget>(form);
}

/// Shows a form modally and waits in an event loop of its own until it is hidden.
class THiddenWatch : public QObject {
public:
    explicit THiddenWatch(QEventLoop& loop) : FLoop(loop) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            FLoop.quit();
        return false;
    }

private:
    QEventLoop& FLoop;
};

}  // namespace

extern "C" {

TQ_API int32_t tq_form_set_border(tq_handle form, int32_t style) {
    return Entry([&] {
        auto* window = GetForm(form);
        Qt::WindowFlags flags = Qt::Window;
        switch (style) {
            case TQ_BORDER_SIZEABLE: break;
            case TQ_BORDER_SINGLE: flags |= Qt::MSWindowsFixedSizeDialogHint; break;
            case TQ_BORDER_DIALOG: flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint; break;
            case TQ_BORDER_NONE: flags |= Qt::FramelessWindowHint; break;
            case TQ_BORDER_TOOLWINDOW: flags = Qt::Tool; break;
            default: Fail(TQ_BAD_ARGUMENT, "There is no such border style");
        }
        // A designed form keeps its border for the program: in the designer it stays a widget of the surface, which
        // sizes it as it sizes any.
        if (window->property(EmbeddedProperty).toBool())
            return;
        const bool visible = window->isVisible();
        window->setWindowFlags(flags);
        if (style == TQ_BORDER_SINGLE || style == TQ_BORDER_DIALOG)
            window->setFixedSize(window->size());
        else
            window->setMinimumSize(0, 0), window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (visible)
            window->show();
    });
}

TQ_API int32_t tq_form_show_modal(tq_handle form) {
    return Entry([&] {
        QPointer<TFormWidget> window = GetForm(form);
        QEventLoop loop;
        THiddenWatch watch(loop);
        window->setWindowModality(Qt::ApplicationModal);
        window->installEventFilter(&watch);
        window->show();
        loop.exec(QEventLoop::DialogExec);
        if (window) {
            window->removeEventFilter(&watch);
            window->setWindowModality(Qt::NonModal);
        }
    });
}

TQ_API int32_t tq_form_close(tq_handle form) {
    return Entry([&] { GetForm(form)->close(); });
}

TQ_API int32_t tq_form_activate(tq_handle form) {
    return Entry([&] {
        auto* window = GetForm(form);
        window->raise();
        window->activateWindow();
    });
}

TQ_API int32_t tq_form_set_state(tq_handle form, int32_t state) {
    return Entry([&] {
        auto* window = GetForm(form);
        // A designed form keeps its state for the program: minimized it would leave the designer nothing to show.
        if (window->property(EmbeddedProperty).toBool())
            return;
        switch (state) {
            case TQ_NORMAL: window->setWindowState(Qt::WindowNoState); break;
            case TQ_MINIMIZED: window->setWindowState(Qt::WindowMinimized); break;
            case TQ_MAXIMIZED: window->setWindowState(Qt::WindowMaximized); break;
            default: Fail(TQ_BAD_ARGUMENT, "There is no such window state");
        }
    });
}

TQ_API int32_t tq_form_set_menu(tq_handle form, tq_handle menuBar) {
    return Entry([&] {
        auto* window = GetForm(form);
        window->SetMenuBar(menuBar ? Get<QMenuBar>(menuBar, TKind::Menu) : nullptr);
    });
}

TQ_API int32_t tq_embed(tq_handle widget, void* host) {
    return Entry([&] {
        auto* window = GetWidget(widget);
        if (!host)
            Fail(TQ_BAD_ARGUMENT, "There is no widget to embed in");
        auto* target = static_cast<QWidget*>(host);
        for (QWidget* above = target; above; above = above->parentWidget())
            if (above == window)
                Fail(TQ_BAD_ARGUMENT, "A widget cannot be embedded inside itself");
        const QSize size = window->size();
        window->setProperty(EmbeddedProperty, true);
        window->setParent(target, Qt::Widget);
        // What a fixed border set before it came here holds no more.
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
    });
}

TQ_API int32_t tq_set_design_mode(tq_handle widget, int32_t designing) {
    return Entry([&] {
        SetDesignMode(GetWidget(widget), designing != 0);
    });
}

TQ_API int32_t tq_set_checked(tq_handle object, int32_t checked) {
    return Entry([&] {
        const TKind kind = Registry().KindOf(object);
        QObject* target = Registry().Object(object, kind);
        if (auto* action = dynamic_cast<QAction*>(target)) {
            action->setCheckable(action->isCheckable() || checked);
            action->setChecked(checked);
        } else if (auto* box = dynamic_cast<QCheckBox*>(target); box && checked == Grayed) {
            box->setCheckState(Qt::PartiallyChecked);
        } else if (auto* button = dynamic_cast<QAbstractButton*>(target)) {
            button->setCheckable(true);
            // A radio button that is cleared by hand must be allowed to be, even if it is the checked one.
            const bool exclusive = button->autoExclusive();
            if (!checked)
                button->setAutoExclusive(false);
            button->setChecked(checked);
            button->setAutoExclusive(exclusive);
        } else {
            Fail(TQ_BAD_ARGUMENT, "The object cannot be checked");
        }
    });
}

TQ_API int32_t tq_get_checked(tq_handle object, int32_t* checked) {
    return Entry([&] {
        CheckOut(checked);
        const TKind kind = Registry().KindOf(object);
        QObject* target = Registry().Object(object, kind);
        if (auto* action = dynamic_cast<QAction*>(target))
            *checked = action->isChecked();
        else if (auto* box = dynamic_cast<QCheckBox*>(target); box && box->checkState() == Qt::PartiallyChecked)
            *checked = Grayed;
        else if (auto* button = dynamic_cast<QAbstractButton*>(target))
            *checked = button->isChecked();
        else
            Fail(TQ_BAD_ARGUMENT, "The object cannot be checked");
    });
}

TQ_API int32_t tq_set_allow_grayed(tq_handle checkBox, int32_t allow) {
    return Entry([&] {
        auto* box = dynamic_cast<TCheckBoxWidget*>(GetWidget(checkBox));
        if (!box)
            Fail(TQ_BAD_ARGUMENT, "Only a check box can be grayed");
        box->SetAllowGrayed(allow != 0);
    });
}

TQ_API int32_t tq_set_alignment(tq_handle widget, int32_t alignment, int32_t wordWrap) {
    return Entry([&] {
        static constexpr Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
        if (alignment < 0 || alignment > 2)
            Fail(TQ_BAD_ARGUMENT, "There is no such alignment");
        auto* target = GetWidget(widget);
        if (auto* label = dynamic_cast<QLabel*>(target)) {
            label->setAlignment(horizontal[alignment] | Qt::AlignTop);
            label->setWordWrap(wordWrap);
        } else if (auto* line = dynamic_cast<QLineEdit*>(target)) {
            line->setAlignment(horizontal[alignment] | Qt::AlignVCenter);
        } else if (auto* memo = dynamic_cast<QPlainTextEdit*>(target)) {
            memo->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        } else if (dynamic_cast<QCheckBox*>(target) || dynamic_cast<QRadioButton*>(target)) {
            if (alignment == 2)
                Fail(TQ_BAD_ARGUMENT, "A check box's caption stands left or right of its box");
            // The box goes to the far side: a caption on the left reads right to left.
            target->setLayoutDirection(alignment == 0 ? Qt::RightToLeft : Qt::LeftToRight);
        } else {
            Fail(TQ_BAD_ARGUMENT, "The widget has no alignment");
        }
    });
}

TQ_API int32_t tq_set_accelerators(tq_handle label, int32_t shown) {
    return Entry([&] {
        auto* target = dynamic_cast<TLabelWidget*>(GetWidget(label));
        if (!target)
            Fail(TQ_BAD_ARGUMENT, "Only a label shows its caption's accelerator");
        target->SetAccelerators(shown != 0);
    });
}

TQ_API int32_t tq_set_read_only(tq_handle widget, int32_t readOnly) {
    return Entry([&] {
        auto* target = GetWidget(widget);
        if (auto* line = dynamic_cast<QLineEdit*>(target))
            line->setReadOnly(readOnly);
        else if (auto* memo = dynamic_cast<QPlainTextEdit*>(target))
            memo->setReadOnly(readOnly);
        else
            Fail(TQ_BAD_ARGUMENT, "The widget cannot be read-only");
    });
}

TQ_API int32_t tq_set_max_length(tq_handle widget, int32_t maxLength) {
    return Entry([&] { Get<QLineEdit>(widget)->setMaxLength(maxLength > 0 ? maxLength : 32767); });
}

TQ_API int32_t tq_set_password_char(tq_handle widget, int32_t password) {
    return Entry([&] { Get<QLineEdit>(widget)->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal); });
}

TQ_API int32_t tq_get_selection(tq_handle widget, int32_t* start, int32_t* length) {
    return Entry([&] {
        CheckOut(start), CheckOut(length);
        auto* target = GetWidget(widget);
        if (auto* line = dynamic_cast<QLineEdit*>(target)) {
            *start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            *length = int32_t(line->selectedText().size());
        } else if (auto* memo = dynamic_cast<QPlainTextEdit*>(target)) {
            const QTextCursor cursor = memo->textCursor();
            *start = cursor.selectionStart();
            *length = cursor.selectionEnd() - cursor.selectionStart();
        } else {
            Fail(TQ_BAD_ARGUMENT, "The widget has no selection");
        }
    });
}

TQ_API int32_t tq_set_selection(tq_handle widget, int32_t start, int32_t length) {
    return Entry([&] {
        auto* target = GetWidget(widget);
        if (start < 0 || length < 0)
            Fail(TQ_BAD_ARGUMENT, "A selection cannot start or run backwards");
        if (auto* line = dynamic_cast<QLineEdit*>(target)) {
            line->setSelection(start, length);
        } else if (auto* memo = dynamic_cast<QPlainTextEdit*>(target)) {
            QTextCursor cursor = memo->textCursor();
            const int end = int(memo->document()->characterCount()) - 1;
            cursor.setPosition(std::min(int(start), end));
            cursor.setPosition(std::min(int(start + length), end), QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
        } else {
            Fail(TQ_BAD_ARGUMENT, "The widget has no selection");
        }
    });
}

}
