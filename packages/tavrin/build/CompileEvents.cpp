/*
 * Holds the one definition of the event that the header declares extern, so senders and handlers
 * in different units share the same handler list.
 */
#include "tavrin/build/CompileEvents.h"

namespace tavrin {

TEvent<const Ref<ICustomProject>&, TCompileType, bool&> EvBeforeCompile;

}  // namespace tavrin
