#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ormic {
namespace insight {
struct TCodeUnit;
}

/// How a class's source declares one of its properties to be read. The compiler's debug information has no
/// properties, so a property that a method reads is found here.
struct TPropertyDecl {
    /// The field or method after "read", as the source spells it ("FText", "GetText", "FBounds.Left"); empty where the
    /// declaration only makes an ancestor's property visible ("property Caption;").
    std::string Reader;
    /// The constant after "index", which a reading method takes as its last parameter; empty when there is none.
    std::string Index;
    /// An array property ("property Items[I: Integer]"), whose reader takes the indexes.
    bool HasParameters = false;
};

/// The declaration of the property in the class declared in the source text; nothing where that class declares no
/// property of the name. Names compare without regard to case; comments and strings are passed over. Any thread.
using TPropertyDeclReader = std::function<std::optional<TPropertyDecl>(
    std::string_view source, std::string_view className, std::string_view property)>;
/// The Pascal personality installs the reader of its source model when it starts, and an empty one when it ends, so
/// that a property reads as the editor's code insight declares it.
void SetPropertyDeclReader(TPropertyDeclReader reader);
bool HasPropertyDeclReader();
/// Read by the installed reader; throws when there is none.
std::optional<TPropertyDecl> FindPropertyDecl(std::string_view source, std::string_view className,
                                              std::string_view property);

/// A method or a property as the class's source declares it, as the debugger lists it.
struct TClassMember {
    std::string Name;
    /// As written, from its first word to the ";" that ends it, directives included:
    /// "function GetText: TCaption; virtual;", "property Name: string read FName write FName;".
    std::string Declaration;
    /// The section it stands in, as written in lower case: "private", "strict protected", "published"; "public"
    /// before any.
    std::string Visibility;
    /// A property's type as written; a method's result type, empty for a procedure.
    std::string Type;
    /// Of a property: how it is read.
    TPropertyDecl Property;
};

/// The methods and the properties that a class declares itself, each in source order.
struct TClassMembers {
    std::vector<TClassMember> Methods, Properties;
};

/// The members of the class declared in the source text; nothing where the source declares no such class. Any thread.
using TClassMembersReader =
    std::function<std::optional<TClassMembers>(std::string_view source, std::string_view className)>;
/// Installed and removed with the reader of properties.
void SetClassMembersReader(TClassMembersReader reader);
bool HasClassMembersReader();
/// Read by the installed reader; throws when there is none.
std::optional<TClassMembers> FindClassMembers(std::string_view source, std::string_view className);

/// The same from the declarations read from a compiled unit (`insight::TCodeUnit`): a reader that the unit names is
/// named as declared, and a property whose reader lies in another unit, or that has none, only makes an ancestor's
/// visible. A compiled unit does not tell a property's index specifier, which stays empty.
std::optional<TPropertyDecl> FindPropertyInUnit(const insight::TCodeUnit& unit, std::string_view className,
                                                std::string_view property);

}  // namespace ormic
