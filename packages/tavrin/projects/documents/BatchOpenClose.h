#pragma once

#include "base/Event.h"

/// Opening or closing many documents at once: meanwhile the parser rests, the palette waits, and the edit windows
/// only note which page is wanted.
namespace tavrin {

/// They nest.
void BeginBatchOpenClose();
void EndBatchOpenClose();
bool IsInBatchOpenClose();

class [[nodiscard]] TBatchOpenClose {
public:
    TBatchOpenClose() { BeginBatchOpenClose(); }
    TBatchOpenClose(const TBatchOpenClose&) = delete;
    ~TBatchOpenClose();
};

/// The outermost batch has ended and the parser has been told: the edit windows show the pages that were wanted.
inline TEvent<> BatchOpenCloseEnded;

}  // namespace tavrin
