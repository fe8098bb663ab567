// Linked into each library that binds within itself (cmake/Targets.cmake). Every slot of a pure virtual function in
// an abstract class's vtable names this function, and the loader looked it up in the C++ runtime once for each slot
// at every start: some 7,000 times in Tavrin and 5,000 in Pellam, a sixth of all that they look up. Defined here and
// hidden, the slots are relocated by address alone. A call that reaches it is a fault of the program, as with the
// runtime's own.
#include <cstdio>
#include <exception>

extern "C" [[noreturn, gnu::visibility("hidden")]] void __cxa_pure_virtual() {
    std::fputs("pure virtual method called\n", stderr);
    std::terminate();
}
