/*
 * Shows a property row whose editor class lives in the design library, turning the row's questions
 * and changes into text requests. Questions go through Ask to AskLibrary, about one object at a
 * time; changes go through Change to the designed component, which takes them as ChangeInLibrary.
 * Both share the format that Request builds. The attributes are asked for once and kept, while
 * values are asked for afresh each time they are needed.
 */
#include "form-designer/properties/PropLibrary.h"

#include <optional>

#include "base/Errors.h"
#include "base/Format.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"

inline namespace dravel {

namespace {

/// Asks the design library in use; throws when none is.
std::string AskLibrary(std::string_view request) {
    auto* environment = designer::InstalledDesignEnvironment();
    if (!environment || !environment->Ready())
        throw EInvalidOperation("The design library that holds the package's code is not loaded");
    return environment->Runtime().Library().Request(request);
}

TStrings Lines(std::string_view text) {
    TStrings lines = SplitLines(text);
    // Only empty lines at the end go: "Red", "", "Blue", "" becomes "Red", "", "Blue", so a list
    // of values keeps its inner blanks but does not end in one.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

class TLibraryPropertyRow : public TPropertyEditor {
public:
    TLibraryPropertyRow(const TPropertyEditorSite& site, TStrings references, std::string editorClass)
        : TPropertyEditor(site.Designer, site.Objects, site.Path, site.Description),
          FReferences(std::move(references)),
          FEditorClass(std::move(editorClass)) {}

    // Asked once, about the first object, and kept for the row's life. The same answer also fills
    // FMultiSelect.
    TPropertyAttributes GetAttributes() override {
        if (!FAttributes) {
            FAttributes.emplace();
            FMultiSelect = false;
            for (const auto& name : SplitList(Ask("Attributes", 0), ',')) {
                static const std::pair<const char*, TPropertyAttribute> known[] = {
                    {"ValueList", TPropertyAttribute::ValueList},
                    {"SortList", TPropertyAttribute::SortList},
                    {"Dialog", TPropertyAttribute::Dialog},
                    {"ReadOnly", TPropertyAttribute::ReadOnly},
                    {"DisplayReadOnly", TPropertyAttribute::DisplayReadOnly},
                };
                for (const auto& [text, attribute] : known)
                    if (name == text)
                        FAttributes->Set(attribute);
                // MultiSelect has no entry in the table above, so it is kept as a flag:
                // "ValueList,MultiSelect" sets one attribute and the flag. Names that match
                // neither are passed over.
                FMultiSelect = FMultiSelect || name == "MultiSelect";
            }
        }
        return *FAttributes;
    }
    bool AllowsMultiSelect() override {
        // Called for its side effect: FMultiSelect stays false until the attributes have been
        // read.
        GetAttributes();
        return FMultiSelect;
    }
    std::optional<std::string> GetEditValue() override {
        std::optional<std::string> common;
        for (size_t index = 0; index < FReferences.size(); ++index) {
            std::string value = Ask("Value", index);
            // Objects holding "10" and "12" have no common value, and the first difference ends
            // the questions to the library.
            if (common && *common != value)
                return std::nullopt;
            common = std::move(value);
        }
        return common;
    }
    void SetValue(std::string_view value) override {
        if (GetAttributes().Has(TPropertyAttribute::DisplayReadOnly))
            throw Exception(Format("%s cannot be changed", GetName()));
        // The editor sets the value of every object, as one change of the designer, which can be undone; one that it
        // refuses leaves the ones before it changed.
        Change("SetValue", Join(FReferences, ","), value);
    }
    TStrings GetValues() override { return Lines(Ask("Values", 0)); }
    void Edit() override { Change("Edit", FReferences.front()); }

private:
    // Six parts, one to a line: the fixed heading, the operation, the editor class, the references
    // joined by commas, the property's path and the value, which is empty for a question.
    std::string Request(std::string_view operation, std::string_view references, std::string_view value) const {
        return Concat(
            {"PropertyEditor\n", operation, "\n", FEditorClass, "\n", references, "\n", GetPath(), "\n", value});
    }
    std::string Ask(std::string_view operation, size_t index) const {
        return AskLibrary(Request(operation, FReferences[index], {}));
    }
    void Change(std::string_view operation, std::string_view references, std::string_view value = {}) const {
        // The first component carries the request, even when the references in it name several
        // objects.
        const auto component = Supports<IDesignComponent>(GetComponent());
        if (!component)
            throw EInvalidOperation(Format("%s is no designed component", FReferences.front()));
        component->ChangeInLibrary(Request(operation, references, value));
    }

    TStrings FReferences;
    std::string FEditorClass;
    std::optional<TPropertyAttributes> FAttributes;
    bool FMultiSelect = false;
};

}  // namespace

Ref<IProperty> NewLibraryPropertyEditor(const TPropertyEditorSite& site, TStrings references, std::string editorClass) {
    return New<TLibraryPropertyRow>(site, std::move(references), std::move(editorClass));
}

}  // namespace dravel
