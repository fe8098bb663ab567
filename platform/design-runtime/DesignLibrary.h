#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "design-runtime/DesignAbi.h"
#include "design-runtime/DesignError.h"
#include "design-runtime/DesignGestures.h"

namespace design {

using THandle = abi::THandle;

/// A component of a designed root, as the library lists it.
struct TDesignComponent {
    THandle Handle = 0;
    std::string Name, ClassName, Parent;
    /// It comes from an ancestor form or an inline frame.
    bool Inherited = false;
    /// The registered class of a component written as another (a root, an inline frame); empty for the others.
    std::string BaseClass;
    bool operator==(const TDesignComponent&) const = default;
};

/// One design library in this process. It is loaded once and never unloaded: widgets it made may outlive any
/// caller, and opening its path again would give the same code. Every call throws EDesignError with the library's
/// text when the library refuses it; the library checks each handle.
class TDesignLibrary {
public:
    /// Loads the library, checks that it speaks this version of the interface and lets faults in its code reach its
    /// own handler. Throws EDesignError when it cannot.
    static std::shared_ptr<TDesignLibrary> Open(const std::string& path);
    /// Maps the libraries that the one at path needs, found as the loader finds them, without loading that one: none
    /// of them runs the packages' code, so a worker can do it ahead of Open, which then finds them in memory. What
    /// cannot be mapped is left to Open, which tells why.
    static void MapNeededLibraries(const std::string& path);

    const std::string& Path() const { return FPath; }
    /// The packages whose registration failed, each with its error, one a line; empty when all registered.
    const std::string& RegisterFailures() const { return FRegisterFailures; }
    /// What the packages' units registered, as the library's JSON document: per package ("package", its file name)
    /// its units by their registration symbols ("key"), each with the calls it made and the exception it raised.
    const std::string& Registrations() const { return FRegistrations; }
    /// Whether code at this address belongs to the library.
    bool Contains(const void* address) const;
    /// The count of the changes made to the library's roots: each call that may change a root or make one adds one
    /// as it begins, whether or not it fails (what a component took of it before it failed stays). Two equal counts
    /// mean that no root of the library changed between them.
    uint64_t Changes() const { return FChanges; }
    /// The count of the roots written to streams, each of which costs as much as the root holds.
    uint64_t Writes() const { return FWrites; }

    /// The registered classes with their published properties, as a JSON document.
    std::string Describe() const;
    /// The description or the error's text, once it is made.
    using TDescribed = std::function<void(std::string description, std::string error)>;
    /// Makes the same description on a thread that the library starts through its own run-time library, where
    /// its code is safe, while the caller goes on; done is called once, on that thread (or at once, on the caller's,
    /// with the error when no thread could start), and must not throw.
    void DescribeAside(TDescribed done) const;
    /// A new root of baseClass (TForm, TFrame, TDataModule, ...), written to streams as designClass; a visual root
    /// shows in host (a QWidget) when host is given.
    THandle CreateRoot(std::string_view baseClass, std::string_view designClass, void* host) const;
    THandle CreateComponent(THandle parent, std::string_view className) const;
    /// The class name the root is written as, after a rename.
    void SetDesignClass(THandle root, std::string_view designClass) const;
    void Free(THandle handle) const;
    /// A property by dotted path, as text ("Font.Size").
    std::string GetProperty(THandle handle, std::string_view path) const;
    void SetProperty(THandle handle, std::string_view path, std::string_view value) const;
    /// Sets a collection to the items of its text ("<item ... end>"), which go to the library as the form stream
    /// writes a collection; text that is no collection is refused as the library's errors are.
    void SetCollection(THandle handle, std::string_view path, std::string_view items) const;
    /// The root as a binary form stream.
    std::string Save(THandle root) const;
    /// The same, for a state that only this library reads back: a value that a component still makes aside is
    /// written as what stands for it now, which this library reads back as that value. Never for a file.
    std::string Snapshot(THandle root) const;
    /// The root as Save writes it, unless that would wait for a value that a component still makes aside: nothing
    /// then, at once. A library without the entry writes it as Save does.
    std::optional<std::string> SaveUnlessWaiting(THandle root) const;
    THandle Load(std::string_view baseClass, std::string_view stream, void* host) const;
    /// Answers whether the reading goes on without what the error names.
    using TReadError = std::function<bool(const std::string& message)>;
    /// A root of baseClass for the designer: the ancestor forms' binary streams (the farthest first), then its own,
    /// which may be empty for a new descendant written as designClass. An empty designClass takes the stream's.
    /// Each reading error goes to onError, which may let the reading go on; without it the first one fails.
    /// The binary stream of a designed frame by its class, for a frame placed inline; nothing when there is none.
    using TFindFrame = std::function<std::optional<std::string>(const std::string& frameClass)>;
    /// What became of a component of the ancestor that the root's stream changes but the ancestor no longer has.
    enum class TRecovery { DropChanges, Renamed, CreateNew, Cancel };
    /// Answers for the component of that name, given the root's components of its class; Renamed sets newName.
    using TRecover = std::function<TRecovery(const std::string& name, const std::vector<std::string>& candidates,
                                             std::string& newName)>;
    THandle LoadDesign(std::string_view baseClass, std::string_view designClass,
                       const std::vector<std::string>& ancestors, std::string_view stream, void* host,
                       const TReadError& onError, const TFindFrame& findFrame = {},
                       const TRecover& recover = {}) const;
    /// Places a designed frame on parent, read from the frame's binary stream; named after frameClass. The frames
    /// that it places in turn are read from the streams that findFrame gives.
    THandle CreateInline(THandle parent, std::string_view frameClass, std::string_view stream,
                         const TFindFrame& findFrame = {}) const;
    /// Sets a property of a component that comes from an ancestor form back to the ancestor's value.
    void RevertProperty(THandle handle, std::string_view path) const;
    /// Brings a control in front of its parent's others, or behind them; its parent writes it so too.
    void SetZOrder(THandle control, bool toFront) const;
    /// A root's references to another root that is not open, with the names of that root's components they name.
    struct TPendingLink {
        std::string Root;
        std::vector<std::string> Components;
    };
    /// They are set when that root opens.
    std::vector<TPendingLink> PendingLinks(THandle root) const;
    /// Points the pending references to oldRoot at newRoot, or drops them for an empty newRoot.
    void RedirectLinks(THandle root, std::string_view oldRoot, std::string_view newRoot) const;
    /// Moves a control into another container of its root, keeping its bounds.
    void SetParent(THandle control, THandle parent) const;
    /// The root first, then the components it owns.
    std::vector<TDesignComponent> ListComponents(THandle root) const;
    /// The local-menu commands that a component editor of a package's unit gives the component; none when its class
    /// has no such editor.
    std::vector<std::string> ComponentVerbs(THandle component) const;
    /// Runs that editor's command of that number on the component, in the library.
    void ExecuteVerb(THandle component, int index) const;
    /// The properties that its root's form stream holds for the component itself, as the stream names them
    /// ("Caption", "Font.Size"), found by writing the component alone. Like Save, it counts as no change.
    std::vector<std::string> StoredProperties(THandle component) const;
    /// The component as a binary stream of its own (a signature and the component), whole as it shows: a component of
    /// an ancestor form is written with the ancestor's values under the root's changes, as one that comes from no
    /// ancestor, as a copy of it in another root needs it. Like Save, it counts as no change.
    std::string WholeComponent(THandle component) const;

    /// Gestures as the run time knows them, for the gesture editors: the standard ones, in identifier order.
    std::vector<TGesture> StandardGestures() const;
    /// Those that the library's units register for the whole program, with the unit of each.
    std::vector<TGesture> RegisteredGestures() const;
    /// The names of the touch keyboard's layouts.
    std::vector<std::string> KeyboardLayouts() const;
    /// The best of gestures (and of the standard ones, when asked) that points match; Id 0 when none does.
    TGestureMatch RecognizeGesture(const std::vector<TGesturePoint>& points, const std::vector<TGesture>& gestures,
                                   bool standard) const;
    /// The gestures of a gesture file's bytes; throws for a file that holds none.
    std::vector<TGesture> ReadGestureFile(std::string_view data) const;
    std::string WriteGestureFile(const std::vector<TGesture>& gestures) const;
    /// A recorded path as a gesture keeps it: moved to the origin, scaled to the gesture extent.
    std::vector<TGesturePoint> NormalizeGesture(const std::vector<TGesturePoint>& points) const;

    /// A request to the library itself (its first line names it, the others are its arguments), answered as text.
    std::string Request(std::string_view request) const;

private:
    TDesignLibrary() = default;
    void Changing() const { ++FChanges; }

    std::string FPath;
    std::string FRegisterFailures;
    std::string FRegistrations;
    // Counted on the application's thread, which alone makes and writes roots.
    mutable uint64_t FChanges = 0;
    mutable uint64_t FWrites = 0;
    const void* FBase = nullptr;
    abi::TDescribe FDescribe = nullptr;
    abi::TDescribeAside FDescribeAside = nullptr;
    abi::TComponentVerbs FComponentVerbs = nullptr;
    abi::TExecuteVerb FExecuteVerb = nullptr;
    abi::TCreateRoot FCreateRoot = nullptr;
    abi::TCreateComponent FCreateComponent = nullptr;
    abi::TSetDesignClass FSetDesignClass = nullptr;
    abi::TFree FFree = nullptr;
    abi::TGetProperty FGetProperty = nullptr;
    abi::TSetProperty FSetProperty = nullptr;
    abi::TSave FSave = nullptr;
    /// FSave where the library has no entry of its own for snapshots.
    abi::TSave FSaveSnapshot = nullptr;
    /// Null where the library has no entry of its own for it.
    abi::TSave FSaveUnlessWaiting = nullptr;
    abi::TLoad FLoad = nullptr;
    abi::TListComponents FListComponents = nullptr;
    abi::TLoadDesign FLoadDesign = nullptr;
    abi::TRevertProperty FRevertProperty = nullptr;
    abi::TZOrder FZOrder = nullptr;
    abi::TCreateInline FCreateInline = nullptr;
    abi::TPendingLinks FPendingLinks = nullptr;
    abi::TRedirectLinks FRedirectLinks = nullptr;
    abi::TSetParent FSetParent = nullptr;
};

}  // namespace design
