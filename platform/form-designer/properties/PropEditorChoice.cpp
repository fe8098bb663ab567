// Making the editor that fits a property (PropEdits.h), among the editors of each kind.

#include "form-designer/properties/PropCollection.h"
#include "form-designer/properties/PropKinds.h"
#include "plugin-api/DesignIntf.h"

inline namespace dravel {

namespace {

// Compares the type's own name, not its ancestry: a descendant with another name does not match.
bool IsOfType(const TPropertyDescription& description, std::initializer_list<std::string_view> names) {
    return IndexText(description.TypeName, names) >= 0;
}

/// Described classes are components; what the library describes inside a property is a persistent part.
bool IsComponentReference(const TPersistentList& objects, const std::string& path,
                          const TPropertyDescription& description) {
    // A type described with properties of its own is a part, and a string list is one by its name,
    // so neither needs the lookups below.
    if (!description.Properties.empty() || IsStringsType(description))
        return false;
    if (const auto designers = Designers())
        if (const auto classes = designers->GetClasses())
            if (classes->FindClass(description.TypeName))
                return true;
    // A part that has no published properties of its own reads as its class name in parentheses.
    return objects.empty() || !objects.front()->GetPropValue(path).starts_with('(');
}

}  // namespace

bool IsStringsType(const TPropertyDescription& description) {
    return IsOfType(description, {"TStrings", "TStringList"});
}

// The kind decides first, then the type name, and for some classes the current value of the first
// object. The specific tests in a case stand before its general editor, which would otherwise take
// everything.
Ref<TPropertyEditor> CreatePropertyEditor(const Ref<IDesigner>& designer, const TPersistentList& objects,
                                          std::string path, const TPropertyDescription& description) {
    // Nothing is made until a case calls this with its editor type, so one call makes one editor.
    auto make = [&]<class T>() -> Ref<TPropertyEditor> { return New<T>(designer, objects, path, description); };
    switch (description.Kind) {
    case TPropertyKind::Integer:
        if (IsOfType(description, {"TColor", "TGraphicsColor"}))
            return make.operator()<TColorProperty>();
        if (IsOfType(description, {"TShortCut"}))
            return make.operator()<TShortCutProperty>();
        return make.operator()<TIntegerProperty>();
    case TPropertyKind::Int64:
        return make.operator()<TIntegerProperty>();
    case TPropertyKind::Char:
        return make.operator()<TCharProperty>();
    case TPropertyKind::Enumeration:
        return make.operator()<TEnumProperty>();
    case TPropertyKind::Boolean:
        return make.operator()<TBoolProperty>();
    case TPropertyKind::Float:
        return make.operator()<TFloatProperty>();
    case TPropertyKind::String:
        // Only the object's own Name is a component name. A path with a dot, such as "Font.Name",
        // belongs to a part and is edited as plain text.
        if (SameText(description.Name, "Name") && path.find('.') == std::string::npos)
            return make.operator()<TComponentNameProperty>();
        return make.operator()<TStringProperty>();
    case TPropertyKind::Set:
        return make.operator()<TSetProperty>();
    case TPropertyKind::Method:
        return make.operator()<TMethodProperty>();
    case TPropertyKind::Class:
        if (IsStringsType(description))
            return make.operator()<TStringListProperty>();
        if (IsOfType(description, {"TPicture", "TBitmap", "TGraphic"}))
            return make.operator()<TPictureProperty>();
        if (IsOfType(description, {"TFont"}))
            return make.operator()<TFontProperty>();
        // Recognised by value, since a collection's type can have any name. It has to come before
        // the reference test, which could take "<>" for a reference because it does not start with
        // "(".
        if (!objects.empty() && IsCollectionText(objects.front()->GetPropValue(path)))
            return make.operator()<TCollectionProperty>();
        if (IsComponentReference(objects, path, description))
            return make.operator()<TComponentProperty>();
        return make.operator()<TClassProperty>();
    case TPropertyKind::Other:
        break;
    }
    // Kinds without an editor of their own get the base editor, which shows and stores the value
    // as text.
    return make.operator()<TPropertyEditor>();
}

}  // namespace dravel
