#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "form-designer/properties/PropKinds.h"

/// The master-field link editor ("Field Link Designer"): it pairs fields of a detail data set with fields of its
/// master, and writes them as the detail's two ";" separated lists (its own fields, the master's). The rules live
/// in TFieldLinkModel, which the dialog shows.
namespace fennick {

class TFieldLinkModel {
public:
    struct TLink {
        std::string Detail, Master;
    };
    /// The links are read from the two lists, paired in order; a pair naming a field either side lacks is dropped.
    TFieldLinkModel(TStrings detailFields, TStrings masterFields, std::string_view detailLinks,
                    std::string_view masterLinks);

    /// The fields not linked yet.
    const TStrings& DetailFields() const { return FDetail; }
    const TStrings& MasterFields() const { return FMaster; }
    const std::vector<TLink>& Links() const { return FLinks; }
    /// Links the two fields, which leave the lists; false when either is not there.
    bool Add(std::string_view detail, std::string_view master);
    /// The link goes back to the lists.
    void Delete(int index);
    void Clear();
    /// The lists that the detail keeps: its own fields, the master's.
    std::string DetailResult() const;
    std::string MasterResult() const;

private:
    TStrings FDetail, FMaster;
    std::vector<TLink> FLinks;
};

/// Shows the dialog; true on OK.
bool EditFieldLinks(TFieldLinkModel& model);

/// A detail's master fields, edited in the link editor. A descendant says where the two sides' fields and the
/// detail's own list come from.
class TFieldLinkProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;

protected:
    virtual TStrings DetailFieldNames() = 0;
    virtual TStrings MasterFieldNames() = 0;
    virtual std::string GetIndexFieldNames() = 0;
    virtual void SetIndexFieldNames(std::string_view value) = 0;
};

/// MasterFields of a table: the detail's fields are IndexFieldNames, each side's fields those its command gives.
class TSQLTableFieldLinkProperty : public TFieldLinkProperty {
public:
    using TFieldLinkProperty::TFieldLinkProperty;
    void Edit() override;

protected:
    TStrings DetailFieldNames() override;
    TStrings MasterFieldNames() override;
    std::string GetIndexFieldNames() override;
    void SetIndexFieldNames(std::string_view value) override;
};

}  // namespace fennick
