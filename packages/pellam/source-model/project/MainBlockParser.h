#pragma once

#include "pellam/source-model/project/ProjectCodeManager.h"

namespace pellam {

/// Reads the Application statements, from where the scanner stands. Answers whether there is any.
bool ParseApplication(TPascalScanner& scanner, TProjectLayout& layout);

}  // namespace pellam
