/*
 * Finds the compiler for a personality and platform through the personality's trait, and passes
 * requests about compiles ahead of the user to an optional service. Both are looked up anew on
 * each call and nothing is cached here, so a personality that comes or goes is noticed at the next
 * call. Callers must be ready for a null compiler, whether or not a warning was asked for.
 */
#include "tavrin/build/Compiler.h"

#include "base/Format.h"
#include "base/Threads.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "ui/Dialogs.h"

namespace tavrin {

// Atomic so that threads can read and set it without a lock; it starts as false, meaning that
// symbols count as stale until a personality says otherwise.
std::atomic<bool> SymbolsUpToDate = false;

EModuleNotFound::EModuleNotFound(std::string_view name) : Exception(Format("Module not found: %s", name)) {}

EMissingExport::EMissingExport(std::string_view name) : Exception(Format("Missing export: %s", name)) {}

// A personality without the trait and a trait without a compiler for the platform both end in
// null. The warning mode only decides whether and where this is reported, not what is returned.
Ref<ICompiler> Compiler(std::string_view personality, std::string_view platform, TNoCompilerWarning warning) {
    auto trait = PersonalityServices()->FindTrait<ICompilerTrait>(personality);
    auto compiler = trait ? trait->GetCompiler(platform) : nullptr;
    if (compiler || warning == TNoCompilerWarning::None)
        return compiler;

    const std::string text =
        Format("Compiler for personality \"%s\" and platform \"%s\" missing or unavailable.", personality, platform);
    // The lambda borrows the local text and the warning mode by reference, so it has to finish
    // before this function returns; a call that merely queued it would leave those references
    // dangling.
    Synchronize([&] {
        if (warning == TNoCompilerWarning::Dialog)
            ShowError(text);
        else
            Service<IOTAMessageServices>()->AddToolMessage({.MessageStr = text});
    });
    return nullptr;
}

// The service is held in a local reference for the length of the call.
void CancelPendingCompiles() {
    if (const auto ahead = Service<ICompilesAhead>())
        ahead->CancelPendingCompiles();
}

void TerminatePrepareThread() {
    if (const auto ahead = Service<ICompilesAhead>())
        ahead->TerminatePrepareThread();
}

}  // namespace tavrin
