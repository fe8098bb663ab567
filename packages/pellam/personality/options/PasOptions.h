#pragma once

namespace pellam {

/// Adds the library paths and the personality's pages to the IDE's options, and tells the scanner where a project's
/// conditional defines are.
void InitPasOptions();
void DonePasOptions();

}  // namespace pellam
