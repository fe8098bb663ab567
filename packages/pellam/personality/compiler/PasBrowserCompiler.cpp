/*
 * Finds a class by name in a unit and feeds it and its symbols to a callback. Browse takes the
 * active project and the compiler for the platform set earlier, has the symbol browser load the
 * unit with the project's command line, and then walks the result, all under the compiler lock.
 */
#include "pellam/personality/compiler/PasBrowserCompiler.h"

#include "pellam/personality/compiler/BasePasComIntf.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

bool TPascalBrowserCompiler::Browse(std::string_view componentName, std::string_view unitName,
                                    TCompilerCallback callback) {
    const Ref<ICustomProject> project = MainProjectGroup().GetActiveProject();
    const auto compiler =
        project ? Supports<IPascalCompiler>(PlatformManager().GetCompiler(FPlatform, sSarvikPersonality)) : nullptr;
    // The units are found as a compile of the project's main source finds them.
    const auto own = Supports<IProject>(project);
    if (!compiler || !own || !callback)
        return false;
    const std::string fileName = own->GetMainSourceName();

    // Taken before the browser is first touched and held through the callbacks, which therefore
    // run with the compiler locked.
    const TCompilerLock lock;
    TSymbolBrowser& browser = compiler->Browser();
    const PSymbol unit = browser.GetUnitSymbol(GetCompilerCommandLine(project), fileName, unitName);
    // The loop does not stop at a match, so when several types share the name the last one is
    // used.
    PSymbol found = nullptr;
    for (PSymbol symbol : browser.GetSymbols(unit))
        if (symbol->IsType() && ormic::insight::SameIdent(symbol->Name, componentName))
            found = symbol;
    if (!found)
        return false;
    // A callback that answers false ends the walk, but the result is still true, because it tells
    // only whether the class was found.
    if (!callback(found))
        return true;
    for (PSymbol member : browser.GetSymbols(found))
        if (!callback(member))
            break;
    return true;
}

}  // namespace pellam
