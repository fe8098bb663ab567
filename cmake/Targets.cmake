# Everything that the IDE needs in order to run.
add_custom_target(ide ALL)

include_directories(${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/packages ${PROJECT_SOURCE_DIR})

set(STANDARD_HEADERS <algorithm> <array> <atomic> <chrono> <condition_variable> <deque> <functional> <map> <memory>
    <mutex> <optional> <ranges> <set> <span> <string> <string_view> <thread> <unordered_map> <unordered_set> <utility>
    <variant> <vector>)
set(QT_HEADERS <QAction> <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QIcon> <QKeyEvent>
    <QLabel> <QLineEdit> <QListWidget> <QMenu> <QPainter> <QPointer> <QPushButton> <QRadioButton> <QSpinBox> <QTimer>
    <QToolButton>)

# A header that is precompiled once, for all the targets that are compiled with the same flags.
function(add_precompiled_header name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;USES;OPTIONS")
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${name}.cpp CONTENT "")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE ${arg_USES})
    target_compile_options(${name} PRIVATE ${arg_OPTIONS})
    target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()

add_precompiled_header(pch-standard HEADERS ${STANDARD_HEADERS})
add_precompiled_header(pch-qt HEADERS ${STANDARD_HEADERS} ${QT_HEADERS} USES Qt6::Widgets)

# The loader applies a library's relative relocations (each pointer in its vtables, typeinfo and tables of strings)
# at every start. Packed, they take a few kB instead of 24 bytes each (1.4 MB in Tavrin alone), which the loader reads
# through in a fraction of the time. Only lld packs them here (Debian's mold leaves out the C library version that the
# loader asks of such a library), and cmake/packed-relocations.cpp makes it name that version.
function(pack_relocations name)
    if(LINTERA_SANITIZE)
        return()
    endif()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/packed-relocations.cpp)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/packed-relocations.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    target_link_options(${name} PRIVATE -fuse-ld=lld LINKER:--pack-dyn-relocs=relr)
endfunction()

# A shared library binds what it defines within itself, but for the weak data that cmake/weak-data-list.sh lists at
# each link. Data that the loader looked up at every start (the typeinfo and vtables that the library's own vtables
# and typeinfo point to) is then relocated by address alone. Debian's mold binds the listed symbols within the library
# as well, which would give each library its own copy of an inline variable, so these libraries link with lld.
function(bind_within name)
    if(LINTERA_SANITIZE)
        return()  # A sanitized build is for checking, not for a quick start.
    endif()
    set(list ${CMAKE_CURRENT_BINARY_DIR}/${name}.dynamic-list)
    add_custom_command(TARGET ${name} PRE_LINK
                       COMMAND ${PROJECT_SOURCE_DIR}/cmake/weak-data-list.sh ${list} $<TARGET_OBJECTS:${name}>
                       COMMAND_EXPAND_LISTS VERBATIM)
    target_link_options(${name} PRIVATE -fuse-ld=lld LINKER:--dynamic-list=${list})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/weak-data-list.sh)
    pack_relocations(${name})
    # The slots of pure virtual functions name a function of the library's own (cmake/pure-virtual.cpp).
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pure-virtual.cpp)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/pure-virtual.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    # What a start runs lies side by side (cmake/startup-functions.sh), so that a start reads a few pages of the
    # library's code, not all of them: the kernel maps a library's code 128 kB at a time, and a start that calls into
    # every source file of a library had all of its code resident.
    set(order ${PROJECT_SOURCE_DIR}/cmake/startup-functions.txt)
    target_link_options(${name} PRIVATE LINKER:--symbol-ordering-file=${order} LINKER:--no-warn-symbol-ordering)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${order})
endfunction()

# add_folder_library(name [QT] [USES public...] [HIDES private...]): a shared library of all sources below ./name.
# A "tools" folder in it holds the sources of programs and is left out.
function(add_folder_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "" "USES;HIDES")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${name}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/${name}/tools/")
    if(NOT sources)
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${arg_USES})
        return()
    endif()
    add_library(${name} SHARED ${sources})
    set_target_properties(${name} PROPERTIES PREFIX "liborvo-" DEFINE_SYMBOL "")
    bind_within(${name})
    target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_HIDES})
    if(arg_QT)
        target_link_libraries(${name} PUBLIC Qt6::Widgets)
        target_precompile_headers(${name} REUSE_FROM pch-qt)
    else()
        target_precompile_headers(${name} REUSE_FROM pch-standard)
    endif()
    add_dependencies(ide ${name})
    install(TARGETS ${name} LIBRARY DESTINATION bin)
endfunction()

# add_package(Name [USES ...]): bin/Name.qpl, from the folder with that name in lower case.
function(add_package Name)
    string(TOLOWER ${Name} name)
    add_folder_library(${name} QT ${ARGN})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${Name} SUFFIX .qpl)
endfunction()

# The folders below the current one that hold sources of their own, as relative paths.
function(find_source_folders result)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
    list(TRANSFORM sources REPLACE "/[^/]*$" "")
    list(REMOVE_DUPLICATES sources)
    set(${result} ${sources} PARENT_SCOPE)
endfunction()
