# The three layers kept apart, checked at every build before the program's
# libraries are compiled (cmake -P cmake/CheckLayers.cmake <source-dir>
# <stamp>):
#   - platform/ includes nothing of dos/ or routegen/, and dos/ nothing of
#     routegen/: every include points down;
#   - outside platform/, only headers of the C++ standard library come from
#     the system: the operating system is reached through the platform;
#   - only the entry point names a concrete host or terminal.
# Any spelling of an include counts: "# include", "#include<x.h>".

cmake_minimum_required(VERSION 3.25)

set(source_dir ${CMAKE_ARGV3})
set(stamp ${CMAKE_ARGV4})

set(standard_headers
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
    chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar
    cwchar cwctype deque exception execution expected filesystem format forward_list fstream
    functional future initializer_list iomanip ios iosfwd iostream istream iterator latch
    limits list locale map memory memory_resource mutex new numbers numeric optional ostream
    queue random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location
    span sstream stack stdexcept stop_token streambuf string string_view syncstream
    system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
    utility valarray variant vector version)

set(problems "")
file(GLOB_RECURSE sources RELATIVE ${source_dir}
     ${source_dir}/platform/*.h ${source_dir}/platform/*.cpp
     ${source_dir}/dos/*.h ${source_dir}/dos/*.cpp
     ${source_dir}/routegen/*.h ${source_dir}/routegen/*.cpp
     ${source_dir}/main.cpp)
foreach(source ${sources})
  file(STRINGS ${source_dir}/${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
    if(source MATCHES "^platform/" AND header MATCHES "^(dos|routegen)/")
      list(APPEND problems "${source}: includes ${header} from above the platform")
    elseif(source MATCHES "^dos/" AND header MATCHES "^routegen/")
      list(APPEND problems "${source}: includes ${header} of the steps from the run-time")
    endif()
    if(NOT source MATCHES "^platform/" AND line MATCHES "<"
       AND NOT header IN_LIST standard_headers)
      list(APPEND problems "${source}: includes the system header <${header}> outside platform/")
    endif()
    if(header MATCHES "^platform/(linux|memory)_" AND NOT source STREQUAL "main.cpp"
       AND NOT source MATCHES "^platform/(linux|memory)_")
      list(APPEND problems "${source}: names the concrete ${header}")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The layers are mixed:\n  ${text}")
endif()
file(TOUCH ${stamp})
