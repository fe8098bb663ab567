#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Text.h"

/// The page producers that a new page module may use: each with the type and extension of its template file, the tags
/// every template of it holds, and the script engines it can run. Kept in registration order, one entry per class
/// name (names compare ignoring case). Other design packages register their own producers here. Main thread only.
namespace quenmar {

/// The extension, without its dot, of a producer's template files.
using TGetTemplateFileExtProc = std::string (*)(std::string_view componentClass);

/// The HTML extension of the IDE's internet options ("html" without them); the XSL one.
std::string GetHTMLTemplateFileExt(std::string_view componentClass);
std::string GetXSLTemplateFileExt(std::string_view componentClass);

/// The engine list of a producer that runs no scripts at all: pass it, not a copy.
const TStrings& NoScriptEngines();

/// A producer class that a page module may use.
struct TModulePageProducerInfo {
    std::string ComponentClass;
    /// Passed to the texts of the producer's templates.
    std::string RequiredTags;
    /// Empty when the producer takes every engine.
    TStrings ScriptEngines;
    /// False for a producer that runs no scripts.
    bool SupportsScript = true;
    std::string TemplateFileType = "HTML";
    TGetTemplateFileExtProc TemplateFileExtProc = GetHTMLTemplateFileExt;

    /// The class name without its first letter.
    std::string ProducerName() const { return ComponentClass.empty() ? std::string() : ComponentClass.substr(1); }
    std::string TemplateFileExtension() const {
        return TemplateFileExtProc ? TemplateFileExtProc(ComponentClass) : std::string();
    }
    /// An empty name means no engine at all.
    bool SupportsScriptEngine(std::string_view engine) const;
    /// Whether every page of it needs one of its engines.
    bool RequiresScriptEngine() const;
    [[noreturn]] void RaiseMissingScriptEngine() const;
};

/// Skips a class that is registered already. scriptEngines is null when the classes take every engine.
void RegisterModulePageProducers(const TStrings& classes, std::string_view requiredTags,
                                 const TStrings* scriptEngines, std::string_view templateFileType,
                                 TGetTemplateFileExtProc templateFileExt = nullptr);
void UnRegisterModulePageProducers(const TStrings& classes);
void EnumRegisteredModulePageProducers(const std::function<void(const TModulePageProducerInfo&)>& proc);
/// Null when the class is not registered.
const TModulePageProducerInfo* FindModulePageProducerInfo(std::string_view componentClass);

void InitProducerRegistry();
void DoneProducerRegistry();

}  // namespace quenmar
