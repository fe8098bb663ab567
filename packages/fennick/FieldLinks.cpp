/*
 * Pairs detail fields with master fields and turns the pairs into two lists separated by
 * semicolons. The model holds three lists, and a field is either free or part of a link: Add moves
 * a pair out of the free lists and Delete moves it back. The dialog keeps no state of its own; its
 * buttons change the model and then rebuild the lists from it. The property's Edit reads both
 * lists into a model, shows the dialog and writes both back after OK.
 */
#include "fennick/FieldLinks.h"

#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "base/Errors.h"
#include "base/StringList.h"
#include "fennick/SqlDesign.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace fennick {
namespace {

// Names are trimmed and empty ones skipped, so " A; ;B" gives A and B, and an empty text gives no
// names.
TStrings SplitLinks(std::string_view text) {
    TStrings names;
    std::string rest(text);
    while (true) {
        const auto semicolon = rest.find(';');
        // After the last semicolon the search gives npos, and substr then takes the whole rest, so
        // the last name needs no case of its own.
        if (auto name = Trim(rest.substr(0, semicolon)); !name.empty())
            names.push_back(std::move(name));
        if (semicolon == std::string::npos)
            return names;
        rest.erase(0, semicolon + 1);
    }
}

/// The names of the fields that a data set's command gives, as it answers "FieldDefs" (Name=class lines).
TStrings FieldNamesOf(const Ref<IPersistentObject>& dataSet) {
    TStrings names;
    // "ID=TIntegerField" gives "ID". A line without "=" is taken whole, as find then gives npos.
    for (const auto& line : Ask(dataSet, "FieldDefs"))
        names.push_back(line.substr(0, line.find('=')));
    return names;
}

class TFieldLinkForm : public TDialog {
public:
    explicit TFieldLinkForm(TFieldLinkModel& model) : TDialog("Field Link Designer"), FModel(model) {
        FDetailList = ListBox("DetailList");
        FMasterList = ListBox("MasterList");
        FJoinedList = ListBox("JoinedList");
        FAddButton = Button("AddButton", "&Add", [this] {
            if (FDetailList->currentItem() && FMasterList->currentItem())
                FModel.Add(FromQt(FDetailList->currentItem()->text()), FromQt(FMasterList->currentItem()->text()));
            // The lists are rebuilt from the model whether or not a link was made, which also
            // drops the selections.
            Fill();
        });
        FDeleteButton = Button("DeleteButton", "&Delete", [this] {
            // Fill adds the links in the model's order, so the row is the link's index. Without a
            // selection it is -1, which the model ignores.
            FModel.Delete(FJoinedList->currentRow());
            Fill();
        });
        FClearButton = Button("ClearButton", "&Clear", [this] {
            FModel.Clear();
            Fill();
        });
        // The signals are connected only after the three buttons exist, because Enable uses them
        // all.
        for (auto* list : {FDetailList, FMasterList})
            Connect(list, &QListWidget::currentRowChanged, this, [this] { Enable(); });
        Connect(FJoinedList, &QListWidget::currentRowChanged, this, [this] { Enable(); });
        SetBody(Column{Row{Column{"D&etail Fields", FDetailList}, Column{Stretch(), FAddButton, Stretch()},
                           Column{"&Master Fields", FMasterList}},
                       Row{Column{"&Joined Fields", FJoinedList}, Column{FDeleteButton, FClearButton, Stretch()}},
                       Buttons(Ok | Cancel)});
        resize(420, 360);
        Fill();
    }

private:
    void Fill() {
        FDetailList->clear();
        FMasterList->clear();
        FJoinedList->clear();
        for (const auto& name : FModel.DetailFields())
            FDetailList->addItem(ToQt(name));
        for (const auto& name : FModel.MasterFields())
            FMasterList->addItem(ToQt(name));
        for (const auto& link : FModel.Links())
            FJoinedList->addItem(ToQt(link.Detail + " -> " + link.Master));
        Enable();
    }
    void Enable() {
        FAddButton->setEnabled(FDetailList->currentItem() && FMasterList->currentItem());
        FDeleteButton->setEnabled(FJoinedList->currentRow() >= 0);
        FClearButton->setEnabled(FJoinedList->count() > 0);
    }

    TFieldLinkModel& FModel;
    QListWidget *FDetailList, *FMasterList, *FJoinedList;
    QPushButton *FAddButton, *FDeleteButton, *FClearButton;
};

}  // namespace

TFieldLinkModel::TFieldLinkModel(TStrings detailFields, TStrings masterFields, std::string_view detailLinks,
                                 std::string_view masterLinks)
    : FDetail(std::move(detailFields)), FMaster(std::move(masterFields)) {
    // The free lists must be in place before this, since Add takes the fields out of them.
    const auto details = SplitLinks(detailLinks), masters = SplitLinks(masterLinks);
    // Names are paired by position and a surplus on either side is left over: "A;B;C" with "X;Y"
    // links A to X and B to Y. A second pair that uses an already linked field is dropped, as Add
    // no longer finds it.
    for (size_t index = 0; index < std::min(details.size(), masters.size()); ++index)
        Add(details[index], masters[index]);
}

bool TFieldLinkModel::Add(std::string_view detail, std::string_view master) {
    const auto inDetail = std::ranges::find_if(FDetail, [&](const auto& each) { return SameText(each, detail); });
    const auto inMaster = std::ranges::find_if(FMaster, [&](const auto& each) { return SameText(each, master); });
    if (inDetail == FDetail.end() || inMaster == FMaster.end())
        return false;
    // The link keeps the spelling of the field lists and not that of the arguments. It must be
    // stored before the erasures, which invalidate the two iterators.
    FLinks.push_back({*inDetail, *inMaster});
    FDetail.erase(inDetail);
    FMaster.erase(inMaster);
    return true;
}

void TFieldLinkModel::Delete(int index) {
    if (index < 0 || index >= static_cast<int>(FLinks.size()))
        return;
    // The fields go to the end of the free lists and not to their former places.
    FDetail.push_back(FLinks[index].Detail);
    FMaster.push_back(FLinks[index].Master);
    FLinks.erase(FLinks.begin() + index);
}

void TFieldLinkModel::Clear() {
    // Deleting from the back moves no other links, and the fields come back in reverse order:
    // links 1, 2, 3 are freed as 3, 2, 1.
    while (!FLinks.empty())
        Delete(static_cast<int>(FLinks.size()) - 1);
}

// The names come in the order of the links, as in MasterResult, so equal positions in the two
// texts form a pair. Links A to X and B to Y give "A;B" here and "X;Y" there.
std::string TFieldLinkModel::DetailResult() const {
    TStrings names;
    for (const auto& link : FLinks)
        names.push_back(link.Detail);
    return Join(names, ";");
}

std::string TFieldLinkModel::MasterResult() const {
    TStrings names;
    for (const auto& link : FLinks)
        names.push_back(link.Master);
    return Join(names, ";");
}

bool EditFieldLinks(TFieldLinkModel& model) {
    TFieldLinkForm form(model);
    return form.Execute();
}

TPropertyAttributes TFieldLinkProperty::GetAttributes() {
    return TStringProperty::GetAttributes() | TPropertyAttribute::Dialog;
}

void TFieldLinkProperty::Edit() {
    TFieldLinkModel model(DetailFieldNames(), MasterFieldNames(), GetIndexFieldNames(),
                          GetEditValue().value_or(""));
    // On Cancel neither list is written; the edits were made in a local model that is simply
    // dropped.
    if (!EditFieldLinks(model))
        return;
    SetIndexFieldNames(model.DetailResult());
    SetValue(model.MasterResult());
}

void TSQLTableFieldLinkProperty::Edit() {
    // Both conditions are tested before the base class asks for any field names, so the user gets
    // a message that names the cause.
    if (GetComponent()->GetPropValue("SQLConnection").empty())
        throw Exception(SMissingConnection);
    if (GetComponent()->GetPropValue("MasterSource").empty())
        throw Exception("The table has no MasterSource to link its fields to");
    TFieldLinkProperty::Edit();
}

TStrings TSQLTableFieldLinkProperty::DetailFieldNames() { return FieldNamesOf(GetComponent()); }

TStrings TSQLTableFieldLinkProperty::MasterFieldNames() {
    // The path runs from the table's MasterSource to that source's DataSet. A missing component at
    // either step ends in the exception below, before the dialog opens.
    const auto source = GetDesigner()->FindComponent(GetComponent()->GetPropValue("MasterSource"));
    const auto master = source ? GetDesigner()->FindComponent(source->GetPropValue("DataSet")) : nullptr;
    if (!master)
        throw Exception("The master source of the table has no DataSet");
    return FieldNamesOf(master);
}

std::string TSQLTableFieldLinkProperty::GetIndexFieldNames() { return GetComponent()->GetPropValue("IndexFieldNames"); }

void TSQLTableFieldLinkProperty::SetIndexFieldNames(std::string_view value) {
    GetComponent()->SetPropValue("IndexFieldNames", value);
}

}  // namespace fennick
