#pragma once

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "base/Paths.h"

/// How many times the file was opened, by its name, while the call ran.
inline int OpensOf(const std::string& path, const std::function<void()>& call) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    // Reads and closes are watched too: two opens one after the other would be told as one.
    EXPECT_GE(inotify_add_watch(watch, ExtractFileDir(path).c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE), 0);
    call();
    int opens = 0;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t length; (length = read(watch, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            opens += (event->mask & IN_OPEN) && event->len > 0 && event->name == ExtractFileName(path);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    close(watch);
    return opens;
}
