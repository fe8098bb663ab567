/*
 * Keeps a single registry of what design packages add to the form designer, and answers lookups
 * from it. A registration checks its arguments, stamps an entry with the package that the
 * installed host names, appends it to the list of its kind and, except for drag objects, tells the
 * host. A lookup by class turns the class into a chain of itself and its ancestors and matches
 * entries against that chain; mostly the nearest class wins, and of equals the later entry.
 * Factories are copied out of the registry before they run, because they are package code that may
 * change the lists. The package name stamped on an entry is what later lists or removes it, so the
 * host has to be installed before a package registers.
 */
#include "plugin-api/DesignEditors.h"

#include <cxxabi.h>
#include <QMimeData>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/EventInfo.h"
#include "plugin-api/SelectionClick.h"

inline namespace dravel {

namespace {

/// A class that is not among the design library's (a persistent part) knows only its own name.
TStrings ClassChain(std::string_view className) {
    // The design library may not be loaded, or may not know the class; both end in the one-name
    // chain below, so a caller gets at least the class itself and an entry registered for exactly
    // that name still matches.
    const auto designers = LoadedDesigners();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    if (const TClassDescription* description = classes ? classes->FindClass(className) : nullptr) {
        // The class comes first and its ancestors follow in their own order. Distance reads a
        // place in this list as a number of steps up, so the order is part of the result.
        TStrings chain{description->Name};
        chain.insert(chain.end(), description->Ancestors.begin(), description->Ancestors.end());
        return chain;
    }
    return {std::string(className)};
}

// For callers that already hold the description: it asks nothing of the loaded designers.
TStrings ClassChain(const TClassDescription& description) {
    TStrings chain{description.Name};
    chain.insert(chain.end(), description.Ancestors.begin(), description.Ancestors.end());
    return chain;
}

/// How far up the chain the class stands: 0 for the class itself; none when it is no ancestor.
std::optional<int> Distance(const TStrings& chain, std::string_view className) {
    // In the chain TButton, TControl, TComponent the name TComponent gives 2 and TButton gives 0.
    // An empty chain gives none for any name.
    for (size_t index = 0; index < chain.size(); ++index)
        if (SameText(chain[index], className))
            return int(index);
    return std::nullopt;
}

/// Any class fits a registration that names none, and farther than every named one.
constexpr int AnyClass = INT_MAX / 2;

// The value for an empty name is below the INT_MAX that Nearest starts from, so an entry without a
// class can still be chosen, but loses to any class that is really on the chain.
std::optional<int> ClassDistance(const TStrings& chain, std::string_view registered) {
    if (registered.empty())
        return AnyClass;
    return Distance(chain, registered);
}

// What the entries of all kinds share. Package is compared, ignoring case, when a package's
// entries are listed or removed. ClassName stays empty where an entry is for any class, for a
// sprig found by its interfaces and for a drag object.
struct TEntry {
    std::string Package;
    std::string ClassName;
    std::string EditorName;
};

struct TComponentEditorEntry : TEntry {
    TComponentEditorFactory Factory;
};

struct TPropertyEditorEntry : TEntry {
    // TypeName is never blank, which RegisterPropertyEditor checks; an empty PropertyName stands
    // for any property of that type.
    std::string TypeName, PropertyName;
    TPropertyEditorFactory Factory;
};

/// The property editors by the type they edit, each list in the order of registration: a row asks only those that
/// its type and its type's ancestors name, however many editors the packages registered.
class TPropertyEditorIndex {
public:
    /// Where the type's editors are: their places in the registry's list, earlier first.
    std::span<const size_t> ForType(std::string_view typeName) const {
        // The span looks into the map's own list, so it holds only until the next Add or Rebuild.
        // A type that nobody registered for gives an empty span and adds nothing to the map.
        const auto found = FByType.find(typeName);
        return found == FByType.end() ? std::span<const size_t>() : std::span<const size_t>(found->second);
    }
    // The place has to be the index that the entry gets in the registry's list; nothing here
    // checks it.
    void Add(const TPropertyEditorEntry& entry, size_t place) { FByType[entry.TypeName].push_back(place); }
    // Removing entries moves the later ones down: with entry 1 of four gone, the old places 2 and
    // 3 become 1 and 2. The stored places would then point at the wrong editors or past the end,
    // so all are counted anew.
    void Rebuild(const std::vector<TPropertyEditorEntry>& entries) {
        FByType.clear();
        for (size_t place = 0; place < entries.size(); ++place)
            Add(entries[place], place);
    }

private:
    TTextMap<std::vector<size_t>> FByType;
};

struct TSelectionEditorEntry : TEntry {
    TSelectionEditorFactory Factory;
};

// Only Package and DragObject are filled in. A drag object has no class to be matched by; it
// decides for itself in DragOver.
struct TDragObjectEntry : TEntry {
    Ref<IDesignDragObject> DragObject;
};

struct TSprigEntry : TEntry {
    /// Empty for a sprig registered by class.
    std::vector<TGuid> Interfaces;
    // Given out by FindSprigType as a copy, so the caller can keep it after the entry is gone.
    TSprigFactory Factory;
};

// PropertyName is a mask, compared with MatchesMask, so one entry can cover several properties. An
// empty ClassName covers the properties of any class.
struct TCategoryEntry : TEntry {
    std::string Category, PropertyName;
};

/// A group, or a custom module: a class and the name it was registered with.
struct TNamedEntry : TEntry {
    // The group's class or the custom module's class; ClassName holds the component class that it
    // is registered for.
    std::string Value;
};

struct TUnitEntry : TEntry {
    TDesignUnit Unit;
};

/// Everything registered, each list in the order of registration.
struct TRegistry {
    // Null until one is installed. Registering components then throws, while the other kinds are
    // recorded under an empty package name and nobody is told.
    Ref<IDesignRegistrationHost> Host;
    std::vector<TComponentEditorEntry> ComponentEditors;
    std::vector<TPropertyEditorEntry> PropertyEditors;
    // Holds indexes into PropertyEditors, so any change to that list has to be followed here: Add
    // for an entry at the end, Rebuild after a removal.
    TPropertyEditorIndex PropertyEditorsByType;
    std::vector<TSelectionEditorEntry> SelectionEditors;
    std::vector<TSprigEntry> Sprigs;
    std::vector<TDragObjectEntry> DragObjects;
    std::vector<TCategoryEntry> Categories;
    std::vector<TNamedEntry> Groups, CustomModules;
    // A unit name stands here once, whichever package brought it.
    std::vector<TUnitEntry> Units;
    /// Components per package, as the host was told of them; kept for DesignRegistrations.
    std::vector<TDesignRegistration> Components;
    // One slot and not a list: setting an editor replaces the one before. It carries no package
    // name, so UnregisterDesignPackage does not touch it.
    TCollectionEditorProc CollectionEditor;
};

// Made at the first call, so code that registers while other static objects are still being set up
// finds it ready.
TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

// The host knows which package is loading at the moment, so this is asked at the time of
// registration and its answer stored in the entry.
std::string RegisteringPackage() {
    const auto& host = Registry().Host;
    return host ? host->RegisteringPackage() : std::string();
}

void Tell(const TDesignRegistration& registration) {
    // A reference of its own, so that the host lives through the call even when it is replaced
    // meanwhile.
    if (const auto host = Registry().Host)
        host->Registered(registration);
}

// A name of blanks alone counts as missing. The callers check before they touch the registry, so a
// refused registration leaves nothing behind.
void CheckName(std::string_view name, std::string_view what) {
    if (Trim(name).empty())
        throw EInvalidOperation(Format("A %s needs a class name", what));
}

template <class F>
void CheckFactory(const F& factory, std::string_view what) {
    // Refused here, at registration, so that the lookups can call a stored factory without asking
    // whether there is one.
    if (!factory)
        throw EInvalidOperation(Format("A %s needs a way to make it", what));
}

/// The entry of the nearest class on the chain; of two as near, the later.
template <class E>
const E* Nearest(const std::vector<E>& entries, const TStrings& chain) {
    // With entries for TControl, TButton and TControl again, the chain TButton, TControl gives the
    // distances 1, 0 and 1, and the second entry wins. For a TControl itself both outer entries
    // give 0, and the "<=" lets the last one take over.
    const E* best = nullptr;
    int bestDistance = INT_MAX;
    for (const auto& entry : entries)
        if (const auto distance = ClassDistance(chain, entry.ClassName); distance && *distance <= bestDistance) {
            best = &entry;
            bestDistance = *distance;
        }
    return best;
}

/// Where in the property editor ranking an entry stands for a site; lower is better. None when it does not fit.
struct TFit {
    // The comparison goes member by member in this order, so the order is the ranking: first the
    // nearer class, then an entry that names the property, then the nearer type. {0, 1, 3} is
    // better than {1, 0, 0}. Moving a member changes which editor a property gets.
    int ClassDistance, AnyName, TypeDistance;
    auto operator<=>(const TFit&) const = default;
};

/// `objectChains` gives the chains of the site's objects; it is asked only of an entry that names a class.
template <class TObjectChains>
std::optional<TFit> Fit(const TPropertyEditorEntry& entry, const TPropertyEditorSite& site,
                        TObjectChains&& objectChains, const TStrings& typeChain) {
    // Name and type are tested before the class because they need only what is at hand, while the
    // chains of the objects may have to be looked up.
    if (!entry.PropertyName.empty() && !SameText(entry.PropertyName, site.Description.Name))
        return std::nullopt;
    const auto typeDistance = Distance(typeChain, entry.TypeName);
    if (!typeDistance)
        return std::nullopt;
    // An entry that names no class ranks behind all that name one. For a named class the count
    // starts at 0 and rises to the farthest object.
    int classDistance = entry.ClassName.empty() ? AnyClass : 0;
    if (!entry.ClassName.empty())
        for (const auto& chain : objectChains()) {
            // The class has to be an ancestor of each object, or the object's own class; one
            // stranger rules the entry out.
            const auto distance = Distance(chain, entry.ClassName);
            if (!distance)
                return std::nullopt;
            // With one object at distance 0 and another at 2 the entry counts as 2, so an editor
            // that is near to all of them beats one that is near to some.
            classDistance = std::max(classDistance, *distance);
        }
    return TFit{classDistance, entry.PropertyName.empty() ? 1 : 0, *typeDistance};
}

/// The entries of the selection editors that fit every object; of two for the same class only the later.
std::vector<const TSelectionEditorEntry*> FittingSelectionEditors(const TPersistentList& selection) {
    std::vector<TStrings> chains;
    for (const auto& object : selection)
        if (object)
            chains.push_back(ClassChain(object->GetClassName()));
    std::vector<const TSelectionEditorEntry*> fitting;
    // Needed before the loop: all_of over no chains is true, so an empty selection would otherwise
    // get every editor.
    if (chains.empty())
        return fitting;
    const auto& entries = Registry().SelectionEditors;
    for (size_t index = 0; index < entries.size(); ++index) {
        const auto& entry = entries[index];
        // For entries A on TButton, B on TControl and C on TButton, A is passed over and a TButton
        // gets B and C. Editors of different classes on the chain add up here, where Nearest would
        // pick one. The name is compared, not the distance.
        const bool replaced = std::any_of(entries.begin() + std::ptrdiff_t(index) + 1, entries.end(),
                                          [&](const auto& later) { return SameText(later.ClassName, entry.ClassName); });
        if (!replaced && std::ranges::all_of(chains, [&](const auto& chain) {
                return Distance(chain, entry.ClassName).has_value();
            }))
            fitting.push_back(&entry);
    }
    // The pointers lead into the registry's list and hold only while nothing is registered or
    // removed, so a caller has to take what it needs before it runs any package code.
    return fitting;
}

TPersistentList AsPersistents(const TDesignSelection& selection) {
    return {selection.begin(), selection.end()};
}

/// The name of the unit's source file in the directory without its extension, "Name.pas" or "Name.pp" in any case;
/// empty when there is none.
std::string UnitSourceName(const std::string& directory, const std::string& unit) {
    // With the error code a folder that is missing or cannot be opened gives an empty range
    // instead of an exception, and the unit counts as not found.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const auto name = entry.path().filename().string();
        // The last dot parts the name, so a unit with dots in its own name works: "My.Unit.pas"
        // gives "My.Unit" and ".pas". A file without a dot is passed over.
        const auto dot = name.rfind('.');
        if (dot != std::string::npos && SameText(name.substr(0, dot), unit) &&
            IndexText(name.substr(dot), {".pas", ".pp"}) >= 0 && entry.is_regular_file(error))
            return name.substr(0, dot);
    }
    return {};
}

}  // namespace

// The demangler allocates its result with malloc, which is why the pointer is released with free
// and not delete.
std::string DisplayClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    // A name that cannot be demangled is given as the compiler wrote it, so the answer is not
    // empty.
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// ---------------------------------------------------------------------------------------------------------------
// Components

void RegisterComponents(std::string_view page, const TStrings& classNames) {
    // Unlike the other kinds, components need a host, because it is the host that takes them in;
    // without one there would be nothing but the record.
    const auto host = Registry().Host;
    if (!host)
        throw EInvalidOperation("Components can be registered only while a design package loads");
    // The host goes first: if it throws, the registry has no record of components that were not
    // taken.
    host->RegisterComponents(page, classNames);
    TDesignRegistration registration{.Kind = TDesignRegistrationKind::Components,
                                     .Package = RegisteringPackage(),
                                     .TypeName = std::string(page),
                                     .Names = classNames};
    // Recorded before Tell, so a host that calls DesignRegistrations from its Registered already
    // finds the new entry. The other registrations keep this order too.
    Registry().Components.push_back(registration);
    Tell(registration);
}

void RegisterNoIcon(const TStrings& classNames) {
    const auto host = Registry().Host;
    if (!host)
        throw EInvalidOperation("Components can be registered only while a design package loads");
    host->RegisterNoIcon(classNames);
    TDesignRegistration registration{
        .Kind = TDesignRegistrationKind::NoIcon, .Package = RegisteringPackage(), .Names = classNames};
    // Shares the list with the components that have a page; Kind tells them apart, and TypeName
    // stays empty because there is no page.
    Registry().Components.push_back(registration);
    Tell(registration);
}

// Includes the classes registered without an icon. A class registered twice is listed twice.
TStrings RegisteredComponentClasses() {
    TStrings classes;
    for (const auto& registration : Registry().Components)
        classes.insert(classes.end(), registration.Names.begin(), registration.Names.end());
    return classes;
}

// Works without a host as well; the entry then has an empty package name.
void GroupDescendentsWith(std::string_view componentClass, std::string_view groupClass) {
    CheckName(componentClass, "class group");
    CheckName(groupClass, "class group");
    TNamedEntry entry;
    entry.Package = RegisteringPackage();
    entry.ClassName = componentClass;
    entry.Value = groupClass;
    Registry().Groups.push_back(entry);
    // The group's class travels as TypeName, whereas RegisterCustomModule sends its class as
    // EditorName. DesignRegistrations builds its records the same way, so a change here has to be
    // made there too.
    Tell({.Kind = TDesignRegistrationKind::ClassGroup,
          .Package = entry.Package,
          .ClassName = entry.ClassName,
          .TypeName = entry.Value});
}

// The nearest registered ancestor decides, so a group for TControl also holds for a TButton until
// TButton is registered itself. Empty when no class on the chain has a group.
std::string ClassGroupOf(const TClassDescription& description) {
    const auto* entry = Nearest(Registry().Groups, ClassChain(description));
    return entry ? entry->Value : std::string();
}

void RegisterCustomModule(std::string_view componentBaseClass, std::string_view customModuleClass) {
    CheckName(componentBaseClass, "custom module");
    CheckName(customModuleClass, "custom module");
    TNamedEntry entry;
    entry.Package = RegisteringPackage();
    entry.ClassName = componentBaseClass;
    entry.Value = customModuleClass;
    Registry().CustomModules.push_back(entry);
    Tell({.Kind = TDesignRegistrationKind::CustomModule,
          .Package = entry.Package,
          .ClassName = entry.ClassName,
          .EditorName = entry.Value});
}

// Chosen as in ClassGroupOf, with an empty answer when no ancestor was registered.
std::string CustomModuleOf(const TClassDescription& description) {
    const auto* entry = Nearest(Registry().CustomModules, ClassChain(description));
    return entry ? entry->Value : std::string();
}

// ---------------------------------------------------------------------------------------------------------------
// Component editors

std::string TComponentEditor::GetVerb(int index) {
    // Reached only for an index that a descendant did not answer itself; an editor that offers
    // verbs overrides this and ExecuteVerb together.
    throw EListError(Format("There is no verb %d", index));
}

void TComponentEditor::ExecuteVerb(int index) {
    throw EListError(Format("There is no verb %d", index));
}

// The first verb is the default action, so the order in which an editor numbers its verbs matters.
// Without verbs nothing happens.
void TComponentEditor::Edit() {
    if (GetVerbCount() > 0)
        ExecuteVerb(0);
}

// Tries OnCreate for a root, then OnClick, then OnChange, then the first event in the list, and
// answers null for a component without events. The answer points into `properties` and is good
// only as long as that list is.
const TPropertyDescription* TDefaultEditor::DefaultEvent(const std::vector<TPropertyDescription>& properties,
                                                         bool isRoot) {
    // The kind is tested too, so an ordinary property that happens to be called OnClick is not
    // taken for an event.
    const auto named = [&](std::string_view name) -> const TPropertyDescription* {
        for (const auto& property : properties)
            if (property.Kind == TPropertyKind::Method && SameText(property.Name, name))
                return &property;
        return nullptr;
    };
    // A form's code starts where it is made.
    if (const TPropertyDescription* created = isRoot ? named("OnCreate") : nullptr)
        return created;
    for (const char* name : {"OnClick", "OnChange"})
        if (const TPropertyDescription* event = named(name))
            return event;
    for (const auto& property : properties)
        if (property.Kind == TPropertyKind::Method)
            return &property;
    return nullptr;
}

void TDefaultEditor::Edit() {
    const auto& component = GetComponent();
    const auto& designer = GetDesigner();
    const TPropertyDescription* event = DefaultEvent(component->GetProperties(), component->IsRoot());
    if (!event)
        return;
    std::string method = component->GetPropValue(event->Name);
    // Three cases: with no method set, the designer makes up a name; with a name whose method is
    // gone, the method is made again under that name; with a method that is there, it is only
    // shown.
    if (method.empty() || !designer->MethodExists(method)) {
        if (method.empty())
            method = designer->GetMethodName(component, event->Name);
        // CreateMethod answers the name that is then stored and shown, so it is that answer, not
        // the name asked for, that reaches the property.
        method = designer->CreateMethod(method, EventInfoOf(*event));
        component->SetPropValue(event->Name, method);
        // Inside the branch, so that merely opening an existing handler does not mark the form as
        // changed.
        designer->Modified();
    }
    designer->ShowMethod(method);
}

void RegisterComponentEditor(std::string_view componentClass, TComponentEditorFactory factory,
                             std::string_view editorName) {
    CheckName(componentClass, "component editor");
    CheckFactory(factory, "component editor");
    TComponentEditorEntry entry;
    entry.Package = RegisteringPackage();
    entry.ClassName = componentClass;
    entry.EditorName = editorName;
    entry.Factory = std::move(factory);
    Registry().ComponentEditors.push_back(std::move(entry));
    // The entry has been moved into the list by now, so the message is built from the arguments
    // and not from it.
    Tell({.Kind = TDesignRegistrationKind::ComponentEditor,
          .Package = RegisteringPackage(),
          .ClassName = std::string(componentClass),
          .EditorName = std::string(editorName)});
}

// Only the nearest entry is asked. When its factory answers null, no ancestor's editor is tried
// and the default editor is used, as it is for a null component or a class that nobody registered
// for.
Ref<IComponentEditor> GetComponentEditor(const Ref<IDesignComponent>& component, const Ref<IDesigner>& designer) {
    if (component)
        if (const auto* entry = Nearest(Registry().ComponentEditors, ClassChain(component->GetClassName())))
            // The factory may belong to a package that unloads while its editor runs: the editor keeps it.
            if (auto editor = TComponentEditorFactory(entry->Factory)(component, designer))
                return editor;
    return New<TDefaultEditor>(component, designer);
}

// ---------------------------------------------------------------------------------------------------------------
// Property editors and categories

void RegisterPropertyEditor(std::string_view propertyType, std::string_view componentClass,
                            std::string_view propertyName, TPropertyEditorFactory factory,
                            std::string_view editorName) {
    // Only the type is required. An empty class or property name is allowed and means any.
    if (Trim(propertyType).empty())
        throw EInvalidOperation("A property editor needs the name of the property's type");
    CheckFactory(factory, "property editor");
    TPropertyEditorEntry entry;
    entry.Package = RegisteringPackage();
    entry.ClassName = componentClass;
    entry.EditorName = editorName;
    entry.TypeName = propertyType;
    entry.PropertyName = propertyName;
    entry.Factory = std::move(factory);
    auto& registry = Registry();
    // Has to come before push_back: the list's size is still the place that the entry will get,
    // and the entry has not been moved away yet.
    registry.PropertyEditorsByType.Add(entry, registry.PropertyEditors.size());
    registry.PropertyEditors.push_back(std::move(entry));
    Tell({.Kind = TDesignRegistrationKind::PropertyEditor,
          .Package = RegisteringPackage(),
          .ClassName = std::string(componentClass),
          .TypeName = std::string(propertyType),
          .PropertyName = std::string(propertyName),
          .EditorName = std::string(editorName)});
}

Ref<IProperty> CreateRegisteredPropertyEditor(const TPropertyEditorSite& site) {
    const auto& entries = Registry().PropertyEditors;
    // A site without a type name can fit nothing, since no entry has a blank type.
    if (entries.empty() || site.Description.TypeName.empty())
        return nullptr;
    // Most rows have no editor of their own: the objects' classes are looked up only for an entry that fits the
    // property's name and type and names a class, and then once for the row.
    std::optional<std::vector<TStrings>> objectChains;
    // The first call fills the list and later ones reuse it. Null objects are left out, so they do
    // not stop an entry from fitting.
    const auto chains = [&]() -> const std::vector<TStrings>& {
        if (!objectChains) {
            objectChains.emplace();
            for (const auto& object : site.Objects)
                if (object)
                    objectChains->push_back(ClassChain(object->GetClassName()));
        }
        return *objectChains;
    };
    // A class type counts its ancestors: an editor for TStrings edits a TStringList.
    const TStrings typeChain = site.Description.Kind == TPropertyKind::Class ? ClassChain(site.Description.TypeName)
                                                                             : TStrings{site.Description.TypeName};
    // Of two that fit as well, the later registration wins, wherever in the type's chain each was found.
    const auto& index = Registry().PropertyEditorsByType;
    // For a property Lines of type TStringList and three editors without a class: one for TStrings
    // scores {AnyClass, 1, 1}, one for TStringList {AnyClass, 1, 0}, and one for TStrings that
    // names Lines {AnyClass, 0, 1}. The third wins, because a named property counts before a
    // nearer type.
    std::optional<size_t> best;
    std::optional<TFit> bestFit;
    for (const auto& type : typeChain)
        for (const size_t place : index.ForType(type))
            if (const auto fit = Fit(entries[place], site, chains, typeChain);
                fit && (!bestFit || *fit < *bestFit || (*fit == *bestFit && place > *best))) {
                best = place;
                bestFit = fit;
            }
    // The factory is copied before it runs, as in GetComponentEditor. Null means that nothing
    // fits, or that the chosen factory made nothing; the second best is not tried.
    return best ? TPropertyEditorFactory(entries[*best].Factory)(site) : nullptr;
}

void RegisterPropertyInCategory(std::string_view category, std::string_view componentClass,
                                std::string_view propertyName) {
    if (Trim(category).empty() || Trim(propertyName).empty())
        throw EInvalidOperation("A property category needs its name and the property's");
    TCategoryEntry entry;
    entry.Package = RegisteringPackage();
    entry.ClassName = componentClass;
    entry.Category = category;
    entry.PropertyName = propertyName;
    Registry().Categories.push_back(entry);
    Tell({.Kind = TDesignRegistrationKind::PropertyCategory,
          .Package = entry.Package,
          .ClassName = entry.ClassName,
          .TypeName = entry.Category,
          .PropertyName = entry.PropertyName});
}

// Each name is an entry and a message of its own. A blank name throws when its turn comes, and the
// names before it stay registered.
void RegisterPropertiesInCategory(std::string_view category, std::string_view componentClass,
                                  const TStrings& propertyNames) {
    for (const auto& name : propertyNames)
        RegisterPropertyInCategory(category, componentClass, name);
}

// The latest matching entry wins, whatever its distance: one for TComponent registered after one
// for TButton decides for a button too. Without a description the chain is empty, and only entries
// that name no class can match.
std::string RegisteredCategoryOf(const TClassDescription* description, std::string_view propertyName) {
    const auto& entries = Registry().Categories;
    const TStrings chain = description ? ClassChain(*description) : TStrings{};
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if ((entry->ClassName.empty() || Distance(chain, entry->ClassName)) &&
            MatchesMask(propertyName, entry->PropertyName))
            return entry->Category;
    return {};
}

// A property may stand in several categories. If it was put in Layout and later in Visual,
// RegisteredCategoryOf answers Visual, but this is true for both.
bool IsInRegisteredCategory(std::string_view category, const TClassDescription* description,
                            std::string_view propertyName) {
    const TStrings chain = description ? ClassChain(*description) : TStrings{};
    return std::ranges::any_of(Registry().Categories, [&](const TCategoryEntry& entry) {
        return SameText(entry.Category, category) && (entry.ClassName.empty() || Distance(chain, entry.ClassName)) &&
               MatchesMask(propertyName, entry.PropertyName);
    });
}

// In the order of first registration and in the spelling used then: a later "layout" adds nothing
// to "Layout".
TStrings RegisteredCategories() {
    TStrings names;
    for (const auto& entry : Registry().Categories)
        if (IndexText(entry.Category, names) < 0)
            names.push_back(entry.Category);
    return names;
}

// ---------------------------------------------------------------------------------------------------------------
// Selection editors

std::string TSelectionEditor::GetVerb(int index) {
    throw EListError(Format("There is no verb %d", index));
}

void TSelectionEditor::ExecuteVerb(int index, const TDesignSelection&) {
    throw EListError(Format("There is no verb %d", index));
}

void RegisterSelectionEditor(std::string_view componentClass, TSelectionEditorFactory factory,
                             std::string_view editorName) {
    CheckName(componentClass, "selection editor");
    CheckFactory(factory, "selection editor");
    TSelectionEditorEntry entry;
    entry.Package = RegisteringPackage();
    entry.ClassName = componentClass;
    entry.EditorName = editorName;
    entry.Factory = std::move(factory);
    // An earlier editor for the same class stays in the list and is only passed over by
    // FittingSelectionEditors, so it comes back into use when the package of the later one is
    // unregistered.
    Registry().SelectionEditors.push_back(std::move(entry));
    Tell({.Kind = TDesignRegistrationKind::SelectionEditor,
          .Package = RegisteringPackage(),
          .ClassName = std::string(componentClass),
          .EditorName = std::string(editorName)});
}

std::vector<Ref<ISelectionEditor>> GetSelectionEditors(const Ref<IDesigner>& designer,
                                                       const TPersistentList& selection) {
    // All factories are copied before the first is called. One that registers or removes something
    // would otherwise leave the entry pointers of the others dangling.
    std::vector<TSelectionEditorFactory> factories;
    for (const auto* entry : FittingSelectionEditors(selection))
        factories.push_back(entry->Factory);
    std::vector<Ref<ISelectionEditor>> editors;
    // A factory that answers null is left out, so the callers need not test the editors.
    for (const auto& factory : factories)
        if (auto editor = factory(designer))
            editors.push_back(std::move(editor));
    return editors;
}

std::vector<Ref<ISelectionEditor>> GetSelectionEditors(const Ref<IDesigner>& designer,
                                                       const TDesignSelection& selection) {
    return GetSelectionEditors(designer, AsPersistents(selection));
}

TStrings SelectionEditorUnits(const Ref<IDesigner>& designer) {
    TStrings units;
    if (!designer || Registry().SelectionEditors.empty())
        return units;
    // Handed to the editors, which may name a unit as often as they like: blanks and names already
    // there, in any case, are dropped.
    const auto add = [&units](const std::string& unit) {
        if (!Trim(unit).empty() && IndexText(unit, units) < 0)
            units.push_back(unit);
    };
    // Each component is asked about by itself. With all of them as one selection, only editors
    // that fit every component would be found, and the units of the others would be missing.
    for (const auto& component : designer->GetComponents())
        if (component)
            for (const auto& editor : GetSelectionEditors(designer, TPersistentList{component}))
                editor->RequiresUnits(add);
    return units;
}

void FilterSelectionProperties(const Ref<IDesigner>& designer, const TPersistentList& selection,
                               TIPropertyArray& properties) {
    if (Registry().SelectionEditors.empty())
        return;
    // Rows below an expanded persistent are filtered by the editors of the components it belongs to.
    const TDesignSelection components = designer ? designer->GetSelection() : TDesignSelection{};
    // The designer's selection chooses the editors, but the filters below get `selection`, the
    // objects whose rows are being shown. Only when the designer is null or has nothing selected
    // do those objects choose the editors as well.
    const auto editors =
        components.empty() ? GetSelectionEditors(designer, selection) : GetSelectionEditors(designer, components);
    // All filters work on the same list, in the order of registration, so a later one sees what
    // the earlier ones left.
    for (const auto& editor : editors)
        if (const auto filter = Supports<ISelectionPropertyFilter>(editor))
            filter->FilterProperties(selection, properties);
}

bool SelectionMessage(const Ref<IDesigner>& designer, const TSelectionMessage& message) {
    if (!designer || Registry().SelectionEditors.empty())
        return false;
    const TDesignSelection selection = designer->GetSelection();
    // The first component is handed to the editors below, so there has to be one.
    if (selection.empty())
        return false;
    // The editors have to fit the whole selection, though only its first component goes with the
    // message. The first editor that takes the message ends the search, and those registered after
    // it do not hear of it.
    for (const auto& editor : GetSelectionEditors(designer, selection))
        if (const auto taker = Supports<ISelectionMessage>(editor))
            if (taker->IsSelectionMessage(selection.front(), message))
                return true;
    return false;
}

bool SelectionClick(const Ref<IDesigner>& designer, int x, int y) {
    if (!designer || Registry().SelectionEditors.empty())
        return false;
    const TDesignSelection selection = designer->GetSelection();
    // A click is offered only when exactly one component is selected, where SelectionMessage
    // accepts several.
    if (selection.size() != 1)
        return false;
    for (const auto& editor : GetSelectionEditors(designer, selection))
        if (const auto taker = Supports<ISelectionClick>(editor))
            if (taker->IsSelectionClick(selection.front(), x, y))
                return true;
    return false;
}

// The caller owns the data. Null means that no drag starts: nothing or more than one component is
// selected, or no editor had anything to give.
std::unique_ptr<QMimeData> SelectionDragData(const Ref<IDesigner>& designer, int x, int y) {
    if (!designer || Registry().SelectionEditors.empty())
        return nullptr;
    const TDesignSelection selection = designer->GetSelection();
    if (selection.size() != 1)
        return nullptr;
    for (const auto& editor : GetSelectionEditors(designer, selection))
        if (const auto dragger = Supports<ISelectionDrag>(editor))
            if (auto data = dragger->SelectionDragData(selection.front(), x, y))
                return data;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Sprig types

void RegisterSprigType(std::string_view componentClass, TSprigFactory factory, std::string_view sprigName) {
    CheckName(componentClass, "sprig type");
    CheckFactory(factory, "sprig type");
    TSprigEntry entry;
    entry.Package = RegisteringPackage();
    entry.ClassName = componentClass;
    entry.EditorName = sprigName;
    entry.Factory = std::move(factory);
    Registry().Sprigs.push_back(std::move(entry));
    Tell({.Kind = TDesignRegistrationKind::SprigType,
          .Package = RegisteringPackage(),
          .ClassName = std::string(componentClass),
          .EditorName = std::string(sprigName)});
}

void RegisterSprigType(const std::vector<TGuid>& interfaces, TSprigFactory factory, std::string_view sprigName) {
    // An empty list cannot be let through: FindSprigType takes an entry without interfaces for one
    // registered by class.
    if (interfaces.empty() || std::ranges::any_of(interfaces, &TGuid::IsNull))
        throw EInvalidOperation("A sprig type needs the interfaces of the classes it shows");
    CheckFactory(factory, "sprig type");
    TSprigEntry entry;
    entry.Package = RegisteringPackage();
    entry.Interfaces = interfaces;
    entry.EditorName = sprigName;
    entry.Factory = std::move(factory);
    // There is no class name to report, so the identifiers joined with commas take its place in
    // ClassName. DesignRegistrations writes them in the same form.
    TStrings guids;
    for (const auto& guid : interfaces)
        guids.push_back(guid.ToString());
    Registry().Sprigs.push_back(std::move(entry));
    Tell({.Kind = TDesignRegistrationKind::SprigType,
          .Package = RegisteringPackage(),
          .ClassName = Join(guids, ","),
          .EditorName = std::string(sprigName)});
}

void RegisterDragObject(Ref<IDesignDragObject> dragObject) {
    if (!dragObject)
        throw EInvalidOperation("A drag object is needed");
    // Neither the host nor DesignRegistrations learns of drag objects; the package name is there
    // for their removal.
    TDragObjectEntry entry;
    entry.Package = RegisteringPackage();
    entry.DragObject = std::move(dragObject);
    Registry().DragObjects.push_back(std::move(entry));
}

Ref<IDesignDragObject> FindDragObject(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                                      const QMimeData& data) {
    if (!designer || !target)
        return nullptr;
    // A copy: a drag object may load or drop a package while it is asked.
    const auto entries = Registry().DragObjects;
    // Here the earliest registration wins, unlike with the editors: the first object that accepts
    // the drag is answered and the rest are not asked.
    for (const auto& entry : entries)
        if (entry.DragObject->DragOver(designer, target, x, y, data))
            return entry.DragObject;
    return nullptr;
}

// Tells without any target or data whether FindDragObject could find something at all.
bool AnyDragObjects() {
    return !Registry().DragObjects.empty();
}

TSprigFactory FindSprigType(const TClassDescription& description) {
    const TStrings chain = ClassChain(description);
    const TSprigEntry* best = nullptr;
    int bestDistance = INT_MAX;
    // First pass, by class only, with the same rule as Nearest. Entries with interfaces are
    // skipped, since they have no class name to compare.
    for (const auto& entry : Registry().Sprigs)
        if (entry.Interfaces.empty())
            if (const auto distance = Distance(chain, entry.ClassName); distance && *distance <= bestDistance) {
                best = &entry;
                bestDistance = *distance;
            }
    // Any class on the chain goes before interfaces, however far up it is: a sprig for TComponent
    // hides one registered for an interface that a TButton implements.
    if (best)
        return best->Factory;
    const auto& entries = Registry().Sprigs;
    // Second pass, from the latest back, so that of two that fit the later wins as it does by
    // class. The class has to implement all the interfaces of an entry, not just one.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (!entry->Interfaces.empty() &&
            std::ranges::all_of(entry->Interfaces, [&](const TGuid& guid) { return description.Implements(guid); }))
            return entry->Factory;
    // An empty factory, which the caller has to test for before calling it.
    return {};
}

// ---------------------------------------------------------------------------------------------------------------
// The collection editor

void SetCollectionEditor(TCollectionEditorProc editor) {
    Registry().CollectionEditor = std::move(editor);
}

void ShowCollectionEditor(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& component,
                          std::string_view collectionPropertyName) {
    // A copy, so that the editor may be replaced while it runs.
    const auto editor = Registry().CollectionEditor;
    if (!editor)
        throw EInvalidOperation("The collection editor is not available");
    if (!designer || !component)
        throw EInvalidOperation("The collection editor needs a designer and a component");
    editor(designer, component, collectionPropertyName);
}

// ---------------------------------------------------------------------------------------------------------------
// Design units

void RegisterDesignUnits(std::string_view directory, const TStrings& unitNames, bool registers) {
    if (Trim(directory).empty())
        throw EInvalidOperation("Design units need the folder they lie in");
    // A relative folder is taken from the install directory and not from the current one, so it
    // does not depend on where the IDE was started.
    const std::string folder =
        IsAbsolutePath(directory) ? std::string(directory) : JoinPath(InstallDirectory(), directory);
    // All are checked before any is taken, so that a package with a missing unit changes nothing. Each is named as
    // its file is, which the compiler finds.
    TStrings found;
    for (const auto& unit : unitNames) {
        // A name that is no valid identifier is not looked for and is reported like a missing
        // unit. Otherwise the spelling of the file is taken: "mainunit" becomes "MainUnit" when
        // the file is MainUnit.pas.
        std::string source = IsValidIdent(unit, true) ? UnitSourceName(folder, unit) : std::string();
        if (source.empty())
            throw EInvalidOperation(Format("The unit %s is not in %s", unit, folder));
        found.push_back(std::move(source));
    }
    const std::string package = RegisteringPackage();
    bool added = false;
    for (const auto& unit : found) {
        auto& units = Registry().Units;
        // Only the name is compared, so a unit that another package registered stays with that
        // package and its folder. A name given twice in one call is caught as well, because the
        // first has been added by then.
        if (std::ranges::any_of(units, [&](const auto& each) { return SameText(each.Unit.Name, unit); }))
            continue;
        TUnitEntry entry;
        entry.Package = package;
        entry.Unit = {unit, folder, registers, package};
        units.push_back(std::move(entry));
        added = true;
    }
    // Sent even when all units were there already, and with the names as they were passed, not as
    // the files are spelled.
    Tell({.Kind = TDesignRegistrationKind::DesignUnits, .Package = package, .TypeName = folder, .Names = unitNames});
    // Units that were all known leave the list as it was, so the host is spared the notice of a
    // change.
    if (added)
        if (const auto host = Registry().Host)
            host->DesignUnitsChanged();
}

// Copies, which stay good when a package is unregistered later.
std::vector<TDesignUnit> RegisteredDesignUnits() {
    std::vector<TDesignUnit> units;
    for (const auto& entry : Registry().Units)
        units.push_back(entry.Unit);
    return units;
}

// ---------------------------------------------------------------------------------------------------------------
// Packages

void (*ForceDemandLoadStateProc)(int state) = nullptr;
// A hook like the one above: null until somebody sets it, and EnableDemandLoadReport does nothing
// until then.
void (*EnableDemandLoadReportProc)(bool detailed) = nullptr;

void ForceDemandLoadState(int state) {
    if (ForceDemandLoadStateProc)
        ForceDemandLoadStateProc(state);
}

void EnableDemandLoadReport(bool detailed) {
    if (EnableDemandLoadReportProc)
        EnableDemandLoadReportProc(detailed);
}

// Replaces the host before it. Entries already recorded stay and are not told to the new one,
// which can get them from DesignRegistrations package by package.
void InstallDesignRegistrationHost(Ref<IDesignRegistrationHost> host) {
    Registry().Host = std::move(host);
}

Ref<IDesignRegistrationHost> DesignRegistrationHost() {
    return Registry().Host;
}

// Answers whether design units went, so that the caller can act on it; the host is not told from
// here. Objects that the package's factories have already made are not touched.
bool UnregisterDesignPackage(std::string_view package) {
    auto& registry = Registry();
    const auto of = [package](const auto& entry) { return SameText(entry.Package, package); };
    std::erase_if(registry.ComponentEditors, of);
    // Only when something was erased: the places in the index are still right otherwise, and a
    // rebuild walks every remaining entry.
    if (std::erase_if(registry.PropertyEditors, of) > 0)
        registry.PropertyEditorsByType.Rebuild(registry.PropertyEditors);
    std::erase_if(registry.SelectionEditors, of);
    std::erase_if(registry.Sprigs, of);
    std::erase_if(registry.DragObjects, of);
    std::erase_if(registry.Categories, of);
    std::erase_if(registry.Groups, of);
    std::erase_if(registry.CustomModules, of);
    std::erase_if(registry.Components, of);
    return std::erase_if(registry.Units, of) > 0;
}

// Grouped by kind, from components to units, and in the order of registration only within a kind.
// A package that registered nothing gives an empty list.
std::vector<TDesignRegistration> DesignRegistrations(std::string_view package) {
    const auto& registry = Registry();
    std::vector<TDesignRegistration> result;
    const auto of = [package](const auto& entry) { return SameText(entry.Package, package); };
    for (const auto& each : registry.Components)
        if (of(each))
            result.push_back(each);
    for (const auto& each : registry.Groups)
        if (of(each))
            result.push_back({.Kind = TDesignRegistrationKind::ClassGroup,
                              .Package = each.Package,
                              .ClassName = each.ClassName,
                              .TypeName = each.Value});
    for (const auto& each : registry.CustomModules)
        if (of(each))
            result.push_back({.Kind = TDesignRegistrationKind::CustomModule,
                              .Package = each.Package,
                              .ClassName = each.ClassName,
                              .EditorName = each.Value});
    for (const auto& each : registry.ComponentEditors)
        if (of(each))
            result.push_back({.Kind = TDesignRegistrationKind::ComponentEditor,
                              .Package = each.Package,
                              .ClassName = each.ClassName,
                              .EditorName = each.EditorName});
    for (const auto& each : registry.PropertyEditors)
        if (of(each))
            result.push_back({.Kind = TDesignRegistrationKind::PropertyEditor,
                              .Package = each.Package,
                              .ClassName = each.ClassName,
                              .TypeName = each.TypeName,
                              .PropertyName = each.PropertyName,
                              .EditorName = each.EditorName});
    for (const auto& each : registry.SelectionEditors)
        if (of(each))
            result.push_back({.Kind = TDesignRegistrationKind::SelectionEditor,
                              .Package = each.Package,
                              .ClassName = each.ClassName,
                              .EditorName = each.EditorName});
    for (const auto& each : registry.Sprigs)
        if (of(each)) {
            // The list stays empty for a sprig registered by class, which reports its class name
            // instead.
            TStrings guids;
            for (const auto& guid : each.Interfaces)
                guids.push_back(guid.ToString());
            result.push_back({.Kind = TDesignRegistrationKind::SprigType,
                              .Package = each.Package,
                              .ClassName = each.Interfaces.empty() ? each.ClassName : Join(guids, ","),
                              .EditorName = each.EditorName});
        }
    for (const auto& each : registry.Categories)
        if (of(each))
            result.push_back({.Kind = TDesignRegistrationKind::PropertyCategory,
                              .Package = each.Package,
                              .ClassName = each.ClassName,
                              .TypeName = each.Category,
                              .PropertyName = each.PropertyName});
    // One record for each unit, where RegisterDesignUnits sends one message for the whole call.
    // Units that were skipped there because another package had them are listed under that
    // package.
    for (const auto& each : registry.Units)
        if (of(each))
            result.push_back({.Kind = TDesignRegistrationKind::DesignUnits,
                              .Package = each.Package,
                              .TypeName = each.Unit.Directory,
                              .Names = {each.Unit.Name}});
    return result;
}

}  // namespace dravel
