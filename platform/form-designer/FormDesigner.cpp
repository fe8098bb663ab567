#include "form-designer/FormDesigner.h"

#include <QWidget>
#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/forms/FormStreams.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/DesignNotify.h"
#include "form-designer/FormFiles.h"
#include "form-designer/FormSurface.h"
#include "form-designer/FormText.h"
#include "form-designer/ProjectForms.h"
#include "form-designer/sprigs/SprigStructure.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/Exceptions.h"

namespace designer {
namespace {

/// The classes whose controls hold others placed by the user.
constexpr std::string_view ContainerClasses[] = {"TCustomPanel",         "TCustomGroupBox", "TTabSheet",
                                                 "TScrollingWinControl", "TCustomFrame",    "TToolBar"};

std::string WithoutT(std::string_view name) {
    if (name.size() > 1 && (name[0] == 'T' || name[0] == 't'))
        return std::string(name.substr(1));
    return std::string(name);
}

bool IsText(std::string_view stream) {
    const auto format = TestStreamFormat(stream.substr(0, 256));
    return format == TStreamOriginalFormat::Text || format == TStreamOriginalFormat::Utf8Text;
}

int ToInt(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Components

TDesignedComponent::TDesignedComponent(TFormDesigner& designer, const design::TDesignComponent& listed, bool isRoot)
    : FDesigner(&designer),
      FHandle(listed.Handle),
      FName(listed.Name),
      FClassName(listed.ClassName),
      FParentName(listed.Parent),
      FBaseClass(listed.BaseClass),
      FIsRoot(isRoot),
      FInherited(listed.Inherited) {
    NoteUnit();
}

void TDesignedComponent::NoteUnit() {
    if (const auto* described = Description(); described && !described->UnitName.empty())
        FUnitName = described->UnitName;
}

const TClassDescription* TDesignedComponent::Description() {
    auto designer = FDesigner.Lock();
    if (!designer)
        return nullptr;
    auto classes = designer->Classes();
    // The root and inline frames are written as their own classes, which the library knows by their bases.
    if (FIsRoot)
        return classes->FindClass(designer->FBaseClass);
    return classes->FindClass(FBaseClass.empty() ? FClassName : FBaseClass);
}

const std::vector<TPropertyDescription>& TDesignedComponent::GetProperties() {
    static const std::vector<TPropertyDescription> none;
    const auto* described = Description();
    return described ? described->Properties : none;
}

std::string TDesignedComponent::GetPropValue(std::string_view path) {
    auto designer = FDesigner.Lock();
    if (!designer || !FHandle)
        throw EInvalidOperation(Format("%s is gone", FName));
    designer->CheckOpen();
    return designer->Library().GetProperty(FHandle, path);
}

void TDesignedComponent::SetPropValue(std::string_view path, std::string_view value) {
    auto designer = FDesigner.Lock();
    if (!designer || !FHandle)
        throw EInvalidOperation(Format("%s is gone", FName));
    designer->FEdits.SetProperty(*this, path, value);
}

Ref<IDesignComponent> TDesignedComponent::GetParentComponent() {
    auto designer = FDesigner.Lock();
    if (!designer || FIsRoot)
        return nullptr;
    if (auto* parent = designer->Find(FParentName))
        return Ref<IDesignComponent>(parent);
    return designer->GetRootComponent();
}

Ref<IDesigner> TDesignedComponent::GetDesigner() {
    return Ref<IDesigner>(FDesigner.Lock().Get());
}

bool TDesignedComponent::IsControl() {
    const auto* described = Description();
    return described && (described->IsControl || FIsRoot);
}

bool TDesignedComponent::IsContainer() {
    if (FIsRoot)
        return IsControl();
    const auto* described = Description();
    if (!described || !described->IsControl)
        return false;
    return std::ranges::any_of(ContainerClasses, [&](auto name) { return described->InheritsFrom(name); });
}

int TDesignedComponent::ParentClientExtent(bool horizontal) {
    auto parent = GetParentComponent();
    if (!parent)
        return 0;
    const char* client = horizontal ? "ClientWidth" : "ClientHeight";
    for (const auto& property : parent->GetProperties())
        if (SameText(property.Name, client))
            return std::stoi(parent->GetPropValue(client));
    return std::stoi(parent->GetPropValue(horizontal ? "Width" : "Height"));
}

QWidget* TDesignedComponent::GetWidget() {
    auto designer = FDesigner.Lock();
    QWidget* form = designer ? designer->RootWidget() : nullptr;
    if (!form || FIsRoot)
        return form;
    return IsControl() ? form->findChild<QWidget*>(QString::fromStdString(FName)) : nullptr;
}

bool TDesignedComponent::CanRevert() {
    auto designer = FDesigner.Lock();
    return designer && (FInherited || (FIsRoot && !designer->AncestorStreams().empty()));
}

bool TDesignedComponent::CanRevertProperty(std::string_view path) {
    if (!CanRevert())
        return false;
    // A descendant's form file holds only what differs from its ancestor.
    auto designer = FDesigner.Lock();
    const std::string prefix = std::string(path) + ".";
    return std::ranges::any_of(WrittenProperties(designer->GetStream(true), FName), [&](const std::string& written) {
        return SameText(written, path) || StartsText(written, prefix);
    });
}

std::optional<bool> TDesignedComponent::IsPropertyStored(std::string_view path) {
    auto designer = FDesigner.Lock();
    if (!designer || !FHandle || !designer->FDesign)
        return std::nullopt;
    // The object's header holds the name.
    if (SameText(path, "Name"))
        return true;
    const auto mark = designer->FDesign->ChangeMark();
    if (!FStored || FStored->Mark != mark) {
        try {
            FStored = TStored{mark, designer->Library().StoredProperties(FHandle)};
        } catch (const design::EDesignError&) {
            // A library built before it could tell leaves it to the values.
            return std::nullopt;
        }
    }
    const std::string below = std::string(path) + ".";
    return std::ranges::any_of(
        FStored->Names, [&](const std::string& stored) { return SameText(stored, path) || StartsText(stored, below); });
}

void TDesignedComponent::RevertToInherited(std::string_view path) {
    auto designer = FDesigner.Lock();
    if (!designer)
        throw EInvalidOperation(Format("%s is gone", FName));
    designer->FEdits.RevertToInherited(Ref<IDesignComponent>(this), path);
}

TStrings TDesignedComponent::GetLibraryVerbs() {
    auto designer = FDesigner.Lock();
    if (!designer || designer->GetIsDormant())
        return {};
    return designer->Library().ComponentVerbs(FHandle);
}

void TDesignedComponent::ExecuteLibraryVerb(int index) {
    auto designer = FDesigner.Lock();
    if (!designer)
        throw EInvalidOperation(Format("%s is gone", FName));
    designer->FEdits.ExecuteLibraryVerb(*this, index);
}

std::string TDesignedComponent::ChangeInLibrary(std::string_view request) {
    auto designer = FDesigner.Lock();
    if (!designer)
        throw EInvalidOperation(Format("%s is gone", FName));
    return designer->FEdits.ChangeInLibrary(request);
}

TRect TDesignedComponent::Bounds() {
    if (!IsControl() || FIsRoot)
        return {};
    auto designer = FDesigner.Lock();
    const auto& library = designer->Library();
    return {ToInt(library.GetProperty(FHandle, "Left")), ToInt(library.GetProperty(FHandle, "Top")),
            ToInt(library.GetProperty(FHandle, "Width")), ToInt(library.GetProperty(FHandle, "Height"))};
}

void TDesignedComponent::SetBounds(const TRect& bounds) {
    auto designer = FDesigner.Lock();
    const auto& library = designer->Library();
    const TRect now = Bounds();
    const std::pair<const char*, int> values[] = {
        {"Left", bounds.Left}, {"Top", bounds.Top}, {"Width", bounds.Width}, {"Height", bounds.Height}};
    const int current[] = {now.Left, now.Top, now.Width, now.Height};
    for (size_t index = 0; index < std::size(values); ++index)
        if (values[index].second != current[index])
            library.SetProperty(FHandle, values[index].first, std::to_string(values[index].second));
}

// ---------------------------------------------------------------------------------------------------------------
// The persistent parts of a component: its Font, its Anchors' object

namespace {

class TDesignPart : public IPersistentObject {
public:
    TDesignPart(Ref<TDesignedComponent> owner, std::string path, const TPropertyDescription& property)
        : FOwner(std::move(owner)), FPath(std::move(path)), FProperty(property) {}

    std::string GetClassName() override { return FProperty.TypeName; }
    std::string GetNamePath() override { return FOwner->GetName() + "." + FPath; }
    const std::vector<TPropertyDescription>& GetProperties() override { return FProperty.Properties; }
    std::string GetPropValue(std::string_view path) override { return FOwner->GetPropValue(Inner(path)); }
    void SetPropValue(std::string_view path, std::string_view value) override {
        FOwner->SetPropValue(Inner(path), value);
    }

private:
    std::string Inner(std::string_view path) const { return FPath + "." + std::string(path); }

    Ref<TDesignedComponent> FOwner;
    std::string FPath;
    TPropertyDescription FProperty;
};

}  // namespace

Ref<IPersistentObject> TDesignedComponent::GetPart(std::string_view path) {
    const auto* described = Description();
    if (!described)
        return nullptr;
    const auto* property = described->FindProperty(path);
    if (!property || property->Kind != TPropertyKind::Class || property->Properties.empty())
        return nullptr;
    return New<TDesignPart>(Ref<TDesignedComponent>(this), std::string(path), *property);
}

// ---------------------------------------------------------------------------------------------------------------
// The root

TFormDesigner::TFormDesigner(TOptions options)
    : FEnvironment(*options.Environment),
      FModule(options.Module.Get()),
      FFileName(std::move(options.FileName)),
      FBaseClass(std::move(options.BaseClass)),
      FAncestorClass(std::move(options.AncestorClass)),
      FAncestorStreams(std::move(options.AncestorStreams)),
      FFileSystem(std::move(options.FileSystem)),
      FResolveAncestor(std::move(options.ResolveAncestor)) {}

void TFormDesigner::BeforeDestruction() {
    if (!FClosed)
        Guarded([&] { Close(); });
}

design::TDesignRuntime& TFormDesigner::Runtime() const {
    return FEnvironment.Runtime();
}

const design::TDesignLibrary& TFormDesigner::Library() const {
    CheckOpen();
    return FDesign->Library();
}

Ref<IDesignClasses> TFormDesigner::Classes() {
    return FEnvironment.Classes();
}

void TFormDesigner::CheckOpen() const {
    if (!FDesign)
        throw EInvalidOperation(FClosed ? "The form is closed" : "The form is dormant");
}

QWidget* TFormDesigner::Host() {
    if (!FHost) {
        FHost = new QWidget();
        FHost->setObjectName("FormHost");
    }
    return FHost;
}

namespace {

std::vector<TWeak<TFormDesigner>>& Open() {
    static std::vector<TWeak<TFormDesigner>> open;
    return open;
}

}  // namespace

std::vector<Ref<TFormDesigner>> OpenDesigners() {
    std::erase_if(Open(), [](const auto& weak) { return !weak.Get(); });
    std::vector<Ref<TFormDesigner>> designers;
    for (const auto& weak : Open())
        if (auto held = weak.Lock())
            designers.push_back(held);
    return designers;
}

Ref<TFormDesigner> OpenFrame(std::string_view frameClass) {
    for (const auto& open : OpenDesigners())
        if (SameText(open->GetDesignClassName(), frameClass) && open->AncestorStreams().empty()) {
            const auto* base = open->Classes()->FindClass(open->BaseClass());
            if (base && base->InheritsFrom("TCustomFrame"))
                return open;
        }
    return nullptr;
}

void TFormDesigner::Create(std::string_view designClass) {
    FDesignClass = designClass;
    FChanges.SetModified(true);
    // Until it is made, the root is written as a root of its class with nothing set.
    FDormantStream = BinaryStream(Format("object %s: %s\nend\n", WithoutT(designClass), designClass));
    FMaking = true;
    FOpening.WhenReady([this] { CreateNow(FDesignClass); });
}

void TFormDesigner::CreateNow(const std::string& designClass) {
    FMaking = false;
    FInheritance.Settle();
    if (FAncestorStreams.empty())
        FDesign = Runtime().CreateRoot(FBaseClass, designClass, Host());
    else
        FDesign = Runtime().LoadDesign(
            FBaseClass, designClass, FAncestorStreams, "", Host(),
            [this](const std::string& message) { return FReadQuestions.AskReadError(message); });
    FDormantStream.clear();
    Register();
    Refresh();
    Notify([&](IDesignNotification& n) { n.DesignerOpened(GetDesigner(), false); });
}

void TFormDesigner::Register() {
    if (std::ranges::none_of(Open(), [&](const auto& weak) { return weak.Get() == this; }))
        Open().emplace_back(this);
}

bool TFormDesigner::ReadRoot(std::string_view binary) {
    bool cancelled = false, dropped = false;
    FReadQuestions.ReadingStream(binary);
    try {
        FDesign = Runtime().LoadDesign(
            FBaseClass, "", FAncestorStreams, binary, Host(),
            [&](const std::string& message) {
                const bool goOn = FReadQuestions.AskReadError(message);
                cancelled = cancelled || (!goOn && FormReadQuestions());
                dropped = dropped || goOn;
                return goOn;
            },
            [&](const std::string& name, const std::vector<std::string>& candidates, std::string& newName) {
                const auto answer = FReadQuestions.AskRecovery(name, candidates, newName);
                cancelled = cancelled || answer == design::TDesignLibrary::TRecovery::Cancel;
                return answer;
            });
    } catch (const design::EDesignError&) {
        if (cancelled)
            throw EAbort();
        throw;
    }
    return dropped;
}

void TFormDesigner::WhenOpen(std::function<void()> then) {
    FOpening.ThenRun(std::move(then));
}

void TFormDesigner::LibraryReplaced() {
    if (FDesign)
        Refresh();
}

void TFormDesigner::Load(std::string_view stream) {
    LoadBinary(BinaryStream(stream), IsText(stream));
}

void TFormDesigner::LoadBinary(std::string binary, bool asText) {
    FFormAsText = asText;
    if (FEnvironment.Ready())
        return LoadBinaryNow(binary, asText);
    // Until it is read, it keeps its stream as a dormant root does, and is known by the class the stream names.
    FDormantStream = std::move(binary);
    try {
        FDesignClass = FormClassName(FDormantStream);
    } catch (const EConvertError&) {
        FDesignClass.clear();  // the reader says what is wrong with the stream
    }
    FOpening.WhenReady([this, asText] { LoadBinaryNow(std::exchange(FDormantStream, {}), asText); });
}

void TFormDesigner::LoadBinaryNow(const std::string& binary, bool asText) {
    FInheritance.Settle();
    FFormAsText = asText;
    // What the reading went on without is lost from the file unless the form is saved without it.
    bool dropped = false;
    try {
        dropped = ReadRoot(binary);
    } catch (...) {
        // A root that waited keeps what its file holds.
        FDormantStream = binary;
        throw;
    }
    FDesignClass = FDesign->Components().front().ClassName;
    Register();
    Refresh();
    FChanges.ForgetSaved();
    FChanges.SetModified(dropped);
    // What the user drops or points elsewhere while reading makes the form modified.
    FReadQuestions.CheckMissingHandlers();
    FLinks.AskAboutPendingLinks();
    // The module takes such a change as the user's, to be saved, though it came while the form was read.
    if (FChanges.Modified())
        if (const auto told = Supports<IDesignerLoadingFormModified>(FModule.Lock()))
            told->FormModified();
    Notify([&](IDesignNotification& n) { n.DesignerOpened(GetDesigner(), false); });
}

void TFormDesigner::Refresh() {
    std::vector<Ref<TDesignedComponent>> kept;
    const auto listed = FDesign->Components();
    kept.reserve(listed.size());
    // A component is known again by its name; one that has none, as a form's text may hold it, by its handle.
    std::unordered_map<std::string, Ref<TDesignedComponent>> before;
    std::unordered_map<design::THandle, Ref<TDesignedComponent>> nameless;
    for (const auto& component : FComponents)
        if (component->FName.empty())
            nameless.emplace(component->FHandle, component);
        else
            before.emplace(LowerCase(component->FName), component);
    for (size_t index = 0; index < listed.size(); ++index) {
        const auto& item = listed[index];
        Ref<TDesignedComponent> known;
        if (item.Name.empty()) {
            if (const auto found = nameless.find(item.Handle); found != nameless.end())
                known = found->second;
        } else if (const auto found = before.find(LowerCase(item.Name)); found != before.end()) {
            known = found->second;
        }
        if (known) {
            auto& component = *known;
            component.FHandle = item.Handle;
            if (!SameText(component.FClassName, item.ClassName))
                component.FUnitName.clear();
            component.FClassName = item.ClassName;
            component.FParentName = item.Parent;
            component.FInherited = item.Inherited;
            component.FBaseClass = item.BaseClass;
            component.NoteUnit();
            kept.push_back(known);
        } else {
            kept.push_back(New<TDesignedComponent>(*this, item, index == 0));
        }
    }
    FComponents = std::move(kept);
    FByName.clear();
    // No name finds a component without one: an empty parent name is the root's.
    for (const auto& component : FComponents)
        if (!component->FName.empty())
            FByName.emplace(LowerCase(component->FName), component.Get());
    // A root read anew shows in a new form, which the surface takes over.
    if (FSurface)
        if (QWidget* form = RootWidget(); form && form->parentWidget() != SurfaceFormHost(*FSurface))
            AdoptForm(*FSurface, form);
    // The frame shown while the root waited has made way for the form.
    FOpening.MakeWayForForm();
    FSelection.Keep([&](TDesignedComponent& held) {
        if (held.FName.empty())
            return std::ranges::any_of(FComponents, [&](const auto& component) { return component.Get() == &held; });
        const auto known = FByName.find(LowerCase(held.FName));
        return known != FByName.end() && known->second == &held;
    });
}

std::string TFormDesigner::GetName() {
    if (FDesign)
        return FComponents.front()->FName;
    // A dormant root keeps its name in its stream.
    std::string name = FDesignClass;
    if (name.size() > 1 && (name[0] == 'T' || name[0] == 't'))
        name.erase(0, 1);
    return name;
}

void TFormDesigner::SetName(std::string_view name) {
    CheckOpen();
    if (!IsValidIdent(name))
        throw EConvertError(Format("'%s' is not a valid component name", name));
    const std::string oldName = GetName();
    if (oldName == name)
        return;
    const bool first = !FChanges.Changing();
    FChanges.Begin();
    const auto& library = Library();
    auto& root = *FComponents.front();
    const std::string designClass = "T" + std::string(name);
    // A name that the library refuses, or that the unit's module does, leaves the form as it was: the change is
    // none, and the next change is one of its own.
    try {
        library.SetProperty(root.FHandle, "Name", name);
        try {
            library.SetDesignClass(root.FHandle, designClass);
            if (auto module = FModule.Lock())
                module->RenameRoot(oldName, name);
        } catch (...) {
            library.SetProperty(root.FHandle, "Name", oldName);
            library.SetDesignClass(root.FHandle, FDesignClass);
            throw;
        }
    } catch (...) {
        if (first)
            FChanges.Failed();
        throw;
    }
    FByName.erase(LowerCase(root.FName));
    root.FName = name;
    FByName[LowerCase(root.FName)] = &root;
    root.FClassName = designClass;
    FDesignClass = designClass;
    FChanges.Changed();
    FChanges.End();
}

std::string TFormDesigner::GetStream(bool asText) {
    // A root waiting for the library is written as it was read, or with nothing set. The stream is handed on as
    // it came: a form holding a long string writes megabytes, which one copy more would fault in again.
    std::string binary = FDesign ? FDesign->Save() : FDormantStream;
    if (asText)
        return ObjectBinaryToText(binary);
    return binary;
}

std::optional<std::string> TFormDesigner::GetStreamUnlessWaiting() {
    if (!FDesign)
        return FDormantStream;
    return FDesign->SaveUnlessWaiting();
}

void TFormDesigner::SetStream(std::string_view stream) {
    // A binary stream is read where it lies: a copy of one of many megabytes would only repeat it.
    std::string converted;
    const std::string_view binary = TestStreamFormat(stream.substr(0, 256)) == TStreamOriginalFormat::Binary
                                        ? BinaryWithoutHeader(stream)
                                        : std::string_view(converted = BinaryStream(stream));
    if (FOpening.Waiting()) {
        FDormantStream = binary;
        return WhenOpen([this, binary = FDormantStream] { SetStream(binary); });
    }
    // A root put to sleep, as while packages load, reads the stream as it wakes, and is written as it until then:
    // refused, a recovered form would be lost for a root that slept a moment before it came.
    if (!FDesign && !FClosed) {
        FDormantStream = binary;
        try {
            FDesignClass = FormClassName(FDormantStream);
        } catch (const EConvertError&) {
        }
        FChanges.SetModified(true);
        return;
    }
    Reread(binary, false);
}

void TFormDesigner::SetStreamThen(std::string_view stream, std::function<void(std::exception_ptr)> ended) {
    std::string binary;
    try {
        binary = TestStreamFormat(stream.substr(0, 256)) == TStreamOriginalFormat::Binary
                     ? std::string(BinaryWithoutHeader(stream))
                     : BinaryStream(stream);
    } catch (...) {
        return ended(std::current_exception());
    }
    // A root that waits to be read reads the stream in place of its file's, asking as for its file; should it not
    // read, the root opens as its file has it, in the turn that follows the failed opening.
    // A stream given before it, still unread, makes way for it: nothing of that one failed, and what the root falls
    // back to is still its file's.
    if (FOpening.Waiting() && !FMaking) {
        std::string file = FUnread ? *FUnread : FDormantStream;
        FDormantStream = std::move(binary);
        FUnread = file;
        const unsigned given = ++FGivenWhileWaiting;
        const auto madeWay = [this, given] { return given != FGivenWhileWaiting; };
        return FOpening.ThenRun(
            [this, ended, madeWay] {
                if (madeWay())
                    return ended(std::make_exception_ptr(EStreamLeftUnread()));
                FUnread.reset();
                // What the root holds now is not its file's.
                FChanges.SetModified(true);
                if (const auto told = Supports<IDesignerLoadingFormModified>(FModule.Lock()))
                    told->FormModified();
                ended(nullptr);
            },
            [this, file = std::move(file), ended, madeWay](std::exception_ptr failure) {
                if (madeWay())
                    return ended(std::make_exception_ptr(EStreamLeftUnread()));
                FUnread.reset();
                FDormantStream = file;
                ended(failure);
                // What waited for the root to open, such as its module's check that the unit declares a field for
                // each component, runs once it has opened from its file.
                Post(this, [this] {
                    auto then = FOpening.TakeLeftByFailure();
                    if (!FDesign && !FClosed && !FOpening.Waiting())
                        Guarded([&] {
                            LoadBinary(FDormantStream, FFormAsText);
                            if (FDesign)
                                for (const auto& each : then)
                                    each();
                        });
                });
            });
    }
    // A dormant root reads it as it wakes, which may be long after, as the user turns to it; until then it is written
    // as the stream. A stream given before it, still unread, makes way for it: nothing of that one failed.
    if (!FOpening.Waiting() && !FDesign && !FClosed) {
        std::string before = std::exchange(FDormantStream, std::move(binary));
        if (auto earlier = std::exchange(FReadOnWaking, std::nullopt)) {
            before = std::move(earlier->Before);
            earlier->Ended(std::make_exception_ptr(EStreamLeftUnread()));
        }
        try {
            FDesignClass = FormClassName(FDormantStream);
        } catch (const EConvertError&) {
        }
        FChanges.SetModified(true);
        FReadOnWaking = TReadOnWaking{std::move(before), std::move(ended)};
        return;
    }
    // Else read over the root as it is, which stays so where the stream does not read.
    auto read = [this, binary = std::move(binary), ended] {
        try {
            if (FDesign)
                Reread(binary, true);
            else
                SetStream(binary);
        } catch (...) {
            return ended(std::current_exception());
        }
        ended(nullptr);
    };
    if (FOpening.Waiting())
        return FOpening.ThenRun(std::move(read), std::move(ended));
    read();
}

void TFormDesigner::Reread(std::string_view binary, bool asking) {
    CheckOpen();
    FChanges.Begin();
    // Whoever shows the selection lets go of it first: the components that it holds go with the reading.
    FSelection.Clear();
    FSelection.Changed();
    const auto referrers = FLinks.Referrers();
    bool cancelled = false;
    try {
        if (!asking)
            Runtime().Reload(*FDesign, FAncestorStreams, binary);
        else {
            FReadQuestions.ReadingStream(binary);
            Runtime().Reload(
                *FDesign, FAncestorStreams, binary,
                [&](const std::string& message) {
                    const bool goOn = FReadQuestions.AskReadError(message);
                    cancelled = cancelled || !goOn;
                    return goOn;
                },
                [&](const std::string& name, const std::vector<std::string>& candidates, std::string& newName) {
                    const auto answer = FReadQuestions.AskRecovery(name, candidates, newName);
                    cancelled = cancelled || answer == design::TDesignLibrary::TRecovery::Cancel;
                    return answer;
                });
        }
    } catch (...) {
        FChanges.Failed();
        if (cancelled)
            throw EAbort();
        throw;
    }
    FDesignClass = FDesign->Components().front().ClassName;
    Refresh();
    FChanges.End(binary);
    FLinks.ReferrersChanged(referrers);
    FSelection.Changed();
}

void TFormDesigner::Save() {
    if (FFileName.empty())
        throw EInvalidOperation("The form has no file name");
    if (auto module = FModule.Lock())
        module->RootSaving();
    // A stream that waits to be read, or that a sleeping root reads as it wakes, is not yet the form's: saved
    // meanwhile, the form is written as it was, and is modified again once the stream has read.
    const std::string* unread = FUnread ? &*FUnread : FReadOnWaking ? &FReadOnWaking->Before : nullptr;
    auto stream = std::make_shared<const std::string>(!unread       ? GetStream(FFormAsText)
                                                      : FFormAsText ? ObjectBinaryToText(*unread)
                                                                    : *unread);
    // Should the bytes not reach the disk, the old form is back and this one is still to be saved.
    WriteFormFile(FFileName, FFileSystem, std::move(stream), [designer = TWeak<TFormDesigner>(this)] {
        if (designer) {
            designer->FChanges.ForgetSaved();
            designer->FChanges.SetModified(true);
        }
    });
    FChanges.SetModified(false);
}

void TFormDesigner::Close() {
    if (FClosed)
        return;
    FClosed = true;
    const bool waited = FOpening.Cancel();
    // Closing is no failure to read what the root was given: that stays its giver's.
    if (const auto given = std::exchange(FReadOnWaking, std::nullopt))
        given->Ended(std::make_exception_ptr(EStreamLeftUnread()));
    const bool wasActive = Designers() && Designers()->GetActiveDesigner().Get() == static_cast<IDesigner*>(this);
    if (FDesign) {
        Notify([&](IDesignNotification& n) { n.DesignerClosed(GetDesigner(), false); });
        Runtime().Close(*FDesign);
        FDesign.reset();
    } else if (waited) {
        // What showed its frame meanwhile lets it go.
        Notify([&](IDesignNotification& n) { n.DesignerClosed(GetDesigner(), false); });
    }
    if (wasActive)
        Designers()->Deactivate();
    FComponents.clear();
    FByName.clear();
    FSelection.Clear();
    std::erase_if(Open(), [&](const auto& weak) { return weak.Get() == this || !weak.Get(); });
    // What the caller placed is its parent's; what was never placed goes with the root.
    if (FSurface && !FSurface->parent())
        delete FSurface.data();
    if (FHost && !FHost->parent())
        delete FHost.data();
}

void TFormDesigner::Show() {
    if (GetIsDormant())
        Resurrect();
    GetSurface()->show();
    if (auto designers = Designers())
        designers->SetActiveDesigner(GetDesigner());
}

void TFormDesigner::Hide() {
    if (FSurface)
        FSurface->hide();
    else if (QWidget* form = RootWidget())
        form->hide();
    if (auto designers = Designers();
        designers && designers->GetActiveDesigner().Get() == static_cast<IDesigner*>(this))
        designers->Deactivate();
}

void TFormDesigner::MakeDormant() {
    if (!FDesign)
        return;
    FDormantStream = FDesign->Save();
    Notify([&](IDesignNotification& n) { n.DesignerClosed(GetDesigner(), true); });
    Runtime().Close(*FDesign);
    FDesign.reset();
    FComponents.clear();
    FByName.clear();
    FSelection.Clear();
}

void TFormDesigner::Resurrect() {
    if (FDesign || FClosed)
        return;
    // Shown again after its library failed to build: it asks for another.
    if (FOpening.Waiting())
        return FEnvironment.Require();
    FOpening.WhenReady([this] { ResurrectNow(); });
}

void TFormDesigner::ResurrectNow() {
    FInheritance.Settle();
    auto given = std::exchange(FReadOnWaking, std::nullopt);
    try {
        ReadRoot(FDormantStream);
    } catch (...) {
        // A stream that it was given and could not read leaves it as it was, and it wakes so in the turn that follows.
        // The failure is the giver's to tell, as for the user's own showing: whoever woke it, such as a plug-in, hears
        // nothing of it.
        if (!given)
            throw;
        FDormantStream = std::move(given->Before);
        given->Ended(std::current_exception());
        Post(this, [this] {
            if (!FDesign && !FClosed && !FOpening.Waiting())
                Guarded([this] { Resurrect(); });
        });
        return;
    }
    FDormantStream.clear();
    Refresh();
    FLinks.AskAboutPendingLinks();
    Notify([&](IDesignNotification& n) { n.DesignerOpened(GetDesigner(), true); });
    if (auto module = FModule.Lock())
        module->RootResurrected();
    if (given) {
        // What the root holds now is not its file's, though it was saved while it slept.
        FChanges.SetModified(true);
        given->Ended(nullptr);
    }
}

TStrings TFormDesigner::GetUnitsNeeded() {
    CheckOpen();
    TStrings units;
    auto classes = Classes();
    // A class that the library no longer describes, as one whose package was uninstalled while the form held it, is
    // still used from the unit it was described with.
    auto add = [&](const std::string& className, const std::string& unitOnceDescribed = {}) {
        const auto* described = classes->FindClass(className);
        const std::string& unit = described ? described->UnitName : unitOnceDescribed;
        if (!unit.empty() && std::ranges::none_of(units, [&](const auto& known) { return SameText(known, unit); }))
            units.push_back(unit);
    };
    add(FBaseClass);
    for (size_t index = 1; index < FComponents.size(); ++index) {
        const auto& component = *FComponents[index];
        if (component.FBaseClass.empty()) {
            add(component.FClassName, component.FUnitName);
        } else if (auto frame = OpenFrame(component.FClassName)) {
            // A frame's class is declared in its own unit.
            if (auto module = frame->GetModule(); module && std::ranges::none_of(units, [&](const auto& unit) {
                                                      return SameText(unit, module->GetModuleName());
                                                  }))
                units.push_back(module->GetModuleName());
        } else if (auto form = FindProjectForm(WithoutT(component.FClassName))) {
            const std::string unit = ChangeFileExt(ExtractFileName(form->UnitFile), "");
            if (std::ranges::none_of(units, [&](const auto& known) { return SameText(known, unit); }))
                units.push_back(unit);
        }
    }
    // What the design packages' selection editors ask for their components, such as a driver's unit.
    for (const std::string& unit : SelectionEditorUnits(GetDesigner()))
        if (std::ranges::none_of(units, [&](const auto& known) { return SameText(known, unit); }))
            units.push_back(unit);
    return units;
}

}  // namespace designer
