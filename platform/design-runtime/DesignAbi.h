#pragma once

#include <csignal>
#include <cstdint>

/// The entry points of the design library, as its design bridge exports them. The bridge's unit states the rules:
/// each answers 0, or 1 after handing its error's text to the error receiver; text is UTF-8 with a byte length.
namespace design::abi {

constexpr int32_t Version = 4;

using THandle = uint64_t;
using TTextFn = void (*)(void* context, const char* text, int32_t length);
/// One of the pieces that make up a stream.
struct TPart {
    const char* Data;
    int64_t Size;
};
/// Receives a stream in `count` pieces, in their order, `total` bytes in all; they are valid during the call.
using TPartsFn = void (*)(void* context, int64_t total, int32_t count, const TPart* parts);
/// Asked about a reading error: 0 goes on without what could not be read, any other answer stops.
using TAskFn = int32_t (*)(void* context, const char* text, int32_t length);

using TAbiVersion = int32_t (*)();
using TDescribe = int32_t (*)(TTextFn put, void* context, TTextFn onError, void* errorContext);
/// The same document, made on a thread of the library's own: put or onError is called once, from that thread, after
/// the call answered 0; when it answers 1, onError was called already.
using TDescribeAside = int32_t (*)(TTextFn put, void* context, TTextFn onError, void* errorContext);
using TCreateRoot = int32_t (*)(const char* baseClass, int32_t baseClassLength, const char* designClass,
                                int32_t designClassLength, void* host, THandle* root, TTextFn onError,
                                void* errorContext);
using TCreateComponent = int32_t (*)(THandle parent, const char* className, int32_t classNameLength,
                                     THandle* component, TTextFn onError, void* errorContext);
using TSetDesignClass = int32_t (*)(THandle root, const char* designClass, int32_t designClassLength, TTextFn onError,
                                    void* errorContext);
using TFree = int32_t (*)(THandle handle, TTextFn onError, void* errorContext);
/// A path "?request" asks the component; with the handle 0 it asks the library itself (its first line names the
/// request, the lines after are its arguments, the last running to the end).
using TGetProperty = int32_t (*)(THandle handle, const char* path, int32_t pathLength, TTextFn put, void* context,
                                 TTextFn onError, void* errorContext);
using TSetProperty = int32_t (*)(THandle handle, const char* path, int32_t pathLength, const char* value,
                                 int32_t valueLength, TTextFn onError, void* errorContext);
/// Puts the stream in pieces: a long string comes where its property holds it, so that the stream is copied once.
/// td_save_snapshot, of the same type, writes a state that only the same library reads back (the designer's undo
/// history): a value that a component still makes aside comes as what stands for it, rather than being waited for.
using TSave = int32_t (*)(THandle root, TPartsFn put, void* context, TTextFn onError, void* errorContext);
/// What td_save_unless_waiting, of the type TSave, answers when writing the root would wait for a value that a
/// component still makes aside (a password's hash): it put nothing, and the root is written again later.
constexpr int32_t WriteWouldWait = 2;
using TLoad = int32_t (*)(const char* baseClass, int32_t baseClassLength, const char* data, int32_t dataLength,
                          void* host, THandle* root, TTextFn onError, void* errorContext);
/// Gives the stream of a frame by its class to put; answers 0 when there is none.
using TFindFn = int32_t (*)(void* context, const char* className, int32_t length, TTextFn put, void* putContext);
/// What became of an ancestor's component that a descendant changed: 0 drop the changes, 1 renamed (the new name to
/// put), 2 make it anew, 3 stop reading.
using TRecoverFn = int32_t (*)(void* context, const char* name, int32_t nameLength, const char* candidates,
                               int32_t candidatesLength, TTextFn put, void* putContext);
using TLoadDesign = int32_t (*)(const char* baseClass, int32_t baseClassLength, const char* designClass,
                                int32_t designClassLength, const char* ancestors, int32_t ancestorsLength,
                                const char* data, int32_t dataLength, void* host, TAskFn ask, void* askContext,
                                TFindFn findFrame, void* findContext, TRecoverFn recover, void* recoverContext,
                                THandle* root, TTextFn onError, void* errorContext);
using TCreateInline = int32_t (*)(THandle parent, const char* frameClass, int32_t frameClassLength, const char* data,
                                  int32_t dataLength, TFindFn findFrame, void* findContext, THandle* component,
                                  TTextFn onError, void* errorContext);
using TRevertProperty = int32_t (*)(THandle handle, const char* path, int32_t pathLength, TTextFn onError,
                                    void* errorContext);
using TZOrder = int32_t (*)(THandle handle, int32_t toFront, TTextFn onError, void* errorContext);
using TRegister = int32_t (*)(TTextFn put, void* context, TTextFn onError, void* errorContext);
/// What each package's units registered, as a JSON document.
using TRegistrations = int32_t (*)(TTextFn put, void* context, TTextFn onError, void* errorContext);
/// The component editor's commands of a component, one a line; its command of that number run.
using TComponentVerbs = int32_t (*)(THandle handle, TTextFn put, void* context, TTextFn onError, void* errorContext);
using TExecuteVerb = int32_t (*)(THandle handle, int32_t index, TTextFn onError, void* errorContext);
using TPendingLinks = int32_t (*)(THandle root, TTextFn put, void* context, TTextFn onError, void* errorContext);
using TRedirectLinks = int32_t (*)(THandle root, const char* oldRoot, int32_t oldRootLength, const char* newRoot,
                                   int32_t newRootLength, TTextFn onError, void* errorContext);
using TSetParent = int32_t (*)(THandle handle, THandle parent, TTextFn onError, void* errorContext);
using TListComponents = int32_t (*)(THandle root, TTextFn put, void* context, TTextFn onError, void* errorContext);
using TFault = void (*)(int32_t signal, siginfo_t* info, void* userContext);
/// Told as a call into a component's code begins (who runs, what it does) and when it ends; calls nest.
using TEnterFn = void (*)(const char* who, int32_t whoLength, const char* what, int32_t whatLength);
using TLeaveFn = void (*)();
using TWatchCalls = void (*)(TEnterFn enter, TLeaveFn leave);
/// Where the failures of components' code in calls from the window system go, one text each.
using TWatchFaults = void (*)(TTextFn receiver, void* context);
/// A request of the library's code to the IDE (its first line names it, the others are its arguments): 0 after
/// the answer went to put, 1 after the error's text did.
using TServeFn = int32_t (*)(void* context, const char* request, int32_t length, TTextFn put, void* putContext);
using TServeRequests = void (*)(TServeFn serve, void* context);

}  // namespace design::abi
