#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Event.h"

class QCompleter;

/// Controls that show a field of a property set and write to it. Each takes its component name first.
inline namespace kiriv {

class TBooleanPropField;
class THistoryManager;
class TIntegerPropField;
class TPropField;

class TPropControl : public virtual TObject {
public:
    TPropField* Field() const { return FField.Get(); }
    /// Null leaves the control unbound.
    void SetField(TPropField* field);
    /// Writes an edit in progress to the field. When that is refused, it shows the field's value again and throws.
    void Commit();

protected:
    virtual void ShowValue(TPropField& field) = 0;
    virtual void StoreValue(TPropField& field) = 0;
    /// For signals: the user changed the control; `finished` commits at once and reports a refusal.
    void Edited(bool finished);

private:
    void Refresh();

    TWeak<TPropField> FField;
    /// The row that an edit in progress is meant for.
    std::optional<int> FEditedRow;
    bool FShowing = false;
};

/// Commits all bound controls in a window or page. Throws at the first refusal, with the focus on that control.
void CommitPropControls(QWidget& parent);

class TPropCheckBox : public QCheckBox, public TPropControl {
public:
    TPropCheckBox(std::string_view name, std::string_view caption, TBooleanPropField& field);

private:
    void ShowValue(TPropField& field) override;
    void StoreValue(TPropField& field) override;
};

class TPropEdit : public QLineEdit, public TPropControl {
public:
    TPropEdit(std::string_view name, TPropField& field);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowValue(TPropField& field) override;
    void StoreValue(TPropField& field) override;
};

/// Offers the field's range only.
class TPropSpinBox : public QSpinBox, public TPropControl {
public:
    TPropSpinBox(std::string_view name, TIntegerPropField& field);

private:
    void ShowValue(TPropField& field) override;
    void StoreValue(TPropField& field) override;
};

/// A drop-down list of an enumeration's names; for any other field, or none, an editable box.
class TPropComboBox : public QComboBox, public TPropControl {
public:
    explicit TPropComboBox(std::string_view name, TPropField* field = nullptr);

    std::string Text() const;
    /// As if the user had typed or picked it.
    void SetText(std::string_view text);

    /// The tool tip, asked for each time it is to be shown.
    std::function<std::string()> OnGetHintText;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowValue(TPropField& field) override;
    void StoreValue(TPropField& field) override;
    /// Selects the text when the box takes the focus next, so that typing replaces what was filled in.
    void SelectOnEntry();

    /// Set when the box is shown or given a text, until it takes the focus.
    bool FSelectOnEntry = false;
};

/// An editable box that offers a history list.
class THistoryPropComboBox : public TPropComboBox {
public:
    explicit THistoryPropComboBox(std::string_view name);
    THistoryPropComboBox(std::string_view name, THistoryManager& manager, std::string_view list,
                         TPropField* field = nullptr);

    void SetHistoryList(THistoryManager& manager, std::string_view list);
    /// Records the text in the list.
    void UpdateHistory();
    /// Whether the drop-down, when opened on a typed text, lists only the entries that start with it (all of them
    /// where none does). Typing alone never offers the list: what was typed is what Enter takes. Off at first.
    void SetAutoComplete(bool on);

    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowList();

    QCompleter* FCompleter = nullptr;

    TWeak<THistoryManager> FManager;
    std::string FList;
};

}  // namespace kiriv
