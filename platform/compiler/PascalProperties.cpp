#include "compiler/PascalProperties.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Text.h"

namespace ormic {
namespace {

// Set while the Pascal personality is loaded, which is before and after any debug session.
TPropertyDeclReader& Reader() {
    static TPropertyDeclReader reader;
    return reader;
}

TClassMembersReader& MembersReader() {
    static TClassMembersReader reader;
    return reader;
}

}  // namespace

void SetClassMembersReader(TClassMembersReader reader) {
    MembersReader() = std::move(reader);
}

bool HasClassMembersReader() {
    return bool(MembersReader());
}

std::optional<TClassMembers> FindClassMembers(std::string_view source, std::string_view className) {
    if (!MembersReader())
        throw Exception("No reader of Pascal sources is installed, so the declarations of classes cannot be read");
    return MembersReader()(source, className);
}

void SetPropertyDeclReader(TPropertyDeclReader reader) {
    Reader() = std::move(reader);
}

bool HasPropertyDeclReader() {
    return bool(Reader());
}

std::optional<TPropertyDecl> FindPropertyDecl(std::string_view source, std::string_view className,
                                              std::string_view property) {
    if (!Reader())
        throw Exception("No reader of Pascal sources is installed, so the declarations of properties cannot be read");
    return Reader()(source, className, property);
}

std::optional<TPropertyDecl> FindPropertyInInterface(const TJsonValue& dump, std::string_view className,
                                                     std::string_view property) {
    // A dump is one unit, or a list of them.
    const TJsonValue& unit = dump.IsArray() ? (dump.Count() ? dump.At(0) : dump) : dump;
    const TJsonValue* declarations = unit.Find("Interface");
    if (!declarations || !declarations->IsArray())
        return std::nullopt;
    for (const TJsonValue& type : declarations->Items()) {
        const TJsonValue* name = type.Find("Name");
        const TJsonValue* members = type.Find("Fields");
        if (!name || !SameText(name->Text(), className) || !members || !members->IsArray())
            continue;
        for (const TJsonValue& member : members->Items()) {
            const TJsonValue* kind = member.Find("Type");
            const TJsonValue* memberName = member.Find("Name");
            if (!kind || kind->Text() != "prop" || !memberName || !SameText(memberName->Text(), property))
                continue;
            TPropertyDecl decl;
            const TJsonValue* getter = member.Find("Getter");
            if (!getter || !getter->IsObject() || getter->Find("Unit"))
                return decl;
            // A method by its definition's number, a field by its symbol's.
            const auto wanted = [getter](const TJsonValue& other) {
                for (const char* key : {"Id", "SymId"})
                    if (const TJsonValue* number = getter->Find(key))
                        if (const TJsonValue* theirs = other.Find(key))
                            return number->AsInteger() == theirs->AsInteger();
                return false;
            };
            for (const TJsonValue& other : members->Items())
                if (const TJsonValue* otherName = other.Find("Name");
                    otherName && wanted(other) && other.Find("Type") && other["Type"].Text() != "prop") {
                    decl.Reader = otherName->Text();
                    break;
                }
            if (const TJsonValue* parameters = member.Find("Params"); parameters && parameters->IsArray())
                decl.HasParameters = parameters->Count() > 0;
            if (const TJsonValue* index = member.Find("Index"); index && !index->IsNull())
                decl.Index = index->Text();
            return decl;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace ormic
