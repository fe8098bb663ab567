#include "script-engine/ScriptEngine.h"

#include <private/qv4debugging_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4mm_p.h>
#include <private/qv4object_p.h>
#include <private/qv4persistent_p.h>
#include <QJSEngine>
#include <QJSValue>
#include <QRegularExpression>
#include <unistd.h>
#ifdef LINTERA_SANITIZE
#include <sanitizer/allocator_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Threads.h"

inline namespace tessel {
namespace {

// What the page's script writes is kept in the engine itself, so that no object of ours is reachable from a script.
constexpr char Prelude[] =
    "var Response = (function () {"
    "  var written = [];"
    "  return { Write: function (text) { written.push(String(text)); },"
    "           Written: function () { return written.join(''); } };"
    "})();";

std::string FromQString(const QString& text) {
    return text.toStdString();
}

/// The bytes that one engine holds: the blocks of its heap, its large items, and the text and data that its objects
/// keep beside the heap. Only this engine's, so that scripts that run at once do not count each other's memory.
/// Asked on the engine's own thread, where nothing else changes what it reads.
size_t HeapBytes(const QV4::MemoryManager& memory) {
    size_t bytes = (memory.blockAllocator.chunks.size() + memory.icAllocator.chunks.size()) * QV4::Chunk::DataSize +
                   memory.unmanagedHeapSize;
    for (const auto& item : memory.hugeItemAllocator.chunks)
        bytes += item.size;
    return bytes;
}

/// Where a running script's memory is looked at, on the engine's own thread, the only one where its memory manager's
/// counts can be read soundly. The engine calls in at each line of a script and each call of a script's function,
/// and at each collection, which every growth of its heap and of the text beside it brings on (a loop on one line that
/// only makes large items brings none of them: the process's growth stops it, in Execute); a script that passes its limit is stopped there as
/// Interrupt stops it.
class TMemoryCheck final : public QV4::Debugging::Debugger {
public:
    TMemoryCheck(QV4::ExecutionEngine& engine, size_t limit, std::atomic<bool>& over)
        : FEngine(engine), FLimit(limit), FOver(over) {}

    /// Counts from here to End: what the engine held when the script began is not the script's.
    void Begin() { FBaseline = HeapBytes(*FEngine.memoryManager); }
    void End() { FBaseline.reset(); }
    void Check() const {
        if (!FBaseline || FOver || HeapBytes(*FEngine.memoryManager) <= *FBaseline + FLimit)
            return;
        FOver = true;
        FEngine.isInterrupted.storeRelaxed(true);
    }

    bool pauseAtNextOpportunity() const override {
        Check();
        return false;
    }
    void maybeBreakAtInstruction() override {}
    void enteringFunction() override { Check(); }
    void leavingFunction(const QV4::ReturnedValue&) override {}
    void aboutToThrow() override {}

private:
    QV4::ExecutionEngine& FEngine;
    const size_t FLimit;
    std::atomic<bool>& FOver;
    std::optional<size_t> FBaseline;
};

/// The process's resident bytes, as the kernel counts them: sound to read on any thread. In a sanitized build, less
/// what the address checks hold of their own: the blocks freed and kept back a while to catch their use after they
/// were freed, the guard bytes around each block, and the byte of shadow that marks each eight of the heap. A script
/// ended just before would count against one still running otherwise, as long as its freed blocks were kept back.
size_t ResidentBytes() {
    size_t pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu %zu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    size_t bytes = resident * size_t(sysconf(_SC_PAGESIZE));
#ifdef LINTERA_SANITIZE
    const size_t heap = __sanitizer_get_heap_size(), live = __sanitizer_get_current_allocated_bytes();
    bytes -= std::min(bytes, (heap > live ? heap - live : 0) + heap / 8);
#endif
    return bytes;
}

/// Scripts running now in this process, of every engine.
std::atomic<int> RunningScripts = 0;

/// How often the whole process's growth is looked at while a script runs, and what it may grow by beyond the limits
/// of the scripts running at once before the one watched is stopped.
constexpr TMilliseconds BackstopInterval{5};
constexpr size_t BackstopSlack = size_t(64) << 20;

}  // namespace
}  // namespace tessel

// An object of the engine's heap that no script can reach, kept alive by the engine that holds it, whose marking
// at each collection looks at that engine's memory.
namespace QV4::Heap {
#define ScriptMemoryWatchMembers(class, Member)
DECLARE_HEAP_OBJECT(ScriptMemoryWatch, Object) {
    static void markObjects(Heap::Base * base, MarkStack * stack) {
        static_cast<ScriptMemoryWatch*>(base)->Check->Check();
        Object::markObjects(base, stack);
    }
    void init(const tessel::TMemoryCheck* check) {
        Object::init();
        Check = check;
    }
    const tessel::TMemoryCheck* Check;
};
}  // namespace QV4::Heap

namespace QV4 {
struct ScriptMemoryWatch : Object {
    V4_OBJECT2(ScriptMemoryWatch, Object)
};
DEFINE_OBJECT_VTABLE(ScriptMemoryWatch);
}  // namespace QV4

inline namespace tessel {

struct TScriptEngine::TState {
    explicit TState(size_t memoryLimit) : MemoryLimit(memoryLimit) {
        QV4::ExecutionEngine& engine = *Engine.handle();
        // The engine owns what it is given.
        Check = new TMemoryCheck(engine, memoryLimit, OverMemory);
        engine.setDebugger(Check);
        Watch.set(&engine, engine.memoryManager->allocate<QV4::ScriptMemoryWatch>(Check)->asReturnedValue());
    }

    const size_t MemoryLimit;
    std::atomic<bool> Stopped = false;
    std::atomic<bool> OverMemory = false;
    QJSEngine Engine;
    TMemoryCheck* Check;
    QV4::PersistentValue Watch;
};

TScriptEngine::TScriptEngine(size_t memoryLimit) : FState(std::make_unique<TState>(memoryLimit)) {}

TScriptEngine::~TScriptEngine() = default;

void TScriptEngine::AddGlobal(std::string_view name, std::string_view json) {
    const QString global = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    static const QRegularExpression identifier("^[A-Za-z_$][A-Za-z0-9_$]*$");
    if (!identifier.match(global).hasMatch())
        throw EScriptError("'" + std::string(name) + "' cannot name an object of scripts", 0);
    // The text is data: it is parsed, never run.
    QJSValue parse = FState->Engine.globalObject().property("JSON").property("parse");
    const QJSValue value = parse.call({QString::fromUtf8(json.data(), static_cast<qsizetype>(json.size()))});
    if (value.isError())
        throw EScriptError(FromQString(value.toString()), 0);
    FState->Engine.globalObject().setProperty(global, value);
}

std::string TScriptEngine::Run(std::string_view script) {
    return Execute([&] {
        return FState->Engine.evaluate(QString::fromUtf8(script.data(), static_cast<qsizetype>(script.size())),
                                       "page", 1);
    });
}

std::string TScriptEngine::RunStepped(std::string_view script,
                                      const std::function<void(int line, const TEvaluator&)>& atStatement) {
    return Execute([&] {
        QJSValue generator = FState->Engine.evaluate(
            QString::fromUtf8(script.data(), static_cast<qsizetype>(script.size())), "page", 1);
        if (generator.isError())
            return generator;
        QJSValue steps = generator.call();
        if (steps.isError())
            return steps;
        const QJSValue next = steps.property("next");
        for (;;) {
            const QJSValue step = next.callWithInstance(steps);
            if (step.isError() || step.property("done").toBool())
                return step;
            const QJSValue here = step.property("value");
            const QJSValue evaluate = here.property(1);
            const TEvaluator evaluator = [&](std::string_view expression) {
                const QJSValue value = evaluate.call(
                    {QString::fromUtf8(expression.data(), static_cast<qsizetype>(expression.size()))});
                if (value.isError())
                    throw EScriptError(FromQString(value.toString()), 0);
                return FromQString(value.toString());
            };
            atStatement(here.property(0).toInt(), evaluator);
            if (FState->Stopped)
                return QJSValue();
        }
    });
}

std::string TScriptEngine::Execute(const std::function<QJSValue()>& run) {
    if (FState->Stopped)
        throw EScriptError("The script was stopped", 0);
    const QJSValue prelude = FState->Engine.evaluate(Prelude);
    if (prelude.isError())
        throw EScriptError(FromQString(prelude.toString()), 0);
    QJSValue result;
    {
        FState->Check->Begin();
        ++RunningScripts;
        const TFinally counted([this] {
            --RunningScripts;
            FState->Check->End();
        });
        // The engine looks at its own memory only where a line, a call or a collection comes round; a loop on one
        // line that makes large items brings none of them. The process's growth, counted by the kernel, stops such a
        // script once it passes what every script running at once may take.
        TState* state = FState.get();
        const size_t baseline = ResidentBytes();
        const TWorkerThread backstop("Script memory", [state, baseline](TWorkerThread& thread) {
            while (thread.Sleep(BackstopInterval)) {
                const size_t allowed = state->MemoryLimit * size_t(std::max(1, RunningScripts.load())) + BackstopSlack;
                if (const size_t now = ResidentBytes(); now > baseline && now - baseline > allowed) {
                    state->OverMemory = true;
                    state->Engine.setInterrupted(true);
                    return;
                }
            }
        });
        result = run();
    }
    if (FState->OverMemory) {
        FState->Stopped = true;
        // What the script holds goes with the engine; what it dropped goes now.
        FState->Engine.collectGarbage();
        throw EScriptError(Format("The script was stopped: it took more than %d MB of memory",
                                  int(FState->MemoryLimit >> 20)),
                           0);
    }
    if (FState->Stopped || FState->Engine.isInterrupted())
        throw EScriptError("The script was stopped", 0);
    if (result.isError())
        throw EScriptError(FromQString(result.toString()), result.property("lineNumber").toInt());
    return FromQString(FState->Engine.globalObject().property("Response").property("Written").call().toString());
}

void TScriptEngine::Interrupt() {
    FState->Stopped = true;
    FState->Engine.setInterrupted(true);
}

bool TScriptEngine::Interrupted() const { return FState->Stopped; }

}  // namespace tessel
