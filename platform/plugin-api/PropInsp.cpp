/*
 * Holds the inspector's two shared switches, both on until other code assigns them.
 */
#include "plugin-api/PropInsp.h"

inline namespace dravel {

bool GShowReadOnlyProps = true;
bool GReferenceExpandable = true;

}  // namespace dravel
