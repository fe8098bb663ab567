#include "PagewellScript.h"

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/Format.h"
#include "base/Threads.h"
#include "script-engine/PageScript.h"
#include "script-engine/ScriptEngine.h"

namespace {

constexpr int InterfaceVersion = 1;

enum TRenderResult { RenderDone = 0, RenderFailed = 1, RenderTimedOut = 2 };

/// The engine wants an application object, which a program of ours does not make: one is made on a thread of its
/// own that holds it for the rest of the process, once the first page has a script. It runs no event loop; the
/// engines run on the threads that render.
void NeedApplication() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance())
            return;
        // Never destroyed: the application lives as long as the process, and its thread only holds it. One that
        // the main thread asks for is made by the threads' maker.
        TSignal made;
        new TWorkerThread("script application", [&made](TWorkerThread& thread) {
            static int argc = 1;
            static char name[] = "pagewell";
            static char* argv[] = {name, nullptr};
            static QCoreApplication application(argc, argv);
            made.Set();
            thread.Sleep(Forever);
        });
        made.Wait();
    });
}

/// A copy that the caller frees with pws_free.
void GiveText(std::string_view text, char** target, size_t* length) {
    *target = static_cast<char*>(std::malloc(text.size() + 1));
    if (!*target) {
        *length = 0;
        return;
    }
    std::memcpy(*target, text.data(), text.size());
    (*target)[text.size()] = '\0';
    *length = text.size();
}

int Render(std::string_view templateText, const char* const* names, const char* const* values, int count,
           int timeoutSeconds, int memoryLimitMb, std::string& text) {
    const std::string script = PageScriptOf(templateText);
    NeedApplication();
    TScriptEngine engine(memoryLimitMb >= 1 ? size_t(memoryLimitMb) << 20 : TScriptEngine::DefaultMemoryLimit);
    for (int i = 0; i < count; ++i)
        engine.AddGlobal(names[i], values[i]);
    std::atomic<bool> timedOut = false;
    std::unique_ptr<TWorkerThread> watchdog;
    if (timeoutSeconds >= 1)
        watchdog = std::make_unique<TWorkerThread>("Script time-out", [&](TWorkerThread& thread) {
            if (thread.Sleep(std::chrono::seconds(timeoutSeconds))) {
                timedOut = true;
                engine.Interrupt();
            }
        });
    try {
        text = engine.Run(script);
    } catch (const EScriptError& error) {
        if (timedOut) {
            text = Format("Script execution timed out after %d seconds", timeoutSeconds);
            return RenderTimedOut;
        }
        text = error.Line > 0 ? Format("%s (line %d)", error.what(), error.Line) : std::string(error.what());
        return RenderFailed;
    }
    return RenderDone;
}

}  // namespace

extern "C" {

int pws_version(void) {
    return InterfaceVersion;
}

int pws_render_page(const char* template_text, size_t template_length, const char* const* names,
                    const char* const* values, int count, int timeout_seconds, int memory_limit_mb, char** text,
                    size_t* text_length) {
    std::string result;
    int outcome = RenderFailed;
    try {
        outcome =
            Render({template_text, template_length}, names, values, count, timeout_seconds, memory_limit_mb, result);
    } catch (const std::exception& error) {
        result = error.what();
    } catch (...) {
        result = "The page's script failed";
    }
    try {
        GiveText(result, text, text_length);
    } catch (...) {
        *text = nullptr;
        *text_length = 0;
    }
    return outcome;
}

void pws_free(char* text) {
    std::free(text);
}
}
