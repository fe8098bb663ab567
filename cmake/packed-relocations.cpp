// Linked into each library whose relative relocations are packed (cmake/Targets.cmake). The C library refuses to load
// an object with packed relocations that does not name the version of the C library which introduced them, and our
// linker names a version only for a symbol the object refers to: the C library defines one symbol by the version's
// name, and this is the reference. Weak, so that a program linked against the library by another linker does not
// look for the symbol as a function or data of its own.
extern "C" [[gnu::weak]] char GLIBC_ABI_DT_RELR[];
namespace {
[[gnu::used]] void* const PackedRelocationsVersion = GLIBC_ABI_DT_RELR;
}
