/*
 * Declares the calls that add and remove the Pascal gallery entries.
 */
#pragma once

#include "sarvik/Sarvik.h"

namespace sarvik {

void InitSarvikGallery();
void DoneSarvikGallery();

}  // namespace sarvik
