#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "controls/PropertySheets.h"
#include "pellory/PelloryFrame.h"

class QListWidget;
class QPushButton;
class QTreeWidget;

/// "Component Toolbar" of the environment options: the toolbar's pages, their order and the components on each.
/// OK writes the mapping that the toolbar reads. Main thread only.
namespace pellory {

inline constexpr char sAllPages[] = "[All]";
inline constexpr char sComponentToolbarCaption[] = "Component Toolbar";
inline constexpr char sNewPagePrompt[] = "New component palette name:";

/// The pages and their components while the user edits them; the frame's tabs until OK.
class TComponentToolbarPages {
public:
    /// Lists every component the palette has, whether or not the designer could take it now.
    void InitData(TComponentToolbarFrame& frame);

    const std::vector<TToolbarTab>& Tabs() const { return FTabs; }
    const TPalItemList& AllItems() const { return FAllItems; }
    bool Modified() const { return FModified; }

    /// Answers the page's index: a new page at the end, or the one of that name; -1 for a blank name.
    int AddPage(const std::string& name);
    /// Only an empty page can go.
    bool DeletePage(int index);
    /// A blank name, or that of another page, changes nothing.
    bool RenamePage(int index, const std::string& name);
    void MovePage(int from, int to);
    void MoveComponent(int page, int from, int to);
    /// From no page (-1, the list of all) the component is copied to the target; from a page it moves there, or
    /// off its page when the target is -1. A page that holds it already does not get it twice.
    /// The item is taken by value: it may be an element of the page it leaves.
    void MoveComponentToPage(int fromPage, Ref<IOTAComponentPaletteItem> item, int toPage);

private:
    std::vector<TToolbarTab> FTabs;
    TPalItemList FAllItems;
    bool FModified = false;
};

class TComponentToolbarPropertySheet : public TPropertySheet {
public:
    /// Works on the toolbar's one frame unless given another.
    explicit TComponentToolbarPropertySheet(TComponentToolbarFrame* frame = nullptr);

    TComponentToolbarPages& Pages() { return FPages; }
    /// The list of the chosen entry: 0 is "[All]".
    int ChosenPage() const;
    void PopulatePageListBox();
    void TabChanged();

    QListWidget* const ListBoxPages;
    QTreeWidget* const ListViewComponents;
    QPushButton* const ButtonAddPage;
    QPushButton* const ButtonDeletePage;
    QPushButton* const ButtonRenamePage;
    QPushButton* const ButtonMoveUp;
    QPushButton* const ButtonMoveDown;
    QPushButton* const ButtonReset;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddPageClick();
    void DeletePageClick();
    void RenamePageClick();
    void MoveUpClick();
    void MoveDownClick();
    void ResetClick();
    void UpdateActions();
    void Closed(bool accepted);
    void ChoosePage(int page);

    TComponentToolbarFrame* Frame() const;

    QPointer<TComponentToolbarFrame> FFrame;
    TComponentToolbarPages FPages;
    /// What the move buttons move: pages while the pages list had the focus last, else components.
    bool FMovePages = true;
    bool FPageShown = false;
};

void RegisterComponentToolbarOptions();
void UnregisterComponentToolbarOptions();

}  // namespace pellory
