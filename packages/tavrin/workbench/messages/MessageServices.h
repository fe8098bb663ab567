#pragma once

namespace tavrin {

/// Offers IOTAMessageServices.
void InitMessageServices();
void DoneMessageServices();

}  // namespace tavrin
