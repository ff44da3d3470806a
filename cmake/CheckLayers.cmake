# Checks the objects of one layer library against the layer rule once they
# are compiled and before the library is archived, so that a build that mixes
# the layers stops, with a line that names the object, the header or symbol,
# and the rule. cmake/Layers.cmake wires it into every build:
#   cmake -DLAYER=<folder of the layer> -DSEES=<the folders it sees, : between>
#         -DTARGET=<library> -DOBJECTS=<list file>
#         -DSOURCE_DIR=<dir> -DBINARY_DIR=<dir> -DSTANDARD_HEADERS=<source>
#         -DREADELF=<readelf, empty to leave the symbols> -P cmake/CheckLayers.cmake
#
# Headers. Each object's source is preprocessed again with the command that
# compiled it (compile_commands.json) and -E -dI: the compiler then shows
# every file it entered and every include directive as it took it, macros
# expanded and splices, comments and digraphs gone.
#   - Every project file read lies in platform/, dos/ or routegen/, in the
#     object's layer or one it sees (dos/files/ does not see dos/console/); the concrete hosts, platform/linux_*,
#     only in platform/ (main.cpp is no layer). The in-memory fakes of
#     testing/ lie outside the layers' folders, and no layer reads them.
#   - In dos/ and routegen/, what the project's files, or the command line,
#     include from the system directly is one of the standard headers
#     cmake/Layers.cmake lists, as the compiler resolves those names. An
#     include the compiler skips because the file was read before is judged
#     by every file read before under that name.
#   - A #line naming another file would hide where an include stands, and is
#     refused.
# Symbols. The machine code of the objects of dos/ and routegen/ (read with
# readelf, demangled) leaves for the linker only what the objects of their
# own layer and those below define, the concrete hosts' not counted, and the
# few runtime functions listed here: no system call, no environment and no
# file of the C library comes in, however the source names it.

cmake_minimum_required(VERSION 3.25)

# What the layers above the platform may call in the C and C++ runtime:
# memory and strings, allocation, exceptions and the library's own
# out-of-line parts of strings and trees. The sanitizer builds add their
# runtime's hooks.
set(runtime_symbols
    "^(memcpy|memmove|memset|memchr|memcmp|bcmp|strlen|strnlen|strcmp|strncmp|strchr|strrchr|strstr)$"
    "^__(memcpy|memmove|memset|snprintf|vsnprintf)_chk$"
    # Formatting into a buffer, and the text of an errno value.
    "^v?snprintf$"
    "^strerror$"
    "^operator (new|delete)(\\[\\])?\\("
    "^__cxa_[a-z_]+$"
    "^__gxx_personality_v0$"
    "^_Unwind_[A-Za-z_]+$"
    "^__dso_handle$"
    "^__stack_chk_(fail|guard)$"
    "^std::terminate\\(\\)$"
    "^std::uncaught_exceptions\\(\\)$"
    "^std::__throw_[a-z_]+\\("
    "^std::_Rb_tree_(increment|decrement|insert_and_rebalance|rebalance_for_erase)\\("
    "^std::_Hash_bytes\\("
    "^std::__detail::_Prime_rehash_policy::"
    "^std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> ?>::"
    "^std::allocator<char>::"
    "^((typeinfo|typeinfo name|vtable) for )?__cxxabiv1::"
    "^((typeinfo|typeinfo name|vtable) for )?std::(exception|bad_alloc|bad_array_new_length|bad_cast|bad_function_call|bad_optional_access|bad_variant_access|logic_error|length_error|out_of_range|invalid_argument|runtime_error|range_error|overflow_error)(::|$)"
    "^__(asan|ubsan|sanitizer_cov|sancov)_")

string(REPLACE ":" ";" sees "${SEES}")
set(upper FALSE)
if(NOT LAYER STREQUAL "platform")
  set(upper TRUE)
endif()
file(REAL_PATH ${SOURCE_DIR} source_dir)
set(problems "")

# The command that compiled each file, by the file it wrote.
file(STRINGS ${BINARY_DIR}/compile_commands.json entries REGEX "^  \"(directory|command|file)\": ")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ",$" "" entry "${entry}")
  string(REGEX MATCH "^  \"([a-z]+)\"" key "${entry}")
  string(JSON value GET "{${entry}}" ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_1 STREQUAL "directory")
    set(directory "${value}")
  elseif(CMAKE_MATCH_1 STREQUAL "command")
    separate_arguments(arguments UNIX_COMMAND "${value}")
    list(FIND arguments "-o" at)
    math(EXPR at "${at} + 1")
    list(GET arguments ${at} output)
    cmake_path(ABSOLUTE_PATH output BASE_DIRECTORY "${directory}" NORMALIZE)
    set("command_${output}" "${arguments}")
    set("directory_${output}" "${directory}")
  elseif(value STREQUAL STANDARD_HEADERS)
    set(standard_object "${output}")
  endif()
endforeach()

# Sets <out> to the command that compiled <object>, without its output and
# dependency-file options and without the options that match <dropped>, so
# that it can be run again to another output.
function(command_again object dropped out)
  set(command "")
  set(skip FALSE)
  foreach(argument IN LISTS "command_${object}")
    if(skip)
      set(skip FALSE)
    elseif(argument MATCHES "^-(o|MF|MT|MQ)$")
      set(skip TRUE)
    elseif(NOT argument MATCHES "^-(MD|MMD)$" AND NOT argument MATCHES "${dropped}")
      list(APPEND command "${argument}")
    endif()
  endforeach()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()

# Preprocesses again what <object> was compiled from, into <output>.
function(preprocess object output)
  command_again("${object}" "^-c$" command)
  execute_process(COMMAND ${command} -E -dI -w -o ${output}
                  WORKING_DIRECTORY "${directory_${object}}" RESULT_VARIABLE status
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Layer check: ${object} could not be preprocessed again:\n${errors}")
  endif()
endfunction()

# Sets real to the file the system opens for <name>. file(REAL_PATH) takes
# away "dir/.." before it follows links, but the system goes up from where a
# link leads: layers/dos/dos/../routegen/x.h is routegen/x.h of the tree.
macro(physical_path name)
  if("${name}" MATCHES "(^|/)\\.\\.(/|$)")
    set(real "${name}")
    cmake_path(ABSOLUTE_PATH real BASE_DIRECTORY "${base}")
    string(REPLACE "/" ";" parts "${real}")
    set(real "/")
    foreach(part IN LISTS parts)
      if(part STREQUAL "..")
        file(REAL_PATH "${real}" real)
        cmake_path(GET real PARENT_PATH real)
      elseif(NOT part STREQUAL "" AND NOT part STREQUAL ".")
        cmake_path(APPEND real "${part}")
      endif()
    endforeach()
    file(REAL_PATH "${real}" real)
  else()
    file(REAL_PATH "${name}" real BASE_DIRECTORY "${base}")
  endif()
endmacro()

# Sets kind (pseudo, system, project or outside), real, and for a project
# file its path in the tree (rel) and its layer, for a file the compiler named.
macro(classify name)
  set(rel "")
  set(layer "")
  if("${name}" MATCHES "^<")
    set(kind pseudo)
    set(real "${name}")
  else()
    physical_path("${name}")
    cmake_path(IS_PREFIX source_dir "${real}" NORMALIZE inside)
    if(NOT inside)
      set(kind system)
    else()
      file(RELATIVE_PATH rel "${source_dir}" "${real}")
      # A room of dos/ before dos/ itself, whose entry point stands above them.
      if(rel MATCHES "^(platform|dos/run|dos/console|dos/files|dos|routegen)/")
        set(kind project)
        set(layer ${CMAKE_MATCH_1})
      else()
        set(kind outside)
      endif()
    endif()
  endif()
endmacro()

macro(refuse text)
  list(APPEND problems "${TARGET}: ${shown} ${text}")
endmacro()

# Where a file stands in a message: its path in the tree, or the command line.
function(describe name out)
  classify("${name}")
  if(kind STREQUAL "pseudo")
    set(${out} "the command line" PARENT_SCOPE)
  elseif(rel)
    set(${out} "${rel}" PARENT_SCOPE)
  else()
    set(${out} "${real}" PARENT_SCOPE)
  endif()
endfunction()

# A file of the tree that the object reads, as classify left it: in the
# layers' folders, in the object's layer or one below, and a concrete host
# only in platform/.
macro(judge_read what)
  if(kind STREQUAL "outside")
    refuse("${what}, which lies outside the layers' folders")
  elseif(kind STREQUAL "project")
    if(NOT layer IN_LIST sees)
      refuse("${what}: ${LAYER}/ may include only its own folder and those it sees")
    elseif(rel MATCHES "^platform/linux_" AND upper)
      refuse("${what}: only platform/ and main.cpp name a concrete host or terminal")
    endif()
  endif()
endmacro()

# An include of <name> straight from <context> in dos/ or routegen/: a
# project file (judged where it is entered), one of the standard headers, or
# what the compiler itself includes first.
macro(judge_direct name context directive)
  classify("${name}")
  if(kind STREQUAL "system")
    list(FIND standard_files "${real}" standard)
    list(FIND implicit_files "${real}" implicit)
    if(standard LESS 0 AND NOT (context_kind STREQUAL "pseudo" AND implicit GREATER_EQUAL 0))
      set(file "${real}")
      describe("${context}" from)
      refuse("includes ${directive} (${file}) from ${from}: above the platform, only the C++ standard headers that cmake/Layers.cmake lists come from the system")
    endif()
  endif()
endmacro()

# An include the compiler skipped, the file having been read before: judged
# by every file read so far under that name.
macro(candidates_of directive)
  string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" header "${directive}")
  string(REGEX REPLACE "([][+.*()^$?|\\\\{}])" "\\\\\\1" pattern "${header}")
  set(candidates ${entered})
  list(FILTER candidates INCLUDE REGEX "(^|/)${pattern}$")
endmacro()

macro(judge_skipped)
  candidates_of("${pending}")
  if(NOT candidates)
    describe("${pending_context}" from)
    refuse("includes ${pending} from ${from}, which names no file the compiler read: spell it as the other includes of that file")
  endif()
  set(context_kind ${pending_context_kind})
  list(LENGTH problems known)
  foreach(candidate IN LISTS candidates)
    judge_direct("${candidate}" "${pending_context}" "${pending}")
    list(LENGTH problems now)
    if(now GREATER known)
      break()
    endif()
  endforeach()
endmacro()

# The include last seen, once it is known that the compiler skipped it.
macro(settle_pending)
  if(NOT pending)
  elseif(mode STREQUAL "standard")
    # A standard header another one had brought in already stands for what
    # was read under its name.
    if(pending_context STREQUAL main)
      candidates_of("${pending}")
      foreach(candidate IN LISTS candidates)
        classify("${candidate}")
        list(APPEND standard_files "${real}")
      endforeach()
    endif()
  elseif(upper AND pending_context_kind MATCHES "pseudo|project")
    judge_skipped()
  endif()
  set(pending "")
endmacro()

# Reads the preprocessed <file>. For the standard headers' source it sets
# standard_files (what the listed names stand for) and implicit_files (what
# the compiler includes before the source); for an object it adds to
# problems.
function(read_preprocessed file mode)
  file(STRINGS ${file} lines REGEX "^#(include|include_next|import)? ")
  set(stack "")
  set(entered "")
  set(pending "")
  set(top_kind "")
  set(main "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^# [0-9]+ \"(.*)\"(( [1-4])*)$")
      set(name "${CMAKE_MATCH_1}")
      set(flags "${CMAKE_MATCH_2}")
      list(LENGTH stack depth)
      if(flags MATCHES "^ 1")
        # Entered from the file on top of the stack.
        list(GET stack -1 context)
        set(context_kind ${top_kind})
        if(NOT name MATCHES "^<")
          list(APPEND entered "${name}")
        endif()
        classify("${name}")
        set(entered_kind ${kind})
        if(mode STREQUAL "standard")
          if(context_kind STREQUAL "pseudo" AND kind STREQUAL "system")
            list(APPEND implicit_files "${real}")
          endif()
          if(pending AND context STREQUAL main)
            list(APPEND standard_files "${real}")
          endif()
        elseif(kind MATCHES "outside|project")
          describe("${context}" from)
          judge_read("reads ${rel} (from ${from})")
        elseif(upper AND context_kind MATCHES "pseudo|project")
          if(pending)
            set(directive "${pending}")
          else()
            set(directive "a header")
          endif()
          judge_direct("${name}" "${context}" "${directive}")
        endif()
        set(pending "")
        list(APPEND stack "${name}")
        set(top_kind ${entered_kind})
      elseif(flags MATCHES "^ 2")
        settle_pending()
        if(depth GREATER 1)
          list(POP_BACK stack)
        endif()
        list(GET stack -1 top)
        if(NOT top STREQUAL name)
          refuse("goes back to ${name} where the compiler had left ${top}: a #line names another file")
        endif()
        classify("${top}")
        set(top_kind ${kind})
      elseif(depth LESS_EQUAL 1)
        # Before and around the source itself, the compiler moves between it,
        # its built-in definitions and the command line; GCC notes the folder
        # it runs in for the debug information as "<folder>//".
        if(NOT main)
          set(main "${name}")
          classify("${name}")
          if(mode STREQUAL "object" AND kind STREQUAL "system")
            refuse("is compiled from ${real}, which lies outside the tree")
          elseif(mode STREQUAL "object")
            judge_read("is compiled from ${rel}")
          endif()
        endif()
        if(name MATCHES "//$")
          continue()
        elseif(NOT name MATCHES "^<" AND NOT name STREQUAL main)
          refuse("is renamed ${name} by a #line: an include there would not show where it stands")
        endif()
        set(stack "${name}")
        classify("${name}")
        set(top_kind ${kind})
      else()
        list(GET stack -1 top)
        if(NOT top STREQUAL name)
          describe("${top}" in)
          refuse("has a #line in ${in} naming ${name}: an include there would not show where it stands")
        endif()
      endif()
    elseif(line MATCHES "^#(include|include_next|import) ([<\"][^>\"]*[>\"])")
      set(directive "${CMAKE_MATCH_2}")
      settle_pending()
      set(pending "${directive}")
      list(GET stack -1 pending_context)
      set(pending_context_kind ${top_kind})
    endif()
  endforeach()
  settle_pending()
  set(problems "${problems}" PARENT_SCOPE)
  set(standard_files "${standard_files}" PARENT_SCOPE)
  set(implicit_files "${implicit_files}" PARENT_SCOPE)
endfunction()

file(STRINGS ${OBJECTS} objects)
set(scratch ${BINARY_DIR}/layers/${TARGET}.i)
set(standard_files "")
set(implicit_files "")
foreach(object IN LISTS objects)
  cmake_path(NORMAL_PATH object)
  string(REGEX REPLACE "^.*/CMakeFiles/[^/]+\\.dir/" "" shown "${object}")
  if(NOT DEFINED "command_${object}")
    message(FATAL_ERROR "Layer check: no compile command for ${object} in compile_commands.json")
  endif()
  # An object found good is not read again until it, its command, the list
  # of standard headers or this check changes.
  set(stamp ${BINARY_DIR}/layers/checked/${TARGET}/${shown})
  if(NOT "${object}" IS_NEWER_THAN "${stamp}"
     AND NOT "${BINARY_DIR}/compile_commands.json" IS_NEWER_THAN "${stamp}"
     AND NOT "${STANDARD_HEADERS}" IS_NEWER_THAN "${stamp}"
     AND NOT "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${stamp}")
    continue()
  endif()
  if(upper AND NOT standard_files)
    if(NOT DEFINED standard_object)
      message(FATAL_ERROR "Layer check: no compile command for ${STANDARD_HEADERS}")
    endif()
    set(base "${directory_${standard_object}}")
    preprocess("${standard_object}" ${scratch})
    read_preprocessed(${scratch} standard)
  endif()
  set(base "${directory_${object}}")
  preprocess("${object}" ${scratch})
  list(LENGTH problems before)
  read_preprocessed(${scratch} object)
  list(LENGTH problems after)
  if(after EQUAL before)
    get_filename_component(folder ${stamp} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(TOUCH ${stamp})
  else()
    file(REMOVE ${stamp})
  endif()
endforeach()
file(REMOVE ${scratch})

if(READELF AND upper)
  # Sets <out> to an object of machine code for <object>: itself, or, if it
  # was made for the link-time optimiser, one compiled again from the same
  # source and flags without that (and without debug information, which
  # changes no symbol). Kept beside the build and made again when the object is.
  function(code_object object out)
    set(${out} "${object}" PARENT_SCOPE)
    if(NOT "${command_${object}}" MATCHES "(^|;)-flto")
      return()
    endif()
    string(REGEX REPLACE "^.*/CMakeFiles/([^/]+)\\.dir/" "\\1/" name "${object}")
    set(code "${BINARY_DIR}/layers/code/${name}")
    set(${out} "${code}" PARENT_SCOPE)
    if(NOT "${object}" IS_NEWER_THAN "${code}")
      return()
    endif()
    command_again("${object}" "^-f(no-)?(fat-)?lto" command)
    get_filename_component(folder "${code}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    execute_process(COMMAND ${command} -fno-lto -g0 -w -o ${code}
                    WORKING_DIRECTORY "${directory_${object}}" RESULT_VARIABLE status
                    ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Layer check: ${object} could not be compiled again without link-time optimisation:\n${errors}")
    endif()
  endfunction()

  # Reads the symbols of <object>: defined adds what it defines, undefined
  # what it leaves for the linker.
  function(read_symbols object)
    cmake_path(NORMAL_PATH object)
    code_object("${object}" code)
    execute_process(COMMAND ${READELF} -Ws -C ${code} OUTPUT_VARIABLE table
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Layer check: readelf could not read ${object}:\n${errors}")
    endif()
    string(REPLACE "\n" ";" table "${table}")
    set(undefined "")
    set(rows 0)
    foreach(row IN LISTS table)
      if(row MATCHES "^ *[0-9]+: +[0-9a-f]+ +[0-9a-fx]+ +[A-Z_0-9]+ +([A-Z_0-9]+) +[A-Z_0-9]+( +\\[[^]]*\\])? +([A-Z]+|[0-9]+) +(.+)$")
        set(symbol "${CMAKE_MATCH_4}")
        math(EXPR rows "${rows} + 1")
        if(symbol STREQUAL "__gnu_lto_slim")
          message(FATAL_ERROR "Layer check: ${code} holds no machine code, only code for the link-time optimiser")
        elseif(CMAKE_MATCH_3 STREQUAL "UND")
          list(APPEND undefined "${symbol}")
        elseif(CMAKE_MATCH_1 MATCHES "GLOBAL|WEAK|UNIQUE")
          set("defined_${symbol}" TRUE PARENT_SCOPE)
        endif()
      endif()
    endforeach()
    # Every object names at least its source file; no row read means a table
    # this check does not understand, not an object that needs nothing.
    if(rows EQUAL 0)
      message(FATAL_ERROR "Layer check: no symbols read from ${code} with ${READELF}")
    endif()
    set(undefined "${undefined}" PARENT_SCOPE)
  endfunction()

  foreach(lower IN LISTS sees)
    if(NOT lower STREQUAL LAYER)
      string(REPLACE "/" "_" lower_target "tarnvel_${lower}")
      file(STRINGS ${BINARY_DIR}/layers/${lower_target}.objects lower_objects)
      foreach(object IN LISTS lower_objects)
        if(NOT object MATCHES "/platform/linux_[^/]*\\.o$")
          read_symbols(${object})
        endif()
      endforeach()
    endif()
  endforeach()
  foreach(object IN LISTS objects)
    read_symbols(${object})
    set("undefined_${object}" "${undefined}")
  endforeach()
  foreach(object IN LISTS objects)
    string(REGEX REPLACE "^.*/CMakeFiles/[^/]+\\.dir/(\\./)?" "" shown "${object}")
    foreach(symbol IN LISTS "undefined_${object}")
      if(DEFINED "defined_${symbol}")
        continue()
      endif()
      set(allowed FALSE)
      foreach(pattern IN LISTS runtime_symbols)
        if(symbol MATCHES "${pattern}")
          set(allowed TRUE)
          break()
        endif()
      endforeach()
      if(NOT allowed)
        refuse("needs ${symbol}, which neither its layer nor those it sees define (the concrete hosts not counted) and which is not among the runtime functions open to the layers above the platform")
      endif()
    endforeach()
  endforeach()
endif()

if(problems)
  list(REMOVE_DUPLICATES problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The layers are mixed:\n  ${text}")
endif()
