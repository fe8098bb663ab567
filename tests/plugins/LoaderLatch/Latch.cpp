// A library that holds the system loader while it is mapped: the loader runs the resolver of its indirect function as
// it binds the library, holding its locks, and the resolver waits there until a byte comes on LatchReleaseFd. It
// writes one to LatchHoldingFd first, and waits only the first time it is asked. It calls nothing of the C library,
// whose bindings in this library are not made yet: only the system's calls themselves.

#include <sys/syscall.h>

namespace {

constexpr long LatchHoldingFd = 254, LatchReleaseFd = 253;

[[gnu::no_stack_protector, clang::no_sanitize("address", "undefined")]] long SystemCall(long number, long first,
                                                                                        long second, long third) {
    long result;
    asm volatile("syscall" : "=a"(result) : "a"(number), "D"(first), "S"(second), "d"(third) : "rcx", "r11", "memory");
    return result;
}

int Latched() {
    return 1;
}

/// The loader may ask the resolver again for another reference: only the first waits.
bool Held = false;

}  // namespace

extern "C" [[gnu::no_stack_protector, clang::no_sanitize("address", "undefined")]] void* ResolveLatched() {
    if (Held)
        return reinterpret_cast<void*>(&Latched);
    Held = true;
    char byte = 1;
    SystemCall(SYS_write, LatchHoldingFd, reinterpret_cast<long>(&byte), 1);
    SystemCall(SYS_read, LatchReleaseFd, reinterpret_cast<long>(&byte), 1);
    return reinterpret_cast<void*>(&Latched);
}

extern "C" [[gnu::visibility("default")]] int LatchedRoutine() __attribute__((ifunc("ResolveLatched")));

// A reference that the loader binds as it maps the library, lazily bound or not.
[[gnu::used, gnu::visibility("default")]] int (*LatchedReference)() = &LatchedRoutine;
