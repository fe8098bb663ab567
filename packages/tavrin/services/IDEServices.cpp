#include "tavrin/services/IDEServices.h"

#include <algorithm>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "base/Format.h"
#include "base/NotifierList.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "plugin-api/DesignerCommands.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/ServiceRegistry.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/resources/Locales.h"
#include "tavrin/services/startup/PersonalityServices.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

/// What the IDE's own notifiers throw is shown as well, and the others are told all the same.
void TellNotifier(IInterface& notifier, const std::function<void()>& tell) noexcept {
    Guarded([&] { TellPluginNotifier(notifier, tell); });
}

/// The extensions offered at one moment, in the order offered, and for each interface asked for since, the first of
/// them that has it itself. An object's own interfaces never change and an object that ended never comes back, so
/// that entry holds until the extensions change; what an extension's delegates answer may change at any time, so
/// the delegates of those before it are still asked, as they stand. Asked on any thread.
class TOfferedExtensions {
public:
    TOfferedExtensions() = default;
    /// What was found among the extensions before the change is kept for those in front of the first slot that
    /// changed: the start offers its services one by one, and asks for them in between, each question over all of
    /// them again where nothing was kept.
    TOfferedExtensions(std::vector<Ref<IInterface>> slots, const TOfferedExtensions& before)
        : FSlots(std::move(slots)) {
        const size_t same =
            std::ranges::mismatch(FSlots, before.FSlots, {}, &Ref<IInterface>::Get, &Ref<IInterface>::Get).in1 -
            FSlots.begin();
        const size_t changed = same == FSlots.size() && same == before.FSlots.size() ? SIZE_MAX : same;
        std::lock_guard lock(before.FMutex);
        FOwners.reserve(before.FOwners.size());
        for (const TOwner& owner : before.FOwners)
            FOwners.push_back(owner.Index < changed ? owner : TOwner{owner.Hash, owner.Type, changed, false});
    }

    /// Each offered extension at the index that its offer was given; a withdrawn one leaves its slot empty.
    const std::vector<Ref<IInterface>>& Slots() const { return FSlots; }

    /// Whether an extension, or one of its delegates, answers; of two, the earlier.
    bool Ask(TInterfaceQuery& query) const {
        const size_t owner = Owner(query.Id());
        const Ref<IInterface>* slot = FSlots.data();
        for (const Ref<IInterface>* end = slot + owner; slot != end; ++slot)
            if (TObject* extension = slot->Get())
                if (extension->QueryDelegates(query))  // its own interfaces do not answer
                    return true;
        return owner < FSlots.size() && query.Ask(*slot);
    }

private:
    /// No slot before Index holds an extension that has the interface itself; Found, that of Index has it. Found by
    /// the hash of the interface's type, so that a look-up compares one name, the one that the hash finds: each
    /// library may hold a copy of a type's information of its own.
    struct TOwner {
        size_t Hash;
        const std::type_info* Type;
        size_t Index;
        bool Found;
    };

    /// The first extension that is there and has the interface itself, or the count of slots when none has it.
    size_t Owner(const TInterfaceId& id) const {
        std::lock_guard lock(FMutex);
        const std::type_info& type = id.Type();
        const size_t hash = type.hash_code();
        auto found = std::ranges::find_if(
            FOwners, [&](const TOwner& owner) { return owner.Hash == hash && *owner.Type == type; });
        if (found != FOwners.end() && found->Found && found->Index < FSlots.size() && FSlots[found->Index].Get())
            return found->Index;
        // One that ended since, then it was the first; or the slots from the first that changed.
        size_t index = found == FOwners.end() ? 0 : found->Found ? found->Index + 1 : found->Index;
        while (index < FSlots.size() && !(FSlots[index].Get() && id.IsImplementedBy(FSlots[index].Get())))
            ++index;
        const TOwner owner{hash, &type, index, index < FSlots.size()};
        if (found == FOwners.end())
            FOwners.push_back(owner);
        else
            *found = owner;
        return index;
    }

    std::vector<Ref<IInterface>> FSlots;
    mutable std::mutex FMutex;
    mutable std::vector<TOwner> FOwners;
};

/// Readers on any thread take a snapshot, so no lock is held while an extension is asked. Each change copies the slots
/// once, into the next snapshot.
class TExtensionRegistry {
public:
    using TSnapshot = std::shared_ptr<const TOfferedExtensions>;

    int Add(Ref<IInterface> extension) {
        TSnapshot replaced;
        const std::lock_guard changing(FChanging);
        auto changed = Snapshot()->Slots();
        changed.push_back(std::move(extension));
        const int index = static_cast<int>(changed.size()) - 1;
        replaced = Publish(std::move(changed));
        return index;
    }
    /// An index that was never handed out is ignored.
    void Remove(int index) {
        TSnapshot replaced;
        const std::lock_guard changing(FChanging);
        auto changed = Snapshot()->Slots();
        if (index < 0 || index >= static_cast<int>(changed.size()))
            return;
        changed[index] = nullptr;
        replaced = Publish(std::move(changed));
    }
    void Clear() {
        TSnapshot replaced;
        const std::lock_guard changing(FChanging);
        std::vector<Ref<IInterface>> changed(Snapshot()->Slots().size());
        replaced = Publish(std::move(changed));
    }
    TSnapshot Snapshot() const {
        std::lock_guard lock(FMutex);
        return FExtensions;
    }

private:
    /// The snapshot replaced, for the caller to let go of once the change is over: an extension that ends with it
    /// may withdraw others.
    [[nodiscard]] TSnapshot Publish(std::vector<Ref<IInterface>> slots) {
        TSnapshot other = std::make_shared<const TOfferedExtensions>(std::move(slots), *Snapshot());
        std::lock_guard lock(FMutex);
        FExtensions.swap(other);
        return other;
    }

    /// Held only to take or replace the snapshot.
    mutable std::mutex FMutex;
    /// One change at a time, from the slots it copies to the snapshot it publishes: two offers at once each get a
    /// slot of their own, and neither is lost.
    std::mutex FChanging;
    TSnapshot FExtensions = std::make_shared<const TOfferedExtensions>();
};

/// Which interfaces one object has itself, as they are asked for: an object's own interfaces never change, so each is
/// cast for once and then found by the hash of its type. Asked on any thread.
class TOwnInterfaces {
public:
    bool Has(TObject* object, const TInterfaceId& id) const {
        std::lock_guard lock(FMutex);
        const auto [found, first] = FKnown.try_emplace(id.Type(), false);
        if (first)
            found->second = id.IsImplementedBy(object);
        return found->second;
    }

private:
    mutable std::mutex FMutex;
    mutable std::unordered_map<std::type_index, bool> FKnown;
};

/// Never destroyed, since an extension that dies as the process ends may still remove itself.
TExtensionRegistry& OTAExtensions() {
    static auto& registry = *new TExtensionRegistry;
    return registry;
}

class TIDEServices : public IQuorvelIDEServices,
                     public IOTAServices,
                     public IServiceRegistry,
                     public IIDEServicesEvents {
public:
    Ref<TObject> GetService(TInterfaceId service) override { return FindService(service); }
    Ref<TObject> FindService(TInterfaceId service) override {
        if (FOwn.Has(this, service))
            return Ref<TObject>(this);
        TInterfaceQuery query(service);
        return query.AskDelegatesOf(this) ? query.Answer() : nullptr;
    }
    int AddService(Ref<IInterface> service) override { return OTAExtensions().Add(std::move(service)); }
    void RemoveService(int index) override { OTAExtensions().Remove(index); }

    bool QueryDelegates(TInterfaceQuery& query) override {
        try {
            TObject* personalities = FPersonalityServices.Get();
            const bool own = FPersonalityOwn.Has(personalities, query.Id());
            return (own ? query.Ask(personalities) : query.AskDelegatesOf(personalities)) ||
                   OTAExtensions().Snapshot()->Ask(query);
        } catch (...) {
            return false;  // Asking for a service never fails, whatever a plug-in does.
        }
    }

    int AddNotifier(Ref<IOTAIDENotifier> notifier) override { return FIDENotifyList.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FIDENotifyList.Remove(index); }

    std::string GetBaseRegistryKey() override { return rkBaseRegKey; }
    std::string GetProductIdentifier() override { return ProductBaseName; }
    std::string GetRootDirectory() override { return fnRootDir(); }
    std::string GetBinDirectory() override { return fnBinDir(); }
    std::string GetTemplateDirectory() override { return fnTemplateDir(); }
    std::string GetApplicationDataDirectory() override { return ExcludeTrailingPathDelimiter(fnAppDataDir()); }
    std::string GetLocalApplicationDataDirectory() override {
        return ExcludeTrailingPathDelimiter(fnLocalAppDataDir());
    }
    std::string GetStartupDirectory() override { return StartupDir; }
    std::string GetIDEPreferredUILanguages() override { return Join(PreferredUILanguages(), ","); }

    QWidget* GetParentHandle() override { return HasApplication() ? Application().DialogOwner() : nullptr; }
    std::string GetActiveDesignerType() override;

    bool IsProject(std::string_view fileName) override { return IsProjectFileExt(ExtractFileExt(fileName)); }
    bool IsProjectGroup(std::string_view fileName) override { return IsProjectGroupFileExt(ExtractFileExt(fileName)); }

    Ref<IOTAEnvironmentOptions> GetEnvironmentOptions() override {
        const auto factory = Supports<IEnvironmentOptionsFactory>(this);
        return factory ? factory->NewEnvironmentOptions() : nullptr;
    }
    std::string SaveStream(TStream& stream) override;

    bool SendFileNotification(TOTAFileNotification code, const std::string& fileName);
    bool TakesFileNotification(TOTAFileNotification code);
    bool SendBeforeCompile(const Ref<IOTAProject>& project, bool isCodeInsight);
    void SendAfterCompile(const Ref<IOTAProject>& project, bool succeeded, bool isCodeInsight);

    void Start();
    void Stop();

private:
    Ref<TPersonalityServices> FPersonalityServices = New<TPersonalityServices>();
    TOwnInterfaces FOwn, FPersonalityOwn;
    TNotifierList<IOTAIDENotifier> FIDENotifyList;
    bool FStarted = false;
};

std::string TIDEServices::GetActiveDesignerType() {
    const auto services = Supports<IOTADesignerCommandServices>(this);
    const auto commands = services ? services->GetActiveDesignerCommands() : nullptr;
    return commands ? commands->GetActiveDesignerType() : "";
}

std::string TIDEServices::SaveStream(TStream& stream) {
    std::string fileName = GetTemporaryFile("Orvo");
    stream.Seek(0);
    TSafeFileStream file(fileName);
    file.CopyFrom(stream);
    file.Commit();
    return fileName;
}

bool TIDEServices::SendFileNotification(TOTAFileNotification code, const std::string& fileName) {
    bool cancel = false;
    for (auto notifier : FIDENotifyList) {
        TellNotifier(*notifier, [&] {
            bool cancelled = false;
            if (notifier->TakesFileNotification(code))
                notifier->FileNotification(code, fileName, cancelled);
            cancel = cancelled;
        });
        if (cancel)
            break;
    }
    return cancel;
}

bool TIDEServices::TakesFileNotification(TOTAFileNotification code) {
    bool takes = false;
    for (auto notifier : FIDENotifyList) {
        TellNotifier(*notifier, [&] { takes = notifier->TakesFileNotification(code); });
        if (takes)
            return true;
    }
    return false;
}

bool TIDEServices::SendBeforeCompile(const Ref<IOTAProject>& project, bool isCodeInsight) {
    bool cancel = false;
    for (auto notifier : FIDENotifyList) {
        TellNotifier(*notifier, [&] {
            bool cancelled = false;
            notifier->BeforeCompile(project, cancelled);
            if (auto second = Supports<IOTAIDENotifier50>(notifier); second && !cancelled)
                second->BeforeCompile(project, isCodeInsight, cancelled);
            cancel = cancelled;
        });
        if (cancel)
            break;
    }
    return cancel;
}

void TIDEServices::SendAfterCompile(const Ref<IOTAProject>& project, bool succeeded, bool isCodeInsight) {
    for (auto notifier : FIDENotifyList)
        TellNotifier(*notifier, [&] {
            notifier->AfterCompile(succeeded);
            if (auto second = Supports<IOTAIDENotifier50>(notifier))
                second->AfterCompile(succeeded, isCodeInsight);
            if (auto third = Supports<IOTAIDENotifier80>(notifier))
                third->AfterCompile(project, succeeded, isCodeInsight);
        });
}

void TIDEServices::Start() {
    if (std::exchange(FStarted, true))
        return;
    EvCreated.Send();
}

void TIDEServices::Stop() {
    for (auto notifier : FIDENotifyList)
        Guarded([&] { notifier->Destroyed(); });
    FIDENotifyList.Clear();
    if (std::exchange(FStarted, false))
        EvDestroying.Send();
}

TWeak<TIDEServices> IDEServicesInstance;
TTextMap<TInterfaceId> ProjectClasses;

}  // namespace

void TellPluginNotifier(IInterface& notifier, const std::function<void()>& tell) {
    try {
        tell();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        const TLibraryModule* package = PackageHolding(&typeid(notifier));
        if (!package)
            throw;
        const std::string message = CurrentExceptionMessage();
        Guarded([&] {
            throw Exception(Format("The plug-in %s failed: %s", ExtractFileName(package->FileName()), message));
        });
    }
}

void InitPersonalityServices() {
    if (IDEServicesInstance)
        return;
    auto services = New<TIDEServices>();
    IDEServicesInstance = services;
    QuorvelIDEServices = services;
}

void DonePersonalityServices() {
    Guarded(DoneIDEServices);
    OTAExtensions().Clear();
    if (IDEServicesInstance) {
        IDEServicesInstance->EvCreated.Clear();
        IDEServicesInstance->EvDestroying.Clear();
        IDEServicesInstance->EvHistoryProviderRemoved.Clear();
    }
    IDEServicesInstance = nullptr;
    QuorvelIDEServices = nullptr;
}

void InitIDEServices() {
    InitPersonalityServices();
    IDEServicesInstance->Start();
}

void DoneIDEServices() {
    if (IDEServicesInstance)
        IDEServicesInstance->Stop();
}

int AddOTAExtension(Ref<IInterface> extension) {
    return OTAExtensions().Add(std::move(extension));
}

void RemoveOTAExtension(int index) {
    OTAExtensions().Remove(index);
}

bool FileNotification(TOTAFileNotification code, const std::string& fileName) {
    return IDEServicesInstance && IDEServicesInstance->SendFileNotification(code, fileName);
}

bool HasFileNotifiers(TOTAFileNotification code) {
    return IDEServicesInstance && IDEServicesInstance->TakesFileNotification(code);
}

bool BeforeCompile(const Ref<IOTAProject>& project, bool isCodeInsight) {
    return IDEServicesInstance && IDEServicesInstance->SendBeforeCompile(project, isCodeInsight);
}

void AfterCompile(const Ref<IOTAProject>& project, bool succeeded, bool isCodeInsight) {
    if (IDEServicesInstance)
        IDEServicesInstance->SendAfterCompile(project, succeeded, isCodeInsight);
}

void AddProjectClass(std::string_view name, TInterfaceId projectClass) {
    ProjectClasses.emplace(name, projectClass);
}

void RemoveProjectClass(std::string_view name) {
    ProjectClasses.erase(std::string(name));
}

std::optional<TInterfaceId> FindProjectClass(std::string_view name) {
    auto found = ProjectClasses.find(name);
    return found == ProjectClasses.end() ? std::nullopt : std::optional(found->second);
}

bool PersonalityExists(std::string_view personality) {
    auto personalities = PersonalityServices();
    return personalities ? personalities->PersonalityExists(personality) : personality.empty();
}

}  // namespace tavrin
