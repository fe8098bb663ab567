#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "base/DesignUnit.h"
#include "base/Interfaces.h"
#include "base/Text.h"
#include "controls/Property.h"
#include "plugin-api/DesignIntf.h"
#include "ui/Keys.h"

/// What a design package registers with the form designer: its components on the palette, the editors of their
/// properties, their local-menu commands, what a selection of them needs and filters, how the structure view shows
/// them, the categories of their properties, and the Pascal units of its own class library that the design library
/// links. Every registration belongs to the package whose registration routines run while it is made, and goes when
/// that package unloads. Later registrations of the same key win. Main thread only.
class QMimeData;

inline namespace dravel {

class TSprig;
class TRootSprig;

/// "tamsel::TGestureIDProperty": the name of a C++ class as reports show it.
std::string DisplayClassName(const std::type_info& type);

// ---------------------------------------------------------------------------------------------------------------
// Components on the palette

/// Puts the classes on that palette page; an empty page registers them without an icon. A class that the design
/// library does not describe yet (its units are being linked) is registered by name and described once it does.
/// Throws when another package registered a class of that name.
void RegisterComponents(std::string_view page, const TStrings& classNames);
/// Components that are made by their editors or by name, never from the palette.
void RegisterNoIcon(const TStrings& classNames);
/// The classes registered by both, in the order of registering.
TStrings RegisteredComponentClasses();
/// Descendants of componentClass are offered together with groupClass's: they belong to its class group.
void GroupDescendentsWith(std::string_view componentClass, std::string_view groupClass);
/// The group class that the nearest registered ancestor of the class (or the class itself) was grouped with;
/// empty when none was.
std::string ClassGroupOf(const TClassDescription& description);

/// How a root of a class is designed. The data-module module designs a root that shows no controls.
inline constexpr char sCustomModule[] = "TCustomModule";
inline constexpr char sDataModuleCustomModule[] = "TDataModuleCustomModule";
/// Roots of componentBaseClass and its descendants are designed by the named custom module.
void RegisterCustomModule(std::string_view componentBaseClass, std::string_view customModuleClass);
/// The custom module of the class's nearest registered ancestor; empty when none was registered.
std::string CustomModuleOf(const TClassDescription& description);

// ---------------------------------------------------------------------------------------------------------------
// The designer's texts that design packages show

inline constexpr char sListColumnsEditor[] = "Columns Editor...";
inline constexpr char sListGroupsEditor[] = "Groups Editor...";
inline constexpr char SActionManagerEdit[] = "&Customize...";
/// The category of actions that have none.
inline constexpr char sActionCategoryNone[] = "(No Category)";
/// Formatted with the component's name.
inline constexpr char sUnableToFindComponent[] = "Unable to find component %s";
/// Formatted with the style's name.
inline constexpr char SInvalidActionStyle[] = "%s is not a valid action bar style";

// ---------------------------------------------------------------------------------------------------------------
// Component editors: the local-menu commands of a component and what a double click does

/// The base of component editors. Verbs are numbered from 0; a double click runs verb 0 when there is one.
class TComponentEditor : public IComponentEditor {
public:
    TComponentEditor(Ref<IDesignComponent> component, Ref<IDesigner> designer)
        : FComponent(std::move(component)), FDesigner(std::move(designer)) {}

    const Ref<IDesignComponent>& GetComponent() const { return FComponent; }
    const Ref<IDesigner>& GetDesigner() const { return FDesigner; }

    int GetVerbCount() override { return 0; }
    /// Throws for an index that has no verb.
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index) override;
    void Edit() override;

private:
    Ref<IDesignComponent> FComponent;
    Ref<IDesigner> FDesigner;
};

/// The editor of a class that has none of its own: a double click makes the handler of the default event
/// (OnClick, else OnChange, else the first event; for a designed root, a form or a data module, OnCreate first)
/// when there is none, and shows it in the unit.
class TDefaultEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    void Edit() override;

    /// The event a double click edits; null for a class without events.
    static const TPropertyDescription* DefaultEvent(const std::vector<TPropertyDescription>& properties,
                                                    bool isRoot = false);
};

using TComponentEditorFactory =
    std::function<Ref<IComponentEditor>(const Ref<IDesignComponent>& component, const Ref<IDesigner>& designer)>;

void RegisterComponentEditor(std::string_view componentClass, TComponentEditorFactory factory,
                             std::string_view editorName = {});
/// E is made of the component and its designer.
template <class E>
void RegisterComponentEditor(std::string_view componentClass) {
    RegisterComponentEditor(
        componentClass,
        [](const Ref<IDesignComponent>& component, const Ref<IDesigner>& designer) -> Ref<IComponentEditor> {
            return New<E>(component, designer);
        },
        DisplayClassName(typeid(E)));
}
/// The editor registered for the component's class or its nearest ancestor; a TDefaultEditor when there is none.
Ref<IComponentEditor> GetComponentEditor(const Ref<IDesignComponent>& component, const Ref<IDesigner>& designer);

// ---------------------------------------------------------------------------------------------------------------
// Property editors

/// What a property editor is made for: one property, by dotted path, of every selected object.
struct TPropertyEditorSite {
    Ref<IDesigner> Designer;
    TPersistentList Objects;
    std::string Path;
    TPropertyDescription Description;
};
/// Answers the row; the form designer's property editors (TPropertyEditor and its kinds) are the usual bases.
using TPropertyEditorFactory = std::function<Ref<IProperty>(const TPropertyEditorSite& site)>;

/// The editor for properties of that type, on componentClass and its descendants (empty: any class), named
/// propertyName (empty: any name). Where several fit, the nearest component class wins, then a named property over
/// any name, then the property's own type over an ancestor type, then the later registration.
void RegisterPropertyEditor(std::string_view propertyType, std::string_view componentClass,
                            std::string_view propertyName, TPropertyEditorFactory factory,
                            std::string_view editorName = {});
/// E is made of the designer, the objects, the path and the description.
template <class E>
void RegisterPropertyEditor(std::string_view propertyType, std::string_view componentClass = {},
                            std::string_view propertyName = {}) {
    RegisterPropertyEditor(
        propertyType, componentClass, propertyName,
        [](const TPropertyEditorSite& site) -> Ref<IProperty> {
            return New<E>(site.Designer, site.Objects, site.Path, site.Description);
        },
        DisplayClassName(typeid(E)));
}
/// The registered editor that fits the site best; null when none does, and the designer picks by kind.
Ref<IProperty> CreateRegisteredPropertyEditor(const TPropertyEditorSite& site);

/// Puts the properties of componentClass (empty: any class) whose names match propertyName ("Connect*") in the
/// category of that name, which is made when the inspector has none yet.
void RegisterPropertyInCategory(std::string_view category, std::string_view componentClass,
                                std::string_view propertyName);
void RegisterPropertiesInCategory(std::string_view category, std::string_view componentClass,
                                  const TStrings& propertyNames);
/// The registered category of the property on an object of that class; empty when none was registered. The latest
/// registration that fits wins.
std::string RegisteredCategoryOf(const TClassDescription* description, std::string_view propertyName);
/// Whether a registration puts the property of an object of that class in the category.
bool IsInRegisteredCategory(std::string_view category, const TClassDescription* description,
                            std::string_view propertyName);
/// The categories that registrations name, in the order they were first named.
TStrings RegisteredCategories();

// ---------------------------------------------------------------------------------------------------------------
// Selection editors: what a selection of components of a class needs and filters

/// Calls proc once per unit name.
using TGetStrProc = std::function<void(const std::string&)>;

struct ISelectionEditor : virtual IInterface {
    virtual int GetVerbCount() = 0;
    virtual std::string GetVerb(int index) = 0;
    virtual void ExecuteVerb(int index, const TDesignSelection& selection) = 0;
    /// The units that the form's unit must use while such a component is on the form.
    virtual void RequiresUnits(const TGetStrProc& proc) = 0;
};

/// The base of selection editors: no verbs, no units.
class TSelectionEditor : public ISelectionEditor {
public:
    explicit TSelectionEditor(Ref<IDesigner> designer) : FDesigner(std::move(designer)) {}
    const Ref<IDesigner>& GetDesigner() const { return FDesigner; }

    int GetVerbCount() override { return 0; }
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index, const TDesignSelection& selection) override;
    void RequiresUnits(const TGetStrProc&) override {}

private:
    Ref<IDesigner> FDesigner;
};

/// Offered by a selection editor that changes the inspector's rows: it may remove rows, reorder them, or insert
/// rows of its own that stand for no property of the objects. It is asked for the rows of the selection and for the
/// rows below an expanded persistent, with that persistent's objects as the selection.
struct ISelectionPropertyFilter : virtual IInterface {
    virtual void FilterProperties(const TPersistentList& selection, TIPropertyArray& properties) = 0;
};

/// A key that reached the design surface while the selection editor's components are selected.
struct TSelectionMessage {
    enum class TKind { KeyDown, KeyUp };
    TKind Kind = TKind::KeyDown;
    TKey Key = 0;
    TShiftState Shift;
};

/// Offered by a selection editor that takes keys on the design surface before the designer does.
struct ISelectionMessage : virtual IInterface {
    /// Answers whether it handled the key, which the designer then leaves alone. control is the component the key
    /// went to: the first of the selection.
    virtual bool IsSelectionMessage(const Ref<IDesignComponent>& control, const TSelectionMessage& message) = 0;
};

using TSelectionEditorFactory = std::function<Ref<ISelectionEditor>(const Ref<IDesigner>& designer)>;

void RegisterSelectionEditor(std::string_view componentClass, TSelectionEditorFactory factory,
                             std::string_view editorName = {});
/// E is made of the designer.
template <class E>
void RegisterSelectionEditor(std::string_view componentClass) {
    RegisterSelectionEditor(
        componentClass,
        [](const Ref<IDesigner>& designer) -> Ref<ISelectionEditor> { return New<E>(designer); },
        DisplayClassName(typeid(E)));
}
/// The editors of a selection: one for each registered class that every object of the selection is or descends
/// from, in the order of registration. An object that is no component (a persistent part) counts by its class.
std::vector<Ref<ISelectionEditor>> GetSelectionEditors(const Ref<IDesigner>& designer,
                                                       const TPersistentList& selection);
std::vector<Ref<ISelectionEditor>> GetSelectionEditors(const Ref<IDesigner>& designer,
                                                       const TDesignSelection& selection);
/// The units that the selection editors of the root's components require, each once, in the order asked.
TStrings SelectionEditorUnits(const Ref<IDesigner>& designer);
/// Hands the rows to the filters among the selection's editors.
void FilterSelectionProperties(const Ref<IDesigner>& designer, const TPersistentList& selection,
                               TIPropertyArray& properties);
/// Offers the key to the selection's editors that take keys; answers whether one handled it.
bool SelectionMessage(const Ref<IDesigner>& designer, const TSelectionMessage& message);

// ---------------------------------------------------------------------------------------------------------------
// Sprig types: how the structure view and the Object TreeView show components of a class

/// What a registered sprig is made for. The tree places it afterwards (TSprig's FigureParent).
struct TSprigSite {
    TRootSprig& Root;
    Ref<IPersistentObject> Item;
};
using TSprigFactory = std::function<std::unique_ptr<TSprig>(const TSprigSite& site)>;

/// Sprigs of that class for components of componentClass and its descendants.
void RegisterSprigType(std::string_view componentClass, TSprigFactory factory, std::string_view sprigName = {});
/// Sprigs of that class for components whose class implements every one of the interfaces.
void RegisterSprigType(const std::vector<TGuid>& interfaces, TSprigFactory factory, std::string_view sprigName = {});
/// S is made of the root sprig and the item.
template <class S>
TSprigFactory SprigTypeOf() {
    return [](const TSprigSite& site) -> std::unique_ptr<TSprig> { return std::make_unique<S>(site.Root, site.Item); };
}
/// The factory for a component of that class: the one registered for the nearest class of its ancestry; else the
/// latest registered interface list that the class implements whole; empty when none fits.
TSprigFactory FindSprigType(const TClassDescription& description);

// ---------------------------------------------------------------------------------------------------------------
// Drags from a package's windows onto the form

/// What the designed form takes from a drag that starts in a design package's own window (the actions of an action
/// manager's editor): dragged over a component, the object says whether that component takes what the drag carries,
/// and dropping gives it to the component. Points are in the component's own coordinates.
struct IDesignDragObject : virtual IInterface {
    virtual bool DragOver(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                          const QMimeData& data) = 0;
    virtual void DragDrop(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                          const QMimeData& data) = 0;
};

/// Until its package goes.
void RegisterDragObject(Ref<IDesignDragObject> dragObject);
/// The first registered drag object whose drag the target takes there; null when none does.
Ref<IDesignDragObject> FindDragObject(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                                      const QMimeData& data);
bool AnyDragObjects();

// ---------------------------------------------------------------------------------------------------------------
// The collection editor

/// Opens the collection editor on the component's collection property; it edits the items in place, and the designer
/// hears of each change.
void ShowCollectionEditor(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& component,
                          std::string_view collectionPropertyName);
/// Set by the form designer at start-up.
using TCollectionEditorProc = std::function<void(const Ref<IDesigner>&, const Ref<IDesignComponent>&, std::string_view)>;
void SetCollectionEditor(TCollectionEditorProc editor);

// ---------------------------------------------------------------------------------------------------------------
// Pascal units in the design library

/// Links those units, which lie in directory (a relative one is taken from the installation's top folder), into the
/// design library, which is rebuilt in the background. Throws when a unit's source is not there. With `registers`,
/// each unit's Register procedure runs as the library starts: the classes that it passes to RegisterComponents there
/// are the ones that the library describes and the designer can make. A class that the units only name to
/// RegisterClass streams, but a drop of it from the palette says that it is no registered component class.
void RegisterDesignUnits(std::string_view directory, const TStrings& unitNames, bool registers = false);
/// Those registered now, in the order of registration, each with the package that registered it.
std::vector<TDesignUnit> RegisteredDesignUnits();

// ---------------------------------------------------------------------------------------------------------------
// The package side: who registers, and who records it

enum class TDesignRegistrationKind {
    Components,
    NoIcon,
    ClassGroup,
    CustomModule,
    ComponentEditor,
    PropertyEditor,
    SelectionEditor,
    SprigType,
    PropertyCategory,
    DesignUnits,
};

/// One registration as the package cache records it. Names that a kind does not use are empty.
struct TDesignRegistration {
    TDesignRegistrationKind Kind;
    std::string Package;
    /// The component class (for a group, the class grouped; for a sprig by interfaces, the GUIDs joined by ",").
    std::string ClassName;
    /// A property editor's property type; a group's class; a category; a design unit's directory.
    std::string TypeName;
    std::string PropertyName;
    /// The editor, module or sprig class; empty where the caller named none.
    std::string EditorName;
    /// The classes of Components and NoIcon, and the units of DesignUnits.
    TStrings Names;
};

/// The package loader's side, installed by the personality at start-up.
struct IDesignRegistrationHost : virtual IInterface {
    /// The package whose registration routines run now; empty when none does.
    virtual std::string RegisteringPackage() = 0;
    /// Puts the classes on the palette for the registering package; throws as RegisterComponents says.
    virtual void RegisterComponents(std::string_view page, const TStrings& classNames) = 0;
    virtual void RegisterNoIcon(const TStrings& classNames) = 0;
    /// Told of every registration after it was made, also of components.
    virtual void Registered(const TDesignRegistration& registration) = 0;
    /// The design library's units changed.
    virtual void DesignUnitsChanged() = 0;
};
// What a package's registration routine may ask of the package cache, through the hooks that the package loader
// installs; outside a package's load, or with no loader, the calls do nothing.

/// Whether the next start may register the package from the cache instead of loading it, over what the cache would
/// conclude from its registrations: 1 never, 2 always. Once set during a load it cannot change: a second, different
/// state throws, which fails the registration routine.
void ForceDemandLoadState(int state);
/// Writes the report of the package's qualification beside its library, with every registration when detailed.
void EnableDemandLoadReport(bool detailed);
extern void (*ForceDemandLoadStateProc)(int state);
extern void (*EnableDemandLoadReportProc)(bool detailed);

/// Null goes back to none: registrations then belong to no package and components cannot be registered.
void InstallDesignRegistrationHost(Ref<IDesignRegistrationHost> host);
Ref<IDesignRegistrationHost> DesignRegistrationHost();

/// Drops everything the package registered (names compare ignoring case); the loader calls it when the package
/// unloads. Answers whether the design units changed.
bool UnregisterDesignPackage(std::string_view package);
/// Everything registered now, by the package it belongs to (empty for none).
std::vector<TDesignRegistration> DesignRegistrations(std::string_view package);

}  // namespace dravel
