#pragma once

#include "pellam/Pellam.h"

namespace pellam {

/// The designer asks the user, through the personality's dialogs, about a form that cannot be read as stored.
void InitFormReadQuestions();
void DoneFormReadQuestions();

}  // namespace pellam
