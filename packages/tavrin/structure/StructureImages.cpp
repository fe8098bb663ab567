/*
 * Supplies the starting node images by name.
 */
#include "tavrin/structure/StructureImages.h"

namespace tavrin {

TImageList StructureNodeImages() {
    // The position is the enum's value, so code-variable stands twice, at 7 for Field and at 10
    // for Variable.
    return TImageList{"structure-view",   "node-folder",           "node-folder-open",          "node-unit",
                      "code-class",       "code-block",            "code-function",             "code-variable",
                      "structure-property", "structure-constant",  "code-variable",             "code-typedef",
                      "state-error",      "structure-base-to-derived", "structure-derived-to-base"};
}

}  // namespace tavrin
