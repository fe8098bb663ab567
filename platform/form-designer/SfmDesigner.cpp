#include "form-designer/SfmDesigner.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "design-runtime/CallWatch.h"
#include "design-runtime/Faults.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/DesignNotify.h"
#include "form-designer/FormDesigner.h"
#include "form-designer/FormFiles.h"
#include "form-designer/FormText.h"
#include "form-designer/MenuDesigner.h"
#include "form-designer/properties/PropCollection.h"
#include "form-designer/surface/DesignSurface.h"
#include "plugin-api/Creators.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"

namespace designer {
namespace {

std::string WithoutT(std::string_view name) {
    if (name.size() > 1 && (name[0] == 'T' || name[0] == 't'))
        return std::string(name.substr(1));
    return std::string(name);
}

/// A root class of the library, or a class that a package registered which descends from one (a module of its own).
bool IsRootClass(IDesignClasses& classes, const TClassDescription& described) {
    if (described.IsRoot)
        return true;
    return std::ranges::any_of(described.Ancestors, [&](const std::string& ancestor) {
        const auto* above = classes.FindClass(ancestor);
        return above && above->IsRoot;
    });
}

std::function<void()>& BeforeDesign() {
    static std::function<void()> hook;
    return hook;
}

/// What a root of that ancestor is made of: a root class of the library itself, or an open form whose class or
/// name it is, with that form's own ancestors.
void ResolveAncestor(TDesignEnvironment& environment, const std::string& name, TFormDesigner::TOptions& options) {
    auto classes = environment.Classes();
    for (const std::string& candidate : {name, "T" + name})
        if (const auto* described = classes->FindClass(candidate); described && IsRootClass(*classes, *described)) {
            options.BaseClass = options.AncestorClass = described->Name;
            return;
        }
    for (const auto& open : OpenDesigners()) {
        if (open->GetIsDormant() && !SameText(open->GetDesignClassName(), name))
            continue;
        if (SameText(open->GetDesignClassName(), name) || SameText(open->GetName(), WithoutT(name)) ||
            SameText(open->GetDesignClassName(), "T" + name)) {
            options.BaseClass = open->BaseClass();
            options.AncestorClass = open->GetDesignClassName();
            options.AncestorStreams = open->AncestorStreams();
            options.AncestorStreams.push_back(open->GetStream(false));
            return;
        }
    }
    throw EInvalidOperation(Format("The ancestor form %s is not open", name));
}

/// The options of a root of that ancestor: settled now when the design library is in use, else by the root once it is.
TFormDesigner::TOptions RootOptions(TDesignEnvironment& environment, const Ref<IDesignerModule>& module,
                                    std::string fileName, std::string_view ancestor) {
    TFormDesigner::TOptions options{.Environment = &environment, .Module = module, .FileName = std::move(fileName)};
    std::string name = ancestor.empty() ? std::string("TForm") : std::string(ancestor);
    if (const auto& hook = BeforeDesign())
        hook();
    if (!environment.Ready()) {
        // Until then it is known by the ancestor that its unit names.
        options.AncestorClass = name;
        options.ResolveAncestor = [&environment, name](TFormDesigner::TOptions& resolved) {
            ResolveAncestor(environment, name, resolved);
        };
        return options;
    }
    ResolveAncestor(environment, name, options);
    return options;
}

}  // namespace

TSfmDesigner::TSfmDesigner(TDesignEnvironment& environment) : FEnvironment(environment) {
    // A frame placed on a form is read from the frame as it is open in the designer, or from its form file.
    environment.Runtime().SetFrameFinder([&environment](const std::string& frameClass) -> std::optional<std::string> {
        return FrameStream(frameClass, environment.Ready() ? environment.Classes() : nullptr);
    });
    environment.BuildStarted.Add(this, [] {
        for (const auto& open : OpenDesigners())
            open->Opening().LibraryBuilding();
    });
    environment.LibraryReplaced.Add(this, [] {
        for (const auto& open : OpenDesigners())
            Guarded([&] { open->LibraryReplaced(); });
    });
}

Ref<IRoot> TSfmDesigner::CreateRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                                    const Ref<IOTACreator>& creator) {
    std::string ancestor = "TForm", formName;
    if (auto moduleCreator = Supports<IOTAModuleCreator>(creator)) {
        if (!moduleCreator->GetAncestorName().empty())
            ancestor = moduleCreator->GetAncestorName();
        formName = moduleCreator->GetFormName();
    }
    if (formName.empty())
        formName = ChangeFileExt(ExtractFileName(fileName), "");
    if (!IsValidIdent(formName))
        throw EConvertError(Format("'%s' is not a valid form name", formName));
    auto root = New<TFormDesigner>(RootOptions(FEnvironment, module, std::string(fileName), ancestor));
    root->Create("T" + formName);
    return root;
}

Ref<IRoot> TSfmDesigner::LoadRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                                  std::string_view fileSystemId) {
    // A large form comes converted already, from the thread that read it.
    std::optional<TPreparedForm> prepared = fileSystemId.empty() ? TakePreparedForm(fileName) : std::nullopt;
    const auto stream = prepared ? nullptr : ReadFormFile(fileName, fileSystemId);
    const std::string ancestor = module ? module->GetAncestorClassName() : std::string();
    auto options = RootOptions(FEnvironment, module, std::string(fileName), ancestor);
    options.FileSystem = fileSystemId;
    auto root = New<TFormDesigner>(std::move(options));
    if (prepared)
        root->LoadBinary(std::move(prepared->Binary), prepared->IsText);
    else
        root->Load(*stream);
    return root;
}

void TComponentDesigners::Register(const Ref<IComponentDesigner>& designer) {
    if (!designer)
        return;
    const std::string extension = designer->GetFormExtension();
    std::erase_if(FDesigners, [&](const auto& known) { return SameText(known->GetFormExtension(), extension); });
    FDesigners.push_back(designer);
}

void TComponentDesigners::Unregister(const Ref<IComponentDesigner>& designer) {
    std::erase(FDesigners, designer);
}

Ref<IComponentDesigner> TComponentDesigners::Find(std::string_view extension) {
    if (extension.starts_with('.'))
        extension.remove_prefix(1);
    for (const auto& designer : FDesigners)
        if (SameText(designer->GetFormExtension(), extension))
            return designer;
    return nullptr;
}

TStrings TComponentDesigners::GetExtensions() {
    TStrings extensions;
    for (const auto& designer : FDesigners)
        extensions.push_back(designer->GetFormExtension());
    return extensions;
}

Ref<IDesignClasses> TComponentDesigners::GetClasses() {
    return FEnvironment.Ready() ? FEnvironment.Classes() : nullptr;
}

void TComponentDesigners::SetActiveDesigner(const Ref<IDesigner>& designer) {
    if (FActive.Get() == designer.Get())
        return;
    const bool left = FActive.Get() && !designer;
    FActive = designer.Get();
    Notify([&](IDesignNotification& n) { n.DesignerActivated(designer); });
    // Mostly a code editor takes the focus, and with it the palette, from the form; after the last form has closed,
    // as by Close All, none may. A form that comes to the front meanwhile keeps the palette.
    if (left)
        Post(this, [this] {
            if (!FActive.Get())
                design::DesignerLeftFront();
        });
    // What the inspector and the tree show follows the form the user turned to.
    if (designer) {
        const TDesignSelection selection = designer->GetSelection();
        Notify([&](IDesignNotification& n) { n.SelectionChanged(designer, selection); });
    }
}

namespace {

std::unique_ptr<TDesignEnvironment>& Environment() {
    static std::unique_ptr<TDesignEnvironment> environment;
    return environment;
}

/// Tells the call watch that the application's thread serves an event, and so no longer waits for one.
class TEventsServed : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent*) override {
        design::NoteEventServed();
        return false;
    }
};

std::optional<std::string>& StalledBefore() {
    static std::optional<std::string> message;
    return message;
}

}  // namespace

void InstallFormDesigner(std::string cacheDirectory, std::vector<TDesignUnit> units, TDesignLibraryMaker maker) {
    UninstallFormDesigner();
    // A component whose code fails while it is painted is named once, after the paint: no window may open inside it.
    design::OnComponentFault([](const std::string& message) { Post(nullptr, [message] { ShowError(message); }); });
    // A session ended while a component's code did not return left its name for this one to tell.
    const std::string stalls = JoinPath(cacheDirectory, "stalled-call");
    StalledBefore() = design::TakeStalledDesignCall(stalls);
    design::WatchDesignCalls(stalls);
    // A component's call that shows a window of its own waits in that window's loop, for as long as the user takes;
    // one that has the application serve its events as it works, as while it shows its progress, leaves the window
    // live all along.
    auto* const events = QAbstractEventDispatcher::instance();
    static const QMetaObject::Connection watchingWaits =
        Connect(events, &QAbstractEventDispatcher::aboutToBlock, events, [] { design::NoteEventLoopWaits(); });
    static const QMetaObject::Connection watchingTurns =
        Connect(events, &QAbstractEventDispatcher::awake, events, [] { design::NoteEventLoopWakes(); });
    std::ignore = watchingWaits;
    std::ignore = watchingTurns;
    // The loop tells that it woke only once it is run again; the dialog that a click closed lets the call go on first.
    static auto* const served = [] {
        auto* filter = new TEventsServed(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
        return filter;
    }();
    std::ignore = served;
    Environment() =
        std::make_unique<TDesignEnvironment>(std::move(cacheDirectory), std::move(units), std::move(maker));
    auto designers = New<TComponentDesigners>(*Environment());
    designers->Register(New<TSfmDesigner>(*Environment()));
    InstallDesigners(designers);
    SetCollectionEditor(EditCollection);
    RegisterMenuEditor();
    design::OfferSurfaceOptions();
    // The library loads with the first form that is designed, or the first use of a design package's code.
}

void UninstallFormDesigner() {
    if (!Environment())
        return;
    for (const auto& open : OpenDesigners())
        Guarded([&] { open->Close(); });
    InstallDesigners(nullptr);
    SetCollectionEditor(nullptr);
    design::WithdrawSurfaceOptions();
    Environment().reset();
    design::OnComponentFault(nullptr);
}

TDesignEnvironment* InstalledDesignEnvironment() { return Environment().get(); }

void SetBeforeDesign(std::function<void()> hook) {
    BeforeDesign() = std::move(hook);
}

void TellStalledDesignCall() {
    if (auto message = std::exchange(StalledBefore(), std::nullopt))
        Post(nullptr, [message = std::move(*message)] { ShowError(message); });
}

}  // namespace designer
