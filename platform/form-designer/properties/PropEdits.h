#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/FlagSet.h"
#include "controls/Property.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/PropInsp.h"

/// The property editors: the rows that the Object Inspector shows of the selected objects. An editor stands for one
/// property, by dotted path, of every selected object at once; what it reads and writes is the text the form file
/// holds. A value that differs among the objects reads as none.
inline namespace dravel {

using TPropertyKinds = TFlagSet<TPropertyKind>;
inline constexpr TPropertyKinds AllPropertyKinds = TPropertyKinds::FromBits((1u << 11) - 1);

/// The kind of what a row edits; rows that stand for no property (a category) have none.
struct IPropertyKind : virtual IInterface {
    virtual TPropertyKind GetKind() = 0;
};

/// A row that refers to a component.
struct IReferenceProperty : virtual IInterface {
    /// Null while the reference is empty, or differs among the selected objects.
    virtual Ref<IDesignComponent> GetComponentReference() = 0;
};

/// An object that offers a list of values for some of its text properties, which may still be typed over.
struct IPropertyValueList : virtual IInterface {
    /// Empty for a property without one.
    virtual TStrings GetPropValues(std::string_view path) = 0;
};

/// A row whose children are asked for anew each time: the referenced component or the value may have changed.
struct IPropertyRefresh : virtual IInterface {
    virtual void Refresh() = 0;
};

/// The dialogs that the editors open: the Qt dialogs, unless another package offers its own.
struct TPropertyDialogs {
    struct TFontChoice {
        std::string Name;
        int Size = 0;
        bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
        bool operator==(const TFontChoice&) const = default;
    };
    /// Each answers nothing when the user cancels.
    std::function<std::optional<TColor>(TColor current, std::string_view title)> PickColor;
    std::function<std::optional<TFontChoice>(const TFontChoice& current, std::string_view title)> PickFont;
    std::function<std::optional<std::string>(std::string_view text, std::string_view title)> EditLines;
    /// The image file to load, or empty to clear the picture.
    std::function<std::optional<std::string>(bool hasPicture, std::string_view title)> PickPicture;
};
/// Dialogs in the place of the Qt ones, offered as `Service<IPropertyDialogs>()`.
struct IPropertyDialogs : virtual IInterface {
    virtual TPropertyDialogs GetPropertyDialogs() = 0;
};
/// Those offered, else the Qt dialogs; asked as each editor opens one.
TPropertyDialogs PropertyDialogs();

class TPropertyEditor : public IProperty, public IPropertyKind, public IPropertyTypeName, public IPropertyRevert {
public:
    /// The path of a nested property ("Font.Size") names the property of each object; the description is its own.
    TPropertyEditor(Ref<IDesigner> designer, TPersistentList objects, std::string path,
                    TPropertyDescription description);

    const std::string& GetPath() const { return FPath; }
    const TPropertyDescription& PropDescription() const { return FDescription; }
    const TPersistentList& GetObjects() const { return FObjects; }
    const Ref<IDesigner>& GetDesigner() const { return FDesigner; }
    /// The object the editor was made for first.
    Ref<IPersistentObject> GetComponent(size_t index = 0) const;
    TPropertyKind GetKind() override { return FDescription.Kind; }
    /// Whether the editor makes sense for several objects at once.
    virtual bool AllowsMultiSelect() { return true; }
    /// Whether its children are to be asked for anew each time it expands.
    virtual bool HasVolatileSubProperties() { return false; }

    std::string GetName() override { return FDescription.Name; }
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    void SetValue(std::string_view value) override;
    /// Default, drawn plain, unless the form file holds the property for each of the objects; where the designer
    /// cannot tell, while HoldsDefault says so.
    bool GetIsDefault() override;
    /// The property's type as its class declares it.
    std::string GetDescription() override;
    std::string GetPropTypeName() override { return FDescription.TypeName; }
    /// Whether one of the objects comes from an ancestor form, whose value it can take back.
    bool CanRevert() override;
    void Revert() override;

protected:
    /// The text to store for what was typed. Throws, naming the property, when it is no valid value.
    virtual std::string Normalize(std::string_view value) { return std::string(value); }
    /// Whether the value of the objects is what a form file leaves out, told from their values alone.
    virtual bool HoldsDefault();
    /// Stores the text in every object, then tells the designer.
    void SetText(std::string_view text);
    std::string GetText(size_t index) const { return FObjects[index]->GetPropValue(FPath); }
    /// The value of every object, or nothing when they differ.
    std::optional<std::string> CommonText() const;
    [[noreturn]] void Refuse(std::string_view value, std::string_view what) const;
    void Modified();
    /// Stores the value that follows the current one among GetValues, the first after the last, or after none that
    /// is among them; what a double click on a value of a list does.
    void StepToNextValue();

private:
    Ref<IDesigner> FDesigner;
    TPersistentList FObjects;
    std::string FPath;
    TPropertyDescription FDescription;
};

/// Makes the editor that fits the property: by its type first (TColor, TFont, TStrings, a collection, a picture),
/// then by its kind.
Ref<TPropertyEditor> CreatePropertyEditor(const Ref<IDesigner>& designer, const TPersistentList& objects,
                                          std::string path, const TPropertyDescription& description);

using TGetPropProc = std::function<void(const Ref<IProperty>&)>;
/// Answers false for a property that is to be left out.
using TPropertyEditorFilter = std::function<bool(const Ref<IProperty>&)>;

/// Editors for the properties below basePath of the same objects.
void AddPropertyEditors(const Ref<IDesigner>& designer, const TPersistentList& objects, std::string_view basePath,
                        const std::vector<TPropertyDescription>& properties, TPropertyKinds kinds,
                        const TGetPropProc& proc, const TPropertyEditorFilter& filter = {});

/// The same rows as a list, after the selection editors' filters: of the objects themselves for an empty basePath,
/// else of their parts at basePath.
TIPropertyArray FilteredRows(const Ref<IDesigner>& designer, const TPersistentList& objects, std::string_view basePath,
                             const std::vector<TPropertyDescription>& properties, TPropertyKinds kinds,
                             const TPropertyEditorFilter& filter = {});

/// Gives each object's property the value made of its old one; when one refuses, those before it go back.
void SetEach(const TPersistentList& objects, const std::string& path,
             const std::function<std::string(const std::string& old)>& value);

/// Hands proc an editor for each property that all the objects have, in the first object's order: of the kinds
/// asked for, read-only ones only with GShowReadOnlyProps, for several objects only those that allow it.
void GetComponentProperties(const TPersistentList& selection, TPropertyKinds kinds, const Ref<IDesigner>& designer,
                            const TGetPropProc& proc, const TPropertyEditorFilter& filter = {});
/// The same for the designer's components.
void GetComponentProperties(const TDesignSelection& selection, TPropertyKinds kinds, const Ref<IDesigner>& designer,
                            const TGetPropProc& proc, const TPropertyEditorFilter& filter = {});

/// The names that a colour property offers, in the list's order.
std::span<const std::string_view> ColorNames();

}  // namespace dravel
