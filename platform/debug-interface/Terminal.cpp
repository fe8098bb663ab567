#include "debug-interface/Terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>

#include "base/Errors.h"

namespace vorn {

TPseudoTerminal::TPseudoTerminal() {
    FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (FMaster < 0)
        throw EOSError("Opening a terminal for the program", errno);
    char name[128];
    if (grantpt(FMaster) != 0 || unlockpt(FMaster) != 0 || ptsname_r(FMaster, name, sizeof name) != 0) {
        const int error = errno;
        close(FMaster);
        throw EOSError("Opening a terminal for the program", error);
    }
    FSlaveName = name;
    FInterrupt = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FInterrupt < 0) {
        const int error = errno;
        close(FMaster);
        throw EOSError("Opening a terminal for the program", error);
    }
    FSlave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The program's output arrives as it wrote it, without carriage returns added.
    if (termios settings; FSlave >= 0 && tcgetattr(FSlave, &settings) == 0) {
        settings.c_oflag &= ~ONLCR;
        tcsetattr(FSlave, TCSANOW, &settings);
    }
}

TPseudoTerminal::~TPseudoTerminal() {
    if (FInterrupt >= 0)
        close(FInterrupt);
    if (FSlave >= 0)
        close(FSlave);
    if (FMaster >= 0)
        close(FMaster);
}

std::optional<std::string> TPseudoTerminal::Read(TMilliseconds timeout) {
    pollfd wait[]{{.fd = FMaster, .events = POLLIN}, {.fd = FInterrupt, .events = POLLIN}};
    const int millis = timeout == Forever ? -1 : static_cast<int>(timeout.count());
    if (poll(wait, 2, millis) <= 0 || wait[1].revents || !wait[0].revents)
        return std::string();
    char buffer[4096];
    const ssize_t count = read(FMaster, buffer, sizeof buffer);
    if (count <= 0)
        return errno == EAGAIN || errno == EINTR ? std::optional(std::string()) : std::nullopt;
    return std::string(buffer, count);
}

void TPseudoTerminal::Interrupt() {
    const uint64_t one = 1;
    // The counter only grows: a write that fails finds it readable already.
    [[maybe_unused]] const auto written = write(FInterrupt, &one, sizeof one);
}

void TPseudoTerminal::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = write(FMaster, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw EOSError("Typing into the program", errno);
        }
        bytes.remove_prefix(count);
    }
}

}  // namespace vorn
