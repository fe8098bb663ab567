/*
 * Lets the user pick and order field names in a modal dialog and turns the choice back into the
 * text of a field list. The EditFields overloads wrap their way of listing a table's fields in a
 * callback and hand it to RunFieldDialog, which builds a TFieldEditModel, runs TFieldEditForm on
 * it and writes the text back only when the dialog is accepted. The form keeps no lists of its
 * own: a button changes the model, and Moved then refills both list boxes from it. Positions
 * passed between form and model are model indexes, which differ from rows in the sorted source
 * list.
 */
#include "fennick/FldEdit.h"

#include <QListWidget>
#include <QToolButton>
#include <algorithm>

#include "base/StringList.h"
#include "fennick/SqlDesign.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace fennick {
namespace {

constexpr int FieldEditHelpContext = 6504;

// Compares without regard to case, so "name" in a stored list matches a table's "NAME".
bool Holds(const TStrings& list, const std::string& name) {
    return std::ranges::any_of(list, [&](const auto& each) { return SameText(each, name); });
}

/// Moves the entries at indexes, last to first, to the end of to; answers the first index, clamped.
int MoveEntries(TStrings& from, TStrings& to, std::vector<int> indexes) {
    // Sorted, so that the loop below can run from the highest index down, and unique, because a
    // repeated index would also move the entry that slid into the gap.
    std::ranges::sort(indexes);
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::erase_if(indexes, [&](int index) { return index < 0 || index >= static_cast<int>(from.size()); });
    if (indexes.empty())
        return from.empty() ? 0 : 0;
    const int first = indexes.front();
    // Erasing from the back keeps the smaller indexes valid. With from A, B, C, D and indexes 0
    // and 2, C moves first and then A: to ends in C, A, from is B, D, and the answer is 0.
    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index) {
        to.push_back(from[*index]);
        from.erase(from.begin() + *index);
    }
    // When the tail was moved, the first index may lie past the end: taking index 2 from A, B, C
    // leaves two entries, so the answer is 1, the new last one.
    return from.empty() ? 0 : std::min(first, static_cast<int>(from.size()) - 1);
}

// Holds the model by reference, so the model must outlive the form; RunFieldDialog declares it
// first for that reason.
class TFieldEditForm : public TDialog {
public:
    TFieldEditForm(TFieldEditModel& model) : TDialog("SortFields Editor", FieldEditHelpContext), FModel(model) {
        FSrcList = ListBox("SrcList");
        FDstList = ListBox("DstList");
        // Only the source list is sorted. The chosen list must show the model's order, since that
        // order is the result and MoveUp and MoveDown take its row as a model index.
        FSrcList->setSortingEnabled(true);
        for (auto* list : {FSrcList, FDstList})
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Selected reads the list box before Include changes the model, and Moved refills the box
        // afterwards with the index that Include answers.
        FIncludeBtn = Button("IncludeBtn", ">", [this] { Moved(FSrcList, FModel.Include(Selected(FSrcList))); });
        FIncAllBtn = Button("IncAllBtn", ">>", [this] {
            FModel.IncludeAll();
            Moved(FSrcList, 0);
        });
        FExcludeBtn = Button("ExcludeBtn", "<", [this] { Moved(FDstList, FModel.Exclude(Selected(FDstList))); });
        FExAllBtn = Button("ExAllBtn", "<<", [this] {
            FModel.ExcludeAll();
            Moved(FDstList, 0);
        });
        auto* up = Button("UpButton", "Up", [this] { Moved(FDstList, FModel.MoveUp(FDstList->currentRow())); });
        auto* down = Button("DownButton", "Down", [this] { Moved(FDstList, FModel.MoveDown(FDstList->currentRow())); });
        Connect(FSrcList, &QListWidget::itemDoubleClicked, this,
                [this] { Moved(FSrcList, FModel.Include(Selected(FSrcList))); });
        SetBody(Column{Row{Column{"&Available Fields:", FSrcList},
                           Column{Stretch(), FIncludeBtn, FIncAllBtn, FExcludeBtn, FExAllBtn, Stretch()},
                           Column{"Order &by Fields:", FDstList}, Column{Stretch(), up, down, Stretch()}},
                       Buttons(Ok | Cancel | Help)});
        resize(345, 274);
        // Comes last because Fill enables and disables the four buttons, which must exist by then.
        Fill();
    }

private:
    /// The model's indexes of the selected entries: the source list shows its entries sorted.
    std::vector<int> Selected(QListWidget* list) const {
        // Rows are matched to model entries by their exact text. With the source C, A, B the box
        // shows A, B, C, and selecting its first row gives index 1.
        const auto& entries = list == FSrcList ? FModel.Source() : FModel.Chosen();
        std::vector<int> rows;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->isSelected())
                if (const auto found = std::ranges::find(entries, FromQt(list->item(row)->text())); found != entries.end())
                    rows.push_back(static_cast<int>(found - entries.begin()));
        return rows;
    }

    // Shows the model again after a change and selects the entry at the model index select. An
    // index out of range, such as the -1 that MoveUp hands back when no row is current, selects
    // nothing.
    void Moved(QListWidget* list, int select) {
        Fill();
        list->setFocus();
        if (list->count() > 0) {
            list->clearSelection();
            // The index is turned into a text and searched for, as its row in the sorted source
            // list may be another.
            const auto& entries = list == FSrcList ? FModel.Source() : FModel.Chosen();
            if (select >= 0 && select < static_cast<int>(entries.size()))
                if (auto found = list->findItems(ToQt(entries[select]), Qt::MatchExactly); !found.isEmpty()) {
                    list->setCurrentItem(found.front());
                    found.front()->setSelected(true);
                }
        }
    }

    // Rebuilds both boxes from the model, which discards their selection; Moved sets a new one.
    void Fill() {
        FSrcList->clear();
        FDstList->clear();
        for (const auto& name : FModel.Source())
            FSrcList->addItem(ToQt(name));
        for (const auto& name : FModel.Chosen())
            FDstList->addItem(ToQt(name));
        FIncludeBtn->setEnabled(FSrcList->count() > 0);
        FIncAllBtn->setEnabled(FSrcList->count() > 0);
        FExcludeBtn->setEnabled(FDstList->count() > 0);
        FExAllBtn->setEnabled(FDstList->count() > 0);
    }

    TFieldEditModel& FModel;
    QListWidget* FSrcList;
    QListWidget* FDstList;
    QPushButton *FIncludeBtn, *FIncAllBtn, *FExcludeBtn, *FExAllBtn;
};

// Answers false on Cancel and leaves fieldNames as it was, since the dialog changes just the
// model.
bool RunFieldDialog(std::string& fieldNames, const std::function<void(TStrings&)>& list, std::string_view quoteChar) {
    TStrings available;
    try {
        list(available);
    } catch (...) {
        available.clear();  // A table that cannot be listed offers no fields.
    }
    TFieldEditModel model(fieldNames, std::move(available), std::string(quoteChar));
    TFieldEditForm form(model);
    if (!form.Execute())
        return false;
    fieldNames = model.Result();
    return true;
}

}  // namespace

// Chosen names keep the order and spelling of fieldNames. With ID, NAME, CITY available and "name,
// id, zip, ID" given, the chosen are name, id: zip is unknown and the second ID a repeat. CITY
// stays in the source.
TFieldEditModel::TFieldEditModel(std::string_view fieldNames, TStrings available, std::string quoteChar)
    : FSource(std::move(available)), FQuoteChar(std::move(quoteChar)) {
    for (auto& name : ParseFieldNames(fieldNames, FQuoteChar))
        if (Holds(FSource, name) && !Holds(FChosen, name))
            FChosen.push_back(std::move(name));
    // Runs after the loop, which still needs the full source to recognise names.
    std::erase_if(FSource, [&](const auto& name) { return Holds(FChosen, name); });
}

int TFieldEditModel::Include(const std::vector<int>& indexes) { return MoveEntries(FSource, FChosen, indexes); }
int TFieldEditModel::Exclude(const std::vector<int>& indexes) { return MoveEntries(FChosen, FSource, indexes); }

void TFieldEditModel::IncludeAll() {
    FChosen.insert(FChosen.end(), FSource.begin(), FSource.end());
    FSource.clear();
}

void TFieldEditModel::ExcludeAll() {
    FSource.insert(FSource.end(), FChosen.begin(), FChosen.end());
    FChosen.clear();
}

// The first entry, or an index out of range, is answered unchanged and nothing is swapped.
int TFieldEditModel::MoveUp(int index) {
    if (index <= 0 || index >= static_cast<int>(FChosen.size()))
        return index;
    std::swap(FChosen[index], FChosen[index - 1]);
    return index - 1;
}

int TFieldEditModel::MoveDown(int index) {
    if (index < 0 || index + 1 >= static_cast<int>(FChosen.size()))
        return index;
    std::swap(FChosen[index], FChosen[index + 1]);
    return index + 1;
}

std::string TFieldEditModel::Result() const { return FormatFieldNames(FChosen, FQuoteChar); }

bool EditFields(std::string& fieldNames, std::string_view tableName, const TGetFieldNamesProc& getFieldNames,
                std::string_view quoteChar) {
    // The callback takes a std::string, so the name is copied once here; the lambda refers to the
    // copy while the modal dialog runs.
    const std::string table(tableName);
    return RunFieldDialog(fieldNames, [&](TStrings& list) { getFieldNames(table, list); }, quoteChar);
}

bool EditFields(TStrings& strings, std::string_view tableName, const TGetFieldNamesProc& getFieldNames,
                std::string_view quoteChar) {
    // The line breaks go into the text that the string overload parses. On Cancel the strings stay
    // untouched.
    std::string text = Join(strings, "\n");
    if (!EditFields(text, tableName, getFieldNames, quoteChar))
        return false;
    strings = SplitLines(text);
    return true;
}

bool EditFields(std::string& fieldNames, std::string_view tableName,
                const TGetFieldNamesForSchemaProc& getFieldNamesForSchema, std::string_view schemaName,
                std::string_view quoteChar) {
    const std::string table(tableName), schema(schemaName);
    return RunFieldDialog(fieldNames, [&](TStrings& list) { getFieldNamesForSchema(table, schema, list); },
                          quoteChar);
}

}  // namespace fennick
