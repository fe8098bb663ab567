#pragma once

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

}  // namespace tavrin
