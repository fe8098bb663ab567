/*
 * Keeps one shared map from task name to factory; readers get a reference to it, so later
 * registrations and removals show through.
 */
#include "tavrin/build/HostObjects.h"

#include "base/Errors.h"
#include "base/Format.h"

namespace tavrin {
namespace {

TTextMap<THostObjectClass> Classes;

}  // namespace

void RegisterHostObjectClass(std::string_view taskName, THostObjectClass hostObjectClass) {
    // emplace leaves an existing entry untouched, so the first registration stays in force.
    if (!Classes.emplace(taskName, std::move(hostObjectClass)).second)
        throw Exception(Format("A host object for task \"%s\" is already registered", taskName));
}

void UnregisterHostObjectClass(std::string_view taskName) {
    Classes.erase(std::string(taskName));
}

const TTextMap<THostObjectClass>& HostObjects() {
    return Classes;
}

}  // namespace tavrin
