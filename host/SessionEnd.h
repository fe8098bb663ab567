#pragma once

#include <memory>

namespace host {

class TMainForm;

/// While it lives, SIGTERM, SIGHUP and the end of the desktop session write every modified buffer to a recovery
/// copy and then close the IDE as File > Exit does, asking nothing: what was not saved is offered at the next start.
class TSessionGuard {
public:
    explicit TSessionGuard(TMainForm& form);
    TSessionGuard(const TSessionGuard&) = delete;
    TSessionGuard& operator=(const TSessionGuard&) = delete;
    ~TSessionGuard();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

/// Writes a recovery copy of each modified buffer, and answers how many it wrote. One that fails is reported.
int WriteRecoveryCopies();

/// Offers the recovery copies that an earlier session left: open, compare or discard each.
void OfferRecoveryCopies();

}  // namespace host
