#pragma once

#include <string_view>

namespace ormic {
struct TSourceOutline;
}

namespace pellam {

/// Reads what a main source refers to, for the compiler, through the scanner of the source model: the tokens and
/// directives that the project manager reads, in every branch of every condition. Any thread.
void ReadSourceOutline(std::string_view text, ormic::TSourceOutline& outline);

/// Makes it the compiler's reader.
void InitSourceOutlineReader();
void DoneSourceOutlineReader();

}  // namespace pellam
