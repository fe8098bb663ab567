#pragma once

namespace tavrin {}

/// The Pascal personality, which uses the core's names as its own.
namespace pellam {
using namespace tavrin;
}
