#pragma once

#include "pellam/Pellam.h"

/// The package that installs the Pascal personality. It uses Pellam's names, and the core's, as its own.
namespace sarvik {
using namespace pellam;
}
