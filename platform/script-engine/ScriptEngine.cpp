#include "script-engine/ScriptEngine.h"

#include <private/qv4engine_p.h>
#include <private/qv4mm_p.h>
#include <QJSEngine>
#include <QJSValue>
#include <QRegularExpression>
#include <atomic>
#include <optional>
#include <vector>

#include "base/Format.h"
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

std::string FromQString(const QString& text) { return text.toStdString(); }

/// A word of the engine's state as it stands, read while the engine may write it on its own thread.
template <typename T>
T Now(const T& word) {
    return std::atomic_ref(const_cast<T&>(word)).load(std::memory_order_relaxed);
}

/// The items of one of the engine's lists, or nothing while the engine is moving them to a larger block: where and
/// how long the list is are read before and after the items are copied, and taken where every reading agrees, as the
/// list only ever moves to a new block of its own. The barriers keep the compiler from reading only once.
template <typename T>
std::optional<std::vector<T>> Settled(const std::vector<T>& items) {
    const auto where = [&] {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return std::pair(items.data(), items.size());
    };
    const auto before = where();
    if (where() != before)
        return std::nullopt;
    std::vector<T> copy(before.first, before.first + before.second);
    if (where() != before)
        return std::nullopt;
    return copy;
}

/// The bytes that one engine holds: the blocks of its heap, its large items, and the text and data that its objects
/// keep beside the heap. Only this engine's, so that scripts that run at once do not count each other's memory.
/// Asked on another thread while the script runs; nothing while the engine is growing one of its lists.
std::optional<size_t> HeapBytes(const QV4::MemoryManager& memory) {
    const auto blocks = Settled(memory.blockAllocator.chunks);
    const auto classes = Settled(memory.icAllocator.chunks);
    const auto large = Settled(memory.hugeItemAllocator.chunks);
    if (!blocks || !classes || !large)
        return std::nullopt;
    size_t bytes = (blocks->size() + classes->size()) * QV4::Chunk::DataSize + Now(memory.unmanagedHeapSize);
    for (const auto& item : *large)
        bytes += item.size;
    return bytes;
}

/// How often a running script's memory is looked at: a script that allocates as fast as it can passes the limit by
/// a few megabytes at most before it is stopped.
constexpr TMilliseconds MemoryCheckInterval{5};

}  // namespace

struct TScriptEngine::TState {
    explicit TState(size_t memoryLimit) : MemoryLimit(memoryLimit) {}

    QJSEngine Engine;
    const size_t MemoryLimit;
    std::atomic<bool> Stopped = false;
    std::atomic<bool> OverMemory = false;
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
        TState* state = FState.get();
        const QV4::MemoryManager& memory = *state->Engine.handle()->memoryManager;
        const size_t baseline = HeapBytes(memory).value_or(0);
        const TWorkerThread memoryWatch("Script memory", [state, &memory, baseline](TWorkerThread& thread) {
            while (thread.Sleep(MemoryCheckInterval))
                if (HeapBytes(memory).value_or(0) > baseline + state->MemoryLimit) {
                    state->OverMemory = true;
                    state->Stopped = true;
                    state->Engine.setInterrupted(true);
                    return;
                }
        });
        result = run();
    }
    if (FState->OverMemory) {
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
