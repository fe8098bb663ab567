/*
 * Presents the property rows of a node's wrapper to the inspector as an object whose properties
 * are all strings. InspectorObjectOf tries the wrapper types in turn and puts the rows of the
 * first that fits into a TContainerObject. That object answers reads and writes by finding the row
 * by name and calling the functions the row carries.
 */
#include "tavrin/project-manager/window/ContainerSelection.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "form-designer/properties/PropEdits.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/project-manager/disk/FileSysContainers.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/projects/files/FileEntryWrappers.h"

namespace tavrin {

namespace {

/// The wrapper stays alive as long as its rows are shown, for they call it.
class TContainerObject : public IPersistentObject, public IPropertyValueList {
public:
    TContainerObject(Ref<TObject> wrapper, std::string className, std::vector<TFileEntryProperty> rows)
        : FWrapper(std::move(wrapper)), FClassName(std::move(className)), FRows(std::move(rows)) {
        // The parameter has been moved from by now, so the loop reads the member. A row without a
        // Set function is described as read-only, the same test by which SetPropValue refuses a
        // write.
        for (const auto& row : FRows)
            FDescriptions.push_back(
                {.Name = row.Name, .Kind = TPropertyKind::String, .TypeName = "string", .ReadOnly = !row.Set});
    }

    std::string GetClassName() override { return FClassName; }
    std::string GetNamePath() override { return FClassName; }
    const std::vector<TPropertyDescription>& GetProperties() override { return FDescriptions; }
    std::string GetPropValue(std::string_view path) override { return Row(path).Get(); }
    void SetPropValue(std::string_view path, std::string_view value) override {
        const auto& row = Row(path);
        if (!row.Set)
            throw Exception(Format("%s cannot be changed", row.Name));
        row.Set(value);
    }
    TStrings GetPropValues(std::string_view path) override {
        const auto& row = Row(path);
        return row.Values ? row.Values() : TStrings{};
    }

private:
    // The first row whose name matches, ignoring case, is taken. The reference points into FRows,
    // which must therefore stay unchanged after construction. An unknown name throws rather than
    // reading as empty text.
    const TFileEntryProperty& Row(std::string_view path) const {
        for (const auto& row : FRows)
            if (SameText(row.Name, path))
                return row;
        throw Exception(Format("%s has no property %s", FClassName, path));
    }

    Ref<TObject> FWrapper;
    std::string FClassName;
    std::vector<TFileEntryProperty> FRows;
    std::vector<TPropertyDescription> FDescriptions;
};

}  // namespace

Ref<IPersistentObject> InspectorObjectOf(const Ref<TObject>& containerSelection) {
    // A null selection fails each of the casts and ends at the null return, like a wrapper of
    // another type.
    if (auto* entry = dynamic_cast<TUsesEntryWrapper*>(containerSelection.Get()))
        return New<TContainerObject>(containerSelection, "TUsesEntryWrapper", entry->Properties());
    if (auto* entry = dynamic_cast<TCustomFileEntryWrapper*>(containerSelection.Get()))
        return New<TContainerObject>(containerSelection, "TCustomFileEntryWrapper", entry->Properties());
    if (auto* project = dynamic_cast<TProjectContainerSelection*>(containerSelection.Get()))
        return New<TContainerObject>(containerSelection, "TProjectContainerSelection", project->Properties());
    if (auto* file = dynamic_cast<TFileSysContainerWrapper*>(containerSelection.Get()))
        return New<TContainerObject>(containerSelection, "TFileSysContainerWrapper", file->Properties());
    return nullptr;
}

}  // namespace tavrin
