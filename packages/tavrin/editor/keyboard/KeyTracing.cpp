#include "tavrin/editor/keyboard/KeyTracing.h"

namespace tavrin {

void TKeyTrace::Write(const TKeyStroke&) const {
    // TODO(workbench): add the lines to the message group "Key Tracing".
}

}  // namespace tavrin
