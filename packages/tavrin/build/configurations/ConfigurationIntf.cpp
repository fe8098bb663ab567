/*
 * Words the messages of the configuration exceptions, so that a throw passes just names or a
 * reason, and finds a project's configurations by way of its options.
 */
#include "tavrin/build/configurations/ConfigurationIntf.h"

#include "base/Format.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"

namespace tavrin {

EDuplicateConfiguration::EDuplicateConfiguration(std::string_view name)
    : Exception(Format("Duplicate configuration \"%s\"", name)) {}

EUnknownConfiguration::EUnknownConfiguration(std::string_view name)
    : Exception(Format("Unknown configuration \"%s\"", name)) {}

ERequiresListArgument::ERequiresListArgument(std::string_view option)
    : Exception(Format("Option \"%s\" requires a list argument", option)) {}

EInvalidOptionValue::EInvalidOptionValue(std::string_view option, std::string_view reason)
    : Exception(Format("Error reading value for option \"%s\": %s", option, reason)) {}

EMergeNotAllowed::EMergeNotAllowed(std::string_view option)
    : Exception(Format("Argument for option \"%s\" does not allow merging values", option)) {}

// The options object itself is asked for the interface, so the configurations are reachable just
// as long as the project hands out its options. The project is tested first because GetOptions is
// called through it.
Ref<IProjectBuildConfigurations> ConfigurationsOf(const Ref<ICustomProject>& project) {
    return project ? Supports<IProjectBuildConfigurations>(project->GetOptions()) : nullptr;
}

}  // namespace tavrin
