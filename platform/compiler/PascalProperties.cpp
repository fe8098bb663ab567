/*
 * Holds two replaceable readers of Pascal source, one for property declarations and one for the
 * members of a class, and passes lookups on to them. Installing an empty reader takes the former
 * one away, after which the Has functions answer false and the Find functions throw.
 * FindPropertyInUnit needs neither reader, as it looks through the symbols of a compiled unit.
 */
#include "compiler/PascalProperties.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "compiler/insight/CodeSymbols.h"

namespace ormic {
namespace {

// Set while the Pascal personality is loaded, which is before and after any debug session.
TPropertyDeclReader& Reader() {
    // Made at the first call, so that a setter does not depend on the order in which the globals
    // of different files are initialized.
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

std::optional<TPropertyDecl> FindPropertyInUnit(const insight::TCodeUnit& unit, std::string_view className,
                                                std::string_view property) {
    const insight::TCodeSymbol* type = unit.Interface.Find(className);
    if (!type || !type->IsType() || !type->Definition)
        return std::nullopt;
    // Members of other kinds are passed over, so the first property of the name is the answer.
    for (const insight::TCodeSymbol* member : type->Definition->FindMembers(property))
        if (member->Kind == insight::TSymbolKind::Property)
            return TPropertyDecl{.Reader = member->Property().Reader.str(),
                                 .HasParameters = !member->Property().Indexes.empty()};
    return std::nullopt;
}

}  // namespace ormic
