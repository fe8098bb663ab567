/*
 * Declares the calls that register and unregister the Pascal personality.
 */
#pragma once

#include "sarvik/Sarvik.h"

namespace sarvik {

void InitSarvikPersonality();
void DoneSarvikPersonality();

}  // namespace sarvik
