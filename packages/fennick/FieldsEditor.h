#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "plugin-api/DesignIntf.h"

/// The Fields Editor of a data set: the fields the form keeps for it (persistent fields, streamed inside the data
/// set and declared in the form's class), and the Add Fields dialog that makes them from what its command gives.
/// The data set opens its command for that; the rules live in TFieldsEditorModel, which the windows show.
namespace fennick {

/// The component name of a new field: the data set's name followed by the letters, digits and underscores of the
/// field's name, numbered from 1 when that is taken.
std::string FieldComponentName(std::string_view dataSetName, std::string_view fieldName,
                               const std::function<bool(std::string_view)>& taken);

class TFieldsEditorModel {
public:
    TFieldsEditorModel(Ref<IDesigner> designer, Ref<IDesignComponent> dataSet)
        : FDesigner(std::move(designer)), FDataSet(std::move(dataSet)) {}

    /// "component name=FieldName" of the fields the form keeps, in the data set's order.
    TStrings Persistent() const;
    /// The names of the fields the command gives that the form does not keep yet, in the command's order.
    TStrings Available() const;
    /// Makes a field of the form for each name, of the class the command gives it; answers the new components.
    /// Throws for a name the command does not give, leaving nothing half-made.
    std::vector<Ref<IDesignComponent>> Add(const TStrings& fieldNames);
    /// Deletes the field components of those names.
    void Delete(const TStrings& componentNames);

private:
    Ref<IDesigner> FDesigner;
    Ref<IDesignComponent> FDataSet;
};

/// The modal Fields Editor of the data set.
void ShowFieldsEditor(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& dataSet);

}  // namespace fennick
