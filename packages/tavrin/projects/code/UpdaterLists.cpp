/*
 * Filters file entries and symbol tables into the lists that updaters answer with. No state is
 * kept between calls, and results follow the order of their input. Where only uses entries count,
 * Supports sorts out the others by answering null.
 */
#include "tavrin/projects/code/UpdaterLists.h"

namespace tavrin {

std::vector<Ref<TUsesEntry>> GetFormListImpl(const TFileEntries& entries) {
    std::vector<Ref<TUsesEntry>> forms;
    for (const auto& entry : entries) {
        auto unit = Supports<TUsesEntry>(entry);
        if (unit && !unit->FileName().empty() && !unit->FormName.empty() && unit->UsesFormType != TUsesFormType::Rc)
            forms.push_back(unit);
    }
    return forms;
}

TStrings GetUnitListImpl(const TFileEntries& entries, TUsesFormTypes formTypes) {
    // The set was passed by value, so the caller's own keeps its FormResource.
    formTypes -= TUsesFormType::FormResource;
    TStrings names;
    for (const auto& entry : entries) {
        auto unit = Supports<TUsesEntry>(entry);
        if (unit && formTypes.Has(unit->UsesFormType) && !unit->FileName().empty())
            names.push_back(unit->ModuleName());
    }
    return names;
}

std::vector<Ref<TCustomFileEntry>> GetUsesListImpl(IProjectUpdater& updater, const TFileEntries& entries) {
    std::vector<Ref<TCustomFileEntry>> copies;
    for (const auto& entry : entries)
        if (updater.IsUsesEntryVisible(*entry))
            copies.push_back(entry->Clone());
    return copies;
}

std::string GetMainFormNameImpl(const TStrings& createForms, const TFindUsesEntry& findUsesEntry) {
    // A name without an entry is passed over like one with a design class. If no name is left, the
    // answer is empty.
    for (const std::string& name : createForms)
        if (const TUsesEntry* entry = findUsesEntry(name, TUsesNameType::Form); entry && entry->DesignClass.empty())
            return name;
    return {};
}

TStrings IterateUsesForms(const TSymbolTable<TUsesSymbol>& units, ICustomProject* project) {
    TStrings forms;
    if (!project)
        return forms;
    for (const TUsesSymbol& unit : units.Symbols())
        if (std::string form = As<IProject>(project)->GetFormName(unit.GetIdent()); !form.empty())
            forms.push_back(std::move(form));
    return forms;
}

TStrings GetFormMethods(const TSymbolTable<TMethodSymbol>& methods, IForm* ancestor, IEventInfo& event) {
    const TMethodRecord type = EventInfoToTypeData(event);
    TStrings names;
    for (const TMethodSymbol& method : methods.Symbols()) {
        // The access is that of the overload added last, while IsCompatibleWith below tries all
        // overloads. A method can thus be listed for an earlier overload that fits the event.
        const TAccess access = method.Signature().Access;
        // Default access counts as published here. A name that the ancestor has too is left out,
        // since the ancestor's own list is appended below and would repeat it; if the ancestor's
        // method does not fit the event, that list decides and the name may not appear at all.
        if ((access == TAccess::Default || access == TAccess::Published) && method.IsCompatibleWith(type) &&
            !(ancestor && ancestor->MethodExists(method.GetIdent())))
            names.push_back(method.GetIdent());
    }
    if (ancestor)
        std::ranges::copy(ancestor->GetMethods(&event), std::back_inserter(names));
    return names;
}

TStrings GetTableUnits(const TSymbolTableBase& table) {
    return table.Idents();
}

TStrings GetTableUnitsExclude(const TSymbolTableBase& table, std::string_view exclude) {
    TStrings names = table.Idents();
    std::erase_if(names, [&](const std::string& name) { return SameText(name, exclude); });
    return names;
}

}  // namespace tavrin
