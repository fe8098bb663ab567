#pragma once

#include "edit-engine/Engine.h"

/// The edit engine's records and commands are part of this package's vocabulary.
namespace tavrin {
using namespace qvreditu;
}
