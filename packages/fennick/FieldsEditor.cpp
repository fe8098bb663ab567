/*
 * Lists, creates and deletes the field components that a data set keeps on the form. The model
 * stores no list itself: it asks the data set for its "PersistentFields" and "FieldDefs" each time
 * and makes changes through the designer. The editor dialog shows the kept fields and opens a
 * second dialog that offers the remaining ones. Both dialogs share one model, and the editor
 * refills its list after each change.
 */
#include "fennick/FieldsEditor.h"

#include <QListWidget>
#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/StringList.h"
#include "fennick/SqlDesign.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace fennick {

// Only ASCII letters, digits and underscores of the field name are kept: "Orders" and "Ship-To"
// give "OrdersShipTo", or "OrdersShipTo1" if that is taken. The taken function must refuse some
// number in the end, or the loop never stops.
std::string FieldComponentName(std::string_view dataSetName, std::string_view fieldName,
                               const std::function<bool(std::string_view)>& taken) {
    std::string base(dataSetName);
    for (const char c : fieldName)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            base += c;
    if (!taken(base))
        return base;
    for (int number = 1;; ++number)
        if (auto name = Format("%s%d", base, number); !taken(name))
            return name;
}

TStrings TFieldsEditorModel::Persistent() const { return Ask(FDataSet, "PersistentFields"); }

TStrings TFieldsEditorModel::Available() const {
    TStrings kept;
    // The field name follows the "=". Without one, find gives npos, adding 1 wraps to 0, and the
    // whole line is kept.
    for (const auto& line : Persistent())
        kept.emplace_back(line.substr(line.find('=') + 1));
    TStrings available;
    // The result keeps the order in which the command gives its fields.
    for (const auto& line : Ask(FDataSet, "FieldDefs"))
        if (std::string name(NameOf(line)); std::ranges::none_of(kept, [&](const auto& each) { return SameText(each, name); }))
            available.push_back(std::move(name));
    return available;
}

std::vector<Ref<IDesignComponent>> TFieldsEditorModel::Add(const TStrings& fieldNames) {
    // The definitions are asked for once and serve the whole batch.
    const auto defs = Ask(FDataSet, "FieldDefs");
    std::vector<Ref<IDesignComponent>> made;
    for (const auto& fieldName : fieldNames) {
        const auto def = std::ranges::find_if(defs, [&](const auto& line) { return SameText(NameOf(line), fieldName); });
        if (def == defs.end())
            throw Exception(Format("%s gives no field %s", FDataSet->GetName(), fieldName));
        // The text after "=" is the class to create, so "ShipTo=TStringField" makes a
        // TStringField.
        const std::string className = def->substr(def->find('=') + 1);
        auto field = FDesigner->CreateComponent(className, nullptr, std::nullopt);
        if (!field)
            throw EInvalidOperation(Format("No %s could be made", className));
        // The try covers only the field now being made; those already adopted from the same batch
        // stay.
        try {
            const std::string name = FieldComponentName(FDataSet->GetName(), fieldName, [this](std::string_view each) {
                return static_cast<bool>(FDesigner->FindComponent(each));
            });
            // The component gets its name first, because AdoptField refers to it by that name.
            field->SetPropValue("Name", name);
            Ask(FDataSet, "AdoptField", {name, fieldName});
        } catch (...) {
            // A half-made field does not stay on the form.
            FDesigner->SetSelection({field});
            FDesigner->EditAction(TEditAction::Delete);
            throw;
        }
        made.push_back(field);
    }
    if (!made.empty())
        FDesigner->Modified();
    return made;
}

void TFieldsEditorModel::Delete(const TStrings& componentNames) {
    TDesignSelection doomed;
    for (const auto& name : componentNames)
        if (auto field = FDesigner->FindComponent(name))
            doomed.push_back(field);
    // Names without a component were skipped above. If none is left, the designer's selection
    // stays as it was.
    if (doomed.empty())
        return;
    // The Delete action works on the selection, so the fields have to be selected first.
    FDesigner->SetSelection(doomed);
    FDesigner->EditAction(TEditAction::Delete);
}

namespace {

/// The fields the command gives that the form does not keep yet, all chosen at first.
class TAddFieldsForm : public TDialog {
public:
    TAddFieldsForm(TFieldsEditorModel& model) : TDialog("Add Fields") {
        auto* list = ListBox("AvailableList", model.Available());
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->selectAll();
        SetBody(Column{"Available fields:", list, Buttons(Ok | Cancel)});
        // The fields are made when the dialog is accepted, in list order and not in the order of
        // clicking. The captured model belongs to the caller and outlives this modal dialog.
        OnAccept([&model, list] {
            TStrings chosen;
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->isSelected())
                    chosen.push_back(FromQt(list->item(row)->text()));
            model.Add(chosen);
        });
    }
};

class TFieldsEditorForm : public TDialog {
public:
    TFieldsEditorForm(TFieldsEditorModel& model, std::string_view dataSetName)
        : TDialog(Format("Fields of %s", dataSetName)), FModel(model) {
        FList = ListBox("FieldList");
        FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        auto* add = Button("AddFieldsButton", "&Add Fields...", [this] {
            // The form is a temporary that lasts until Execute returns. The list is filled again
            // even after Cancel, which then changes nothing.
            TAddFieldsForm(FModel).Execute();
            Fill();
        });
        auto* remove = Button("DeleteButton", "&Delete", [this] {
            TStrings chosen;
            // The visible text is the field's name, but the model deletes by component name, so
            // that is read from the item's data.
            for (auto* item : FList->selectedItems())
                chosen.push_back(FromQt(item->data(Qt::UserRole).toString()));
            FModel.Delete(chosen);
            Fill();
        });
        SetBody(Column{Row{FList, Column{add, remove, Stretch()}}, Buttons(Ok)});
        Fill();
    }

private:
    void Fill() {
        FList->clear();
        for (const auto& line : FModel.Persistent()) {
            const std::string name(NameOf(line));
            // For "OrdersShipTo=Ship-To" the row shows "Ship-To" and carries "OrdersShipTo" as its
            // data.
            auto* item = new QListWidgetItem(ToQt(line.substr(line.find('=') + 1)), FList);
            item->setData(Qt::UserRole, ToQt(name));
        }
    }

    TFieldsEditorModel& FModel;
    QListWidget* FList;
};

}  // namespace

void ShowFieldsEditor(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& dataSet) {
    // The model must outlive the form, which keeps only a reference to it. Additions and deletions
    // reach the designer at once, so closing the editor has nothing left to apply.
    TFieldsEditorModel model(designer, dataSet);
    TFieldsEditorForm(model, dataSet->GetName()).Execute();
}

}  // namespace fennick
