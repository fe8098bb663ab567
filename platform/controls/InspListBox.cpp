/*
 * Shows properties as a tree of names and values, with one editor panel laid over the value of the
 * current row. FCurrent is the row that the editor serves and FShownValue the text last put into
 * it, so any difference between that and the field is typing not yet stored. CurrentRowChanged
 * stores such typing in the old row before it takes up the new one. Values are changed through
 * Change, which blocks nested changes and then refills the editor with GetPropValue. Layout,
 * scrolling and a shifted column line end in PlaceEditor, which moves or hides the panel.
 */
#include "controls/InspListBox.h"

#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "base/Utf8.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

inline namespace kiriv {

namespace {

using enum TPropertyAttribute;

enum { NameColumn, ValueColumn };
constexpr int LeastColumnWidth = 24;
/// How far from the line between names and values the mouse still takes hold of it.
constexpr int MiddleGrip = 3;

// Relies on AddRows, which gives each node a Ref<IProperty> as its data.
IProperty& RowOf(TVirtualNode& node) {
    return *node.As<Ref<IProperty>>();
}

// Joins the names from the top down: a row Size below a row Font gives "Font.Size". Paths outlive
// the nodes, so they serve to find rows again after a rebuild.
std::string PathOf(TVirtualNode& node) {
    return (node.Parent() ? PathOf(*node.Parent()) + "." : "") + RowOf(node).GetName();
}

/// The most of a value that a row shows: a string of megabytes would otherwise be laid out on every paint.
constexpr size_t ShownChars = 1000;

std::string Shown(std::string value) {
    if (value.size() > ShownChars)
        value.resize(LeftChars(value, ShownChars).size());
    return value;
}

std::string TooLongToEdit(const std::string& value) {
    return Format("This value has %d characters, more than can be edited here; it stays as it is.", ToQt(value).size());
}

/// A key that would change the text of an edit field: a character, a deletion, a paste or a cut.
bool Edits(const QKeyEvent& key) {
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) || key.key() == Qt::Key_Backspace ||
        key.key() == Qt::Key_Delete)
        return true;
    return !key.text().isEmpty() && key.text().front().isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

std::string CellText(IProperty& row, int column) {
    return column == NameColumn ? row.GetName() : Shown(row.GetValue());
}

// clDefault stands for "not set" here, which lets a row's own colour win over the look's only when
// it has one.
QColor FirstColor(TColor wanted, TColor fallback) {
    return ToQColor(wanted == clDefault ? fallback : wanted);
}

void SetPaletteColors(QWidget& widget, std::initializer_list<std::pair<QPalette::ColorRole, TColor>> colors) {
    // Starting from a fresh palette lets a role whose colour is invalid fall back to the inherited
    // one, instead of keeping what an earlier look set.
    QPalette palette;
    for (const auto& [role, color] : colors)
        if (const QColor valid = ToQColor(color); valid.isValid())
            palette.setColor(role, valid);
    widget.setPalette(palette);
}

}  // namespace

TInspListBox::TInspListBox(std::string_view name)
    : TVirtualTree(name),
      FEdit(Edit("PropEdit")),
      FButton(Named<QToolButton>("PropButton")),
      FQuery(Named<QToolButton>("PropQueryButton")) {
    AddColumn("Name", 200, THeader::Hidden);
    AddColumn("Value", LeastColumnWidth, THeader::Hidden);
    header()->setMinimumSectionSize(LeastColumnWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cursor over the middle line has to change while no button is held, and Qt sends such
    // moves only with tracking on.
    setMouseTracking(true);
    SetGridLines(true);
    SetNodeHeight(ItemHeight());

    FEditor = tessel::Panel(Tight(Row{Stretch(FEdit), FQuery, FButton}));
    // As a child of the viewport, the panel shares the coordinates that visualRect answers in.
    FEditor->setParent(viewport());
    FEditor->hide();
    FEdit->setFrame(false);
    FEdit->setFocusPolicy(Qt::ClickFocus);
    FEdit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    FEdit->installEventFilter(this);
    // A click on the button leaves the focus in the edit field, so opening a dialog or list does
    // not first look like leaving the editor.
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    Connect(FButton, &QToolButton::clicked, this, [this] { CanChange(Dialog) ? EditCurrent() : DropDown(); });
    FQuery->setText("?");
    FQuery->setToolTip("Read the value, and read it again at each stop while pressed");
    FQuery->setCheckable(true);
    // Flat while released, sunken while pressed, as the IDE's other toggle buttons are.
    FQuery->setAutoRaise(true);
    FQuery->setFocusPolicy(Qt::NoFocus);
    FQuery->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    FQuery->hide();
    Connect(FQuery, &QToolButton::clicked, this, [this](bool pressed) {
        if (const Ref<IProperty> row = FCurrent; row && OnQuery)
            OnQuery(row, pressed);
    });

    OnGetText = [](TVirtualNode& node, int column) { return CellText(RowOf(node), column); };
    // The rows under a heading are the properties themselves, not rows of another row.
    OnGetStyle = [this](TVirtualNode& node, int column, TCellStyle& style) {
        const bool below = node.Parent() && !RowOf(*node.Parent()).GetAttributes().Has(FullWidthName);
        StyleCell(RowOf(node), below, column, style);
    };
    OnGetImage = [this](TVirtualNode& node, int column) {
        return column == ValueColumn ? CheckBoxIcon(RowOf(node)) : QIcon();
    };
    // A value gets a hint only if its cell does not show all of it, either because the column is
    // too narrow or because Shown cut it. Lists separated by semicolons are broken into lines.
    OnGetHint = [this](TVirtualNode& node, int column) {
        if (column == NameColumn)
            return RowOf(node).GetDescription();
        const std::string whole = RowOf(node).GetValue(), value = Shown(whole);
        const bool fits =
            value.size() == whole.size() && fontMetrics().horizontalAdvance(ToQt(value)) < columnWidth(ValueColumn);
        return fits ? "" : ReplaceStr(value, ";", ";\n") + (value.size() < whole.size() ? "…" : "");
    };
    OnInitChildren = [this](TVirtualNode& node) {
        const Ref<IProperty>& row = node.As<Ref<IProperty>>();
        AddRows(&node, OnGetSubProperties ? OnGetSubProperties(row) : row->GetProperties());
    };
    OnFocusChanged.Add(this, &TInspListBox::CurrentRowChanged);
}

TInspListBox::~TInspListBox() {
    Expire();
    // The field is deleted after this body, with the view's child widgets; its events on the way
    // must not be filtered by an object already half destroyed.
    FEdit->removeEventFilter(this);
}

// The rows

void TInspListBox::Reset() {
    // Clear destroys the nodes, so the selection, the expanded rows and the top row are remembered
    // as paths.
    const std::string current = GetCurItemPath();
    const TStrings expanded = ExpandedItemPaths();
    // The rows come anew after each change: the list stays where the user scrolled it, and a list that was empty
    // shows its first rows.
    TVirtualNode* top = TopNode();
    const std::string topPath = top ? PathOf(*top) : "";
    const bool wasEmpty = !First();
    // With no current row, CanChange refuses, so the focus changes during the rebuild cannot store
    // leftover typing into a property that is being replaced. That typing is dropped.
    FCurrent = nullptr;
    {
        auto update = Updating(*this);
        Clear();
        AddRows(nullptr, OnGetProperties ? OnGetProperties() : TIPropertyArray());
        ReexpandItemPaths(expanded);
        if (!SetSelectedPropertyPath(current))
            SelectOnly(First());
    }
    CurrentRowChanged();
    OnAfterReset.Send();
    // A row that the reset made current in rows that were there, such as those of another object, is brought into
    // view instead: what is typed goes to it.
    if (!wasEmpty && GetCurItemPath() != current)
        return;
    if (TVirtualNode* again = wasEmpty ? First() : topPath.empty() ? nullptr : FindPath(nullptr, topPath))
        SetTopNode(again);
}

void TInspListBox::AddRows(TVirtualNode* parent, const TIPropertyArray& rows) {
    for (const auto& row : rows) {
        TVirtualNode* node = AddChild(parent, row);
        // Child rows are only announced here and made later by OnInitChildren, so properties that
        // refer back to one another do not recurse without end.
        const TPropertyAttributes attributes = row->GetAttributes();
        if (attributes.Has(SubProperties) && (!OnAllowExpansion || OnAllowExpansion(row)))
            SetHasChildren(node, true);
        if (attributes.Has(FullWidthName))
            setFirstColumnSpanned(node->Index(), IndexOf(parent), true);
    }
}

QModelIndex TInspListBox::IndexOf(const TVirtualNode* node) const {
    // The index is built from the top down through the parents; a null node gives the invalid
    // index, which Qt takes for the root.
    return node ? model()->index(node->Index(), NameColumn, IndexOf(node->Parent())) : QModelIndex();
}

// Names may hold dots themselves, so a path is matched, not split.
TVirtualNode* TInspListBox::FindPath(TVirtualNode* parent, std::string_view path) {
    // A match of the first part alone does not settle the search. For "A.B.C" with the rows "A"
    // and "A.B" side by side, "A" is searched for "B.C" first; if that fails, the loop goes on to
    // "A.B" and searches it for "C".
    for (TVirtualNode* node = Child(parent, 0); node; node = node->NextSibling()) {
        const std::string name = RowOf(*node).GetName();
        if (SameText(name, path))
            return node;
        if (StartsText(path, name + ".")) {
            EnsureChildren(node);
            // The comparison ignores case, so the lengths in bytes may differ; the limit keeps
            // substr from throwing past the end of the path.
            if (TVirtualNode* found = FindPath(node, path.substr(std::min(name.size() + 1, path.size()))))
                return found;
        }
    }
    return nullptr;
}

std::string TInspListBox::GetCurItemPath() const {
    return FocusedNode() ? PathOf(*FocusedNode()) : "";
}

// An unknown path answers false and leaves the selection as it was.
bool TInspListBox::SetSelectedPropertyPath(std::string_view path) {
    TVirtualNode* node = FindPath(nullptr, path);
    if (node)
        SelectOnly(node);
    return node;
}

TStrings TInspListBox::ExpandedItemPaths() {
    TStrings paths;
    for (TVirtualNode* node = First(); node; node = Next(node))
        if (node->Expanded())
            paths.push_back(PathOf(*node));
    return paths;
}

// The paths may come in any order, as FindPath sees to the children of the rows on its way. Paths
// that lead nowhere are passed over.
void TInspListBox::ReexpandItemPaths(const TStrings& paths) {
    for (const std::string& path : paths)
        if (TVirtualNode* node = FindPath(nullptr, path))
            SetExpanded(node, true);
}

void TInspListBox::ValidateExpandedItemPaths(TStrings& paths) {
    std::erase_if(paths, [this](const std::string& path) { return !FindPath(nullptr, path); });
}

bool TInspListBox::CurItemExpandable() const {
    return FocusedNode() && FCurrent && FCurrent->GetAttributes().Has(SubProperties) &&
           (!OnAllowExpansion || OnAllowExpansion(FCurrent));
}

bool TInspListBox::CurItemExpanded() const {
    return FocusedNode() && FocusedNode()->Expanded();
}

void TInspListBox::AdjustItem() {
    if (CurItemExpandable())
        SetExpanded(FocusedNode(), !FocusedNode()->Expanded());
}

void TInspListBox::BlankItems() {
    CloseUp();
    // Set before Clear, so that a focus change while the rows go finds no property to store into.
    FCurrent = nullptr;
    FPendingError.clear();
    Clear();
    SetText(FEdit, "");
    // Has to be emptied together with the field, or the difference would count as typing.
    FShownValue.clear();
    FEditor->hide();
}

// Drawing

void TInspListBox::SetLook(const TInspectorLook& look) {
    FLook = look;
    SetPaletteColors(*this, {{QPalette::Base, look.Background},
                             {QPalette::Highlight, look.Highlight},
                             {QPalette::HighlightedText, look.HighlightFont}});
    SetPaletteColors(*FEdit, {{QPalette::Base, look.EditBackground},
                              {QPalette::Text, look.EditValue},
                              {QPalette::Highlight, clHighlight},
                              {QPalette::HighlightedText, clHighlightText}});
    // The grid is a shade of the background, so that it shows on any: darker, or on a very dark one lighter.
    const QColor background = ToQColor(look.Background);
    // A background of brightness 230 gets a grid of 200, one of 30 gets 90. An invalid background
    // leaves the grid colour invalid too.
    QColor grid;
    if (background.isValid())
        grid = background.value() > 60
                   ? background.darker(115)
                   : QColor::fromHsv(background.hsvHue(), background.hsvSaturation(), background.value() + 60);
    SetGridColor(grid);
    Invalidate();
}

void TInspListBox::SetMiddle(int width) {
    // Only the lower limit is kept here; mouseMoveEvent adds the upper one for a drag.
    setColumnWidth(NameColumn, std::max(width, LeastColumnWidth));
    PlaceEditor();
}

// The first case that fits decides: a heading, then a row shown as read-only, then the name, then
// the value. Except for read-only rows, a colour from the property itself goes before that of the
// look.
void TInspListBox::StyleCell(IProperty& row, bool below, int column, TCellStyle& style) const {
    const TPropertyAttributes attributes = row.GetAttributes();
    const TPropertyStyle own = row.GetStyle();
    if (attributes.Has(FullWidthName)) {
        style.Font.setBold(true);
        style.Color = FirstColor(own.NameColor, FLook.Category);
    } else if (attributes.Has(DisplayReadOnly)) {
        style.Color = ToQColor(FLook.ReadOnly);
    } else if (column == NameColumn) {
        // A look without a colour of its own for sub-properties shows them like other names.
        const bool nested = below && FLook.SubProperties != clDefault;
        TColor name = nested ? FLook.SubProperties : FLook.Name;
        if (FLook.References != clDefault && OnIsReference && OnIsReference(row))
            name = FLook.References;
        style.Color = FirstColor(own.NameColor, name);
    } else {
        const bool isDefault = row.GetIsDefault();
        style.Font.setBold(!isDefault && FLook.BoldNonDefault);
        style.Color = FirstColor(own.ValueColor, isDefault ? FLook.Value : FLook.NonDefault);
    }
}

// Both the hit test in IsOnCheckBox and the editor's left edge use this width, so the box stays
// clickable beside the editor. An icon of 16 with a margin of 2 gives 16 + 2 * 3 = 22.
int TInspListBox::CheckBoxWidth() const {
    return style()->pixelMetric(QStyle::PM_SmallIconSize) +
           2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
}

QIcon TInspListBox::CheckBoxIcon(IProperty& row) const {
    const TPropertyAttributes attributes = row.GetAttributes();
    if (!attributes.Has(TPropertyAttribute::CheckBox))
        return {};
    // A value that does not read as a boolean gives an unchecked, disabled box.
    const auto checked = TryStrToBool(row.GetValue());
    QStyleOptionButton box;
    box.rect = {0, 0, style()->pixelMetric(QStyle::PM_IndicatorWidth),
                style()->pixelMetric(QStyle::PM_IndicatorHeight)};
    box.state = checked.value_or(false) ? QStyle::State_On : QStyle::State_Off;
    if (checked && !attributes.Has(DisplayReadOnly))
        box.state |= QStyle::State_Enabled;
    else
        box.palette.setCurrentColorGroup(QPalette::Disabled);

    // The picture is made in device pixels: a box of 16 by 16 at a ratio of 2 needs 32 by 32, or
    // it would look blurred.
    QPixmap picture(box.rect.size() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter);
    painter.end();
    QIcon icon(picture);
    // Given for the selected state as well, so that the style does not tint the box in a
    // highlighted row.
    icon.addPixmap(picture, QIcon::Selected);
    return icon;
}

void TInspListBox::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    if (FLook.ShowGutter) {
        // The gutter is painted before the base draws, or it would cover the expansion arrows.
        painter->fillRect(QRect(rect.left(), rect.top(), indentation(), rect.height()), ToQColor(FLook.Gutter));
        painter->fillRect(QRect(rect.left() + indentation() - 1, rect.top(), 1, rect.height()),
                          ToQColor(FLook.GutterEdge));
    }
    TVirtualTree::drawBranches(painter, rect, index);
}

// The editor

void TInspListBox::CurrentRowChanged() {
    const Ref<IProperty> row = FocusedNode() ? FocusedNode()->As<Ref<IProperty>>() : nullptr;
    // Only an existing row can count as unchanged. With none, the rest runs again and leaves the
    // editor empty and hidden.
    if (row && row == FCurrent)
        return;
    // FCurrent still names the old row here, which is the one the typing belongs to; after the
    // next line it would be stored in the wrong property. MoveBy and mousePressEvent store
    // beforehand, so that they can stay on the row if the value is refused.
    SetPropValue();
    FCurrent = row;
    // The old completer offers the values of the row just left.
    delete FEdit->completer();
    if (row && row->AutoFill()) {
        auto* completer = new QCompleter(ToQt(row->GetValues()), FEdit);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        FEdit->setCompleter(completer);
    }
    GetPropValue();
    OnSelectItem.Send();
}

void TInspListBox::GetPropValue() {
    // No row is treated like a heading, which has no value to edit.
    const TPropertyAttributes attributes = FCurrent ? FCurrent->GetAttributes() : FullWidthName;
    // Asked before PlaceEditor, which may move the focus out of the editor and hide it.
    const bool hadFocus = ContainsFocus(this);
    FPendingError.clear();
    const std::string value = FCurrent ? FCurrent->GetValue() : "";
    // The edit field holds only so many characters: a longer value is shown, never edited in place, so that a key
    // typed into it cannot store the value cut.
    FTooLongToEdit = ToQt(value).size() > FEdit->maxLength();
    SetText(FEdit, FTooLongToEdit ? Shown(value) : value);
    // Read back from the field rather than taken from the value, so that a shortened text, or one
    // the field altered, does not count as typing.
    FShownValue = Text(FEdit);
    FEdit->setReadOnly(FTooLongToEdit || attributes.HasAny({ReadOnly, DisplayReadOnly}));
    FEdit->setToolTip(FTooLongToEdit ? ToQt(TooLongToEdit(value)) : QString());
    FEdit->setCursorPosition(0);
    QFont editFont = font();
    editFont.setBold(FLook.BoldNonDefault && FCurrent && !FCurrent->GetIsDefault());
    FEdit->setFont(editFont);
    FButton->setText(attributes.Has(Dialog) ? "…" : "▾");
    FButton->setVisible(CanChange({Dialog, ValueList, TPropertyAttribute::CustomDropDown}));
    // An empty answer means that the row has no query button; false means that it has one which is
    // not pressed.
    const std::optional<bool> query = FCurrent && OnGetQueryState ? OnGetQueryState(*FCurrent) : std::nullopt;
    FQuery->setChecked(query.value_or(false));
    FQuery->setVisible(query.has_value());

    PlaceEditor();
    if (hadFocus && !FEditor->isHidden()) {
        FEdit->setFocus();
        FEdit->selectAll();
    }
    Invalidate();
}

// The editor is no item editor of the view, which moves those only when it scrolls by less than a page; and a row
// under a collapsed one has no place at all, where the editor must not stay over another row to be typed into.
void TInspListBox::PlaceEditor() {
    QRect cell;
    if (FCurrent && FocusedNode() && !FCurrent->GetAttributes().Has(FullWidthName))
        cell = visualRect(IndexOf(FocusedNode()).siblingAtColumn(ValueColumn));
    if (cell.isEmpty()) {
        if (ContainsFocus(FEditor)) {
            // The panel is still visible at this point, so without the flag focusInEvent would
            // hand the focus straight back to the edit field. Moving it to the list first also
            // keeps Qt from choosing another widget when the panel hides.
            TScopedValue leaving(FLeaving, true);
            setFocus();
        }
        FEditor->hide();
        return;
    }
    if (FCurrent->GetAttributes().Has(TPropertyAttribute::CheckBox))
        cell.setLeft(cell.left() + CheckBoxWidth());
    // A row that draws part of its value keeps that part clear of the editor.
    if (OnGetValueInset)
        cell.setLeft(cell.left() + std::clamp(OnGetValueInset(*FCurrent, cell), 0, cell.width()));
    // The bottom pixel is left free for the grid line.
    FEditor->setGeometry(cell.adjusted(0, 0, 0, -1));
    FEditor->show();
}

void TInspListBox::updateGeometries() {
    // The base goes first, since visualRect answers from the layout that it brings up to date.
    TVirtualTree::updateGeometries();
    Guarded([this] { PlaceEditor(); });
}

void TInspListBox::scrollContentsBy(int dx, int dy) {
    TVirtualTree::scrollContentsBy(dx, dy);
    Guarded([this] { PlaceEditor(); });
}

bool TInspListBox::CanChange(TPropertyAttributes anyOf) const {
    // No row counts as read-only, and an empty set asks only whether the row may change at all.
    // The ReadOnly attribute is not tested: it locks the text field, while a list or dialog may
    // still set the value.
    const TPropertyAttributes attributes = FCurrent ? FCurrent->GetAttributes() : DisplayReadOnly;
    return !attributes.Has(DisplayReadOnly) && (anyOf.Empty() || attributes.HasAny(anyOf));
}

// A row may open a dialog, which takes the focus: that must not store the text a second time. A refused value stays
// in the editor, still unstored, so that the user can mend it.
bool TInspListBox::Change(const std::function<void(IProperty&)>& change, bool showError) {
    // True tells the caller that it may go on: a nested call or a row that cannot change has
    // nothing to refuse.
    if (FInPropertyAccess || !CanChange())
        return true;
    TScopedValue inside(FInPropertyAccess, true);
    const std::string typed = Text(FEdit);
    const bool wasTyped = typed != FShownValue;
    try {
        // The reference of its own keeps the property alive if the change rebuilds the list and
        // replaces FCurrent.
        const Ref<IProperty> row = FCurrent;
        change(*row);
    } catch (const EAbort&) {
        // An abort is silent: the editor goes back to the stored value and no error is kept.
        GetPropValue();
        return false;
    } catch (const std::exception& error) {
        // GetPropValue overwrites FShownValue and clears the pending error, so the one is saved
        // before it and the other set after it. If "10" was shown and "abc" is refused, the field
        // holds "abc" again while FShownValue is "10", and the text still counts as unstored.
        const std::string shown = FShownValue;
        GetPropValue();
        FPendingError = error.what();
        FRefusedText = typed;
        if (wasTyped) {
            FShownValue = shown;
            SetText(FEdit, typed);
            FEdit->selectAll();
        }
        if (showError && OnPropertyError)
            OnPropertyError(FPendingError);
        else if (showError)
            HandleException();
        return false;
    }
    // The focused node is looked up only now, as the change may have replaced the nodes.
    RefreshChildren(FocusedNode());
    GetPropValue();
    return true;
}

// A new value may bring other rows below it, as a reference to another component does.
void TInspListBox::RefreshChildren(TVirtualNode* node) {
    if (!node || !node->Expanded())
        return;
    const std::string path = PathOf(*node);
    TStrings expanded;
    // ResetNode discards the rows below, so those that were expanded are noted by path first and
    // opened again at the end.
    for (const std::string& below : ExpandedItemPaths())
        if (StartsText(below, path + "."))
            expanded.push_back(below);
    auto update = Updating(*this);
    ResetNode(node);
    SetHasChildren(node, true);
    SetExpanded(node, true);
    ReexpandItemPaths(expanded);
}

// True when nothing was typed or the value was taken. On false, callers stay on the row so that
// the text can be corrected.
bool TInspListBox::SetPropValue(bool showError) {
    const std::string text = Text(FEdit);
    return text == FShownValue || Change([&](IProperty& row) { row.SetValue(text); }, showError);
}

bool TInspListBox::EditModified() const {
    return Text(FEdit) != FShownValue;
}

bool TInspListBox::HasPendingError() const {
    // Once the user alters the refused text, it no longer counts as pending and may be tried
    // again.
    return !FPendingError.empty() && Text(FEdit) == FRefusedText;
}

int TInspListBox::ItemHeight() const {
    return fontMetrics().height() + 7;
}

void TInspListBox::EditFocus() {
    if (!FEditor->isHidden()) {
        FEdit->setFocus(Qt::OtherFocusReason);
        FEdit->selectAll();
    }
}

void TInspListBox::CloseUp() {
    if (FDropDown)
        FDropDown->close();
}

void TInspListBox::EditCurrent() {
    // The typing is stored first, so that the property's editor starts from it; a refused value
    // keeps the editor from opening.
    if (SetPropValue())
        Change(&IProperty::Edit);
}

void TInspListBox::DropDown() {
    if (CanChange(TPropertyAttribute::CustomDropDown) && OnCustomDropDown) {
        if (SetPropValue())
            Change([this](IProperty&) { OnCustomDropDown(FCurrent); });
        return;
    }
    if (!CanChange(ValueList))
        return;
    // Unlike the custom drop-down, the list does not store the typing first: a picked value takes
    // its place.
    TStrings values = FCurrent->GetValues();
    if (FCurrent->GetAttributes().Has(SortList))
        std::ranges::sort(values, TLessText());

    auto* menu = new TMenu("PropValues", {}, this);
    FDropDown = menu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(FEditor->width());
    for (const std::string& value : values) {
        // The value is captured by copy because the list it comes from ends with this call. The
        // caption is escaped, as a menu would read "&" as a hotkey mark.
        TAction* item = menu->Add({.Caption = EscapeHotkeys(value),
                                   .Execute = [this, value] { Change([&](IProperty& row) { row.SetValue(value); }); }});
        if (SameText(value, FShownValue))
            menu->setActiveAction(item);
    }
    menu->Popup(FEditor->mapToGlobal(FEditor->rect().bottomLeft()));
}

void TInspListBox::DropDownWidget(QWidget* popup) {
    CloseUp();
    FDropDown = popup;
    // The popup now belongs to this control and is deleted when it closes. A new parent hides a
    // widget in Qt, so it is moved and shown afterwards.
    popup->setParent(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setMinimumWidth(DropDownWidth());
    popup->move(FEditor->mapToGlobal(FEditor->rect().bottomLeft()));
    popup->show();
}

int TInspListBox::DropDownWidth() const {
    return FEditor->width();
}

// The keyboard

void TInspListBox::MoveBy(int rows) {
    if (!SetPropValue())
        return;
    TVirtualNode* node = FocusedNode();
    // At either end of the list the remaining steps do nothing, so a page down with three rows
    // left moves by three.
    for (int step = 0; step < std::abs(rows); ++step)
        if (TVirtualNode* next = rows < 0 ? Previous(node, TWalk::Visible) : Next(node, TWalk::Visible))
            node = next;
    SelectOnly(node);
}

bool TInspListBox::HandleTab(bool forward) {
    const bool atEnd = FocusedNode() == (forward ? Last(TWalk::Visible) : First(TWalk::Visible));
    if (TabMovesRows && !atEnd) {
        MoveBy(forward ? 1 : -1);
    } else if (SetPropValue()) {
        // From the editor the way back would lead to the list, and so to the editor again.
        TScopedValue leaving(FLeaving, true);
        setFocus();
        QWidget::focusNextPrevChild(forward);
    }
    // The Tab is used up even when a refused value keeps the focus here.
    return true;
}

// Serves both the list and, through eventFilter, the edit field. True means that the key is used
// up; false lets the field or the parent have it.
bool TInspListBox::HandleKey(const QKeyEvent& key) {
    if (OnKeyDown && OnKeyDown(key))
        return true;
    const bool alt = key.modifiers() & Qt::AltModifier, control = key.modifiers() & Qt::ControlModifier;
    // Taken before the switch, as storing or restoring the value ends the difference. Enter and
    // Escape without typing are passed on, so a dialog around the list can act on them, except
    // that Ctrl+Enter is used up either way.
    const bool typed = Text(FEdit) != FShownValue;
    // One row less than fits, so that a row of the old page remains in sight: a height of 220 with
    // rows of 22 moves by 9. The inner limit avoids a division by zero when there is no row.
    const int page = std::max(viewport()->height() / std::max(rowHeight(currentIndex()), 1) - 1, 1);
    switch (key.key()) {
        case Qt::Key_Up: MoveBy(-1); return true;
        case Qt::Key_Down: alt ? DropDown() : MoveBy(1); return true;
        case Qt::Key_PageUp: MoveBy(-page); return true;
        case Qt::Key_PageDown: MoveBy(page); return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return !control && HandleTab(!(key.modifiers() & Qt::ShiftModifier) && key.key() == Qt::Key_Tab);
        case Qt::Key_Left:
        case Qt::Key_Right:
            // While the editor shows, plain arrows belong to its caret, and only Alt makes them
            // expand or collapse the row.
            if (!FocusedNode() || !(alt || FEditor->isHidden()))
                return false;
            SetExpanded(FocusedNode(), key.key() == Qt::Key_Right);
            return true;
        case Qt::Key_Space:
            if (!CanChange(TPropertyAttribute::CheckBox))
                return false;
            EditCurrent();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: control ? EditCurrent() : void(SetPropValue()); return control || typed;
        case Qt::Key_Escape: GetPropValue(); return typed;
        default: return false;
    }
}

void TInspListBox::keyPressEvent(QKeyEvent* event) {
    // The view's own key handling is not called; a key not used here goes on to the parent widget.
    event->setAccepted(HandleKey(*event));
}

bool TInspListBox::event(QEvent* event) {
    // Qt would move the focus before keyPressEvent hears of a Tab.
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if ((key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && HandleKey(key))
            return true;
    }
    return TVirtualTree::event(event);
}

bool TInspListBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FEdit)
        return TVirtualTree::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (HandleKey(key))
            return true;
        // Comes after HandleKey, so moving between rows still works on such a value and only keys
        // that would alter it bring the message.
        if (FTooLongToEdit && CanChange() && Edits(key)) {
            const std::string message = TooLongToEdit(FCurrent->GetValue());
            OnPropertyError ? OnPropertyError(message) : ShowError(message);
            return true;
        }
        return false;
    }
    // Coming to the value with the mouse, as to any other row's, the user types a new one; a click in a value
    // being edited places the caret.
    if (event->type() == QEvent::FocusIn)
        FSelectOnPress = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
    // A click gives the field its focus before it delivers the press, so the flag is set by then.
    // Clearing it at the first press lets the next one place the caret.
    if (event->type() == QEvent::MouseButtonPress && std::exchange(FSelectOnPress, false)) {
        FEdit->selectAll();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && CanChange({Dialog, ValueList})) {
        EditCurrent();
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // An error must not be shown while the focus is on its way.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup or a switch to another window does not count as leaving. The posted call looks
        // again where the focus ended up, and does not retry a text already refused, which would
        // repeat the error.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            Post(this, [this] {
                if (isVisible() && !ContainsFocus(this) && !HasPendingError())
                    SetPropValue();
            });
    }
    return false;
}

void TInspListBox::focusInEvent(QFocusEvent* event) {
    TVirtualTree::focusInEvent(event);
    // The list passes the focus on to the editor, except while HandleTab or PlaceEditor is taking
    // it out of there.
    if (!FLeaving && !FEditor->isHidden())
        FEdit->setFocus(Qt::TabFocusReason);
}

// The mouse

bool TInspListBox::IsOnMiddle(QPoint point) {
    // With the line at 200, the positions 198 to 202 count.
    return std::abs(point.x() - Middle()) < MiddleGrip;
}

bool TInspListBox::IsOnCheckBox(QPoint point) {
    return point.x() > Middle() && point.x() < Middle() + CheckBoxWidth() && NodeAt(point) == FocusedNode() &&
           CanChange(TPropertyAttribute::CheckBox);
}

bool TInspListBox::ValueMouse(QMouseEvent& event) {
    // The owner is asked only about the value side, and before the list's own handling of presses,
    // moves and releases.
    if (!OnValueMouse || event.pos().x() <= Middle())
        return false;
    TVirtualNode* node = NodeAt(event.pos());
    if (!node)
        return false;
    const QRect cell = visualRect(IndexOf(node).siblingAtColumn(ValueColumn));
    bool handled = false;
    Guarded([&] { handled = OnValueMouse(node->As<Ref<IProperty>>(), event, cell); });
    return handled;
}

void TInspListBox::mousePressEvent(QMouseEvent* event) {
    if (ValueMouse(*event))
        return;
    const bool left = event->button() == Qt::LeftButton;
    FDraggingMiddle = left && IsOnMiddle(event->pos());
    // After a refused value the press is dropped, so the selection stays on the row with the
    // error.
    if (FDraggingMiddle || !SetPropValue())
        return;
    TVirtualTree::mousePressEvent(event);
    // The base has moved the focus by now. FCurrent must match it before the check box is tested,
    // so that one click on another row both selects it and toggles its box.
    CurrentRowChanged();
    if (left && IsOnCheckBox(event->pos()))
        EditCurrent();
}

void TInspListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second of two quick presses as a double click; handled here, it toggles the
    // box again.
    if (IsOnCheckBox(event->pos()))
        EditCurrent();
    else
        TVirtualTree::mouseDoubleClickEvent(event);
}

void TInspListBox::mouseMoveEvent(QMouseEvent* event) {
    if (FDraggingMiddle) {
        // At least 48 pixels are left for the values: in a viewport of 300 the line stops at 252.
        SetMiddle(std::min(event->pos().x(), viewport()->width() - 2 * LeastColumnWidth));
        OnMiddleChanged.Send();
    } else if (!ValueMouse(*event)) {
        viewport()->setCursor(IsOnMiddle(event->pos()) ? Qt::SplitHCursor : Qt::ArrowCursor);
        TVirtualTree::mouseMoveEvent(event);
    }
}

void TInspListBox::mouseReleaseEvent(QMouseEvent* event) {
    // The base never saw the press that began a drag of the line, so it is not given the release
    // either.
    if (!std::exchange(FDraggingMiddle, false) && !ValueMouse(*event))
        TVirtualTree::mouseReleaseEvent(event);
}

}  // namespace kiriv
