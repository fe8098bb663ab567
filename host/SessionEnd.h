#pragma once

#include <memory>

namespace host {

class TMainForm;

/// While it lives, what is not saved is kept in recovery copies (see TRecoveryWatch), and SIGTERM, SIGHUP, the end
/// of the desktop session and the loss of the main window to another program bring them up to date and then close
/// the IDE as File > Exit does, asking nothing: what was not saved is offered at the next start. A main thread that
/// does not take up the signal within five seconds (one turn of a heavily loaded machine can take more than a second)
/// is not waited for: the process ends with the copies as they are. The loss of the connection to the X server, on
/// which Qt ends the process itself, brings them up to date on its way out. A file that would pass the process's size
/// limit fails to be written, as on a full disk, where the limit's signal would end the IDE.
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

/// Brings the recovery copies up to date with what is unsaved now. A failure is reported, and answers false.
bool WriteRecoveryCopies();

/// Whether the recovery copies have caught up with the changes made so far, written or failed; true outside a
/// session.
bool RecoveryCopiesSettled();

/// Offers the recovery copies that an earlier session left in a bar of the main window, which holds up nothing: its
/// list opens, compares or discards each, and it discards all of them too. They stay on the disk, held by this
/// session, until they are opened (and this session's own copies hold their edits) or discarded. They are looked for,
/// and compared with their files, aside: the bar shows once the answer comes.
void OfferRecoveryCopies(TMainForm& form);
/// Whether the copies that earlier sessions left are still being looked for, and the offer of any found is yet to
/// show.
bool RecoveryOfferPending();

}  // namespace host
