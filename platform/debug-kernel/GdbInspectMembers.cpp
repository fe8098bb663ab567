/*
 * Adds the methods and properties of an object's class to a walk, and calls property readers when
 * a value is asked for. During a reading, LoadClassMembers follows the object's class table to its
 * chain of classes, lets GroupClasses match them with the ancestors of the fields, and builds the
 * rows from the sources and the symbol tables. A property left unread is handled later by
 * ReadOnRequest, whose answers wait in FRequested until TakeRequested copies them into the rows.
 * Those answers count only for the standing of the thread at which they were asked for.
 */
#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "compiler/PascalProperties.h"
#include "debug-kernel/GdbInspect.h"

namespace vorn::gdb {

TResult TInspect::ReadOnRequest(const TClassRow& row) {
    // The upper-case name is the key in both FReading and FRequested, so "Text" and "TEXT" are one
    // request.
    const std::string key = UpperCase(row.Name);
    if (const auto going = FReading.find(key); going != FReading.end())
        return going->second;
    // Shared by both callbacks: the worker fills it, and the completion copies it out. The
    // expression and type are captured by value because the row may be replaced by another reading
    // before the reader is called.
    auto read = std::make_shared<TClassRow>();
    const TResult pending = FProc->WorkAside().Run(
        TErrInfoKind::InspectMember, this,
        [this, read, expr = MemberExpr(row.Name), type = row.Type](TErrInfo& info) {
            std::string error;
            uint64_t held = TThread::NoObject;
            if (auto shown = FThread->ReadProperty(expr, FFrame, TSideEffects::Allowed, error, &held))
                read->Value = error.empty() ? *std::move(shown) : error;
            if (!error.empty() && read->Value.empty())
                read->Value = error;
            read->Error = !error.empty();
            // Only an object that is there can be walked into: an error, nil or a missing type
            // name leaves the row without CanInspect. Otherwise the object's address is cast to
            // the property's type and dereferenced, so inspecting it does not call the reader
            // again.
            if (error.empty() && held != TThread::NoObject && held != 0 && !type.empty()) {
                read->Flags = CanInspect;
                read->Expr = Format("%s(%s)^", type, Hex(held));
            }
            info.ErrVal = Ok;
        },
        [this, key, read, at = FThread->Standing()](bool done) {
            // Erased whatever the outcome, so that a failed or outdated reading can be asked for
            // again.
            FReading.erase(key);
            // The program went on or was written to meanwhile: the answer holds no more.
            if (!done || at != FThread->Standing())
                return;
            // FRequested holds the answers of a single standing. The first answer at a new one
            // clears those left from the old.
            if (std::exchange(FRequestedAt, at) != at)
                FRequested.clear();
            FRequested.insert_or_assign(key, *read);
            // A reading of the value under way takes it once it is over.
            if (!FLoading)
                TakeRequested({&FProperties, &FPropertyRows});
        });
    // An answer that is not deferred is not remembered, or each later request would get it back
    // without a new attempt.
    if (IsDeferred(pending))
        FReading.emplace(key, pending);
    return pending;
}

void TInspect::TakeRequested(std::initializer_list<std::vector<TClassRow>*> lists) {
    for (const auto& [key, read] : FRequested)
        for (auto* rows : lists)
            for (TClassRow& each : *rows)
                if ((each.Flags & OnRequest) && SameText(each.Name, key)) {
                    // The flags are added, not replaced: OnRequest has to stay for the row to be
                    // matched again, and CanInspect joins it where the reader gave an object. Read
                    // keeps GetMember from calling the reader once more.
                    each.Value = read.Value;
                    each.Error = read.Error;
                    each.Flags |= read.Flags;
                    each.Expr = read.Expr;
                    each.Read = true;
                }
}

// Any list other than Methods gives the properties, so callers deal with Data before they come
// here.
const std::vector<TInspect::TClassRow>& TInspect::ClassRows(TMemberList list) const {
    return list == TMemberList::Methods ? FMethodRows : FPropertyRows;
}

void TInspect::LoadClassMembers() {
    if (FParts.Array || !FParts.Structured || !ormic::HasClassMembersReader())
        return;
    // The cast below is written in C, so the language is switched for this one evaluation. It goes
    // back to auto before the reply is looked at, since the early returns and the property readers
    // after it need Pascal expressions to work again.
    FProc->Send("-gdb-set language c");
    const auto reply =
        FProc->Send(FThread->EvaluationAt(Format("(unsigned long long)(%s)", FThread->InC(FExpr, FFrame)), FFrame));
    FProc->Send("-gdb-set language auto");
    const auto object = reply ? ParseNumber(reply->Result.Results.Get("value")) : std::nullopt;
    if (!object || !*object)
        return;
    // An object's class's table stands at its start. Its members are listed as its fields are, from the class
    // that the expression names it by: gdb's nearest ancestor of the value is the one above that class.
    auto classes = FThread->ClassChain(FThread->ReadWord(*object));
    // Drops the classes below the one the expression is declared as. For the chain TPart, TBase,
    // TObject and a nearest ancestor TObject, the match is at 2 and the erase ends at 1, leaving
    // TBase and TObject. With no ancestors only the root is kept, and where no class matches the
    // chain stays whole.
    if (!FParts.Ancestors.empty()) {
        const auto above = std::ranges::find_if(
            classes, [&](const auto& each) { return SameText(each.Name, FParts.Ancestors.back()); });
        if (above != classes.end() && above != classes.begin())
            classes.erase(classes.begin(), above - 1);
    } else if (!classes.empty())
        classes.erase(classes.begin(), classes.end() - 1);
    if (classes.empty())
        return;
    const std::vector<int> groups = GroupClasses(classes);

    // Class is an index into classes, where 0 is the object's own class and higher numbers are
    // nearer the root.
    struct TDeclared {
        size_t Class;
        ormic::TClassMember Member;
    };
    std::vector<TDeclared> methods, properties;
    for (size_t i = 0; i < classes.size(); ++i) {
        std::string unit = classes[i].LinkerUnit;
        // The sources are looked up without the prefix, "PROPS" for "P$PROPS"; LinkerUnit itself
        // is left alone because the symbol names below need it.
        if (unit.starts_with("P$"))
            unit.erase(0, 2);
        const std::string& source = FProc->Sources().UnitSource(unit);
        const auto members = source.empty() ? std::nullopt : ormic::FindClassMembers(source, classes[i].Name);
        // A class whose source or declaration is not found adds no members, but keeps its place in
        // classes and groups, so the indexes of the others stay right.
        if (!members)
            continue;
        for (const auto& method : members->Methods)
            methods.push_back({i, method});
        for (const auto& property : members->Properties)
            properties.push_back({i, property});
    }
    // The root's members first, as the fields are listed, each class's in the order it declares them.
    const auto rootFirst = [](const TDeclared& a, const TDeclared& b) { return a.Class > b.Class; };
    std::ranges::stable_sort(methods, rootFirst);
    std::ranges::stable_sort(properties, rootFirst);

    const auto& addresses = MethodAddresses(classes);
    for (const auto& [owner, method] : methods) {
        const auto at = addresses.find(Format("%s$_$%s_$__$$_%s", classes[owner].LinkerUnit,
                                              UpperCase(classes[owner].Name), UpperCase(method.Name)));
        // A method without a symbol is still listed, with address 0 and an empty value.
        const uint64_t address = at != addresses.end() ? at->second : 0;
        FMethods.push_back({.Name = method.Name,
                            .Type = method.Visibility + " " + method.Declaration,
                            .Value = address ? AddrToString(GetNativeProcAddr(address)) : std::string(),
                            .Address = address,
                            .Ancestor = groups[owner]});
    }
    // A property declared again lower down ("property Text;" to publish it) is listed once, where the object's
    // class declares it last; its type and reader are those of the declaration that gives them.
    std::set<std::string> listed;
    std::vector<bool> hidden(properties.size());
    // Walks backwards because the list is root first: the declaration met first is the lowest one,
    // and any earlier one of the same name is hidden. With Text in TBase and again in TPart, only
    // the row of TPart remains.
    for (size_t i = properties.size(); i > 0; --i)
        hidden[i - 1] = !listed.insert(UpperCase(properties[i - 1].Member.Name)).second;
    for (size_t i = 0; i < properties.size(); ++i) {
        const auto& [owner, property] = properties[i];
        if (hidden[i])
            continue;
        std::string type = property.Type;
        ormic::TPropertyDecl decl = property.Property;
        for (const auto& [above, other] : properties)
            if (above > owner && SameText(other.Name, property.Name)) {
                if (type.empty())
                    type = other.Type;
                if (decl.Reader.empty())
                    decl = other.Property;
            }
        FProperties.push_back(PropertyRow(property, std::move(type), decl, groups[owner]));
    }
}

std::vector<int> TInspect::GroupClasses(const std::vector<TThread::TClassEntry>& classes) {
    // Lists the ancestors root first, without the object's own class at index 0: TPart, TBase,
    // TObject gives TObject, TBase.
    std::vector<std::string> ancestors;
    for (size_t i = classes.size(); i > 1; --i)
        ancestors.push_back(FThread->Respell(classes[i - 1].Name, FFrame));
    // Maps each old ancestor index to its place in the new list. If only TBase had fields, its
    // index 0 becomes 1, as TObject now stands before it.
    std::vector<int> moved(FParts.Ancestors.size(), -1);
    for (size_t i = 0; i < FParts.Ancestors.size(); ++i)
        for (size_t j = 0; j < ancestors.size(); ++j)
            if (SameText(FParts.Ancestors[i], ancestors[j]))
                moved[i] = static_cast<int>(j);
    std::vector<int> groups{-1};
    // The fields are renumbered only if every old ancestor has found its place; a -1 left in moved
    // would turn an ancestor's fields into the object's own.
    if (std::ranges::find(moved, -1) == moved.end()) {
        for (auto& row : FDeclared)
            if (row.Part.Ancestor >= 0)
                row.Part.Ancestor = moved[row.Part.Ancestor];
        FParts.Ancestors = ancestors;
        // The two lists run in opposite directions, hence the mirrored index: with three classes,
        // class 1 gets group 1 and class 2, the root, gets group 0.
        for (size_t i = 1; i < classes.size(); ++i)
            groups.push_back(static_cast<int>(classes.size() - 1 - i));
        return groups;
    }
    // gdb named an ancestor that the class's table does not: its fields' groups stay as they are.
    for (size_t i = 1; i < classes.size(); ++i) {
        const std::string& name = ancestors[classes.size() - 1 - i];
        auto found = std::ranges::find_if(FParts.Ancestors, [&](const auto& a) { return SameText(a, name); });
        // An ancestor not yet known goes to the end, so the indexes that the fields already hold
        // stay valid.
        if (found == FParts.Ancestors.end())
            found = FParts.Ancestors.insert(FParts.Ancestors.end(), name);
        groups.push_back(static_cast<int>(found - FParts.Ancestors.begin()));
    }
    return groups;
}

const std::map<std::string, uint64_t>& TInspect::MethodAddresses(const std::vector<TThread::TClassEntry>& classes) {
    // The set of prefixes, such as "P$PROPS$_$TPART_$__$$_", is both the filter for the symbols
    // and the key of the cache: the scan over all units is skipped while it equals FAddressesOf.
    std::set<std::string> prefixes;
    for (const auto& each : classes)
        prefixes.insert(Format("%s$_$%s_$__$$_", each.LinkerUnit, UpperCase(each.Name)));
    if (prefixes == FAddressesOf)
        return FAddresses;
    FAddressesOf = prefixes;
    auto& addresses = FAddresses;
    addresses.clear();
    std::vector<TFuncEntry> entries;
    for (const auto& unit : FProc->Units().All()) {
        if (!unit->GetHasDebug() || !IsOk(unit->GetFuncEntries(entries)))
            continue;
        for (const auto& entry : entries) {
            // The separator is 7 characters long, so methodAt + 7 is where the method's name
            // starts and the text before it is the class's prefix.
            const size_t methodAt = entry.Name.find("_$__$$_");
            if (methodAt == std::string::npos || !prefixes.contains(entry.Name.substr(0, methodAt + 7)))
                continue;
            // Cuts off what follows the method's name from the next "$" on, so overloads fall on
            // one key and try_emplace keeps the first. Without a "$" the whole name is the key.
            const size_t end = entry.Name.find('$', methodAt + 7);
            addresses.try_emplace(entry.Name.substr(0, end), GetFlatAddr(entry.Address));
        }
    }
    return addresses;
}

TInspect::TClassRow TInspect::PropertyRow(const ormic::TClassMember& property, std::string type,
                                          const ormic::TPropertyDecl& decl, int group) {
    TClassRow row{.Name = property.Name, .Type = std::move(type), .Ancestor = group};
    // With no reader to call, or one that needs an index, the row shows only its name and type.
    if (decl.Reader.empty() || decl.HasParameters)
        return row;
    // A field that the value holds: as it was read with it.
    if (const auto field =
            std::ranges::find_if(FDeclared, [&](const TRow& each) { return SameText(each.Part.Name, decl.Reader); });
        field != FDeclared.end()) {
        // Nothing is called here, so the value needs no request. Expr names the field, not the
        // property, so walking into it reads the memory directly.
        row.Value = field->Part.Value;
        row.Flags = field->Part.Structured ? CanInspect : 0;
        row.Expr = MemberExpr(field->Part.Name);
        return row;
    }
    // Any other reader, a method or a field's field, is read only on request, where it may call the program.
    row.Flags = OnRequest;
    // Left unread, the row keeps OnRequest without Read, which is what GetMember looks for before
    // it calls the reader.
    if (!(FDisplayFlags & GetterProperties))
        return row;
    std::string error;
    uint64_t held = TThread::NoObject;
    if (auto shown = FThread->ReadProperty(MemberExpr(property.Name), FFrame, TSideEffects::Allowed, error, &held))
        row.Value = error.empty() ? *std::move(shown) : error;
    row.Error = !error.empty();
    // Set after a failure too: the row then shows the error text, and GetMember does not call the
    // reader again.
    row.Read = true;
    if (error.empty() && held != TThread::NoObject && held != 0 && !row.Type.empty()) {
        row.Flags |= CanInspect;
        row.Expr = Format("%s(%s)^", row.Type, Hex(held));
    }
    return row;
}

}  // namespace vorn::gdb
