// Counts every thread that the program makes, on its way to the system's: a thread that came and went between two
// looks at /proc/self/task would not show there. Included by one file of a test program, which it gives its own
// pthread_create.
#pragma once

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/Threads.h"

/// The threads made so far, and those of them that the main thread made itself.
inline std::atomic<int> ThreadsMade = 0;
inline std::atomic<int> ThreadsMadeOnTheMainThread = 0;

/// The threads made so far, once those that the main thread started have been made on its behalf: they are made on
/// another thread, a little later.
inline int SettledThreadsMade() {
    for (int round = 0; round < 500 && tessel::ThreadsBeingMade(); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ThreadsMade;
}

#ifdef LINTERA_SANITIZE
// The address sanitizer's own pthread_create, which this one stands in front of: it has to learn of every thread, or a
// thread of its own that starts a child fails the sanitizer's check.
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
#endif

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                              void* argument) {
    using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
#ifdef LINTERA_SANITIZE
    static const TCreate create = __interceptor_pthread_create;
#else
    static const auto create = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "pthread_create"));
#endif
    ++ThreadsMade;
    if (tessel::IsMainThread())
        ++ThreadsMadeOnTheMainThread;
    return create(thread, attributes, body, argument);
}
