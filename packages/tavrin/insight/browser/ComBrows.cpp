/*
 * Walks the symbols of a component class with the browser compiler that matches the personality of
 * the active project. The registered compilers sit in two references shared by the browsers, so a
 * compiler has to be registered before PrepareAndExecute can use it. Control then runs through
 * Browse into the compiler, which comes back to CompilerCallback for a symbol, and from there to
 * the caller's callback.
 */
#include "tavrin/insight/browser/ComBrows.h"

#include "base/Scope.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

constexpr std::string_view CppPersonality = "Mardolin.Personality", PascalPersonality = "Sarvik.Personality";

Ref<ICppBrowserCompiler> CppBrowserCompiler;
Ref<IPascalBrowserCompiler> PascalBrowserCompiler;

}  // namespace

void RegisterCppBrowserCompiler(Ref<ICppBrowserCompiler> compiler) {
    CppBrowserCompiler = std::move(compiler);
}

void RegisterPascalBrowserCompiler(Ref<IPascalBrowserCompiler> compiler) {
    PascalBrowserCompiler = std::move(compiler);
}

void UnRegisterCppBrowserCompiler() {
    CppBrowserCompiler = nullptr;
}

void UnRegisterPascalBrowserCompiler() {
    PascalBrowserCompiler = nullptr;
}

void DoneComponentBrowser() {
    UnRegisterCppBrowserCompiler();
    UnRegisterPascalBrowserCompiler();
}

// The platform goes in through the common interface before the walk starts, and the walk itself
// runs through the language's own one. FBrowserCompiler is set only meanwhile: TFinally clears it
// on an exception too.
template <class TCompiler>
bool TComponentBrowser::Browse(const Ref<TCompiler>& compiler, std::string_view platform) {
    FBrowserCompiler = As<IBrowserCompiler>(compiler);
    const TFinally released([this] { FBrowserCompiler = nullptr; });
    FBrowserCompiler->SetPlatform(platform);
    return compiler->Browse(FComponentName, FUnitName,
                            [this](PCompilerSymbol symbol) { return CompilerCallback(symbol); });
}

bool TComponentBrowser::PrepareAndExecute(TBrowserCallback callback) {
    FBrowserCallback = std::move(callback);
    const Ref<ICustomProject> project = MainProjectGroup().GetActiveProject();
    if (!project)
        return false;
    const std::string personality = project->GetPersonality();
    if (CppBrowserCompiler && SameText(personality, CppPersonality))
        return Browse(CppBrowserCompiler, project->GetCurrentPlatform());
    // A project of another personality, or one whose compiler is not registered, falls through to
    // false.
    if (PascalBrowserCompiler && SameText(personality, PascalPersonality))
        return Browse(PascalBrowserCompiler, project->GetCurrentPlatform());
    return false;
}

bool TComponentBrowser::CompilerCallback(PCompilerSymbol symbol) {
    FClassSymbol = symbol;
    const TFinally reported([this] { FClassSymbol = nullptr; });
    try {
        return FBrowserCallback && FBrowserCallback(*this);
    } catch (const std::exception& error) {
        Application().ShowException(error);
        return false;
    }
}

}  // namespace tavrin
