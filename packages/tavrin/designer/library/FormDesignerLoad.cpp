#include "tavrin/designer/library/FormDesignerLoad.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include <QCoreApplication>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "form-designer/FormDesignerLibrary.h"
#include "ui/Application.h"
#include "ui/Connect.h"

namespace tavrin {

namespace {

constexpr char LibraryFile[] = "liborvo-form-designer.so";

designer::IFormDesignerLibrary*& Loaded() {
    static designer::IFormDesignerLibrary* library = nullptr;
    return library;
}

TEvent<designer::IFormDesignerLibrary&>& Loads() {
    static auto& event = *new TEvent<designer::IFormDesignerLibrary&>;
    return event;
}

/// The calls that wait for the library to be mapped, and the worker that maps it; the first call starts it.
struct TMapping {
    /// What the worker posts as it ends reaches the main thread while the IDE runs, and is dropped once it has ended.
    std::optional<TObject> Receiver{std::in_place};
    std::deque<std::pair<const void*, std::function<void()>>> Waiting;
    std::unique_ptr<TWorkerThread> Worker;
    bool Mapped = false;
    /// The library loaded after it had been mapped.
    bool LoadedMapped = false;
    /// Once the IDE ends no call waits any more, and none is taken.
    bool Ended = false;
    /// The step the user asked for is under way until the library is mapped.
    std::optional<TWaitCursor> Busy;
};

TMapping& Mapping() {
    static auto& mapping = *new TMapping;
    return mapping;
}

void RunWaiting() {
    TMapping& mapping = Mapping();
    if (mapping.Ended)
        return;
    mapping.Mapped = true;
    mapping.Busy.reset();
    // A call may ask for another, which joins the end of the queue and runs in its turn.
    while (!mapping.Waiting.empty()) {
        auto then = std::move(mapping.Waiting.front().second);
        mapping.Waiting.pop_front();
        Guarded(then);
    }
}

/// The library's file and those it brings that lie beside it, which the system's loader reads as it maps them.
TStrings LibraryFiles(const std::string& fileName) {
    TStrings files{fileName};
    try {
        for (const std::string& needed : NeededLibraries(fileName))
            if (const std::string beside = JoinPath(ExtractFileDir(fileName), needed); FileExists(beside))
                files.push_back(beside);
    } catch (const std::exception&) {
    }
    return files;
}

}  // namespace

designer::IFormDesignerLibrary& FormDesigner() {
    if (auto* library = Loaded())
        return *library;
    const bool mapped = Mapping().Mapped;
    // Loaded once and never unloaded: the designer's objects live as long as the IDE.
    const TLibraryModule& module = LoadPackage(LibraryFile);
    const auto entry = reinterpret_cast<decltype(&::FormDesignerLibrary)>(module.FindSymbol("FormDesignerLibrary"));
    if (!entry)
        throw EPackageError(Format("%s has no entry for the IDE", module.FileName()));
    Loaded() = entry();
    Mapping().LoadedMapped = mapped;
    // Each use runs once: it registers with the library, which stays.
    Loads().Send(*Loaded());
    Loads().Clear();
    return *Loaded();
}

bool LinksFormDesigner(std::string_view fileName) {
    return IndexText(LibraryFile, NeededLibraries(fileName)) >= 0;
}

designer::IFormDesignerLibrary* LoadedFormDesigner() {
    return Loaded();
}

TEventBase::THandlerId WhenFormDesignerLoads(std::function<void(designer::IFormDesignerLibrary&)> use) {
    if (auto* library = Loaded()) {
        use(*library);
        return 0;
    }
    return Loads().Add(std::move(use));
}

void ForgetFormDesignerUse(TEventBase::THandlerId id) {
    if (id != 0)
        Loads().Remove(id);
}

void WhenFormDesignerMapped(std::function<void()> then, const void* waiter) {
    TMapping& mapping = Mapping();
    if (mapping.Ended)
        return;
    if ((Loaded() || mapping.Mapped) && mapping.Waiting.empty())
        return then();
    const auto same = std::ranges::find(mapping.Waiting, waiter, &decltype(mapping.Waiting)::value_type::first);
    if (waiter && same != mapping.Waiting.end())
        same->second = std::move(then);
    else
        mapping.Waiting.emplace_back(waiter, std::move(then));
    if (mapping.Worker)
        return;
    const std::string fileName = FindPathIgnoringCase(JoinPath(JoinPath(InstallDirectory(), "bin"), LibraryFile));
    mapping.Busy.emplace();
    // The calls that wait are the IDE's own: the end of its event loop is the end of their wait too, before the
    // services that they call on end.
    if (auto* application = QCoreApplication::instance())
        Connect(application, &QCoreApplication::aboutToQuit, application, [] { EndFormDesignerMapping(); });
    mapping.Worker = std::make_unique<TWorkerThread>(
        "Form designer mapping", [fileName, receiver = &*mapping.Receiver](TWorkerThread& worker) {
            // Work done ahead only: what fails here is met, and told, by the load that follows.
            try {
                ReadFilesAhead(LibraryFiles(fileName), [&worker] { return worker.Terminated(); });
                if (!worker.Terminated())
                    MapLibraryAhead(fileName);
            } catch (const std::exception&) {
            }
            Post(receiver, [] { Guarded(RunWaiting); });
        });
}

bool FormDesignerMapping() {
    return !Mapping().Waiting.empty();
}

bool FormDesignerMapped() {
    return Loaded() || Mapping().Mapped;
}

bool FormDesignerLoadedMapped() {
    return Loaded() && Mapping().LoadedMapped;
}

void StartFormDesignerMapping() {
    TMapping& mapping = Mapping();
    mapping.Ended = false;
    if (!mapping.Receiver)
        mapping.Receiver.emplace();
}

void EndFormDesignerMapping() {
    TMapping& mapping = Mapping();
    if (mapping.Ended)
        return;
    mapping.Ended = true;
    // Dropped before the worker is waited for: what a call holds goes while all that it names is still there.
    mapping.Waiting.clear();
    mapping.Busy.reset();
    // The worker maps the library through the system's loader, which must not be at work as the process exits.
    mapping.Worker.reset();
    mapping.Receiver.reset();
}

}  // namespace tavrin
