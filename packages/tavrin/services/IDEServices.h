#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/Event.h"
#include "plugin-api/IDENotifier.h"
#include "plugin-api/Services.h"

inline namespace dravel {
struct IOTAEnvironmentOptions;
}

/// The object behind QuorvelIDEServices. It keeps the IDE notifiers and the personalities; every other service is an
/// object of its own, added as an extension. Main thread only, except that services may be looked up on any.
namespace tavrin {

/// Creates the services object, early enough for every unit's init routine to use it. A second call does nothing.
void InitPersonalityServices();
/// Ends the services object, after all packages have unregistered from it.
void DonePersonalityServices();

/// The host calls these two: when all managers exist that services stand on, and before any of them ends.
void InitIDEServices();
void DoneIDEServices();

/// The start and the end of the services, which the services object offers as `Service<IIDEServicesEvents>()` from
/// InitPersonalityServices on.
struct IIDEServicesEvents : virtual IInterface {
    /// Sent by InitIDEServices, for a service to subscribe to a manager.
    TEvent<> EvCreated;
    /// Sent by DoneIDEServices, for a service to tell its notifiers that it is destroyed.
    TEvent<> EvDestroying;
    /// A provider of file histories was unregistered.
    TEvent<> EvHistoryProviderRemoved;
};

/// Makes the object's interfaces reachable through `Service<I>()`. Of two that offer one, the earlier answers.
int AddOTAExtension(Ref<IInterface> extension);
void RemoveOTAExtension(int index);

/// One object made reachable through `Service<I>()` from Add to Remove, as a unit's init and done routines do. Adding
/// again first removes what was added; removing what was never added, or removing twice, does nothing.
class TOTAExtensionSlot {
public:
    void Add(Ref<IInterface> extension) {
        Remove();
        FIndex = AddOTAExtension(std::move(extension));
    }
    void Remove() {
        if (FIndex >= 0)
            RemoveOTAExtension(std::exchange(FIndex, -1));
    }
    /// Whether an object is offered: for a unit whose init routine may run twice and keeps what it offered first.
    bool Added() const { return FIndex >= 0; }

private:
    int FIndex = -1;
};

/// The object of a service that has events alone, I, offered through `Service<I>()` from Add to Remove as a unit's
/// init and done routines do, and held by the slot meanwhile, so that its unit sends to it without a look-up.
/// Adding again first removes what was added; removing what was never added, or removing twice, does nothing.
template <class I>
class TEventsSlot {
public:
    void Add() {
        Remove();
        FEvents = New<TEvents>();
        FSlot.Add(FEvents);
    }
    void Remove() {
        FSlot.Remove();
        FEvents = nullptr;
    }
    bool Added() const { return FSlot.Added(); }
    /// The events while they are offered, else none.
    const Ref<I>& Events() const { return FEvents; }

    /// Sends one of the events while they are offered; before and after that nobody hears it. The sending holds the
    /// events itself, so that a handler that removes them does not end the sending with them.
    template <class... A, class... V>
    void Send(TEvent<A...> I::* event, V&&... values) const {
        if (const Ref<I> events = FEvents)
            ((*events).*event).Send(std::forward<V>(values)...);
    }

private:
    struct TEvents : I {};
    Ref<I> FEvents;
    TOTAExtensionSlot FSlot;
};

/// Sends one of the events of the service I, from outside the unit that offers it, where it is offered; while none
/// is offered nobody hears it.
template <class I, class... A, class... V>
void SendServiceEvent(TEvent<A...> I::* event, V&&... values) {
    if (const Ref<I> events = Service<I>())
        ((*events).*event).Send(std::forward<V>(values)...);
}

/// Makes the environment options that IOTAServices hands to plug-ins. The options' pages offer it at start-up;
/// until then plug-ins get none.
struct IEnvironmentOptionsFactory : virtual IInterface {
    virtual Ref<IOTAEnvironmentOptions> NewEnvironmentOptions() = 0;
};

/// Runs a call into a notifier. What a plug-in's notifier throws is shown, naming the plug-in, and goes no further, so
/// that one plug-in's fault neither stops what the user does (a file that opens, closes or is saved, a build) nor keeps
/// the news from the notifiers after it; a notifier that fails so cancels nothing. What the IDE's own notifiers throw,
/// and a silent abort, pass on.
void TellPluginNotifier(IInterface& notifier, const std::function<void()>& tell);

/// These tell the IDE notifiers, and answer whether one of them cancelled.
bool FileNotification(TOTAFileNotification code, const std::string& fileName);
/// Whether any IDE notifier is told of the code: what is made only to be shown to them is left out otherwise.
bool HasFileNotifiers(TOTAFileNotification code);
bool BeforeCompile(const Ref<IOTAProject>& project, bool isCodeInsight);
void AfterCompile(const Ref<IOTAProject>& project, bool succeeded, bool isCodeInsight);

/// The classes of projects, by name.
void AddProjectClass(std::string_view name, TInterfaceId projectClass);
void RemoveProjectClass(std::string_view name);
std::optional<TInterfaceId> FindProjectClass(std::string_view name);

/// Whether the name is empty, or that of a personality which can create projects.
bool PersonalityExists(std::string_view personality);

}  // namespace tavrin
