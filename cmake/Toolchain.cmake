set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# The build tree has the shape of an installation, and either can be moved.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../bin")

# A changed library does not relink its users; a changed header still rebuilds them.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-missing-designated-field-initializers
                    -fPIC -fno-semantic-interposition "SHELL:-Xclang -fno-pch-timestamp")
# The standard library's own std::stable_sort uses something deprecated, and clang 19 blames the caller.
add_compile_options(-Wno-deprecated-declarations)
add_compile_definitions(QT_NO_KEYWORDS)
# Each function in a section of its own, so that the libraries can be linked with what start-up runs side by side
# (cmake/Targets.cmake).
add_compile_options($<$<CONFIG:Release>:-ffunction-sections>)
add_link_options(-fuse-ld=mold LINKER:--as-needed LINKER:-Bsymbolic-functions)
# The loader binds every function that a library calls in other libraries as the library loads, not at its first
# call: a start would otherwise read the symbol tables of all libraries again through its first calls, after they
# were given back once the packages had loaded, and its peak of memory held them.
add_link_options(LINKER:-z,now)

option(LINTERA_SANITIZE "Check addresses and undefined behaviour, and build the fuzzers" OFF)
if(LINTERA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=vptr,function
                        -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_compile_definitions(LINTERA_SANITIZE)
    # Our own programs carry the checks' runtime. A Pascal program that links the Qt bridge links the compiler's
    # shared one (compiler/Compilation.cpp), which lies beside the bridge, where the program's run path finds it.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
                    OUTPUT_VARIABLE LINTERA_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    # Into the folder, which a fresh build has yet to make: without it the copy would take the folder's name.
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
    configure_file(${LINTERA_SANITIZER_RUNTIME} ${PROJECT_BINARY_DIR}/lib/ COPYONLY)
else()
    # A missing function fails the link. The sanitizers' own functions live in the executable.
    add_link_options(LINKER:-z,defs)
    # Identical functions, most of them instances of one template for different types, are kept once. (Debian's mold
    # crashes folding a sanitized program, which is for checking, not for size.)
    add_link_options(LINKER:--icf=safe)
endif()
