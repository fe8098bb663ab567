#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"

namespace ormic::insight {
struct TCodeSymbol;
}

/// Lets a package outside the IDE walk the compiler's symbols of a component class through the compiler of the active
/// project's language. Each language registers a browser compiler; the browser picks the one of the project.
namespace tavrin {

class TComponentBrowser;

/// A symbol that the compiler knows; valid while the callback that it is handed to runs.
using PCompilerSymbol = const ormic::insight::TCodeSymbol*;
/// Answers whether to go on with the next symbol.
using TCompilerCallback = std::function<bool(PCompilerSymbol symbol)>;
using TBrowserCallback = std::function<bool(TComponentBrowser& browser)>;

/// What every browser compiler has: it is told the platform to browse for before it browses.
struct IBrowserCompiler : virtual IInterface {
    virtual void SetPlatform(std::string_view platform) = 0;
};

/// Reports each symbol of the class to the callback; answers false when it could not browse the class.
struct ICppBrowserCompiler : virtual IInterface {
    virtual bool Browse(std::string_view componentName, std::string_view unitName, TCompilerCallback callback) = 0;
};

struct IPascalBrowserCompiler : virtual IInterface {
    virtual bool Browse(std::string_view componentName, std::string_view unitName, TCompilerCallback callback) = 0;
};

/// Each replaces the one registered before.
void RegisterCppBrowserCompiler(Ref<ICppBrowserCompiler> compiler);
void RegisterPascalBrowserCompiler(Ref<IPascalBrowserCompiler> compiler);
void UnRegisterCppBrowserCompiler();
void UnRegisterPascalBrowserCompiler();

/// One walk of the symbols of a component class, declared in a unit.
class TComponentBrowser {
public:
    TComponentBrowser(std::string_view componentName, std::string_view unitName)
        : FUnitName(unitName), FComponentName(componentName) {}

    /// Browses with the compiler of the active project's language, calling `callback` for each symbol that it reports.
    /// False without an active project, when no compiler of its language is registered, or when that one could not
    /// browse the class.
    bool PrepareAndExecute(TBrowserCallback callback);
    /// Hands one symbol to the caller's callback. An error that the callback raises is shown, and answers false.
    bool CompilerCallback(PCompilerSymbol symbol);

    /// The symbol being reported; null outside the caller's callback.
    PCompilerSymbol ClassSymbol() const { return FClassSymbol; }
    const std::string& UnitName() const { return FUnitName; }
    const std::string& ComponentName() const { return FComponentName; }

private:
    template <class TCompiler>
    bool Browse(const Ref<TCompiler>& compiler, std::string_view platform);

    PCompilerSymbol FClassSymbol = nullptr;
    std::string FUnitName, FComponentName;
    Ref<IBrowserCompiler> FBrowserCompiler;
    TBrowserCallback FBrowserCallback;
};

void DoneComponentBrowser();

}  // namespace tavrin
