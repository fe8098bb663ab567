#pragma once

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <concepts>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "base/Event.h"
#include "base/Text.h"
#include "ui/ModalResult.h"

class QButtonGroup;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;

/// Forms written as a picture of themselves:
///     Column{Form{{"&Name:", name}, {"&Folder:", Row{folder, browse}}},
///            Group("Options", Column{recurse, hidden}),
///            Buttons(Ok | Cancel | Help)}
inline namespace tessel {

/// A widget, a layout, a label's caption or a gap. Each is used once. A label's accelerator leads to the next item.
class TLayoutItem {
public:
    /// An empty cell.
    TLayoutItem() = default;
    TLayoutItem(QWidget* widget) : Widget(widget) {}
    TLayoutItem(QLayout* layout) : Layout(layout) {}
    TLayoutItem(const char* caption);
    TLayoutItem(const std::string& caption) : TLayoutItem(caption.c_str()) {}

    QWidget* Widget = nullptr;
    QLayout* Layout = nullptr;
    /// Its share of the spare room.
    int Weight = 0;
    /// The columns that it covers in a Grid.
    int Columns = 1;
};

using TLayoutItems = std::initializer_list<TLayoutItem>;

struct Column : TLayoutItem {
    Column(TLayoutItems items);
};

struct Row : TLayoutItem {
    Row(TLayoutItems items);
};

/// Labels beside their fields. A row of one item takes the whole width.
struct Form : TLayoutItem {
    Form(std::initializer_list<TLayoutItems> rows);
};

struct Grid : TLayoutItem {
    Grid(std::initializer_list<TLayoutItems> rows);
};

/// A gap that takes the spare room.
TLayoutItem Stretch();
/// The item takes the spare room.
TLayoutItem Stretch(TLayoutItem item, int weight = 1);
TLayoutItem Span(int columns, TLayoutItem item);
/// Set in by the width of a check box's mark, for what depends on the box above.
TLayoutItem Indent(TLayoutItem item);
/// Without gaps between its items, as for a toolbar above a view.
TLayoutItem Tight(TLayoutItem layout);

/// A window that its standard buttons end with their result, as a dialog (TDialog) is; they close any other.
class TModalWindow {
public:
    virtual void EndModal(TModalResult result) = 0;

protected:
    ~TModalWindow() = default;
};

/// The standard buttons of the TDialog around them, named "OKButton", "CancelButton", "YesToAllButton" and so on.
/// The others stand at the opposite end of the row.
TLayoutItem Buttons(TButtons buttons, TLayoutItems others = {});
/// The property in which a standard button holds its TModalResult.
inline constexpr char StandardButtonProperty[] = "ModalResult";

/// Gives a widget its contents. Margins suit a window or a page; a part of one has none.
enum class TMargins { None, Usual };
void SetLayout(QWidget* widget, TLayoutItem body, TMargins margins = TMargins::Usual);

QGroupBox* Group(std::string_view caption, TLayoutItem body);
/// The items as one widget, to show, hide or disable together.
QWidget* Panel(TLayoutItem body, TMargins margins = TMargins::None);
QSplitter* Splitter(std::string_view name, Qt::Orientation orientation, TLayoutItems panes);
struct TTabPage {
    std::string Caption;
    TLayoutItem Body;
};
QTabWidget* Tabs(std::string_view name, std::initializer_list<TTabPage> pages);
QWidget* HorizontalLine();

/// Labels show plain text, never markup. A Note wraps, and shows "&" as it is.
QLabel* Label(std::string_view name, std::string_view caption = {});
QLabel* Note(std::string_view name, std::string_view text = {});
QLineEdit* Edit(std::string_view name, std::string_view text = {});
QPlainTextEdit* Memo(std::string_view name, std::string_view text = {});
QCheckBox* CheckBox(std::string_view name, std::string_view caption, bool checked = false);
QRadioButton* RadioButton(std::string_view name, std::string_view caption, bool checked = false);
QPushButton* Button(std::string_view name, std::string_view caption, std::function<void()> onClick = {});
QComboBox* ComboBox(std::string_view name, const TStrings& items = {}, int index = 0);
/// Its text, a path as often as not, is shown from its start.
QComboBox* EditableComboBox(std::string_view name, const TStrings& items = {}, std::string_view text = {});
/// A long path or list shown to be read starts at its beginning; one that the user is typing in keeps the caret.
void ShowFromStart(QLineEdit& edit);
QListWidget* ListBox(std::string_view name, const TStrings& items = {});
QSpinBox* SpinBox(std::string_view name, int min, int max, int value = 0);

/// A framed choice of one among a few.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(std::string_view caption, const TStrings& items, int columns = 1);

    /// -1 when none is chosen.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QAbstractButton* Item(int index) const;

    TEvent<> Changed;

private:
    QButtonGroup* FButtons;
};

TRadioGroup* RadioGroup(std::string_view name, std::string_view caption, const TStrings& items, int index = 0,
                        int columns = 1);

/// Controls made from a page's description, which gives their captions. A field's label is named as the description
/// names it; a group box takes the component name that the description gives it.
struct TPageDescription;
QLabel* FieldLabel(const TPageDescription& page, std::string_view field);
QLabel* Label(const TPageDescription& page, std::string_view name);
QCheckBox* CheckBox(const TPageDescription& page, std::string_view name, bool checked = false);
QRadioButton* RadioButton(const TPageDescription& page, std::string_view name, bool checked = false);
QPushButton* Button(const TPageDescription& page, std::string_view name, std::function<void()> onClick = {});
QGroupBox* Group(const TPageDescription& page, std::string_view name, TLayoutItem body);
TRadioGroup* RadioGroup(const TPageDescription& page, std::string_view name, const TStrings& items, int index = 0,
                        int columns = 1);

/// Calls the handler whenever the value of one of the controls changes: its text, tick, number or current item.
void OnChange(std::initializer_list<QWidget*> controls, std::function<void()> handler);
/// Keeps the controls enabled just while the box is ticked.
void EnableWith(QAbstractButton* box, std::initializer_list<QWidget*> controls);

}  // namespace tessel
