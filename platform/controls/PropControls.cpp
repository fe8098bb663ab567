/*
 * Binds Qt input widgets to fields of a property set, in both directions. A widget's signal goes
 * through Edited, which notes the row being edited, and Commit, which has StoreValue write to the
 * field; the set's Refreshed event comes back through Refresh and ShowValue. FShowing keeps a
 * display from being taken for an edit, and FEditedRow keeps a refresh from overwriting half-typed
 * text. The history box adds a list from a history manager and a completer that opens with the
 * drop-down.
 */
#include "controls/PropControls.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTextDocument>

#include "base/Scope.h"
#include "controls/HistoryManager.h"
#include "controls/PropSets.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

inline namespace kiriv {

// An edit not yet committed is dropped, not written to the old field.
void TPropControl::SetField(TPropField* field) {
    if (FField)
        FField->PropSet().Refreshed.Remove(this);
    FField = field;
    FEditedRow.reset();
    if (field) {
        field->PropSet().Refreshed.Add(this, &TPropControl::Refresh);
        Refresh();
    }
}

void TPropControl::Refresh() {
    // With an edit under way for row 2, a refresh while row 2 is selected leaves the typed text
    // alone. Once row 0 is selected, the edit is dropped and the value of row 0 is shown.
    if (!FField || FEditedRow == FField->PropSet().KeyIndex())
        return;
    FEditedRow.reset();
    // Setting a widget's value emits the same signals as typing does; Edited ignores them while
    // this is set.
    const TScopedValue showing(FShowing, true);
    ShowValue(*FField);
}

void TPropControl::Edited(bool finished) {
    if (FShowing || !FField)
        return;
    FEditedRow = FField->PropSet().KeyIndex();
    // Free text can be stored at each keystroke. Other kinds wait, as a half-typed value may be
    // refused: in a range of 2 to 128, typing 16 passes through 1.
    const bool takesAnyText = FField->Kind() == TPropKind::String && !FField->OnValidate;
    if (finished || takesAnyText)
        Commit();
}

void TPropControl::Commit() {
    // Clearing the row first lets the refresh sent by the store get through, and makes a second
    // call do nothing, such as the one from editingFinished after Enter.
    if (!std::exchange(FEditedRow, std::nullopt) || !FField)
        return;
    // Runs after a throw too, and where the store sends no refresh: typing " 8 " over a held 8
    // changes nothing in the field, yet the box goes back to "8".
    const TFinally showOutcome([this] { Refresh(); });
    StoreValue(*FField);
}

namespace {

bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

/// Commits on Enter before the key goes on. Answers whether the value was refused: then the key is spent on the
/// refusal, as a form's default button would otherwise close the form over it.
bool RefusedOnEnter(TPropControl& control, const QKeyEvent& key) {
    return IsEnter(key) && !Guarded([&control] { control.Commit(); });
}

}  // namespace

void CommitPropControls(QWidget& parent) {
    for (QWidget* widget : parent.findChildren<QWidget*>()) {
        if (auto* control = dynamic_cast<TPropControl*>(widget)) {
            // Takes effect only when Commit throws. Controls visited before that stay committed.
            TFinally pointAtIt([widget] { FocusControl(widget); });
            control->Commit();
            pointAtIt.Dismiss();
        }
    }
}

TPropCheckBox::TPropCheckBox(std::string_view name, std::string_view caption, TBooleanPropField& field)
    : QCheckBox(ToQt(caption)) {
    SetComponentName(this, name);
    // Binding cannot move to the base constructor: it calls ShowValue, which is pure virtual
    // there.
    SetField(&field);
    Connect(this, &QAbstractButton::toggled, this, [this] { Edited(true); });
}

void TPropCheckBox::ShowValue(TPropField& field) {
    setChecked(field.GetValue().AsBoolean());
}

void TPropCheckBox::StoreValue(TPropField& field) {
    field.SetValue(isChecked());
}

TPropEdit::TPropEdit(std::string_view name, TPropField& field) {
    SetComponentName(this, name);
    SetField(&field);
    Connect(this, &QLineEdit::textChanged, this, [this] { Edited(false); });
    Connect(this, &QLineEdit::editingFinished, this, [this] { Commit(); });
}

void TPropEdit::keyPressEvent(QKeyEvent* event) {
    if (!RefusedOnEnter(*this, *event))
        QLineEdit::keyPressEvent(event);
}

void TPropEdit::ShowValue(TPropField& field) {
    // A free-text field refreshes the box after each keystroke, and setting an equal text again
    // would move the caret to the end.
    if (const QString value = ToQt(field.GetEditText()); value != text()) {
        setText(value);
        ShowFromStart(*this);
    }
}

void TPropEdit::StoreValue(TPropField& field) {
    field.SetEditText(FromQt(text()));
}

TPropSpinBox::TPropSpinBox(std::string_view name, TIntegerPropField& field) {
    SetComponentName(this, name);
    // The range must come before the first value: a spin box starts with 0 to 99 and would cut 128
    // to 99.
    setRange(field.MinValue(), field.MaxValue());
    SetField(&field);
    Connect(this, &QSpinBox::valueChanged, this, [this] { Edited(true); });
}

void TPropSpinBox::ShowValue(TPropField& field) {
    if (const int number = field.GetValue().AsInteger(); number != value())
        setValue(number);
}

void TPropSpinBox::StoreValue(TPropField& field) {
    field.SetValue(value());
}

TPropComboBox::TPropComboBox(std::string_view name, TPropField* field) {
    SetComponentName(this, name);
    if (const auto* enumeration = dynamic_cast<TEnumPropField*>(field)) {
        for (const auto& value : enumeration->ValueNames())
            addItem(ToQt(value.Name));
    } else {
        setEditable(true);
        setInsertPolicy(NoInsert);
        setCompleter(nullptr);
        // A long entry must not widen the form.
        setSizeAdjustPolicy(AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        lineEdit()->installEventFilter(this);
    }
    // The names must be in the list by now, as ShowValue looks the value up there.
    SetField(field);
    // A pick from a fixed list is stored at once. Text in an editable box may be half typed and
    // waits for Enter, a pick or the loss of focus, unless the field takes any text.
    Connect(this, &QComboBox::currentTextChanged, this, [this] { Edited(!isEditable()); });
    Connect(this, &QComboBox::activated, this, [this] { Commit(); });
}

std::string TPropComboBox::Text() const {
    return FromQt(currentText());
}

void TPropComboBox::SetText(std::string_view text) {
    // This may only mark an edit, so Commit follows. Without a field the text is just shown.
    setCurrentText(ToQt(text));
    Commit();
    SelectOnEntry();
}

void TPropComboBox::SelectOnEntry() {
    if (!isEditable())
        return;
    if (hasFocus())
        lineEdit()->selectAll();
    else
        FSelectOnEntry = true;
}

bool TPropComboBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && OnGetHintText)
        Guarded([this] { setToolTip(Qt::convertFromPlainText(ToQt(OnGetHintText()))); });
    return QComboBox::event(event);
}

bool TPropComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        RefusedOnEnter(*this, static_cast<QKeyEvent&>(*event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void TPropComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // Entering the box selects its text, as a tab does; a click places the caret, and coming back to the window
    // keeps the selection the user left, unless the box was shown or filled in since.
    const Qt::FocusReason reason = event->reason();
    const bool entered = reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
                         (reason != Qt::ActiveWindowFocusReason || FSelectOnEntry);
    FSelectOnEntry = false;
    if (entered && isEditable())
        lineEdit()->selectAll();
}

void TPropComboBox::showEvent(QShowEvent* event) {
    QComboBox::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimized window is restored.
    if (!event->spontaneous())
        SelectOnEntry();
}

void TPropComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening a popup or switching to another window leaves the edit in progress.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        Guarded([this] { Commit(); });
}

void TPropComboBox::ShowValue(TPropField& field) {
    const QString value = ToQt(field.GetEditText());
    if (!isEditable())
        setCurrentIndex(findText(value));
    else if (value != currentText()) {
        setEditText(value);
        ShowFromStart(*lineEdit());
    }
}

void TPropComboBox::StoreValue(TPropField& field) {
    field.SetEditText(Text());
}

THistoryPropComboBox::THistoryPropComboBox(std::string_view name) : TPropComboBox(name) {}

THistoryPropComboBox::THistoryPropComboBox(std::string_view name, THistoryManager& manager, std::string_view list,
                                           TPropField* field)
    : TPropComboBox(name, field) {
    SetHistoryList(manager, list);
}

void THistoryPropComboBox::SetHistoryList(THistoryManager& manager, std::string_view list) {
    // Leaves the former manager's events, so that it no longer refills this box.
    if (FManager) {
        FManager->ShowLists.Remove(this);
        FManager->RecordTexts.Remove(this);
    }
    FManager = &manager;
    FList = list;
    manager.ShowLists.Add(this, &THistoryPropComboBox::ShowList);
    manager.RecordTexts.Add(this, &THistoryPropComboBox::UpdateHistory);
    ShowList();
}

void THistoryPropComboBox::UpdateHistory() {
    if (!FManager)
        return;
    FManager->UpdateHistoryList(FList, Text());
    ShowList();
}

void THistoryPropComboBox::SetAutoComplete(bool on) {
    delete FCompleter;
    FCompleter = nullptr;
    if (!on)
        return;
    // Not the box's own completer, which would pop up on every key typed: it is opened only with the drop-down.
    FCompleter = new QCompleter(model(), this);
    FCompleter->setWidget(lineEdit());
    FCompleter->setCompletionMode(QCompleter::PopupCompletion);
    // Otherwise Qt turns a typed "Count" into the list's "count".
    FCompleter->setCaseSensitivity(Qt::CaseSensitive);
    // The list takes Return before the box sees it: the choice, or the typed text where none is chosen, is checked
    // there, so that a refusal is shown at once and not left for the form's OK.
    Connect(FCompleter, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& text) {
        // Setting the text need not commit it, and sends no signal when it is unchanged;
        // Edited(true) covers both.
        setEditText(text);
        Edited(true);
    });
    // The event filter installed last runs first, so the box sees a key before the completer does.
    FCompleter->popup()->installEventFilter(this);
}

bool THistoryPropComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (FCompleter && watched == FCompleter->popup() && event->type() == QEvent::KeyPress) {
        // With an entry highlighted, the key goes on to the completer, which reports the choice
        // through activated.
        if (IsEnter(static_cast<const QKeyEvent&>(*event)) && !FCompleter->popup()->currentIndex().isValid()) {
            FCompleter->popup()->hide();
            Guarded([this] { Commit(); });
            return true;
        }
    }
    return TPropComboBox::eventFilter(watched, event);
}

void THistoryPropComboBox::showPopup() {
    if (const QString typed = currentText(); FCompleter && !typed.isEmpty()) {
        FCompleter->setCompletionPrefix(typed);
        // With entries "count" and "counter", typing "cou" opens the short list. "count" opens the
        // full one, as its first match is the text itself, and so does "xyz", which has no match.
        if (FCompleter->completionCount() > 0 && FCompleter->currentCompletion() != typed) {
            FCompleter->complete();
            return;
        }
    }
    TPropComboBox::showPopup();
}

void THistoryPropComboBox::ShowList() {
    const TStrings& entries = FManager->GetHistoryList(FList);
    if (entries == Items(this))
        return;
    // Emptying and refilling the box changes its text, which would otherwise pass for the user's
    // edit.
    const QSignalBlocker quiet(this);
    const QString typed = currentText();
    // Refilling the list keeps a selected text selected, so that typing still replaces it.
    const bool selected = !typed.isEmpty() && lineEdit()->selectedText() == typed;
    clear();
    addItems(ToQt(entries));
    // A text that is not in the list gives index -1, which empties the line edit, so the text is
    // put back afterwards.
    setCurrentIndex(findText(typed));
    setEditText(typed);
    if (selected)
        lineEdit()->selectAll();
    else
        ShowFromStart(*lineEdit());
}

}  // namespace kiriv
