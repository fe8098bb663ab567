#pragma once

#include <QVariantAnimation>
#include <optional>

#include "tavrin/editor-core/options/EditorTypes.h"
#include "ui/Forms.h"

class QToolButton;

inline namespace kiriv {
class TBooleanPropField;
class THistoryPropComboBox;
}  // namespace kiriv

inline namespace tessel {
class TMenu;
}

namespace tavrin {

class TCustomEditControl;

/// The strip above or below the editor. In find mode the user types into it; in incremental mode it only shows what is
/// typed into the editor. Options that do not fit its width go into a menu.
class TSearchBar : public TFrame {
public:
    explicit TSearchBar(TCustomEditControl& control);

    /// Whether the settings want it above the editor.
    static bool BelongsOnTop();

    /// The sfFromCursor of `savedFlags` goes back into the options once the first search is done.
    void Activate(bool incremental, qvreditu::TEdSearchFlags savedFlags);
    void Close();
    void SetMatchCount(std::optional<int> count);
    void SetSearchWrapIndicator(bool wrapped);
    void UpdateIncrSearchText();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class TTextBox;
    enum class TDirection { Down, Up, Restart };

    struct TOption {
        const char* Caption;
        QCheckBox* Box;
        QAction* Item;
    };

    void BuildStrip();
    QCheckBox* AddOption(std::string_view boxName, std::string_view itemName, const char* caption,
                         TBooleanPropField& field, bool valueWhenTicked);
    void FitOptions();
    void FocusChanged(QWidget* focused);
    /// What the key does in the text box, if it is the bar's.
    std::function<void()> ActionOf(const QKeyEvent& key);
    void Search(TDirection direction);
    void SearchIncrementally(TDirection direction);
    void DoSearch(const std::string& text, TDirection direction);
    void RestoreFromCursor();

    TCustomEditControl& FControl;
    /// Holds all the controls, and slides.
    QWidget* FStrip = nullptr;
    QVariantAnimation FSlide;
    THistoryPropComboBox* FTextBox = nullptr;
    QWidget *FNavigation = nullptr, *FWrapped = nullptr;
    QLabel* FMatches = nullptr;
    QToolButton *FPopupButton = nullptr, *FCloseButton = nullptr;
    TMenu* FPopupMenu = nullptr;
    std::vector<TOption> FOptions;

    bool FIncremental = false;
    qvreditu::TEdSearchFlags FSavedSearchFlags;
    /// That of the search before, which stays if the bar closes without a new one.
    std::string FSavedText;
};

}  // namespace tavrin
