# The layers are kept apart by what the toolchain knows, not by reading
# include lines as text: a preprocessor takes many spellings of an include
# (macros, digraphs, comments, line splices, paths with ..), and a call into
# the system needs no include of a system header at all.
#
#  - Each layer library is compiled against an include root of its own, made
#    here in the build tree (layers/<layer>/), holding only its own folder and
#    those it sees: tarnvel_platform sees platform/; tarnvel_dos_run
#    platform/ and dos/run/; tarnvel_dos_console and tarnvel_dos_files those
#    and their own room; tarnvel_dos all of dos/; tarnvel_routegen everything.
#    An include that points up, or into a room beside, names no file.
#  - Once a layer library's objects are compiled, and before it is archived,
#    cmake/CheckLayers.cmake asks the compiler which files each object read
#    and what the project's own files included directly, and reads the
#    symbols the objects of dos/ and routegen/ leave for the linker to find.
#
# Included from the top-level CMakeLists.txt after the compile options every
# target gets, and before the layer libraries.

# The layers from the bottom up, each with the folders it sees: its own
# and those below it. dos/ is three rooms: the run (its texts, errors and
# diagnostics), and over it the console and the files, which know nothing of
# each other; the run's entry point, in dos/ itself, brings them together.
set(TARNVEL_LAYERS platform dos/run dos/console dos/files dos routegen)
set(TARNVEL_SEES_platform platform)
set(TARNVEL_SEES_dos/run platform dos/run)
set(TARNVEL_SEES_dos/console platform dos/run dos/console)
set(TARNVEL_SEES_dos/files platform dos/run dos/files)
set(TARNVEL_SEES_dos platform dos/run dos/console dos/files dos)
set(TARNVEL_SEES_routegen platform dos/run dos/console dos/files dos routegen)
foreach(layer ${TARNVEL_LAYERS})
  string(REPLACE "/" "_" id ${layer})
  set(root ${PROJECT_BINARY_DIR}/layers/${id})
  file(MAKE_DIRECTORY ${root})
  # A folder whose parent folder is seen whole comes with it.
  foreach(folder ${TARNVEL_SEES_${layer}})
    cmake_path(GET folder PARENT_PATH parent)
    if(parent AND parent IN_LIST TARNVEL_SEES_${layer})
      continue()
    endif()
    if(parent)
      file(MAKE_DIRECTORY ${root}/${parent})
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  set(TARNVEL_LAYER_ROOT_${layer} ${root})
  # A header read through the root is named in the debug information as it
  # is through the source tree (./dos/run/text.h); given after the build
  # tree's own map, the longer prefix is the one that applies.
  add_compile_options(-ffile-prefix-map=${root}=.)
  add_link_options(-ffile-prefix-map=${root}=.)
endforeach()

# The headers of the C++ standard library that dos/ and routegen/ may include.
# Left out: the file system and file streams, threads and what waits on them,
# signals and long jumps: the host is reached through the platform only.
set(TARNVEL_STANDARD_HEADERS
    algorithm any array atomic bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
    cinttypes climits clocale cmath codecvt compare complex concepts coroutine cstdarg cstddef
    cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception expected format
    forward_list functional initializer_list iomanip ios iosfwd iostream istream iterator limits
    list locale map memory memory_resource new numbers numeric optional ostream queue random
    ranges ratio regex scoped_allocator set source_location span sstream stack stdexcept
    streambuf string string_view system_error tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector version)
# The check learns which files these names stand for from a source that
# includes them all, compiled with the flags every target gets; it is never
# built, only preprocessed by the check.
set(content "// Made by cmake/Layers.cmake: the standard headers dos/ and routegen/ may include.\n")
foreach(header ${TARNVEL_STANDARD_HEADERS})
  string(APPEND content "#if __has_include(<${header}>)\n#include <${header}>\n#endif\n")
endforeach()
set(TARNVEL_STANDARD_HEADERS_SOURCE ${PROJECT_BINARY_DIR}/layers/standard_headers.cpp)
file(CONFIGURE OUTPUT ${TARNVEL_STANDARD_HEADERS_SOURCE} CONTENT "${content}" @ONLY)
add_library(tarnvel_standard_headers OBJECT EXCLUDE_FROM_ALL ${TARNVEL_STANDARD_HEADERS_SOURCE})

# The symbols are read with readelf from machine code. Objects made for
# link-time optimisation hold GIMPLE or bitcode instead, and GCC's symbol
# table of them lacks the library calls it makes of builtins (printf, fputs,
# exit...): for those the check compiles the source once more without it,
# and the program's own objects stay as they are.
find_program(TARNVEL_READELF NAMES readelf ${CMAKE_READELF})
if(NOT TARNVEL_READELF)
  message(STATUS "Layer check: readelf not found; the symbols are not checked")
endif()
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
set(TARNVEL_LAYER_CHECK ON)
if(multi_config OR NOT CMAKE_GENERATOR MATCHES "Makefiles|Ninja")
  set(TARNVEL_LAYER_CHECK OFF)
  message(STATUS "Layer check: needs the compile_commands.json of a single-configuration "
                 "Makefile or Ninja generator; with ${CMAKE_GENERATOR} only the include roots apply")
endif()
set(TARNVEL_CHECK_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
file(READ ${TARNVEL_CHECK_SCRIPT} script)
string(SHA256 TARNVEL_CHECK_HASH "${script}${content}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARNVEL_CHECK_SCRIPT})

# tarnvel_layer(<target> <layer>): compiles <target> against the include root
# of <layer> and checks its objects before the archive is made.
function(tarnvel_layer target layer)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${TARNVEL_LAYER_ROOT_${layer}}>)
  if(NOT TARNVEL_LAYER_CHECK)
    return()
  endif()
  set(objects ${PROJECT_BINARY_DIR}/layers/${target}.objects)
  file(GENERATE OUTPUT ${objects} CONTENT "$<JOIN:$<TARGET_OBJECTS:${target}>,\n>\n")
  set(symbols "")
  if(TARNVEL_READELF AND NOT layer STREQUAL "platform")
    set(symbols ${TARNVEL_READELF})
  endif()
  # A hash of the script and the standard headers in the command has Ninja
  # check again when either changes; the Makefiles follow LINK_DEPENDS.
  add_custom_command(
    TARGET ${target} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} -DTARGET=${target} -DOBJECTS=${objects}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${PROJECT_BINARY_DIR}
            -DSTANDARD_HEADERS=${TARNVEL_STANDARD_HEADERS_SOURCE} -DREADELF=${symbols}
            "-DSEES=$<JOIN:${TARNVEL_SEES_${layer}},:>" -DCHECK_HASH=${TARNVEL_CHECK_HASH}
            -P ${TARNVEL_CHECK_SCRIPT}
    COMMENT "Checking that ${target} keeps to the ${layer} layer"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TARNVEL_CHECK_SCRIPT}
                                                              ${TARNVEL_STANDARD_HEADERS_SOURCE})
endfunction()
