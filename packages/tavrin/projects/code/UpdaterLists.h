#pragma once

#include <functional>

#include "tavrin/projects/code/ProjectUpdaters.h"
#include "tavrin/projects/code/UpdaterSymbols.h"

/// The lists that the updaters of every personality make from file entries and symbol tables.
namespace tavrin {

/// The entries that have a form.
std::vector<Ref<TUsesEntry>> GetFormListImpl(const TFileEntries& entries);
/// The module names of the entries of those types; never of a form file.
TStrings GetUnitListImpl(const TFileEntries& entries, TUsesFormTypes formTypes);
/// Copies of the entries that the updater calls visible.
std::vector<Ref<TCustomFileEntry>> GetUsesListImpl(IProjectUpdater& updater, const TFileEntries& entries);

using TFindUsesEntry = std::function<TUsesEntry*(std::string_view name, TUsesNameType nameType)>;
/// The first of the created forms that is a plain form, with no design class.
std::string GetMainFormNameImpl(const TStrings& createForms, const TFindUsesEntry& findUsesEntry);

/// The names of the forms that those of the project's units hold. The project may be null.
TStrings IterateUsesForms(const TSymbolTable<TUsesSymbol>& units, ICustomProject* project);
/// The published methods that fit the type, then those of the ancestor form, which may be null.
TStrings GetFormMethods(const TSymbolTable<TMethodSymbol>& methods, IForm* ancestor, IEventInfo& event);

TStrings GetTableUnits(const TSymbolTableBase& table);
TStrings GetTableUnitsExclude(const TSymbolTableBase& table, std::string_view exclude);

}  // namespace tavrin
