#pragma once

#include <optional>

#include "edit-engine/Types.h"

namespace qvreditu {

class TEditorBuffer;

/// Where the partner of the bracket that starts at a position starts. In coloured text, a bracket in code skips
/// those in comments and strings, and one in a comment or string skips those outside.
std::optional<TCharPos> FindPartner(TEditorBuffer& buffer, TCharPos pos, bool forward, bool nestedComments);

}  // namespace qvreditu
