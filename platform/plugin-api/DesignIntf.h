#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "plugin-api/EditHandler.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Notifier.h"

class QMenu;
class QWidget;

/// The form designer as the IDE and plug-ins see it: the designers by form-file extension, the designed roots (forms,
/// frames, data modules) and their components, the selection, and the notifications every design window listens to.
/// Components live in the design library (a Pascal library): what is known of their classes comes from its
/// description, and every value is read and written as the text the form file holds. Main thread only.
inline namespace dravel {

struct IDesigner;
struct IDesignerModule;
struct IOTAAlignable;
struct IOTAScaleable;
struct IOTATabOrderable;
struct IEventInfo;
struct IOTACreator;
struct IOTAFormEditor;
struct IOTAStructureContext;
struct IRoot;

/// A control's place in its parent's client area, in pixels, as its Left, Top, Width and Height.
struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const TRect&) const = default;
};

// ---------------------------------------------------------------------------------------------------------------
// What the design library says of its classes

enum class TPropertyKind { Integer, Int64, Char, Enumeration, Boolean, Float, String, Set, Class, Method, Other };

struct TEventParam {
    std::string Name, TypeName;
    /// "var", "out", "const" or empty.
    std::string Modifier;
};

/// A published property of a class.
struct TPropertyDescription {
    std::string Name;
    TPropertyKind Kind = TPropertyKind::Other;
    std::string TypeName;
    /// The names of an enumeration, the named values of an integer type (crHandPoint), or the element names of a set.
    TStrings Names;
    /// As the form file writes it; none where the class declares no default.
    std::optional<std::string> Default;
    bool ReadOnly = false;
    /// For an event: its parameters without the hidden self, and the result type of a function.
    std::vector<TEventParam> Params;
    std::string ResultType;
    /// For a persistent that is not a component (Font, Anchors' class, a collection): its own properties.
    std::vector<TPropertyDescription> Properties;
};

/// An event property's type, as the unit's module needs it to write a handler.
Ref<IEventInfo> EventInfoOf(const TPropertyDescription& event);

/// A registered component class.
struct TClassDescription {
    std::string Name, UnitName;
    /// Nearest first.
    TStrings Ancestors;
    /// The palette page it was registered on; empty for a class registered without a page.
    std::string Page;
    bool IsControl = false;
    /// A form, frame or data module: a class that can be designed.
    bool IsRoot = false;
    std::vector<TPropertyDescription> Properties;
    /// The interfaces the class implements, its ancestors' included.
    std::vector<TGuid> Interfaces;
    /// For a standard action, the category it is offered under; empty for every other class.
    std::string ActionCategory;

    bool InheritsFrom(std::string_view className) const;
    bool Implements(const TGuid& interface) const;
    const TPropertyDescription* FindProperty(std::string_view dottedPath) const;
};

/// The classes of the design library in use, or of the description cached for it.
struct IDesignClasses : virtual IInterface {
    virtual const std::vector<TClassDescription>& GetClasses() = 0;
    /// Names compare ignoring case. Null when the library has no such class.
    virtual const TClassDescription* FindClass(std::string_view name) = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Designed objects

/// A published object: a component of a designed root, one of its persistent parts (its Font, an item of a
/// collection), or an object of the IDE that the inspector shows. Its properties are read and set by dotted path
/// as the text the form file holds; a refused value throws with a message that names the property.
struct IPersistentObject : virtual IInterface {
    virtual std::string GetClassName() = 0;
    /// "Button1", "Button1.Font", "StatusBar1.Panels[0]": what the inspector's instance list shows.
    virtual std::string GetNamePath() = 0;
    virtual const std::vector<TPropertyDescription>& GetProperties() = 0;
    virtual std::string GetPropValue(std::string_view path) = 0;
    virtual void SetPropValue(std::string_view path, std::string_view value) = 0;
};
using TPersistentList = std::vector<Ref<IPersistentObject>>;

/// A component of a designed root, the root among them. It is the same object for as long as the component lives,
/// also when the design library is rebuilt and the root moves to the new one.
struct IDesignComponent : virtual IPersistentObject {
    virtual std::string GetName() = 0;
    /// The control it lies on, the root for a non-visual component, nothing for the root itself.
    virtual Ref<IDesignComponent> GetParentComponent() = 0;
    virtual Ref<IDesigner> GetDesigner() = 0;
    virtual bool IsRoot() = 0;
    virtual bool IsControl() = 0;
    /// It comes from the ancestor form or from an inline frame: it can be changed but not deleted or renamed.
    virtual bool GetInherited() = 0;
    /// A persistent part by path from the component ("Font", "Panels[0]"); null when there is none.
    virtual Ref<IPersistentObject> GetPart(std::string_view path) = 0;
    /// The widget that the design runtime shows a control in, which the design surface moves while the mouse drags
    /// it; null for a non-visual component, while the root is dormant, or where the designer shows no widgets.
    virtual QWidget* GetWidget() { return nullptr; }
    /// It comes from an ancestor form or frame (or is the root of a descendant), so its properties can go back to the
    /// ancestor's values.
    virtual bool CanRevert() { return false; }
    /// Whether the property at path holds a value of its own, other than the ancestor's.
    virtual bool CanRevertProperty(std::string_view path) {
        (void)path;
        return CanRevert();
    }
    /// Sets the property at path back to the ancestor's value, as a change of the designer. Throws where it cannot.
    virtual void RevertToInherited(std::string_view path) { (void)path; }
    /// Whether its form file holds the property at path, or one below it (a Font of which only the Size was set);
    /// nothing where the designer cannot tell.
    virtual std::optional<bool> IsPropertyStored(std::string_view path) {
        (void)path;
        return std::nullopt;
    }
    /// The local-menu commands that a component editor written in Pascal gives it in the design library; none where
    /// its class has no such editor.
    virtual TStrings GetLibraryVerbs() { return {}; }
    /// Runs that editor's command of that number in the design library, as a change of the designer.
    virtual void ExecuteLibraryVerb(int index) { (void)index; }
    /// Asks the design library a question that may change the root (a property editor written in Pascal setting a
    /// value), as a change of the designer that can be undone; a refused one changes nothing. Answers the library's
    /// answer; throws its error, and where there is no design library.
    virtual std::string ChangeInLibrary(std::string_view request);
};
using TDesignSelection = std::vector<Ref<IDesignComponent>>;

/// A piece of the palette that makes components: what the designer asks the selected tool for.
struct IInternalPaletteItem : virtual IInterface {
    /// Makes a component on parent (a container of the designer's root, or the root), at rect in parent's client
    /// coordinates; an empty rect leaves the size to the class. A null parent leaves the container to the designer,
    /// as a double click in the palette does. Answers the new component, which the designer then selects.
    virtual Ref<IDesignComponent> CreateComponent(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent,
                                                  const TRect& rect) = 0;
};

/// The local-menu commands of a component's editor, and what a double click on it does.
struct IComponentEditor : virtual IInterface {
    virtual int GetVerbCount() = 0;
    virtual std::string GetVerb(int index) = 0;
    virtual void ExecuteVerb(int index) = 0;
    /// A double click: by default the verb of index 0, or the handler of the default event.
    virtual void Edit() = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// The designer of one root

/// The codes of the Align dialog, per axis.
enum class THorzAlign { NoChange, LeftSides, Centers, RightSides, CenterInWindow, SpaceEqually };
enum class TVertAlign { NoChange, Tops, Centers, Bottoms, CenterInWindow, SpaceEqually };
/// The codes of the Size dialog, per axis; the value counts for Absolute only.
enum class TSizeChange { NoChange, ShrinkToSmallest, GrowToLargest, Absolute };

struct IDesigner : virtual IInterface {
    virtual Ref<IRoot> GetRoot() = 0;
    virtual Ref<IDesignComponent> GetRootComponent() = 0;
    /// The root's components in creation order, the root first.
    virtual std::vector<Ref<IDesignComponent>> GetComponents() = 0;
    /// Names compare ignoring case; "Form2.Button1" finds a component of another open root.
    virtual Ref<IDesignComponent> FindComponent(std::string_view name) = 0;
    /// The components of that class or a descendant, of this root and of the roots it may link to, by name path.
    virtual std::vector<Ref<IDesignComponent>> GetComponentsOfClass(std::string_view className) = 0;
    /// A name for a new component of that class: "Button3" for TButton.
    virtual std::string UniqueName(std::string_view className) = 0;

    virtual TDesignSelection GetSelection() = 0;
    virtual void SetSelection(const TDesignSelection& selection) = 0;
    virtual void SelectComponent(const Ref<IDesignComponent>& component) = 0;
    virtual void ClearSelection() = 0;

    /// Throws, with its reason, when the custom module of the root refuses components of that class; a root without
    /// a custom module of its own takes any.
    virtual void ValidateComponent(std::string_view /*className*/) {}
    /// Makes a component of a registered class; without rect at the default place. The new one is selected.
    virtual Ref<IDesignComponent> CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                                  const std::optional<TRect>& rect) = 0;
    /// Says that the selection's properties were changed from outside (the inspector): the form redraws, the module
    /// is modified, the change can be undone, and the notifications go out.
    virtual void Modified() = 0;
    virtual bool GetIsDormant() = 0;

    // Events
    /// Makes the handler in the unit and answers its name; an empty name takes the usual one.
    virtual std::string CreateMethod(std::string_view name, const Ref<IEventInfo>& event) = 0;
    virtual TStrings GetMethods(const Ref<IEventInfo>& event) = 0;
    virtual bool MethodExists(std::string_view name) = 0;
    virtual void RenameMethod(std::string_view oldName, std::string_view newName) = 0;
    virtual void ShowMethod(std::string_view name) = 0;
    /// The usual name of a new handler: "Button1Click".
    virtual std::string GetMethodName(const Ref<IDesignComponent>& component, std::string_view eventName) = 0;

    // The edit commands, for the selection
    virtual TEditState GetEditState() = 0;
    virtual bool EditAction(TEditAction action) = 0;
    virtual bool CanPaste() = 0;
    /// Pastes as EditAction(TEditAction::Paste) does and calls done once the paste has finished, with whether
    /// components were pasted, which are then the selection: at once for our own contents, as they come for another
    /// program's. A paste that another paste or a change of the selection overtakes, that fails, or whose designer
    /// closes first, finishes with false, a failure before its error is told. A designer that pastes at once keeps this
    /// default.
    virtual void Paste(std::function<void(bool pasted)> done) { done(EditAction(TEditAction::Paste)); }
    virtual void Align(THorzAlign horizontal, TVertAlign vertical) = 0;
    virtual void Size(TSizeChange width, int widthValue, TSizeChange height, int heightValue) = 0;
    /// In percent, from 25 to 400.
    virtual void Scale(int percent) = 0;
    virtual void AlignToGrid() = 0;
    virtual void BringToFront() = 0;
    virtual void SendToBack() = 0;
    /// The controls of parent in tab order, and a new order for them.
    virtual std::vector<Ref<IDesignComponent>> GetTabOrder(const Ref<IDesignComponent>& parent) = 0;
    virtual void SetTabOrder(const std::vector<Ref<IDesignComponent>>& order) = 0;
    virtual bool GetLocked() = 0;
    virtual void SetLocked(bool locked) = 0;
    /// Whether the controls can be moved onto parent (a control of the root that holds controls, or the root), and
    /// moving them there, each keeping its size. Reparent throws with a message when it cannot; a designer that
    /// cannot move controls between parents keeps these defaults.
    virtual bool CanReparent(const TDesignSelection& /*controls*/, const Ref<IDesignComponent>& /*parent*/) {
        return false;
    }
    virtual void Reparent(const TDesignSelection& controls, const Ref<IDesignComponent>& parent);

    /// The editor of a component, for its local-menu commands and double click.
    virtual Ref<IComponentEditor> GetComponentEditor(const Ref<IDesignComponent>& component) = 0;
    /// Fills the local menu of the selection; the caller shows it.
    virtual void FillLocalMenu(QMenu& menu) = 0;
    /// The design surface that shows the root, made on first use; the caller places it.
    virtual QWidget* GetSurface() = 0;
    virtual Ref<IOTAStructureContext> GetStructureContext() = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Roots and their designers

/// The designed form of a module, as one of the module's files: plug-ins reach the form through it.
struct IOTAFormEditor : virtual IOTAEditor {
    /// Empty while the form is dormant or closed.
    virtual Ref<IDesignComponent> GetRootComponent() = 0;
};

/// A designed form, frame or data module, held by the module of its unit.
struct IRoot : virtual IInterface {
    virtual std::string GetName() = 0;
    /// Renames the root; its module follows through IDesignerModule::RenameRoot. Throws when the name is taken or
    /// no identifier.
    virtual void SetName(std::string_view name) = 0;
    /// "TForm1": the class the form file names.
    virtual std::string GetDesignClassName() = 0;
    /// "TForm", "TFrame", "TDataModule", or the ancestor form's class.
    virtual std::string GetAncestorClassName() = 0;
    virtual std::string GetFileName() = 0;
    virtual void SetFileName(std::string_view fileName) = 0;
    virtual Ref<IDesigner> GetDesigner() = 0;
    virtual Ref<IDesignerModule> GetModule() = 0;

    /// The root as the form file holds it, binary; as text for the text view.
    virtual std::string GetStream(bool asText) = 0;
    /// The binary stream, unless writing it would wait for a value that a component still makes aside (a password's
    /// hash): nothing then, at once, and the caller asks again later. A root that makes nothing aside never waits.
    virtual std::optional<std::string> GetStreamUnlessWaiting() { return GetStream(false); }
    /// Replaces the root's components by a stream of either form (the text view's edit). Throws with the reader's
    /// message and keeps the root as it was.
    virtual void SetStream(std::string_view stream) = 0;
    /// As SetStream, for a root that may still wait for the design library: `ended` hears how the reading ended, once
    /// the stream is read, with nothing, else with the error (EAbort where the user cancelled it; EStreamLeftUnread
    /// where the root closed first, or was given a later stream before it read this one), the root then holding what
    /// it held. The reading's questions are asked as for the root's own file.
    virtual void SetStreamThen(std::string_view stream, std::function<void(std::exception_ptr failure)> ended) {
        try {
            SetStream(stream);
        } catch (...) {
            return ended(std::current_exception());
        }
        ended(nullptr);
    }
    /// Writes the form file. Throws when it cannot.
    virtual void Save() = 0;
    /// Frees the root; nothing is asked.
    virtual void Close() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    /// Frees the components but keeps the stream, so that a form nobody looks at costs nothing.
    virtual void MakeDormant() = 0;
    virtual void Resurrect() = 0;
    virtual bool GetIsDormant() = 0;
    virtual bool GetModified() = 0;

    /// The units the root's components are declared in ("StdCtrls"), for the uses clause.
    virtual TStrings GetUnitsNeeded() = 0;
    /// The roots whose components this one refers to ("Form2"), and whether one of them is referred to.
    virtual TStrings GetLinkedRoots() = 0;
    virtual bool IsLinkedTo(std::string_view rootName) = 0;
    /// Drops every reference of this root to components of that root.
    virtual void RemoveLinksTo(std::string_view rootName) = 0;
    /// After a rename of another root, its references follow.
    virtual void RootRenamed(std::string_view oldName, std::string_view newName) = 0;
    /// An inherited root reads its ancestor's new stream: what the descendant did not change follows.
    virtual void AncestorChanged(std::string_view ancestorStream) = 0;
};

/// What the designer asks of the unit that holds a root's code. The Pascal module handler answers it.
struct IDesignerModule : virtual IInterface {
    virtual void Activate(bool active) = 0;
    virtual std::string CreateMethod(std::string_view name, const Ref<IEventInfo>& event) = 0;
    virtual void RootModified() = 0;
    /// Undo or Redo took the root back to what was saved.
    virtual void RootUnmodified() { RootModified(); }
    virtual std::string GetAncestorClassName() = 0;
    virtual TStrings GetMethods(const Ref<IEventInfo>& event) = 0;
    virtual bool GetRootIsTopmost() = 0;
    virtual void RootResurrected() = 0;
    virtual bool MethodExists(std::string_view name) = 0;
    /// A new component comes from an empty old name, a deleted one goes to an empty new name.
    virtual void RenameComponent(std::string_view oldName, std::string_view newName, std::string_view className) = 0;
    /// A rename taken back or made again: the component's events already name its handlers as the state has them, so
    /// only the handlers that followed the rename follow it back, and none that the rename left as they were.
    virtual void RestoreComponentName(std::string_view oldName, std::string_view newName, std::string_view className) {
        RenameComponent(oldName, newName, className);
    }
    /// The form class's published fields, in the unit's order; empty from a unit that cannot tell.
    virtual TStrings GetComponentFields() { return {}; }
    /// A deleted component comes back (Undo or Redo): its field goes where it stood, after the field named previous,
    /// or first among the published fields when previous is empty.
    virtual void RestoreComponent(std::string_view name, std::string_view className, std::string_view /*previous*/) {
        RenameComponent("", name, className);
    }
    virtual void RenameRoot(std::string_view oldName, std::string_view newName) = 0;
    virtual void RenameMethod(std::string_view oldName, std::string_view newName) = 0;
    virtual void ShowMethod(std::string_view name) = 0;
    virtual TStrings GetImportedRoots() = 0;
    virtual void ImportRoot(std::string_view rootName) = 0;
    virtual void RootSaving() = 0;
    virtual void SwapSourceVisualView() = 0;
    virtual std::string GetMethod(std::string_view name) = 0;
    /// Adds pasted handlers' text; answers their names after renames.
    virtual TStrings AddMethods(std::string_view text) = 0;
    virtual TStrings GetProjectModules() = 0;
    virtual bool GetReadOnly() = 0;
    virtual std::string GetModuleName() = 0;
    /// Makes a handler call a method of another component, as a component editor that chains events asks.
    virtual void ChainCall(std::string_view /*methodName*/, std::string_view /*instanceName*/,
                           std::string_view /*instanceMethod*/, const Ref<IEventInfo>& /*event*/) {}
    virtual bool GetUnnamed() = 0;
    virtual void DesignerSaveModule() = 0;
    /// Throws when the unit's source cannot take designer changes now.
    virtual void ValidateEdit() = 0;
};

/// Set by a module that wants to hear that loading its form changed it (a fixed-up reference, a renamed class).
struct IDesignerLoadingFormModified : virtual IInterface {
    virtual void FormModified() = 0;
};

/// What the designer asks the user while it reads a stored form that cannot be read as stored. The personality
/// installs the dialogs; without them every error is ignored.
struct IFormReadQuestions : virtual IInterface {
    enum class TReadErrorAnswer { Ignore = 1, Cancel = 2, IgnoreAll = 42 };
    virtual TReadErrorAnswer FormReadError(std::string_view message, std::string_view formName) = 0;
    /// The form's links point to a form that cannot be found: answers the form to point them to, empty to remove
    /// them, or nothing to leave them as they are. referencedNames are the names of the missing form's components
    /// that the links name; a form that has them all is offered first.
    virtual std::optional<std::string> RedirectLinks(const Ref<IDesigner>& designer, std::string_view missingRootName,
                                                     const TStrings& referencedNames) = 0;
    enum class TRecovery { DeleteReference = 0, Renamed = 1, CreateNew = 2, Cancelled = 3 };
    /// Modifications were recorded for a component that the ancestor no longer has; Renamed sets componentName.
    virtual TRecovery FormInheritenceRecovery(std::string_view formName, std::string_view ancestorName,
                                              std::string& componentName, const TStrings& candidates,
                                              bool noCreate) = 0;
};

void SetFormReadQuestions(Ref<IFormReadQuestions> questions);
Ref<IFormReadQuestions> FormReadQuestions();

/// A form designer for one form-file extension.
struct IComponentDesigner : virtual IInterface {
    /// "sfm", without the dot, lower case.
    virtual std::string GetFormExtension() = 0;
    /// A new root from a creator, with the unit's text already written: its ancestor, name and form file.
    virtual Ref<IRoot> CreateRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                                  const Ref<IOTACreator>& creator) = 0;
    /// Reads a root from its form file. Reading errors are asked about (Ignore, Ignore All, Cancel); Cancel throws
    /// the silent abort.
    virtual Ref<IRoot> LoadRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                                std::string_view fileSystemId) = 0;
};

struct IComponentDesigners : virtual IInterface {
    virtual void Register(const Ref<IComponentDesigner>& designer) = 0;
    virtual void Unregister(const Ref<IComponentDesigner>& designer) = 0;
    /// Extensions compare ignoring case, with or without the dot.
    virtual Ref<IComponentDesigner> Find(std::string_view extension) = 0;
    virtual TStrings GetExtensions() = 0;
    virtual Ref<IDesignClasses> GetClasses() = 0;
    /// The designer of the root in front, or null.
    virtual Ref<IDesigner> GetActiveDesigner() = 0;
    virtual void SetActiveDesigner(const Ref<IDesigner>& designer) = 0;
    /// No designer is in front any more (the code editor is).
    virtual void Deactivate() = 0;
};

/// A design surface that takes palette items dropped on it. The surface registers it as a drag acceptor of the
/// palette services, so that the palette's items ask it when they are dragged over it.
struct IDesignDropTarget : virtual IInterface {
    virtual Ref<IDesigner> GetDesigner() = 0;
    /// Makes the item's component on the container under the point, in the surface's own coordinates, and
    /// selects it.
    virtual void DropPaletteItem(const Ref<IInternalPaletteItem>& item, int x, int y) = 0;
};

/// What a designer that places frames offers besides IDesigner.
struct IDesignerFrames : virtual IInterface {
    /// Whether the form of that name, of the designer's project, is a frame.
    virtual bool IsFrame(std::string_view formName) = 0;
    /// Adds the components of a binary form stream to parent, within rect; answers the first one made.
    virtual Ref<IDesignComponent> PasteStream(std::string_view stream, const Ref<IDesignComponent>& parent,
                                              const TRect& rect) = 0;
    /// The selected components, without the root, as a binary form stream that PasteStream takes: one signature,
    /// then the components; empty when nothing but the root is selected.
    virtual std::string CopySelectionStream() { return {}; }
};

/// The installed form designer. The first call loads it through the loader that the IDE set, so ask it only where a
/// form is to be designed; null when there is none to load.
Ref<IComponentDesigners> Designers();
/// The form designer when it is installed, null before it is loaded: what asks only about forms that are designed
/// already.
Ref<IComponentDesigners> LoadedDesigners();
/// The form designer installs itself when it loads and goes with null at shut-down.
void InstallDesigners(Ref<IComponentDesigners> designers);
/// How the IDE loads the form designer when it is first needed: what the loader installs, Designers() answers. Its
/// form-file extensions ("sfm") are known before it loads.
struct TDesignersLoader {
    std::function<void()> Load;
    TStrings Extensions;
};
void SetDesignersLoader(TDesignersLoader loader);
/// The form-file extensions of the designers, installed or to be loaded on demand, without loading them.
TStrings DesignerExtensions();
/// Null while no designer is loaded.
Ref<IDesigner> ActiveDesigner();
Ref<IRoot> ActiveRoot();

/// The dialogs of the designer's Align, Size, Scale and Tab Order commands, which act on the designer's selection.
/// The package that has them sets them; without them the commands are not offered.
struct IDesignerDialogs : virtual IInterface {
    virtual void EditAlign(const Ref<IDesigner>& designer) = 0;
    virtual void EditSize(const Ref<IDesigner>& designer) = 0;
    virtual void EditScale(const Ref<IDesigner>& designer) = 0;
    virtual void EditTabOrder(const Ref<IDesigner>& designer) = 0;
    /// The same dialogs for what plug-ins hand to the designer command services.
    virtual void AlignDialog(const Ref<IOTAAlignable>& alignable) = 0;
    virtual void SizeDialog(const Ref<IOTAAlignable>& alignable) = 0;
    virtual void ScaleDialog(const Ref<IOTAScaleable>& scaleable) = 0;
    virtual void EditTabDialog(const Ref<IOTATabOrderable>& tabOrderable) = 0;
};

void SetDesignerDialogs(Ref<IDesignerDialogs> dialogs);
Ref<IDesignerDialogs> DesignerDialogs();

/// What the local menu's "Add to Repository..." does with the designer's root: the personality that keeps forms as
/// templates offers it as `Service<IAddToRepositoryCommand>()`, and without it the item is not offered.
struct IAddToRepositoryCommand : virtual IInterface {
    virtual void AddToRepository(IDesigner& designer) = 0;
};

/// What every design window hears of every designer.
struct IDesignNotification : virtual IInterface {
    virtual void ItemDeleted(const Ref<IDesigner>& /*designer*/, const Ref<IDesignComponent>& /*item*/) {}
    virtual void ItemInserted(const Ref<IDesigner>& /*designer*/, const Ref<IDesignComponent>& /*item*/) {}
    /// Properties, names or order of the designer's components changed.
    virtual void ItemsModified(const Ref<IDesigner>& /*designer*/) {}
    virtual void SelectionChanged(const Ref<IDesigner>& /*designer*/, const TDesignSelection& /*selection*/) {}
    virtual void DesignerOpened(const Ref<IDesigner>& /*designer*/, bool /*resurrecting*/) {}
    virtual void DesignerClosed(const Ref<IDesigner>& /*designer*/, bool /*goingDormant*/) {}
    /// The designer of another root came to the front, or none (null).
    virtual void DesignerActivated(const Ref<IDesigner>& /*designer*/) {}
    /// The design library was loaded or rebuilt: these are its classes now.
    virtual void ClassesChanged(const Ref<IDesignClasses>& /*classes*/) {}
};

/// A design window of its own (the Menu Designer, an action editor) that goes with the designers' forms: the designers
/// hide it while a program runs, when "Hide designers on run" is ticked, and show it again when the program ends.
struct IDesignWindow : virtual IDesignNotification {
    /// Hides the window when it shows, and keeps in mind that the designers hid it.
    virtual void WindowHide() = 0;
    /// Shows it again, where it was, when the designers hid it and it is still hidden.
    virtual void WindowShow() = 0;
};

/// Answers an index that stays valid until it is unregistered.
int RegisterDesignNotification(const Ref<IDesignNotification>& notification);
void UnregisterDesignNotification(int index);
/// Those registered now, in order; the designers call them, each inside its own guard.
std::vector<Ref<IDesignNotification>> DesignNotifications();

}  // namespace dravel
