#pragma once

#include "pellam/source-model/project/ProjectLayout.h"

namespace pellam {

class TPascalScanner;

/// Reads the Application statements, from where the scanner stands. Answers whether there is any.
bool ParseApplication(TPascalScanner& scanner, TProjectLayout& layout);

}  // namespace pellam
