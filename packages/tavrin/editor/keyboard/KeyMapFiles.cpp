/*
 * Reads key maps from the installation's directory and reports a missing or unreadable one as
 * EKeyboardError, with a text chosen by the caller.
 */
#include "tavrin/editor/keyboard/KeyMapFiles.h"

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/editor-core/options/EditorTypes.h"

namespace tavrin {
namespace {

std::string Load(std::string_view name, std::string_view ifMissing, std::string_view ifUnreadable) {
    // The file is looked for in upper case, so "abc" finds only ABC where case matters.
    const std::string path = JoinPath(JoinPath(InstallDirectory(), "lib/keymaps"), UpperCase(name));
    // A name that is not an identifier counts as missing, whatever the directory holds.
    if (!IsValidIdent(name) || !FileExists(path))
        throw EKeyboardError(ifMissing);
    try {
        return ReadDocumentFile(path);
    } catch (const EOSError&) {
        throw EKeyboardError(ifUnreadable);
    }
}

}  // namespace

std::string LoadKeyMapResource(std::string_view name) {
    return Load(name, Format("Can't find KBD resource, %s", name), Format("Can't access KBD resource, %s", name));
}

std::string LoadDefaultKeyMapResource() {
    return Load(DefaultKeyMapName, "Can't find default KBD resource", "Can't load default KBD resource");
}

}  // namespace tavrin
