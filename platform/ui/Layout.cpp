/*
 * Turns nested lists of items into Qt layouts, and makes the controls that go in them. An item
 * carries a widget, a layout or neither, and the containers, apart from Grid, feed their items
 * through NewBox and AddItem. LinkLabels runs on each list before its items are placed, so that a
 * caption's accelerator finds the control after it. Layouts and widgets are made without a parent
 * and get one when SetLayout, a splitter or a tab control takes them, so an item has to end up in
 * one of these. OnChange and EnableWith then wire up finished controls.
 */
#include "ui/Layout.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>

#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

// In pixels: Margin goes round the contents of a window, page or group, Gap between neighbouring
// items and above a row of standard buttons.
constexpr int Margin = 10, Gap = 6, IndentWidth = 22;

// The order here is the order on screen: Buttons walks this table and picks the results that are
// set, so Help | Cancel | Ok still shows OK, Cancel, Help.
constexpr struct {
    TModalResult Result;
    const char *Name, *Caption;
} StandardButtons[] = {
    {Yes, "YesButton", "&Yes"},
    {No, "NoButton", "&No"},
    {Ok, "OKButton", "OK"},
    {TModalResult::Abort, "AbortButton", "&Abort"},
    {TModalResult::Retry, "RetryButton", "&Retry"},
    {TModalResult::Ignore, "IgnoreButton", "&Ignore"},
    {TModalResult::All, "AllButton", "&All"},
    {YesToAll, "YesToAllButton", "Yes to &All"},
    {NoToAll, "NoToAllButton", "N&o to All"},
    {Cancel, "CancelButton", "Cancel"},
    {TModalResult::Close, "CloseButton", "&Close"},
    // Like Cancel with Escape, Help has its key, F1, and leaves the letter to the dialog's own fields.
    {Help, "HelpButton", "Help"},
};

/// What a caption before the layout leads to: its first widget that is not itself a label or a picture, which takes
/// no focus.
QWidget* FirstControl(QLayout& layout) {
    for (int index = 0; index < layout.count(); ++index) {
        // A nested layout is searched depth first, and one that holds nothing but labels gives
        // null, so the search goes on with the next item. A panel or group box is returned itself,
        // not searched.
        QLayoutItem* item = layout.itemAt(index);
        QWidget* widget = item->layout() ? FirstControl(*item->layout()) : item->widget();
        if (widget && !qobject_cast<QLabel*>(widget))
            return widget;
    }
    return nullptr;
}

// A caption reaches no further than the item right after it: an empty cell or a gap in between
// leaves it without a buddy. In {"&Folder:", Row{folder, browse}} the buddy is folder, the first
// control of the row.
void LinkLabels(TLayoutItems items) {
    QLabel* label = nullptr;
    for (const auto& item : items) {
        QWidget* widget = item.Layout ? FirstControl(*item.Layout) : item.Widget;
        if (label && widget)
            label->setBuddy(widget);
        label = qobject_cast<QLabel*>(item.Widget);
        // A buddy set by the caller is kept. A wrapping label is passed over because QLabel turns
        // "&" into an accelerator once it has a buddy, and a Note must show it as it is.
        if (label && (label->buddy() || label->wordWrap()))
            label = nullptr;
    }
}

// An item with neither widget nor layout becomes a gap, which is how Stretch() works in a row or
// column.
void AddItem(QBoxLayout& box, const TLayoutItem& item) {
    if (item.Widget)
        box.addWidget(item.Widget, item.Weight);
    else if (item.Layout)
        box.addLayout(item.Layout, item.Weight);
    else
        box.addStretch(item.Weight);
}

// Margins are set to zero because nested boxes would otherwise add up their insets; whoever needs
// some sets them on the result.
QBoxLayout* NewBox(QBoxLayout::Direction direction, TLayoutItems items) {
    auto* box = new QBoxLayout(direction);
    box->setContentsMargins({});
    box->setSpacing(Gap);
    LinkLabels(items);
    for (const auto& item : items)
        AddItem(*box, item);
    return box;
}

// For places that accept widgets but no layouts: a layout or a gap is wrapped in a Panel.
QWidget* AsWidget(const TLayoutItem& item) {
    return item.Widget ? item.Widget : Panel(item);
}

// The window is looked up at the time of the click, since the button is made before it stands in
// one. A window that is no TModalWindow is closed and the result is dropped.
void PressStandardButton(QWidget& button, TModalResult result) {
    if (result == Help) {
        // Help is about the control in focus; with no focus in the window, the button itself gives
        // the context.
        QWidget* focused = button.window()->focusWidget();
        Application().ShowHelp(HelpContextOf(focused ? focused : &button));
    } else if (auto* dialog = dynamic_cast<TModalWindow*>(button.window())) {
        dialog->EndModal(result);
    } else {
        button.window()->close();
    }
}

}  // namespace

TLayoutItem::TLayoutItem(const char* caption) : Widget(Label({}, caption)) {}

Column::Column(TLayoutItems items) : TLayoutItem(NewBox(QBoxLayout::TopToBottom, items)) {}

Row::Row(TLayoutItems items) : TLayoutItem(NewBox(QBoxLayout::LeftToRight, items)) {}

Form::Form(std::initializer_list<TLayoutItems> rows) {
    auto* form = new QFormLayout;
    form->setContentsMargins({});
    form->setSpacing(Gap);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (TLayoutItems row : rows) {
        // The whole row is linked before it is split, as the caption and its field go to different
        // places below and QFormLayout sets no buddy for a label passed as a widget.
        LinkLabels(row);
        // The first of two or more items is the label, whatever its kind; the rest share one box
        // as the field. A lone item has no label and spans both columns.
        QWidget* label = row.size() > 1 ? AsWidget(*row.begin()) : nullptr;
        auto* field = NewBox(QBoxLayout::LeftToRight, {});
        for (const auto& item : std::span(row).subspan(label ? 1 : 0))
            AddItem(*field, item);
        if (label)
            form->addRow(label, field);
        else
            form->addRow(field);
    }
    Layout = form;
}

Grid::Grid(std::initializer_list<TLayoutItems> rows) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins({});
    grid->setSpacing(Gap);
    for (int row = 0; TLayoutItems cells : rows) {
        LinkLabels(cells);
        for (int column = 0; const auto& cell : cells) {
            if (cell.Widget)
                grid->addWidget(cell.Widget, row, column, 1, cell.Columns);
            else if (cell.Layout)
                grid->addLayout(cell.Layout, row, column, 1, cell.Columns);
            // The weight goes to the whole column, not the cell, and for a spanning cell to its
            // first column. A weight of 0 leaves what an earlier row has set.
            if (cell.Weight > 0)
                grid->setColumnStretch(column, cell.Weight);
            // Empty cells still take their place, and a span pushes the next cell on: after
            // Span(2, x) in column 0 comes column 2.
            column += cell.Columns;
        }
        ++row;
    }
    Layout = grid;
}

TLayoutItem Stretch() {
    // The empty braces pick the other overload, with an empty item and its default weight of 1.
    return Stretch({});
}

TLayoutItem Stretch(TLayoutItem item, int weight) {
    item.Weight = weight;
    return item;
}

TLayoutItem Span(int columns, TLayoutItem item) {
    item.Columns = columns;
    return item;
}

// The result is a new item with weight 0 and one column; the weight of the item passed in acts
// inside the new box. To stretch or span an indented item, put Stretch or Span outside Indent.
TLayoutItem Indent(TLayoutItem item) {
    auto* box = NewBox(QBoxLayout::TopToBottom, {item});
    box->setContentsMargins(IndentWidth, 0, 0, 0);
    return box;
}

TLayoutItem Tight(TLayoutItem layout) {
    // Affects this layout alone: nested ones have set their own spacing. A widget passes through
    // unchanged.
    if (layout.Layout)
        layout.Layout->setSpacing(0);
    return layout;
}

TLayoutItem Buttons(TButtons buttons, TLayoutItems others) {
    auto* row = NewBox(QBoxLayout::LeftToRight, others);
    row->setContentsMargins(0, Gap, 0, 0);
    // Pushes the standard buttons to the right, away from the others.
    row->addStretch();
    for (const auto& [result, name, caption] : StandardButtons) {
        if (!buttons.Has(result))
            continue;
        auto* button = Button(name, caption);
        button->setProperty(StandardButtonProperty, static_cast<int>(result));
        Connect(button, &QPushButton::clicked, button, [=] { PressStandardButton(*button, result); });
        row->addWidget(button);
    }
    return row;
}

void SetLayout(QWidget* widget, TLayoutItem body, TMargins margins) {
    // The extra box lets the body be a widget, a layout or a gap alike. The widget must not have a
    // layout yet, as Qt refuses a second one.
    auto* box = NewBox(QBoxLayout::TopToBottom, {body});
    if (margins == TMargins::Usual)
        box->setContentsMargins(Margin, Margin, Margin, Margin);
    widget->setLayout(box);
}

QGroupBox* Group(std::string_view caption, TLayoutItem body) {
    // Captions padded with spaces, written for a heading drawn over the frame, line up with the others above it.
    auto* group = new QGroupBox(ToQt(Trim(caption)));
    SetLayout(group, body);
    return group;
}

QWidget* Panel(TLayoutItem body, TMargins margins) {
    auto* panel = new QWidget;
    SetLayout(panel, body, margins);
    return panel;
}

QSplitter* Splitter(std::string_view name, Qt::Orientation orientation, TLayoutItems panes) {
    auto* splitter = Named<QSplitter>(name, orientation);
    splitter->setChildrenCollapsible(false);
    for (const auto& pane : panes) {
        splitter->addWidget(AsWidget(pane));
        // The factor goes by index, so it is set right after the pane is added, when the pane is
        // the last.
        splitter->setStretchFactor(splitter->count() - 1, pane.Weight);
    }
    return splitter;
}

QTabWidget* Tabs(std::string_view name, std::initializer_list<TTabPage> pages) {
    auto* tabs = Named<QTabWidget>(name);
    for (const auto& page : pages)
        tabs->addTab(Panel(page.Body, TMargins::Usual), ToQt(page.Caption));
    return tabs;
}

QWidget* HorizontalLine() {
    auto* line = new QFrame;
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return line;
}

QLabel* Label(std::string_view name, std::string_view caption) {
    auto* label = Named<QLabel>(name);
    // QLabel would otherwise guess from the text whether it is markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(ToQt(caption));
    return label;
}

QLabel* Note(std::string_view name, std::string_view text) {
    auto* note = Label(name, text);
    // The wrapping is also what LinkLabels knows a note by.
    note->setWordWrap(true);
    return note;
}

QLineEdit* Edit(std::string_view name, std::string_view text) {
    return Named<QLineEdit>(name, ToQt(text));
}

QPlainTextEdit* Memo(std::string_view name, std::string_view text) {
    auto* memo = Named<QPlainTextEdit>(name, ToQt(text));
    // Tab moves on to the next control instead of typing a tab character.
    memo->setTabChangesFocus(true);
    return memo;
}

QCheckBox* CheckBox(std::string_view name, std::string_view caption, bool checked) {
    auto* box = Named<QCheckBox>(name, ToQt(caption));
    box->setChecked(checked);
    return box;
}

QRadioButton* RadioButton(std::string_view name, std::string_view caption, bool checked) {
    auto* button = Named<QRadioButton>(name, ToQt(caption));
    button->setChecked(checked);
    return button;
}

QPushButton* Button(std::string_view name, std::string_view caption, std::function<void()> onClick) {
    auto* button = Named<QPushButton>(name, ToQt(caption));
    if (onClick)
        Connect(button, &QPushButton::clicked, button, std::move(onClick));
    return button;
}

QComboBox* ComboBox(std::string_view name, const TStrings& items, int index) {
    auto* combo = Named<QComboBox>(name);
    combo->addItems(ToQt(items));
    combo->setCurrentIndex(index);
    return combo;
}

// The order matters: there is no line edit, and an edit text has no effect, until the box is
// editable. The text comes after the items because ComboBox has already chosen the first of them;
// an empty text clears that choice from the field.
QComboBox* EditableComboBox(std::string_view name, const TStrings& items, std::string_view text) {
    constexpr int UsualWidthInChars = 20;
    auto* combo = ComboBox(name, items);
    combo->setEditable(true);
    // What is typed is neither added to the list nor completed from it.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    // The width is reckoned from 20 characters rather than the longest item, so that a long path
    // does not widen the window.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(UsualWidthInChars);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo->setEditText(ToQt(text));
    ShowFromStart(*combo->lineEdit());
    return combo;
}

void ShowFromStart(QLineEdit& edit) {
    if (!edit.hasFocus())
        edit.setCursorPosition(0);
}

QListWidget* ListBox(std::string_view name, const TStrings& items) {
    auto* list = Named<QListWidget>(name);
    list->addItems(ToQt(items));
    return list;
}

QSpinBox* SpinBox(std::string_view name, int min, int max, int value) {
    auto* spin = Named<QSpinBox>(name);
    // The range comes first, as QSpinBox clamps a value to the range it has: with its default of 0
    // to 99, a value of 500 would become 99.
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

TRadioGroup::TRadioGroup(std::string_view caption, const TStrings& items, int columns)
    : QGroupBox(ToQt(caption)), FButtons(new QButtonGroup(this)) {
    auto* grid = new QGridLayout;
    const int count = static_cast<int>(items.size());
    // Rounded up, and filled down each column first: 5 items in 2 columns give (5 + 1) / 2 = 3
    // rows, and item 3 stands at the top of the second column. The number of columns must be at
    // least 1.
    const int rows = (count + columns - 1) / columns;
    for (int index = 0; index < count; ++index) {
        auto* button = RadioButton({}, items[index]);
        // The id is the index, which ItemIndex and Item rely on.
        FButtons->addButton(button, index);
        grid->addWidget(button, index % rows, index / rows);
    }
    SetLayout(this, grid);
    Connect(FButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // A new choice toggles two buttons, the old one off and the new one on; answering the
        // second alone sends Changed once. Clearing the choice sends nothing.
        if (checked)
            Changed.Send();
    });
}

int TRadioGroup::ItemIndex() const {
    return FButtons->checkedId();
}

// An index without a button, such as -1, clears the choice.
void TRadioGroup::SetItemIndex(int index) {
    if (auto* button = Item(index))
        return button->setChecked(true);
    if (auto* chosen = FButtons->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // for that moment.
        FButtons->setExclusive(false);
        chosen->setChecked(false);
        FButtons->setExclusive(true);
    }
}

QAbstractButton* TRadioGroup::Item(int index) const {
    return FButtons->button(index);
}

TRadioGroup* RadioGroup(std::string_view name, std::string_view caption, const TStrings& items, int index,
                        int columns) {
    auto* group = Named<TRadioGroup>(name, caption, items, columns);
    group->SetItemIndex(index);
    return group;
}

// Each control gets its own copy of the handler. The control's type picks the signal, and a kind
// not listed throws, after the controls before it have been connected.
void OnChange(std::initializer_list<QWidget*> controls, std::function<void()> handler) {
    for (QWidget* control : controls) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            Connect(edit, &QLineEdit::textChanged, edit, handler);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            Connect(button, &QAbstractButton::toggled, button, handler);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            Connect(combo, &QComboBox::currentTextChanged, combo, handler);
        else if (auto* spin = qobject_cast<QSpinBox*>(control))
            Connect(spin, &QSpinBox::valueChanged, spin, handler);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            Connect(memo, &QPlainTextEdit::textChanged, memo, handler);
        else if (auto* list = qobject_cast<QListWidget*>(control))
            Connect(list, &QListWidget::currentRowChanged, list, handler);
        else if (auto* group = dynamic_cast<TRadioGroup*>(control))
            group->Changed.Add(handler);
        else
            throw EInvalidOperation("'" + ComponentName(control) + "' has no value that could change");
    }
}

void EnableWith(QAbstractButton* box, std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls) {
        // The signal tells of later changes only, so the present state is applied first.
        control->setEnabled(box->isChecked());
        Connect(box, &QAbstractButton::toggled, control, &QWidget::setEnabled);
    }
}

}  // namespace tessel
