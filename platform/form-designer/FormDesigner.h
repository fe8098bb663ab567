#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design-runtime/DesignRuntime.h"
#include "form-designer/DesignHistory.h"
#include "plugin-api/CreationOrder.h"
#include "plugin-api/DesignIntf.h"

class QWidget;

namespace design {
struct TPoint;
}

namespace designer {

class TDesignEnvironment;
class TDesignerChanges;
class TDesignerClipboard;
class TDesignerComponentEdits;
class TDesignerCreation;
class TDesignerInheritance;
class TDesignerMethods;
class TDesignerSelection;
class TFormDesigner;

/// A component of a designed root, as the designer keeps it between calls: its handle in the design library, which
/// changes when the root is read anew, and what the library listed of it.
class TDesignedComponent : public IDesignComponent {
public:
    TDesignedComponent(TFormDesigner& designer, const design::TDesignComponent& listed, bool isRoot);

    std::string GetClassName() override { return FClassName; }
    std::string GetNamePath() override { return FName; }
    const std::vector<TPropertyDescription>& GetProperties() override;
    std::string GetPropValue(std::string_view path) override;
    void SetPropValue(std::string_view path, std::string_view value) override;

    std::string GetName() override { return FName; }
    Ref<IDesignComponent> GetParentComponent() override;
    Ref<IDesigner> GetDesigner() override;
    bool IsRoot() override { return FIsRoot; }
    bool IsControl() override;
    bool GetInherited() override { return FInherited; }
    Ref<IPersistentObject> GetPart(std::string_view path) override;
    QWidget* GetWidget() override;
    bool CanRevert() override;
    bool CanRevertProperty(std::string_view path) override;
    void RevertToInherited(std::string_view path) override;
    std::optional<bool> IsPropertyStored(std::string_view path) override;
    TStrings GetLibraryVerbs() override;
    void ExecuteLibraryVerb(int index) override;
    std::string ChangeInLibrary(std::string_view request) override;

    design::THandle Handle() const { return FHandle; }
    const std::string& ParentName() const { return FParentName; }
    /// Its place in its parent, as its Left, Top, Width and Height; empty for a component that is no control.
    TRect Bounds();
    void SetBounds(const TRect& bounds);
    /// A control that other controls are placed in.
    bool IsContainer();
    /// The width or height of its parent's client area; 0 for the root.
    int ParentClientExtent(bool horizontal);

private:
    friend TFormDesigner;
    friend TDesignerChanges;
    friend TDesignerClipboard;
    friend TDesignerComponentEdits;
    friend TDesignerCreation;
    friend TDesignerMethods;
    friend TDesignerInheritance;
    const TClassDescription* Description();
    /// Takes the unit of its class from the library's description, where the library still describes the class.
    void NoteUnit();

    TWeak<TFormDesigner> FDesigner;
    design::THandle FHandle;
    std::string FName, FClassName, FParentName;
    /// The registered class of one written as another: TForm for TForm1, TFrame for an inline TFrame2.
    std::string FBaseClass;
    /// The unit that declares its class, as the library described it when the component was listed: kept when the
    /// class leaves the library with its package, so that the form's unit goes on using it.
    std::string FUnitName;
    bool FIsRoot, FInherited;
    /// What the form stream held of the component when the root's library stood at that mark: written again only
    /// after a change.
    struct TStored {
        design::TDesignRoot::TChangeMark Mark;
        TStrings Names;
    };
    std::optional<TStored> FStored;
};

/// A root's links to other roots: the component references written as "Form2.Button1", those that wait for their
/// root to open, and the other open roots that refer to this one's components.
class TDesignerLinks {
public:
    explicit TDesignerLinks(TFormDesigner& designer) : FDesigner(designer) {}

    /// The roots the root refers to: those not open yet, and those whose components its properties hold.
    TStrings LinkedRoots();
    void RemoveLinksTo(std::string_view rootName);
    /// Another root was renamed: the references waiting for it follow its name.
    void RootRenamed(std::string_view oldName, std::string_view newName);
    /// A component of another open root, by that root's name; null when there is none.
    Ref<IDesignComponent> OtherRootComponent(std::string_view rootName, std::string_view name);
    /// Has the module use the form that a reference just set points to.
    void ImportReferencedRoot(TDesignedComponent& component, std::string_view path, std::string_view value);
    /// References to roots that are not open: the user may point them at another root or drop them.
    void AskAboutPendingLinks();

    /// The other open roots that refer to components of this one: their streams and those references as they are.
    struct TReferrers {
        std::vector<std::pair<Ref<TFormDesigner>, std::string>> Streams;
        struct TReference {
            Ref<TFormDesigner> Root;
            std::string Component, Property, Value;
        };
        std::vector<TReference> References;
    };
    TReferrers Referrers();
    /// After this root's components went or were read anew: the references to those that are there again point at
    /// them again, and a root whose references went with the others has that to save, and shows it.
    void ReferrersChanged(const TReferrers& before);

private:
    TFormDesigner& FDesigner;
};

/// What the designer asks the user while it reads a root: whether to go on past a reading error, or to stop, and
/// what became of a component of the ancestor that the root's stream changes. Ignore All holds for the root from
/// then on.
class TDesignerReadQuestions {
public:
    explicit TDesignerReadQuestions(TFormDesigner& designer) : FDesigner(designer) {}

    /// The stream about to be read: the questions asked before the root exists name the root it gives.
    void ReadingStream(std::string_view binary);
    /// Answers whether the reading goes on without what the error is about.
    bool AskReadError(const std::string& message);
    /// A component of the ancestor that the root's stream changes is gone from the ancestor.
    design::TDesignLibrary::TRecovery AskRecovery(const std::string& name, const std::vector<std::string>& candidates,
                                                  std::string& newName);
    /// An event whose handler the unit does not have is a reading error too; ignoring it drops the reference.
    void CheckMissingHandlers();
    /// Whether the user chose Ignore All.
    bool IgnoringAll() const { return FIgnoreAll; }

private:
    /// The root's name; before the root exists, the one the stream being read gives, else the file's.
    std::string FormName(bool withExtension) const;

    TFormDesigner& FDesigner;
    /// The root's name as the stream being read gives it.
    std::string FReadName;
    bool FIgnoreAll = false;
};

/// A root that waits for the design library to be in use before it is made or read: its surface shows a frame with
/// what it waits for, the other roots know it by its stream as a dormant one, and it opens from the library's
/// announcement while the IDE goes on. What is to run once it is open waits with it.
class TDesignerOpening {
public:
    explicit TDesignerOpening(TFormDesigner& designer) : FDesigner(designer) {}

    bool Waiting() const { return static_cast<bool>(FOpen); }
    /// Runs `open` once the design library is in use: at once when it is, else from the library's announcement,
    /// while the root waits.
    void WhenReady(std::function<void()> open);
    /// Runs `then` once the root is open: at once when it is, else after it is made or read.
    void ThenRun(std::function<void()> then);
    /// The same, and `failed` in its place when the making or reading fails, or the root closes first, or the library
    /// it waits for could not be loaded: one of the two runs, once. A failure that `failed` hears is its to tell.
    void ThenRun(std::function<void()> then, std::function<void(std::exception_ptr failure)> failed);
    /// A build of the design library began: a root that waits says so.
    void LibraryBuilding();
    /// The frame that shows while the root waits; null once the form has taken its place.
    QWidget* Frame() const { return FFrame; }
    /// Once the root's form is there, the frame makes way for it.
    void MakeWayForForm();
    /// The root closes: it waits no more, and what was to run once it opened does not. Answers whether it waited.
    bool Cancel();
    /// What was to run once the root opened, left by a making or reading that failed; for whoever opens it otherwise.
    std::vector<std::function<void()>> TakeLeftByFailure();

private:
    /// Opens the root once the library is in use; a library that could not be loaded is shown in the frame, and the
    /// next one that loads opens it.
    void Finish();
    void Show(const std::string& text);
    /// Tells those who wait for the root to open that it will not.
    void Failed(std::exception_ptr failure);

    TFormDesigner& FDesigner;
    /// What makes or reads the root; empty when it waits for nothing.
    std::function<void()> FOpen;
    /// What runs once it has, in order.
    std::vector<std::function<void()>> FThen;
    std::vector<std::function<void()>> FLeftByFailure;
    /// Who hears, should the root not open.
    std::vector<std::function<void(std::exception_ptr)>> FFailed;
    QPointer<QWidget> FFrame;
};

/// A root's changes: each begun before it and ended after it, the states that they left behind to be taken back
/// and made again, and whether the root has changes to save. A change leaves a state to take back only when it
/// changed the root, which the root's change mark tells without writing the root, of a size that may be many
/// megabytes: the root is written once for each change, for the state before it. Every change that ends tells the
/// module and every design notification. Its work is in DesignerChanges.cpp.
class TDesignerChanges {
public:
    explicit TDesignerChanges(TFormDesigner& designer) : FDesigner(designer) {}

    /// Whether the root has changes that were not saved.
    bool Modified() const { return FModified; }
    /// Unmodified, the root is as saved now: what it is is read again as the saved stream when next needed.
    void SetModified(bool modified) {
        FModified = modified;
        if (!modified)
            FSavedStream.reset();
    }
    /// What was saved is not known any more: the root was read anew, or its save failed.
    void ForgetSaved() { FSavedStream.reset(); }
    /// Whether a change was begun and not ended yet.
    bool Changing() const { return FChanging; }
    /// Before a change: the module must allow it, and the state before it becomes the one to go back to once the
    /// change has happened.
    void Begin();
    /// The change that Begin began did not happen: there is nothing to take back, and the history is as it was.
    void Failed();
    /// The change that Begin began is known to have changed the root, as a property whose value is now another.
    void Changed() {
        if (FChanging)
            FKnownChanged = true;
    }
    /// A call of the change begun may have left the root as it was, though the library was asked to change it (a
    /// property set to the value it had, which may still have moved another control): unless another call is known
    /// to have changed the root, its End compares the root with the state before.
    void MayBeUnchanged() {
        if (FChanging)
            FMayBeUnchanged = true;
    }
    /// After a change: the module is modified and every window hears of it. `readFrom`, when given, is the stream
    /// that the root was just read from: the root is as before when that is the stream from before.
    void End(std::optional<std::string_view> readFrom = std::nullopt) { Finish(readFrom, true); }
    /// A call of the change begun failed: what the root took of it before it failed stays, and is a change to take
    /// back; when the root is as it was, the change failed. Unless another call is known to have changed the root,
    /// the root is compared with the state before: the call that failed may have changed nothing.
    void EndFailed() {
        MayBeUnchanged();
        Finish(std::nullopt, false);
    }
    /// Components of the change begun are about to leave the unit: the state before keeps where their fields stand,
    /// so that taking the change back puts each field back in its place.
    void FieldsLeaving();
    /// The root's stream from before the change begun, written when it began; null when none was begun.
    const std::string* StreamBefore() const {
        const auto* before = FHistory.Before();
        return FChanging && before ? &before->Stream : nullptr;
    }
    /// What the root is now is where taking back stops: what its creator set is not the user's change.
    void StartHere() {
        FChanging = false;
        FKnownChanged = false;
        FMayBeUnchanged = false;
        FHistory = {};
        FSavedStream.reset();
    }
    /// Takes back the last change, or makes the last change taken back again: the form, the selection and the
    /// unit's fields go back to what they were. Answers whether there was one.
    bool Undo() { return Step(TDesignHistory::TWay::Back); }
    bool Redo() { return Step(TDesignHistory::TWay::Forward); }
    bool CanUndo() const { return FHistory.CanUndo(); }
    bool CanRedo() const { return FHistory.CanRedo(); }

private:
    TDesignState CurrentState();
    /// Whether the change that ends changed the root.
    bool Happened(std::optional<std::string_view> readFrom);
    /// Ends the change begun; the module and the windows hear of it when it changed the root, or always.
    void Finish(std::optional<std::string_view> readFrom, bool always);
    /// Goes one step back or forward through the history; answers whether there was one.
    bool Step(TDesignHistory::TWay way);
    /// Reads the root anew from a state of its history: the unit and every window hear of what came and went, and
    /// the root is unmodified again where the state is the one that was saved.
    void RestoreState(const TDesignState& state);
    /// The fields of the components that a state brings back go where the unit's order of that state had them.
    void RestoreFields(IDesignerModule& module, const TStrings& order, std::vector<TDesignedComponent*> coming);
    /// Keeps the root's stream as the one saved, while the root is unmodified.
    void NoteSaved(const std::string& stream) {
        if (!FModified)
            FSavedStream = stream;
    }

    TFormDesigner& FDesigner;
    TDesignHistory FHistory;
    bool FChanging = false;
    /// The change begun is known to have changed the root (Changed).
    bool FKnownChanged = false;
    /// A call of the change begun may have changed nothing (MayBeUnchanged).
    bool FMayBeUnchanged = false;
    /// The root's change mark when the change began.
    design::TDesignRoot::TChangeMark FMark;
    bool FModified = false;
    /// The stream that the root had when it was saved, or opened, once a change or a step has begun from there;
    /// none while that is not known.
    std::optional<std::string> FSavedStream;
};

/// A root's Cut, Copy and Paste: the selected components as form text on the clipboard, and the components of a form
/// text added to the root, made unique. A cut is one change; so is a paste. Its work is in DesignerClipboard.cpp.
class TDesignerClipboard {
public:
    explicit TDesignerClipboard(TFormDesigner& designer) : FDesigner(designer) {}

    /// Whether the clipboard holds components, or text that reads as a form's, as far as is known without waiting:
    /// another program's text is read only by a paste.
    bool CanPaste() const;
    /// Puts the selection on the clipboard; answers whether there was one.
    bool Copy();
    /// Takes the selection to the clipboard and deletes it, as one change; answers whether there was one.
    bool Cut();
    /// Adds what the clipboard holds to the selected container, or menu items to the selected menu or menu item, else
    /// to the root; answers whether it held components. Another program's contents come later, and are pasted then
    /// unless the selection changed or another paste came meanwhile; until they come the answer is true. Contents that
    /// hold no components throw, at once for our own and as they come for another program's. done, when given, is
    /// called once the paste has finished, with whether it pasted components; a failure calls it before it throws, and
    /// a designer that closes before another program's contents come calls it with false as they come.
    bool Paste(std::function<void(bool pasted)> done = {});
    /// The selection as form text: from the root's stream when it is given, else from the root.
    std::string SelectionText(const std::string* stream = nullptr);
    /// Adds the components of a form text to parent when it holds controls, else to the selected container (or the
    /// root), made unique; menu items go into the menu or menu item that is parent or selected. They are selected and
    /// answered.
    TDesignSelection PasteText(std::string_view text, const Ref<IDesignComponent>& parent = nullptr);
    /// The same from a binary stream of components, which places them itself; answers the first.
    Ref<IDesignComponent> PasteStream(std::string_view stream, const Ref<IDesignComponent>& parent);
    /// The selected components, without the root, as one binary stream that PasteStream takes.
    std::string CopySelectionStream();

private:
    /// Whether the blocks are all menu items and holder a menu or menu item, which they go into as items placed
    /// there do; on the form they would lie outside every menu.
    bool TakesMenuItems(TDesignedComponent& holder, std::string_view blocks) const;
    TStrings SelectedNames() const;

    TFormDesigner& FDesigner;
    /// Of the clipboard's contents that we could read at once, which generation was read and whether its text reads
    /// as a form's: read once for each change, not for each update of a Paste command.
    mutable std::optional<std::pair<unsigned, bool>> FLocalTextIsForm;
    /// Of the last paste, whose contents a later one drops.
    unsigned FPastes = 0;
    /// Dies with the designer: the contents read for a paste that come after it go into nothing.
    TObject FPosts;
};

/// The user's changes to a root's components, each one change that can be undone and that the module must allow: a
/// property set, a rename, a command of the component's editor, a request to the design library, a value set back to
/// the ancestor's, and deleting the selection. Its work is in DesignerComponentEdits.cpp.
class TDesignerComponentEdits {
public:
    explicit TDesignerComponentEdits(TFormDesigner& designer) : FDesigner(designer) {}

    /// Sets a component's property; its Name renames it, or the root.
    void SetProperty(TDesignedComponent& component, std::string_view path, std::string_view value);
    /// Renames a component that is not inherited, with its field in the unit.
    void Rename(TDesignedComponent& component, std::string_view newName);
    /// Runs a command of the component's editor in the design library.
    void ExecuteLibraryVerb(TDesignedComponent& component, int index);
    /// Asks the design library; one that fails and changed nothing is no change.
    std::string ChangeInLibrary(std::string_view request);
    /// Sets a property back to the ancestor form's value.
    void RevertToInherited(const Ref<IDesignComponent>& component, std::string_view path);
    /// Deletes the selected components that are not inherited, with what they hold.
    void DeleteSelection();

private:
    TFormDesigner& FDesigner;
};

/// A root's selected components, in the order they were chosen, each once. It holds them weakly: one that goes
/// leaves it. What a caller sets is told to every design notification; the root's own changes of it tell once they
/// are done (Changed). Its work is in DesignerSelection.cpp.
class TDesignerSelection {
public:
    explicit TDesignerSelection(TFormDesigner& designer) : FDesigner(designer) {}

    /// The selected components that are still there.
    TDesignSelection Get() const;
    /// Selects these, each once, and tells every design notification; throws for one that is not the root's.
    void Set(const TDesignSelection& selection);
    /// Every design notification hears what is selected now.
    void Changed();
    /// Selects nothing, and adds to the selection, without telling: the root tells once it is done.
    void Clear() { FItems.clear(); }
    void Add(TDesignedComponent& component) { FItems.emplace_back(&component); }
    /// Lets go of the selected components that are gone or that the root no longer knows as themselves.
    void Keep(const std::function<bool(TDesignedComponent&)>& known);
    /// The selected components that are still there, the root among them.
    std::vector<TDesignedComponent*> Components() const;
    /// The selected controls, without the root.
    std::vector<TDesignedComponent*> Controls() const;
    /// The one selected component when it is a container, which takes what is added without a parent; else null.
    TDesignedComponent* Container() const;

private:
    TFormDesigner& FDesigner;
    std::vector<TWeak<TDesignedComponent>> FItems;
};

/// The arrangement of a root's selected controls, each one change that can be undone: aligned to each other or in
/// their parent, sized alike, scaled, snapped to the surfaces' grid, brought to the front or sent to the back; and
/// the tab order of a container's controls. Its work is in DesignerArrange.cpp.
class TDesignerArrange {
public:
    explicit TDesignerArrange(TFormDesigner& designer) : FDesigner(designer) {}

    /// Aligns the selected controls to the first one selected, or centres them in their parents, or spaces them
    /// equally between the outermost two.
    void Align(THorzAlign horizontal, TVertAlign vertical);
    /// Sizes the selected controls alike: to the smallest, the largest or a size given, which must be positive.
    void Size(TSizeChange width, int widthValue, TSizeChange height, int heightValue);
    /// Scales the selected controls' places and sizes by a percentage between 25 and 400.
    void Scale(int percent);
    void AlignToGrid();
    void BringToFront();
    /// The first selected ends up at the very back.
    void SendToBack();
    /// The controls of a parent (the root when null) that take part in the tab order, in that order.
    std::vector<Ref<IDesignComponent>> TabOrder(const Ref<IDesignComponent>& parent) const;
    /// Gives the controls their places in the tab order; an order as it was changes nothing.
    void SetTabOrder(const std::vector<Ref<IDesignComponent>>& order);
    /// The root's non-visual components in the order the form creates them, which is their order in its stream;
    /// an inherited one has no object, as its place is its ancestor's.
    std::vector<TOTACreationEntry> CreationOrder() const;
    /// The component changes places in the creation order with the one at the index, as one change; a component
    /// at that place already changes nothing.
    void MoveInCreationOrder(const Ref<IDesignComponent>& component, int index);

private:
    TFormDesigner& FDesigner;
};

/// New components of a root, each one change that can be undone: made in the container they are dropped on or the
/// selected one, or on the root, named uniquely, placed where they were dropped or cascaded from the last one, and
/// announced to every design notification and selected. Its work is in DesignerCreation.cpp.
class TDesignerCreation {
public:
    explicit TDesignerCreation(TFormDesigner& designer) : FDesigner(designer) {}

    /// A name that no component of the root has: the class's without its T, numbered from 1.
    std::string UniqueName(std::string_view className) const;
    /// The custom module registered for the root's class may refuse the class; it throws why.
    void Validate(std::string_view className) const;
    /// What is set on a new component in the change that made it, so that one Undo takes both back.
    using TSettle = std::function<void(IDesignComponent& made)>;
    /// Makes a component of the class, or places the project's frame of that class inline.
    Ref<IDesignComponent> Create(std::string_view className, const Ref<IDesignComponent>& parent,
                                 const std::optional<TRect>& rect, const TSettle& settle = {});
    /// A main menu that comes onto a form without a menu, placed or pasted, becomes the form's menu, which the program
    /// shows.
    void TakeAsFormMenu(std::string_view className, const std::string& name) const;

private:
    /// Gives a new non-visual component dropped at a point of a container the place nearest to it where it covers
    /// no other.
    void PlaceNonVisual(TDesignedComponent& component, const Ref<IDesignComponent>& parent, design::TPoint local);

    TFormDesigner& FDesigner;
};

/// The methods of a root's unit that its events name: made, listed, shown and renamed through the unit's module, with
/// every event that names a renamed one following it, and the name a new handler of a component's event is given.
/// Its work is in DesignerMethods.cpp.
class TDesignerMethods {
public:
    explicit TDesignerMethods(TFormDesigner& designer) : FDesigner(designer) {}

    /// Adds the method to the unit; throws when the root has no unit to hold it.
    std::string Create(std::string_view name, const Ref<IEventInfo>& event) const;
    /// The unit's methods that fit the event; none without a unit.
    TStrings Matching(const Ref<IEventInfo>& event) const;
    bool Exists(std::string_view name) const;
    void Rename(std::string_view oldName, std::string_view newName) const;
    void Show(std::string_view name) const;
    /// The handler's name for a component's event: Button1Click, or FormCreate for the root's.
    std::string NameFor(const Ref<IDesignComponent>& component, std::string_view eventName) const;

private:
    TFormDesigner& FDesigner;
};

/// What a root takes from others: the ancestors a descendant form is read over, settled once the design library is
/// in use, and the frames it places inline. When an ancestor's stream or an open frame that the root places changes,
/// the root is read anew over them, keeping what it sets itself; a frame that changes has the roots that place it
/// read it anew. Its work is in DesignerInheritance.cpp.
class TDesignerInheritance {
public:
    explicit TDesignerInheritance(TFormDesigner& designer) : FDesigner(designer) {}

    /// Settles the base class, the ancestor and its streams from the design library, once, when they depend on it.
    void Settle();
    /// The nearest ancestor's binary stream is now this; throws when the root inherits from no form.
    void AncestorChanged(std::string_view ancestorStream);
    /// The frame of that class, open in the designer, changed: a root that places it reads it anew.
    void FrameChanged(std::string_view frameClass);
    /// Reads the root anew over its ancestors and the frames it places as they are now, keeping what it sets itself;
    /// asks the user about what it set on a component that is gone.
    void ReadOver();
    /// Has the roots that place this one as a frame read it anew.
    void TellPlacingRoots();

private:
    TFormDesigner& FDesigner;
};

/// The designers of the roots open now, in the order they were opened.
std::vector<Ref<TFormDesigner>> OpenDesigners();
/// The open frame whose class that is, which other roots can place inline; null when none is open.
Ref<TFormDesigner> OpenFrame(std::string_view frameClass);
/// The binary stream of a frame that forms can place inline, by the frame's class (TFrame2): the frame as it is
/// open in the designer, else the form file of the project's frame of that name. None when there is no such frame.
std::optional<std::string> FrameStream(std::string_view frameClass, const Ref<IDesignClasses>& classes);

/// One designed form, frame or data module and its designer: the root in the design library, the components the
/// designer knows of it, the selection, and the changes that can be taken back and made again. A dormant root keeps
/// only its stream. Every change tells the module and every design notification. It places the project's frames inline,
/// whether or not they are open.
class TFormDesigner : public IRoot, public IDesigner, public IDesignerFrames, public IOTACreateOrderable {
public:
    struct TOptions {
        TDesignEnvironment* Environment = nullptr;
        Ref<IDesignerModule> Module;
        std::string FileName;
        /// The class of the design library the root is made of: TForm, TFrame or TDataModule.
        std::string BaseClass = "TForm";
        /// The ancestor the unit names: the base class, or an ancestor form's class.
        std::string AncestorClass = "TForm";
        /// The binary streams of the ancestor forms, the farthest first.
        std::vector<std::string> AncestorStreams;
        /// The file system that the form file lies on; empty for the disk.
        std::string FileSystem;
        /// Settles the three above once the design library is in use, when they depend on its classes; empty when
        /// they are known already.
        std::function<void(TOptions&)> ResolveAncestor;
    };

    explicit TFormDesigner(TOptions options);

    /// A new root written as designClass ("TForm1").
    void Create(std::string_view designClass);
    /// Reads the form file's contents, binary or text, asking about reading errors.
    void Load(std::string_view stream);
    /// Reads a form whose binary stream was made beforehand; asText tells how its file holds it. The stream is kept
    /// as it was given, not copied, while the root waits for the design library.
    void LoadBinary(std::string binary, bool asText);
    /// The root waits for the design library to be in use before it is made or read: it shows its frame with what
    /// it waits for, and acts as a dormant root until then.
    bool Waiting() const { return FOpening.Waiting(); }
    /// Runs `then` once the root is open: at once when it is, else after it is made or read.
    virtual void WhenOpen(std::function<void()> then);
    /// How the root waits for the design library, and what is to run once it is open.
    TDesignerOpening& Opening() { return FOpening; }
    /// The design library was replaced and the root moved to it: its components have new handles, and its form is
    /// a new widget that the surface takes over.
    void LibraryReplaced();

    // IRoot
    std::string GetName() override;
    void SetName(std::string_view name) override;
    std::string GetDesignClassName() override { return FDesignClass; }
    std::string GetAncestorClassName() override { return FAncestorClass; }
    std::string GetFileName() override { return FFileName; }
    void SetFileName(std::string_view fileName) override { FFileName = fileName; }
    Ref<IDesigner> GetDesigner() override { return Ref<IDesigner>(this); }
    Ref<IDesignerModule> GetModule() override { return FModule.Lock(); }
    std::string GetStream(bool asText) override;
    std::optional<std::string> GetStreamUnlessWaiting() override;
    void SetStream(std::string_view stream) override;
    void SetStreamThen(std::string_view stream, std::function<void(std::exception_ptr failure)> ended) override;
    void Save() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void MakeDormant() override;
    void Resurrect() override;
    bool GetIsDormant() override { return !FDesign; }
    bool GetModified() override { return FChanges.Modified(); }
    TStrings GetUnitsNeeded() override;
    TStrings GetLinkedRoots() override;
    bool IsLinkedTo(std::string_view rootName) override;
    void RemoveLinksTo(std::string_view rootName) override;
    void RootRenamed(std::string_view oldName, std::string_view newName) override;
    void AncestorChanged(std::string_view ancestorStream) override { FInheritance.AncestorChanged(ancestorStream); }

    // IDesigner
    Ref<IRoot> GetRoot() override { return Ref<IRoot>(this); }
    Ref<IDesignComponent> GetRootComponent() override;
    std::vector<Ref<IDesignComponent>> GetComponents() override;
    Ref<IDesignComponent> FindComponent(std::string_view name) override;
    std::vector<Ref<IDesignComponent>> GetComponentsOfClass(std::string_view className) override;
    std::string UniqueName(std::string_view className) override;
    TDesignSelection GetSelection() override;
    void SetSelection(const TDesignSelection& selection) override;
    void SelectComponent(const Ref<IDesignComponent>& component) override;
    void ClearSelection() override { SetSelection({}); }
    void ValidateComponent(std::string_view className) override;
    Ref<IDesignComponent> CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                          const std::optional<TRect>& rect) override;
    /// As CreateComponent, with what settle sets on the new component in the same change.
    Ref<IDesignComponent> CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                          const std::optional<TRect>& rect, const TDesignerCreation::TSettle& settle);
    void Modified() override;
    std::string CreateMethod(std::string_view name, const Ref<IEventInfo>& event) override;
    TStrings GetMethods(const Ref<IEventInfo>& event) override;
    bool MethodExists(std::string_view name) override;
    void RenameMethod(std::string_view oldName, std::string_view newName) override;
    void ShowMethod(std::string_view name) override;
    std::string GetMethodName(const Ref<IDesignComponent>& component, std::string_view eventName) override;
    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;
    bool CanPaste() override;
    void Paste(std::function<void(bool pasted)> done) override;
    void Align(THorzAlign horizontal, TVertAlign vertical) override;
    void Size(TSizeChange width, int widthValue, TSizeChange height, int heightValue) override;
    void Scale(int percent) override;
    void AlignToGrid() override;
    void BringToFront() override;
    void SendToBack() override;
    std::vector<Ref<IDesignComponent>> GetTabOrder(const Ref<IDesignComponent>& parent) override;
    void SetTabOrder(const std::vector<Ref<IDesignComponent>>& order) override;
    std::vector<TOTACreationEntry> GetEntries() override { return FArrange.CreationOrder(); }
    void Move(const Ref<TObject>& object, int index) override;
    bool GetLocked() override { return FLocked; }
    void SetLocked(bool locked) override { FLocked = locked; }
    bool CanReparent(const TDesignSelection& controls, const Ref<IDesignComponent>& parent) override;
    void Reparent(const TDesignSelection& controls, const Ref<IDesignComponent>& parent) override;
    Ref<IComponentEditor> GetComponentEditor(const Ref<IDesignComponent>& component) override;
    void FillLocalMenu(QMenu& menu) override;
    QWidget* GetSurface() override;
    Ref<IOTAStructureContext> GetStructureContext() override;

    // IDesignerFrames: the project's frames, open in the designer or not
    bool IsFrame(std::string_view formName) override;
    Ref<IDesignComponent> PasteStream(std::string_view stream, const Ref<IDesignComponent>& parent,
                                      const TRect& rect) override;
    std::string CopySelectionStream() override;

    const std::string& BaseClass() const { return FBaseClass; }
    const std::vector<std::string>& AncestorStreams() const { return FAncestorStreams; }

    // For the components and the edit commands
    const design::TDesignLibrary& Library() const;
    Ref<IDesignClasses> Classes();

    /// The grid of the reading-error question: whether the user chose Ignore All.
    bool IgnoringReadErrors() const { return FReadQuestions.IgnoringAll(); }

protected:
    void BeforeDestruction() override;

private:
    friend TDesignedComponent;
    friend TDesignerLinks;
    friend TDesignerReadQuestions;
    friend TDesignerOpening;
    friend TDesignerChanges;
    friend TDesignerClipboard;
    friend TDesignerComponentEdits;
    friend TDesignerCreation;
    friend TDesignerMethods;
    friend TDesignerSelection;
    friend TDesignerArrange;
    friend TDesignerInheritance;

    design::TDesignRuntime& Runtime() const;
    void CheckOpen() const;
    void CreateNow(const std::string& designClass);
    void LoadBinaryNow(const std::string& binary, bool asText);
    void ResurrectNow();
    /// Joins the open roots, once.
    void Register();
    /// Reads the components anew from the library, keeping the objects of those that stay.
    void Refresh();
    /// Answers whether the reading went on without something that the stream held.
    bool ReadRoot(std::string_view binary);
    /// Reads the open root anew from the stream; `asking` the user about its reading errors. Throws, the root kept.
    void Reread(std::string_view binary, bool asking);
    TDesignedComponent* Find(std::string_view name) const;
    TDesignedComponent& Own(const Ref<IDesignComponent>& component) const;
    void ItemsModified();
    QWidget* Host();
    /// The widget the root's form is shown in, or null.
    QWidget* RootWidget() const;

    TDesignEnvironment& FEnvironment;
    TWeak<IDesignerModule> FModule;
    std::string FFileName, FBaseClass, FAncestorClass, FDesignClass;
    std::vector<std::string> FAncestorStreams;
    std::string FFileSystem;
    design::TDesignRootRef FDesign;
    std::string FDormantStream;
    /// A stream given to a dormant root to read as it wakes: what it held before, to wake with should the stream not
    /// read, and who hears how the reading ended.
    struct TReadOnWaking {
        std::string Before;
        std::function<void(std::exception_ptr)> Ended;
    };
    std::optional<TReadOnWaking> FReadOnWaking;
    /// The root waits to be made, not read from its stream.
    bool FMaking = false;
    /// What the root held before a stream that waits to be read in its place: what a save writes until it has read.
    std::optional<std::string> FUnread;
    /// How many streams were given to read in its place while it waited: only the last is read.
    unsigned FGivenWhileWaiting = 0;
    std::function<void(TOptions&)> FResolveAncestor;
    std::vector<Ref<TDesignedComponent>> FComponents;
    /// FComponents by their names in lower case.
    std::unordered_map<std::string, TDesignedComponent*> FByName;
    bool FLocked = false;
    bool FClosed = false;
    bool FShown = false;
    /// The form file holds text: it is written back as text.
    bool FFormAsText = true;
    QPointer<QWidget> FHost;
    QPointer<QWidget> FSurface;
    TDesignerLinks FLinks{*this};
    TDesignerReadQuestions FReadQuestions{*this};
    TDesignerOpening FOpening{*this};
    TDesignerChanges FChanges{*this};
    TDesignerClipboard FClipboard{*this};
    TDesignerComponentEdits FEdits{*this};
    TDesignerSelection FSelection{*this};
    TDesignerArrange FArrange{*this};
    TDesignerCreation FCreation{*this};
    TDesignerMethods FMethods{*this};
    TDesignerInheritance FInheritance{*this};
};

}  // namespace designer
