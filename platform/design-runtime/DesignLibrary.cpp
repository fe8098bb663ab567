/*
 * Loads a design library into the process, binds its C entry points and wraps them in methods that
 * speak in strings, handles and exceptions. Open does the binding, installs the receivers for
 * faults, watched calls and requests, and lets the packages register last. Most methods then go
 * through Call, which turns a nonzero answer into EDesignError, and those that may alter a root
 * run Changing first. Where the library calls back into the caller's code while reading, an
 * exception is held in a state on the stack and thrown again once the library has returned.
 */
#include "design-runtime/DesignLibrary.h"

#include <dlfcn.h>
#include <algorithm>
#include <limits>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Json.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormValues.h"
#include "design-runtime/CallWatch.h"
#include "design-runtime/Calls.h"
#include "design-runtime/DesignRequests.h"
#include "design-runtime/Faults.h"

namespace design {
namespace {

using namespace calls;

// The cast cannot be checked: T must be the type that DesignAbi.h gives for this name. A missing
// entry throws with the library's path and the entry's name.
template <class T>
T Symbol(void* library, const std::string& path, const char* name) {
    void* found = dlsym(library, name);
    if (!found)
        throw EDesignError(Format("%s is no design library: it has no %s", path, name));
    return reinterpret_cast<T>(found);
}

/// Where DescribeAside's receivers hand the library's answer on, and end the call.
void Described(void* context, const char* text, int32_t length, bool failed) {
    // Takes over the receiver that DescribeAside allocated, so it is freed on return. This may
    // therefore run just once for a given context.
    const std::unique_ptr<TDesignLibrary::TDescribed> done(static_cast<TDesignLibrary::TDescribed*>(context));
    std::string said = text ? std::string(text, size_t(std::max(length, 0))) : std::string();
    // A failure gets a text even when the library sent none, so the receiver can tell the two
    // outcomes apart by whether the error is empty.
    if (!failed)
        (*done)(std::move(said), {});
    else
        (*done)({}, said.empty() ? "The design library could not describe its classes" : std::move(said));
}

/// The library asks for a frame's stream through its state's Find, whose failure is kept in the state's Failure:
/// the caller's code must not throw across the library, and a failure stops the reading.
template <class TState>
int32_t FindFrameThrough(void* context, const char* name, int32_t length, abi::TTextFn put, void* putContext) {
    // TState must offer a pointer Find, not null here, and an exception_ptr Failure. LoadDesign
    // and CreateInline each bring a state of their own.
    auto& state = *static_cast<TState*>(context);
    try {
        const auto stream = (*state.Find)(std::string(name, size_t(std::max(length, 0))));
        if (!stream)
            return 0;
        // Length throws for a stream beyond the 32-bit range. As that happens inside the try, it
        // is kept like a failure of the caller's own code.
        put(putContext, stream->data(), Length(*stream));
        return 1;
    } catch (...) {
        // Held until the library's frames have left the stack; the method that made the state then
        // throws it again in place of the library's error.
        state.Failure = std::current_exception();
        return 0;
    }
}

}  // namespace

std::shared_ptr<TDesignLibrary> TDesignLibrary::Open(const std::string& path) {
    // Never closed: the library's widgets may live on, and a path once opened would give its first code again.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        throw EDesignError(Format("The design library cannot be loaded: %s", dlerror()));
    std::shared_ptr<TDesignLibrary> library(new TDesignLibrary());
    library->FPath = path;
    // Asked before the other entries are bound, since the signatures that the casts below assume
    // belong to this one version of the interface.
    const auto version = Symbol<abi::TAbiVersion>(handle, path, "td_abi_version")();
    if (version != abi::Version)
        throw EDesignError(Format("%s speaks version %d of the design interface; the IDE speaks version %d", path,
                                  version, abi::Version));
    // Entries bound through Symbol are required, and the first one missing ends Open with its
    // name. The two looked up with plain dlsym below may be absent.
    library->FDescribe = Symbol<abi::TDescribe>(handle, path, "td_describe");
    library->FDescribeAside = Symbol<abi::TDescribeAside>(handle, path, "td_describe_aside");
    library->FComponentVerbs = Symbol<abi::TComponentVerbs>(handle, path, "td_component_verbs");
    library->FExecuteVerb = Symbol<abi::TExecuteVerb>(handle, path, "td_execute_verb");
    library->FCreateRoot = Symbol<abi::TCreateRoot>(handle, path, "td_create_root");
    library->FCreateComponent = Symbol<abi::TCreateComponent>(handle, path, "td_create_component");
    library->FSetDesignClass = Symbol<abi::TSetDesignClass>(handle, path, "td_set_design_class");
    library->FFree = Symbol<abi::TFree>(handle, path, "td_free");
    library->FGetProperty = Symbol<abi::TGetProperty>(handle, path, "td_get_property");
    library->FSetProperty = Symbol<abi::TSetProperty>(handle, path, "td_set_property");
    library->FSave = Symbol<abi::TSave>(handle, path, "td_save");
    // A library built before snapshots had an entry of their own writes them as it writes a file.
    void* snapshot = dlsym(handle, "td_save_snapshot");
    library->FSaveSnapshot = snapshot ? reinterpret_cast<abi::TSave>(snapshot) : library->FSave;
    // Stays null in a library without this entry, which SaveUnlessWaiting tests for.
    library->FSaveUnlessWaiting = reinterpret_cast<abi::TSave>(dlsym(handle, "td_save_unless_waiting"));
    library->FLoad = Symbol<abi::TLoad>(handle, path, "td_load");
    library->FListComponents = Symbol<abi::TListComponents>(handle, path, "td_list_components");
    library->FLoadDesign = Symbol<abi::TLoadDesign>(handle, path, "td_load_design");
    library->FRevertProperty = Symbol<abi::TRevertProperty>(handle, path, "td_revert_property");
    library->FZOrder = Symbol<abi::TZOrder>(handle, path, "td_z_order");
    library->FCreateInline = Symbol<abi::TCreateInline>(handle, path, "td_create_inline");
    library->FPendingLinks = Symbol<abi::TPendingLinks>(handle, path, "td_pending_links");
    library->FRedirectLinks = Symbol<abi::TRedirectLinks>(handle, path, "td_redirect_links");
    library->FSetParent = Symbol<abi::TSetParent>(handle, path, "td_set_parent");
    // Serves two purposes: it is the function that faults are handed to, and its address lies
    // inside the library, so dladdr can tell from it where the library was loaded.
    const auto fault = Symbol<abi::TFault>(handle, path, "td_fault");
    Dl_info where{};
    if (!dladdr(reinterpret_cast<void*>(fault), &where) || !where.dli_fbase)
        throw EDesignError(Format("%s cannot be found in memory", path));
    // Contains compares against this base to decide whether an address belongs to the library.
    library->FBase = where.dli_fbase;
    // Done before td_register runs, so that a fault in a package's code already finds its handler.
    HandFaultsTo(library->FBase, fault);
    // The library's guard reports a component's failure instead of showing a box of its own, and names each call
    // into a component's code, for the watchdog.
    Symbol<abi::TWatchFaults>(handle, path, "td_watch_faults")(&ReportComponentFault, nullptr);
    // Neither lambda captures anything, which lets them convert to the plain function pointers the
    // interface takes. Texts arrive as pointer and byte length, and a negative length is read as
    // empty.
    Symbol<abi::TWatchCalls>(handle, path, "td_watch_calls")(
        [](const char* who, int32_t whoLength, const char* what, int32_t whatLength) {
            EnterDesignCall({who, size_t(std::max(whoLength, 0))}, {what, size_t(std::max(whatLength, 0))});
        },
        [] { LeaveDesignCall(); });
    // The packages' classes call back into the IDE through the bridge; nothing they do there may cross it.
    Symbol<abi::TServeRequests>(handle, path, "td_serve_requests")(
        [](void*, const char* request, int32_t length, abi::TTextFn put, void* putContext) -> int32_t {
            // Holds the answer or the error's text, whichever it turns out to be; the result, 0 or
            // 1, tells the library which one it was given.
            std::string answer;
            int32_t result = 0;
            try {
                answer = AnswerDesignRequest({request, size_t(std::max(length, 0))});
            } catch (const std::exception& error) {
                answer = error.what();
                result = 1;
            } catch (...) {
                answer = "The IDE failed to serve the design library's request";
                result = 1;
            }
            // The size is cut to the 32-bit limit here instead of going through Length, which
            // would throw outside the try and so across the library.
            put(putContext, answer.data(),
                int32_t(std::min(answer.size(), size_t(std::numeric_limits<int32_t>::max()))));
            return result;
        },
        nullptr);
    // Only now does the packages' code run: a fault in a Register procedure is that package's error.
    const auto registerPackages = Symbol<abi::TRegister>(handle, path, "td_register");
    // What the library puts during registration is kept in FRegisterFailures and does not make
    // Open fail. A nonzero answer does: Call throws, and the caller gets no library.
    Call([&](abi::TTextFn onError, void* errors) {
        return registerPackages(&PutText, &library->FRegisterFailures, onError, errors);
    });
    // Has to follow td_register, as it reports what the packages' units registered there.
    const auto registrations = Symbol<abi::TRegistrations>(handle, path, "td_registrations");
    Call([&](abi::TTextFn onError, void* errors) {
        return registrations(&PutText, &library->FRegistrations, onError, errors);
    });
    return library;
}

// Reads the run path and the needed names from the file itself and maps those libraries ahead of
// it. The result of each dlopen is ignored: a library that cannot be mapped here is left for the
// loader to deal with when the file itself is opened.
void TDesignLibrary::MapNeededLibraries(const std::string& path) {
    try {
        const TStrings folders = LibraryRunPath(path);
        for (const std::string& name : NeededLibraries(path)) {
            // A name with a slash is taken as a path. Otherwise the first run path folder that
            // holds it wins: with folders /a and /b and the file present in /b alone, /b/name is
            // opened. When no folder has it, the bare name goes to dlopen, which searches in its
            // own way.
            std::string file = name;
            if (!ContainsStr(name, "/"))
                if (const auto found = std::ranges::find_if(
                        folders, [&](const std::string& folder) { return FileExists(JoinPath(folder, name)); });
                    found != folders.end())
                    file = JoinPath(*found, name);
            // Never unmapped, as the library that needs it is not.
            dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        }
    } catch (const Exception&) {
        // A file that cannot be read is Open's to report.
    }
}

// Finds the loaded object that the address lies in and compares its base with the one noted in
// Open. An address in no loaded object gives false.
bool TDesignLibrary::Contains(const void* address) const {
    Dl_info where{};
    return dladdr(address, &where) && where.dli_fbase == FBase;
}

// Waits for the whole document on the calling thread; DescribeAside gets the same one without the
// wait.
std::string TDesignLibrary::Describe() const {
    std::string text;
    Call([&](abi::TTextFn onError, void* errors) { return FDescribe(&PutText, &text, onError, errors); });
    return text;
}

// Does not go through Call: once the library has accepted, done runs later on a thread of the
// library's, so it must not touch data of the calling thread without care. If the library refuses
// at once, done has already run with the error before this returns, which is why the answer is not
// looked at.
void TDesignLibrary::DescribeAside(TDescribed done) const {
    // Owned by the call until the library hands its answer to one of the receivers, which ends it.
    auto* pending = new TDescribed(std::move(done));
    // Both receivers get the same pointer, because whichever is called takes ownership of it.
    FDescribeAside([](void* context, const char* text, int32_t length) { Described(context, text, length, false); },
                   pending,
                   [](void* context, const char* text, int32_t length) { Described(context, text, length, true); },
                   pending);
}

// Commands come one a line, each closed by a line feed: "Edit...\nAbout\n" gives two, found at
// ends 7 and 13. Text after the last line feed is dropped. Empty lines are kept, so that a
// command's place in the list stays its line in the text.
std::vector<std::string> TDesignLibrary::ComponentVerbs(THandle component) const {
    std::string text;
    Call([&](abi::TTextFn onError, void* errors) {
        return FComponentVerbs(component, &PutText, &text, onError, errors);
    });
    std::vector<std::string> verbs;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        verbs.push_back(text.substr(start, end - start));
    return verbs;
}

void TDesignLibrary::ExecuteVerb(THandle component, int index) const {
    // Comes ahead of the call, here and in the methods below, so that it has run even when the
    // library fails halfway through a change and Call throws.
    Changing();
    Call([&](abi::TTextFn onError, void* errors) { return FExecuteVerb(component, index, onError, errors); });
}

// The lengths are checked while the arguments are built, so a text that is too long throws before
// the library is entered and nothing is created. The names travel as pointer and length and need
// no closing zero. host is passed on as it is.
THandle TDesignLibrary::CreateRoot(std::string_view baseClass, std::string_view designClass, void* host) const {
    Changing();
    THandle root = 0;
    Call([&](abi::TTextFn onError, void* errors) {
        return FCreateRoot(baseClass.data(), Length(baseClass), designClass.data(), Length(designClass), host, &root,
                           onError, errors);
    });
    return root;
}

THandle TDesignLibrary::CreateComponent(THandle parent, std::string_view className) const {
    Changing();
    THandle component = 0;
    Call([&](abi::TTextFn onError, void* errors) {
        return FCreateComponent(parent, className.data(), Length(className), &component, onError, errors);
    });
    return component;
}

void TDesignLibrary::SetDesignClass(THandle root, std::string_view designClass) const {
    Changing();
    Call([&](abi::TTextFn onError, void* errors) {
        return FSetDesignClass(root, designClass.data(), Length(designClass), onError, errors);
    });
}

// Throws like the other calls when the library refuses, so a caller that frees in a destructor has
// to catch.
void TDesignLibrary::Free(THandle handle) const {
    Changing();
    Call([&](abi::TTextFn onError, void* errors) { return FFree(handle, onError, errors); });
}

// A plain path such as "Width" is read without running Changing, while one that begins with a
// question mark runs it first. With the handle 0, such a question goes to the library itself.
std::string TDesignLibrary::GetProperty(THandle handle, std::string_view path) const {
    // A question to a component or the library runs their code, which may change a root.
    if (path.starts_with('?'))
        Changing();
    std::string value;
    Call([&](abi::TTextFn onError, void* errors) {
        return FGetProperty(handle, path.data(), Length(path), &PutText, &value, onError, errors);
    });
    return value;
}

void TDesignLibrary::SetProperty(THandle handle, std::string_view path, std::string_view value) const {
    Changing();
    Call([&](abi::TTextFn onError, void* errors) {
        return FSetProperty(handle, path.data(), Length(path), value.data(), Length(value), onError, errors);
    });
}

// Takes the items in the text form of form files and sets them in binary form. The conversion and
// the check come first, so a bad value reaches neither Changing nor the library; SetProperty sees
// to both afterwards.
void TDesignLibrary::SetCollection(THandle handle, std::string_view path, std::string_view items) const {
    std::string value;
    try {
        // A form error is thrown on as EDesignError with the property's path in front, so callers
        // have one type to catch and the message says which property was meant.
        value = ValueTextToBinary(items);
    } catch (const EFormError& error) {
        throw EDesignError(Format("%s: %s", path, error.Message()));
    }
    // The first byte of a binary value tells its kind. Text that converts well but is another kind
    // of value is refused here, and the test for empty must come first because front needs a
    // character.
    if (value.empty() || value.front() != char(forms::TValueType::Collection))
        throw EDesignError(Format("%s: the value is no collection", path));
    SetProperty(handle, path, value);
}

// The stream arrives in pieces that PutParts joins after reserving the total, so a long value is
// copied once. Changing is not run, as writing counts as reading the root.
std::string TDesignLibrary::Save(THandle root) const {
    // Counted before the call, so writes that fail are included.
    ++FWrites;
    std::string stream;
    Call([&](abi::TTextFn onError, void* errors) { return FSave(root, &PutParts, &stream, onError, errors); });
    return stream;
}

// The result may hold something that stands for a value still being made, which the same library
// alone can read back, so it is not for files. With a library that lacks the snapshot entry it is
// an ordinary saved stream.
std::string TDesignLibrary::Snapshot(THandle root) const {
    ++FWrites;
    std::string stream;
    Call([&](abi::TTextFn onError, void* errors) { return FSaveSnapshot(root, &PutParts, &stream, onError, errors); });
    return stream;
}

// Nothing returned means that a component is still making a value and the root should be written
// again later. It is no failure, and failures throw as elsewhere.
std::optional<std::string> TDesignLibrary::SaveUnlessWaiting(THandle root) const {
    // This way may wait for the value and does not return nothing. Save counts the write itself,
    // so the count below must stay after this return.
    if (!FSaveUnlessWaiting)
        return Save(root);
    ++FWrites;
    std::string stream, error;
    // Called directly because Call takes a nonzero answer for a failure, while here the answer 2
    // is a regular outcome.
    const int32_t answer = FSaveUnlessWaiting(root, &PutParts, &stream, &PutText, &error);
    // Tested before the general check for errors, as the library hands over neither stream nor
    // error text in this case.
    if (answer == abi::WriteWouldWait)
        return std::nullopt;
    if (answer != 0)
        throw EDesignError(error.empty() ? "The design library refused the call without saying why" : error);
    return stream;
}

// The plain way to read a stream: unlike LoadDesign, it gives the library no one to ask about
// reading errors, missing frames or changed ancestors.
THandle TDesignLibrary::Load(std::string_view baseClass, std::string_view stream, void* host) const {
    Changing();
    THandle root = 0;
    Call([&](abi::TTextFn onError, void* errors) {
        return FLoad(baseClass.data(), Length(baseClass), stream.data(), Length(stream), host, &root, onError, errors);
    });
    return root;
}

// Reads a root together with its ancestors' streams and lets the caller decide on trouble along
// the way. The three callbacks are used through pointers to the caller's own objects, which is
// sound because the library calls them before this returns. An empty one is passed as a null
// function, so the library knows that there is no one to ask.
THandle TDesignLibrary::LoadDesign(std::string_view baseClass, std::string_view designClass,
                                   const std::vector<std::string>& ancestors, std::string_view stream, void* host,
                                   const TReadError& onError, const TFindFrame& findFrame,
                                   const TRecover& recover) const {
    Changing();
    std::string list;
    // The ancestors are packed into one buffer in the order given, each as a length of four bytes,
    // lowest first, followed by its bytes. A stream of 300 bytes (0x12C) is preceded by 2C 01 00
    // 00. No ancestors make an empty buffer.
    for (const auto& ancestor : ancestors) {
        const auto size = uint32_t(Length(ancestor));
        for (int shift = 0; shift < 32; shift += 8)
            list.push_back(char((size >> shift) & 0xFF));
        list += ancestor;
    }
    // The question is the caller's code: what it throws must not cross the library, and stops the reading.
    struct TAsking {
        const TReadError* Ask;
        const TFindFrame* Find;
        const TRecover* Recover;
        // One slot serves the three callbacks; a later failure would replace an earlier one.
        std::exception_ptr Failure;
    } asking{onError ? &onError : nullptr, findFrame ? &findFrame : nullptr, recover ? &recover : nullptr, nullptr};
    const abi::TAskFn ask = [](void* context, const char* text, int32_t length) -> int32_t {
        auto& state = *static_cast<TAsking*>(context);
        try {
            // The caller answers true to go on, whereas the interface uses 0 for that, so the
            // answer is turned round here.
            return (*state.Ask)(std::string(text, size_t(std::max(length, 0)))) ? 0 : 1;
        } catch (...) {
            state.Failure = std::current_exception();
            return 1;
        }
    };
    const abi::TFindFn find = &FindFrameThrough<TAsking>;
    const abi::TRecoverFn recovering = [](void* context, const char* name, int32_t nameLength, const char* candidates,
                                          int32_t candidatesLength, abi::TTextFn put, void* putContext) -> int32_t {
        auto& state = *static_cast<TAsking*>(context);
        try {
            // Candidates come as one text with commas between them. Empty pieces are left out, so
            // an empty text gives an empty list and not a single empty name.
            std::vector<std::string> names;
            for (auto& candidate : Split(std::string_view(candidates, size_t(std::max(candidatesLength, 0))), ","))
                if (!candidate.empty())
                    names.push_back(std::move(candidate));
            std::string newName;
            const auto answer =
                (*state.Recover)(std::string(name, size_t(std::max(nameLength, 0))), names, newName);
            // The new name goes out for this answer alone; the others are told by their number.
            if (answer == TRecovery::Renamed)
                put(putContext, newName.data(), Length(newName));
            // The enumerators' values go to the library as they are, so they have to agree with
            // the numbers listed at TRecoverFn: 0 drop, 1 renamed, 2 make anew, 3 stop.
            return static_cast<int32_t>(answer);
        } catch (...) {
            state.Failure = std::current_exception();
            return static_cast<int32_t>(TRecovery::Cancel);
        }
    };
    THandle root = 0;
    try {
        Call([&](abi::TTextFn onFailure, void* errors) {
            return FLoadDesign(baseClass.data(), Length(baseClass), designClass.data(), Length(designClass),
                               list.data(), Length(list), stream.data(), Length(stream), host,
                               asking.Ask ? ask : nullptr, &asking, asking.Find ? find : nullptr, &asking,
                               asking.Recover ? recovering : nullptr, &asking, &root, onFailure, errors);
        });
    } catch (const EDesignError&) {
        // When the caller's code caused the stop, its own exception goes on with its type intact,
        // in place of the library's report that reading failed.
        if (asking.Failure)
            std::rethrow_exception(asking.Failure);
        throw;
    }
    return root;
}

void TDesignLibrary::RevertProperty(THandle handle, std::string_view path) const {
    Changing();
    Call([&](abi::TTextFn onError, void* errors) { return FRevertProperty(handle, path.data(), Length(path), onError, errors); });
}

// Creates a frame's component under the parent from the frame's stream. Frames nested in it are
// fetched through findFrame; when that is empty the library gets a null function.
THandle TDesignLibrary::CreateInline(THandle parent, std::string_view frameClass, std::string_view stream,
                                     const TFindFrame& findFrame) const {
    Changing();
    // Has the two members that FindFrameThrough uses, and works as TAsking does in LoadDesign.
    struct TFinding {
        const TFindFrame* Find;
        std::exception_ptr Failure;
    } finding{findFrame ? &findFrame : nullptr, nullptr};
    THandle component = 0;
    try {
        Call([&](abi::TTextFn onError, void* errors) {
            return FCreateInline(parent, frameClass.data(), Length(frameClass), stream.data(), Length(stream),
                                 finding.Find ? &FindFrameThrough<TFinding> : nullptr, &finding, &component, onError,
                                 errors);
        });
    } catch (const EDesignError&) {
        if (finding.Failure)
            std::rethrow_exception(finding.Failure);
        throw;
    }
    return component;
}

// Each line names a root and the components whose links wait for it: "Data1=Table1,Query1" gives
// Root "Data1" with two components. The line is split at its first equals sign, and one without
// any is skipped. "Data1=" still gives an entry, with no components.
std::vector<TDesignLibrary::TPendingLink> TDesignLibrary::PendingLinks(THandle root) const {
    std::string text;
    Call([&](abi::TTextFn onError, void* errors) { return FPendingLinks(root, &PutText, &text, onError, errors); });
    std::vector<TPendingLink> links;
    for (const auto& line : SplitLines(text)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        TPendingLink link{.Root = line.substr(0, equals)};
        for (const auto& name : Split(line.substr(equals + 1), ","))
            if (!name.empty())
                link.Components.push_back(name);
        links.push_back(std::move(link));
    }
    return links;
}

void TDesignLibrary::RedirectLinks(THandle root, std::string_view oldRoot, std::string_view newRoot) const {
    Changing();
    Call([&](abi::TTextFn onError, void* errors) {
        return FRedirectLinks(root, oldRoot.data(), Length(oldRoot), newRoot.data(), Length(newRoot), onError, errors);
    });
}

void TDesignLibrary::SetZOrder(THandle control, bool toFront) const {
    Changing();
    Call([&](abi::TTextFn onError, void* errors) { return FZOrder(control, toFront ? 1 : 0, onError, errors); });
}

void TDesignLibrary::SetParent(THandle control, THandle parent) const {
    Changing();
    Call([&](abi::TTextFn onError, void* errors) { return FSetParent(control, parent, onError, errors); });
}

// The library answers with a JSON array. Handles are 64 bits wide and come as decimal text, since
// a number read as a double would lose digits above 2 to the 53rd. The parent, by contrast, is
// given as text that is kept as it is and not turned into a handle.
std::vector<TDesignComponent> TDesignLibrary::ListComponents(THandle root) const {
    std::string text;
    Call([&](abi::TTextFn onError, void* errors) { return FListComponents(root, &PutText, &text, onError, errors); });
    const TJsonValue list = ParseJson(text);
    std::vector<TDesignComponent> components;
    for (const auto& item : list.Items())
        components.push_back({.Handle = THandle(std::stoull(item["handle"].Text())),
                              .Name = item["name"].Text(),
                              .ClassName = item["class"].Text(),
                              .Parent = item["parent"].Text(),
                              .Inherited = item["inherited"].AsBoolean(),
                              .BaseClass = item["base"].Text()});
    return components;
}

}  // namespace design
