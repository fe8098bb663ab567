/*
 * Answers design-time lookups from the IDE: a form's name leads to its open module, or else
 * through the project group to a module that is opened for it, and from there to a root component,
 * a page file or the application module. The file-local helpers do the searching and pass null or
 * an empty string on when something is absent. Current points at the context constructed last,
 * while Installed owns the one that InitDesignContext makes and DoneDesignContext destroys.
 */
#include "quenmar/DsgnCntxt.h"

#include "base/Paths.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "quenmar/InetFileTypeReg.h"
#include "quenmar/WebClasses.h"

namespace quenmar {
namespace {

TWebDesignContext* Current = nullptr;
std::unique_ptr<TWebDesignContext> Installed;

// Takes the first form editor that yields a root; files with another kind of editor, or with a
// form editor that has no root, are passed over.
Ref<IDesignComponent> RootOf(const Ref<IOTAModule>& module) {
    if (!module)
        return nullptr;
    for (int i = 0; i < module->GetModuleFileCount(); ++i)
        if (const auto editor = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i)))
            if (auto root = editor->GetRootComponent())
                return root;
    return nullptr;
}

Ref<IOTAProjectGroup> ProjectGroup(IOTAModuleServices& modules) {
    for (int i = 0; i < modules.GetModuleCount(); ++i)
        if (auto group = Supports<IOTAProjectGroup>(modules.GetModule(i)))
            return group;
    return nullptr;
}

// The first match in project order wins. Without a project group the loop condition fails at once
// and the answer is null.
Ref<IOTAModuleInfo> ModuleInfoOfForm(IOTAModuleServices& modules, std::string_view formName) {
    const auto group = ProjectGroup(modules);
    for (int p = 0; group && p < group->GetProjectCount(); ++p)
        if (const auto project = group->GetProject(p))
            for (int m = 0; m < project->GetModuleCount(); ++m)
                if (auto info = project->GetModule(m); info && SameText(info->GetFormName(), formName))
                    return info;
    return nullptr;
}

/// The module's first file that is a web page's kind of file.
std::string FirstAdditionalFile(const Ref<IOTAModule>& module) {
    if (!module)
        return {};
    // Extensions are looked up in the file type registry, so while no types are registered this
    // finds nothing.
    for (const auto& file : module->GetAssociatedFilesFromModule())
        if (FindInetFileExt(ExtractFileExt(file)))
            return file;
    return {};
}

Ref<IOTAModule> FindModule(IOTAModuleServices& modules, std::string_view name) {
    if (auto module = modules.FindFormModule(name))
        return module;
    const auto info = ModuleInfoOfForm(modules, name);
    return info ? info->OpenModule() : nullptr;
}

}  // namespace

TWebDesignContext::TWebDesignContext() { Current = this; }

TWebDesignContext::~TWebDesignContext() {
    // On a second InitDesignContext the new context is built before the old one is destroyed, so
    // Current already points at the new one and must not be cleared by the old.
    if (Current == this)
        Current = nullptr;
}

Ref<IDesignComponent> TWebDesignContext::FindModuleName(std::string_view name) {
    const auto modules = Service<IOTAModuleServices>();
    if (!modules)
        return nullptr;
    auto root = RootOf(modules->FindFormModule(name));
    // The fallback also runs when the module is open but gave no root, whereas FindModule stops at
    // an open module.
    if (!root)
        if (const auto info = ModuleInfoOfForm(*modules, name))
            root = RootOf(info->OpenModule());
    return root;
}

const TDesignWebPageInfo& TWebDesignContext::FindPageInfo(std::string_view name) {
    // The answer refers to this one member, which the next call overwrites, so a caller that needs
    // two pages must copy the first.
    FPageInfo = {.PageFile = {}, .PageName = std::string(name)};
    if (const auto modules = Service<IOTAModuleServices>())
        FPageInfo.PageFile = FirstAdditionalFile(FindModule(*modules, name));
    return FPageInfo;
}

Ref<IDesignComponent> TWebDesignContext::FindApplicationModule(const Ref<IDesignComponent>& component) {
    const auto modules = Service<IOTAModuleServices>();
    if (!modules || !component)
        return nullptr;
    // The component's module is sought by form name in the project group alone; an open module
    // outside it leads to null.
    const auto info = ModuleInfoOfForm(*modules, component->GetName());
    const auto module = info ? info->OpenModule() : nullptr;
    // Modules without a design class are passed over before OpenModule, so they are not opened
    // just to be tested; the others are opened in turn until a root of either application class
    // turns up.
    for (int o = 0; module && o < module->GetOwnerCount(); ++o)
        if (const auto project = module->GetOwner(o))
            for (int m = 0; m < project->GetModuleCount(); ++m)
                if (const auto each = project->GetModule(m); each && !each->GetDesignClass().empty())
                    if (auto root = RootOf(each->OpenModule());
                        root && (ClassInheritsFrom(root->GetClassName(), "TWebAppPageModule") ||
                                 ClassInheritsFrom(root->GetClassName(), "TWebAppDataModule")))
                        return root;
    return nullptr;
}

TWebDesignContext* WebContext() { return Current; }

void InitDesignContext() { Installed = std::make_unique<TWebDesignContext>(); }

void DoneDesignContext() { Installed.reset(); }

}  // namespace quenmar
