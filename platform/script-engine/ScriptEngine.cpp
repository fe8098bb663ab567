#include "script-engine/ScriptEngine.h"

#include <QJSEngine>
#include <QJSValue>
#include <QRegularExpression>
#include <atomic>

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

}  // namespace

struct TScriptEngine::TState {
    QJSEngine Engine;
    std::atomic<bool> Stopped = false;
};

TScriptEngine::TScriptEngine() : FState(std::make_unique<TState>()) {}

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
    if (FState->Stopped)
        throw EScriptError("The script was stopped", 0);
    const QJSValue prelude = FState->Engine.evaluate(Prelude);
    if (prelude.isError())
        throw EScriptError(FromQString(prelude.toString()), 0);
    const QJSValue result =
        FState->Engine.evaluate(QString::fromUtf8(script.data(), static_cast<qsizetype>(script.size())), "page", 1);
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
