/*
 * Provides the search strip attached to an editor, for both ordinary and incremental searching.
 * Activate prepares the text and slides the strip in; keys and buttons lead to Search, which hands
 * over to the incremental search or runs DoSearch; Close gives the focus back and restores what
 * was set aside. While the bar is active, an empty SearchText in the environment options means
 * that nothing has been searched for yet, and the earlier text waits in FSavedText. The options
 * appear both as check boxes and as menu items, and FitOptions decides which of the two is shown
 * whenever the available width changes.
 */
#include "tavrin/editor/search/SearchBar.h"

#include <QKeyEvent>
#include <QToolButton>

#include "base/Format.h"
#include "controls/PropControls.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/search/SearchForms.h"
#include "tavrin/editor/search/VClient.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Application.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr int FindHelpContext = 1051, IncrementalHelpContext = 1054;
constexpr int SlideMilliseconds = 75, SmallIcon = 16, NarrowestTextBox = 100, Spacing = 7;
constexpr QMargins StripMargins{4, 3, 2, 3};
/// For QColor::darker: nine tenths of the window's colour.
constexpr int Shade = 111;

QToolButton* FlatButton(std::string_view name, std::string_view icon, std::string_view hint,
                        std::function<void()> onClick) {
    QToolButton* button = IconButton(name, icon, hint, std::move(onClick));
    button->setAutoRaise(true);
    // A click must not take the focus from the text box or the editor.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

/// Claims the bar's keys, which would otherwise open the main window's menus.
class TSearchBar::TTextBox : public THistoryPropComboBox {
public:
    explicit TTextBox(TSearchBar& bar)
        : THistoryPropComboBox("SearchTextBox", EnvironmentOptions().HistoryLists, "hlSearchText"), FBar(bar) {}

protected:
    // Qt sends ShortcutOverride before it looks for a shortcut. Accepting it makes the key arrive
    // as an ordinary KeyPress, and the action runs for that second event alone, so once per key.
    bool event(QEvent* event) override {
        const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        const auto action = isKey ? FBar.ActionOf(*static_cast<QKeyEvent*>(event)) : nullptr;
        if (!action)
            return THistoryPropComboBox::event(event);
        event->accept();
        if (event->type() == QEvent::KeyPress)
            action();
        return true;
    }

private:
    TSearchBar& FBar;
};

TSearchBar::TSearchBar(TCustomEditControl& control) : FControl(control) {
    SetComponentName(this, "SearchPanel");
    BuildStrip();
    // The bar keeps a fixed height while the strip, its child, is moved inside it for the slide.
    // BuildStrip must have run by now.
    setFixedHeight(FStrip->sizeHint().height());
    hide();

    FSlide.setDuration(SlideMilliseconds);
    FSlide.setEndValue(0);
    Connect(&FSlide, &QVariantAnimation::valueChanged, this,
            [this] { FStrip->move(0, FSlide.currentValue().toInt()); });
    Application().FocusChanged.Add(this, &TSearchBar::FocusChanged);
    // Search Again takes a text that was typed and not yet searched for.
    control.OnRepeatSearch.Add(this, [this](bool& handled) {
        // Leaves the request to the usual handling unless the bar is open for ordinary searching,
        // holds a text, and SearchText is still empty as Activate left it.
        if (isHidden() || FIncremental || !EnvironmentOptions().SearchText.empty() || FTextBox->Text().empty())
            return;
        handled = true;
        Search(TDirection::Down);
    });
}

void TSearchBar::BuildStrip() {
    TEnvironmentOptions& options = EnvironmentOptions();
    FTextBox = new TTextBox(*this);
    SetHelpContext(FTextBox, FindHelpContext);
    FNavigation = Panel(
        Tight(Row{FlatButton("SearchDnButton", "go-down-search", "Search down", [this] { Search(TDirection::Down); }),
                  FlatButton("SearchUpButton", "go-up-search", "Search up", [this] { Search(TDirection::Up); }),
                  FlatButton("SearchWrapAroundButton", "go-top", "Restart from beginning",
                             [this] { Search(TDirection::Restart); })}));
    // Must exist before the AddOption calls below, which add their items to it.
    FPopupMenu = new TMenu("SearchPopupMenu", {}, this);
    FPopupButton = FlatButton("SearchPopupSpeedButton", "overflow-menu", "Additional search options", [this] {
        FPopupMenu->Popup(FPopupButton->mapToGlobal(FPopupButton->rect().topRight()));
    });
    FCloseButton = FlatButton("SearchCloseButton", "tab-close", "Close", [this] { Close(); });
    FMatches = Label("MatchesFoundLabel");
    QLabel* wrappedImage = Label("WrappedImage");
    wrappedImage->setPixmap(ThemeIcon("view-refresh").pixmap(SmallIcon));
    FWrapped = Panel(Row{wrappedImage, Label("WrappedLabel", "Wrapped around")});

    // The options are created from left to right, and that order in FOptions decides which of them
    // move to the menu first: those at the end.
    FStrip = Panel(Row{
        FTextBox, FNavigation,
        AddOption("CaseSenseBox", "CaseSensitiveMenuItem", "&Case sensitive", options.SearchCaseSensitive, true),
        AddOption("WholeWordBox", "WholeWordsMenuItem", "&Whole words", options.SearchWholeWords, true),
        AddOption("RegExBox", "RegularExpressionMenuItem", "&Regular expression", options.SearchRegularExp, true),
        AddOption("SearchSelectionBox", "SearchSelectionMenuItem", "&Search selection", options.SearchGlobal, false),
        AddOption("EntireScopeBox", "EntireScopeMenuItem", "E&ntire scope", options.SearchFromCursor, false),
        FPopupButton, Stretch(), FWrapped, FMatches, FCloseButton});
    FStrip->layout()->setContentsMargins(StripMargins);
    FStrip->layout()->setSpacing(Spacing);
    // Lets the strip become narrower than its contents ask for; FitOptions then hides what does
    // not fit.
    FStrip->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    FStrip->setParent(this);

    QPalette shaded = palette();
    shaded.setColor(QPalette::Window, shaded.window().color().darker(Shade));
    FStrip->setPalette(shaded);
    FStrip->setAutoFillBackground(true);
}

// Builds a check box and a menu item for one field, sharing the same state and action. With
// valueWhenTicked false the meaning is reversed: "Entire scope" is ticked while SearchFromCursor
// is false.
QCheckBox* TSearchBar::AddOption(std::string_view boxName, std::string_view itemName, const char* caption,
                                 TBooleanPropField& field, bool valueWhenTicked) {
    const auto ticked = [&field, valueWhenTicked] { return field.Value() == valueWhenTicked; };
    const auto toggle = [this, &field] {
        // The user has now decided this option, so RestoreFromCursor must not switch it back on
        // later.
        if (&field == &EnvironmentOptions().SearchFromCursor)
            FSavedSearchFlags -= sfFromCursor;
        field.Set(!field.Value());
        FTextBox->setFocus();
    };
    QCheckBox* box = CheckBox(boxName, StripHotkey(caption), ticked());
    box->setFocusPolicy(Qt::NoFocus);
    Connect(box, &QAbstractButton::clicked, this, toggle);
    // Follows changes made elsewhere, such as reloaded options. setChecked does not emit clicked,
    // so this cannot set off the toggle again.
    field.PropSet().Refreshed.Add(this, [box, ticked] { box->setChecked(ticked()); });
    QAction* item =
        FPopupMenu->Add({.Name = std::string(itemName), .Caption = caption, .Execute = toggle, .Checked = ticked});
    // The caption keeps its hotkey mark, which FocusChanged shows and ActionOf matches against.
    FOptions.push_back({caption, box, item});
    return box;
}

bool TSearchBar::BelongsOnTop() {
    return AppIniFile().ReadString("Globals", "TopSearchBar") == "1";
}

void TSearchBar::Activate(bool incremental, TEdSearchFlags savedFlags) {
    TEnvironmentOptions& options = EnvironmentOptions();
    FIncremental = incremental;
    FSavedSearchFlags = savedFlags;
    SetHelpContext(this, incremental ? IncrementalHelpContext : 0);
    // Set aside only if there is a text: activating twice without a search in between keeps the
    // first one saved.
    if (!options.SearchText.empty())
        FSavedText = std::exchange(options.SearchText, {});
    options.HistoryLists.UpdateHistoryLists(true);
    FTextBox->SetAutoComplete(options.FindAutoCompletes.Value());
    // An incremental search starts empty, and UpdateIncrSearchText fills the box as keys are typed
    // in the editor.
    FTextBox->SetText(incremental ? "" : SearchTextAtCaret(FControl.CurEditView()));
    FControl.Searcher().ShowWrapAround(false);
    FWrapped->hide();
    SetMatchCount({});

    if (isHidden()) {
        show();
        // The strip starts just outside the bar, above it or below it, and slides to zero.
        FSlide.setStartValue(BelongsOnTop() ? -height() : height());
        FSlide.start();
        // The editor is to have its new height before a match is scrolled into it.
        parentWidget()->layout()->activate();
    }
    // In an incremental search the focus stays in the editor, whose key map collects the text.
    if (!incremental)
        FocusControl(FTextBox);
}

void TSearchBar::Close() {
    if (isHidden())
        return;
    // Must come before hide, after which Qt would choose the next focus itself.
    if (ContainsFocus(this))
        FControl.setFocus();
    // Hidden before the search ends, so that calls coming back to Close, UpdateIncrSearchText or
    // SetSearchWrapIndicator return at once.
    hide();
    FControl.Searcher().EndIncremental();
    FTextBox->SetText({});
    RestoreFromCursor();
    if (std::string& text = EnvironmentOptions().SearchText; text.empty())
        text = FSavedText;
}

void TSearchBar::RestoreFromCursor() {
    // The exchange clears the flags, so the option is restored once and a later choice of the
    // user's is left alone.
    if (std::exchange(FSavedSearchFlags, {}).Has(sfFromCursor))
        EnvironmentOptions().SearchFromCursor.Set(true);
}

void TSearchBar::SetMatchCount(std::optional<int> count) {
    const TEnvironmentOptions& options = EnvironmentOptions();
    if (count)
        SetText(FMatches, count == 1 ? "1 match found" : Format("%d matches found", *count));
    // No count hides the label, whereas zero is shown as "0 matches found".
    FMatches->setVisible(count && options.ShowAllSearchMatches.Value() &&
                         (FIncremental || options.SearchGlobal.Value()));
    FitOptions();
}

void TSearchBar::SetSearchWrapIndicator(bool wrapped) {
    // The second test holds when the indicator is already in the wanted state: visible and
    // wrapped, or hidden and not wrapped.
    if (isHidden() || wrapped != FWrapped->isHidden())
        return;
    FWrapped->setVisible(wrapped);
    FitOptions();
}

void TSearchBar::UpdateIncrSearchText() {
    if (FIncremental && !isHidden())
        FTextBox->SetText(EnvironmentOptions().SearchText);
}

void TSearchBar::resizeEvent(QResizeEvent*) {
    FStrip->resize(size());
    // A quarter of the bar, but no less than the minimum: 800 gives 200, while 300 would give 75
    // and gets 100.
    FTextBox->setFixedWidth(std::max(width() / 4, NarrowestTextBox));
    FitOptions();
}

// Shares out the width left over by the parts that stay. With 300 left, five options of 80 each
// need 400, so the menu button appears; if it takes 27, 273 remain, three boxes fit and the other
// two go to the menu. Room only shrinks, so no box follows one that was moved.
void TSearchBar::FitOptions() {
    const auto widthOf = [](const QWidget* widget) { return widget->sizeHint().width() + Spacing; };
    int room = width() - StripMargins.left() - StripMargins.right() - FTextBox->minimumWidth() - Spacing;
    // isVisibleTo ignores whether the bar itself is shown yet, so the sum is also right before it
    // opens.
    for (const QWidget* widget : std::initializer_list<QWidget*>{FNavigation, FWrapped, FMatches, FCloseButton})
        room -= widget->isVisibleTo(this) ? widthOf(widget) : 0;
    int needed = 0;
    for (const TOption& option : FOptions)
        needed += widthOf(option.Box);

    const bool overflows = needed > room;
    FPopupButton->setVisible(overflows && !FIncremental);
    room -= overflows ? widthOf(FPopupButton) : 0;
    for (const TOption& option : FOptions) {
        room -= widthOf(option.Box);
        option.Box->setVisible(room >= 0 && !FIncremental);
        option.Item->setVisible(room < 0);
    }
}

void TSearchBar::FocusChanged(QWidget* focused) {
    if (isHidden())
        return;
    const bool inBox = focused == FTextBox;
    // Clicking into the box during an incremental search turns it into an ordinary one.
    if (inBox && FIncremental)
        Activate(false, {});
    // Hotkeys are marked while the text box has the focus, since that is where they are caught.
    for (const TOption& option : FOptions)
        SetText(option.Box, inBox ? option.Caption : StripHotkey(option.Caption));
}

// Returns the action instead of running it, because the text box asks twice for each key. Shift is
// tested before Ctrl, so Ctrl+Shift+Enter searches up.
std::function<void()> TSearchBar::ActionOf(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Escape)
        return [this] { Close(); };
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        const TDirection direction = key.modifiers() & Qt::ShiftModifier     ? TDirection::Up
                                     : key.modifiers() & Qt::ControlModifier ? TDirection::Restart
                                                                             : TDirection::Down;
        return [this, direction] { Search(direction); };
    }
    // The mnemonic of "&Case sensitive" is Alt+C. Clicking the box works even while it is hidden,
    // so options moved to the menu keep their keys.
    for (const TOption& option : FOptions)
        if (QKeySequence::mnemonic(option.Caption) == QKeySequence(key.keyCombination()))
            return [box = option.Box] { box->click(); };
    return {};
}

void TSearchBar::Search(TDirection direction) {
    if (!FControl.EkView())
        return;
    TEnvironmentOptions& options = EnvironmentOptions();
    options.SearchForward.Set(direction != TDirection::Up);
    // The focus stays where it is, so that Enter in the bar only ever searches again; Escape returns to the text.
    if (FIncremental)
        return SearchIncrementally(direction);
    DoSearch(FTextBox->Text(), direction);
    // The view is asked for again, as it may have gone during the search. Without a marked block
    // there is no selection left to search, so the scope returns to the whole text.
    if (FControl.EkView() && !BlockIsMarked(*FControl.EkView()))
        options.SearchGlobal.Set(true);
    // Comes before saving, so that the restored option is what gets stored.
    RestoreFromCursor();
    options.SearchOptions.SavePropValues();
}

// Restart runs the text from the edge of the file instead of the cursor; the other directions
// repeat from the present match.
void TSearchBar::SearchIncrementally(TDirection direction) {
    if (direction != TDirection::Restart)
        return FControl.Searcher().Repeat();
    const TEnvironmentOptions& options = EnvironmentOptions();
    if (options.SearchText.empty())
        return;
    ExecuteSearch(*FControl.EkView(), {(options.GetSearchFlags() | sfWholeFile) - sfFromCursor, options.SearchText});
    FControl.Searcher().ReportMatchCount();
    FControl.Refresh();
}

void TSearchBar::DoSearch(const std::string& text, TDirection direction) {
    if (text.empty())
        return;
    TEnvironmentOptions& options = EnvironmentOptions();
    FTextBox->UpdateHistory();
    TEdSearchRec search{
        .SearchFlags = options.GetSearchFlags(), .SearchText = text, .BriefRegEx = options.BRIEFRegEx.Value()};
    // Compares the previous text with the new one while replacing it. A first Enter on "foo"
    // follows the options; a second one continues from the cursor even with "Entire scope" ticked,
    // or it would find the same match again.
    const bool again = std::exchange(options.SearchText, text) == text;
    if (direction == TDirection::Restart)
        search.SearchFlags -= sfFromCursor;
    else if (again)
        search.SearchFlags |= sfFromCursor;
    FControl.Searcher().Find(search);
}

}  // namespace tavrin
