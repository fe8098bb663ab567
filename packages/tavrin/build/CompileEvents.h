#pragma once

#include "base/Event.h"

namespace tavrin {

struct ICustomProject;

/// A kibitz compile is one that code insight runs for itself.
enum class TCompileType { Normal, Kibitz };

/// Sent by a personality before it compiles a project. A handler sets the flag to prevent that.
extern TEvent<const Ref<ICustomProject>&, TCompileType, bool&> EvBeforeCompile;

}  // namespace tavrin
