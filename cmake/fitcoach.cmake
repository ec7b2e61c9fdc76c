# Libraries of the project and the layers they sit in.
#
# fc_library(NAME DIR [DEPS ...])
#   One static library NAME from the .cpp/.c files directly in DIR (a folder without sources yet
#   becomes an interface library). DEPS are what the library builds on:
#   - project libraries (sdk_os, foundation, render, ...): every library whose header it includes
#     or whose function it calls, linked PUBLIC, so whoever links NAME links them too. Listing a
#     library once is enough for everything above it;
#   - external packages (names with "::", e.g. PkgConfig::SDL2), linked likewise.
#   Example: fc_library(render_scene ${CMAKE_CURRENT_SOURCE_DIR}/scene render_display foundation)
#
# fc_library(NAME FOLDERS DIR... [DEPS DEPS...])
#   One static library NAME from the sources of several folders (relative to the calling folder),
#   for parts that call one another both ways and so cannot link as one library per folder (the
#   menu engine). Each folder counts as NAME for includes and layers; DEPS as above.
#   Example: fc_library(menu_engine FOLDERS core document DEPS foundation render)
#
# The lists are checked:
#   - at link time: every static library is linked on its own with only what it lists
#     (NAME_linkcheck, part of every build), so a call into a library it does not list fails to
#     link;
#   - by the test "layers_check": a library lists only libraries of its own layer or below
#     (FC_LAYERS), and includes headers only of itself and of what it lists.
#
# Layers, lowest first; a folder's layer is that of its longest listed path (menus/front is above
# workout, the rest of menus below it). A lower layer never
# names a higher one: a service a lower layer needs from above is a function pointer or hook that
# the higher layer sets at run time (e.g. MEMSys_SetHeapSource, STRM_NgcDVD::ms_oConsole).
set(FC_LAYERS
  "sdk"
  "foundation"
  "platform"
  "render sound animation vision"
  "menu_engine menus"
  "workout"
  "menus/front menus/actions"
  "progress"
  "app"
  "tools tests bench")

set_property(GLOBAL PROPERTY FC_LIBRARIES "")

# Sources of a library or program compile FC_UNITY_BATCH at a time as one unit (a unity build, in
# every build, so that all compile the same way): the headers they share are parsed once per unit
# instead of once per source; 1 compiles every source on its own. A source keeps its local names
# (anonymous namespace, statics) distinct from those of the other sources of its unit, or in a
# namespace named after its file, and undefines its macros at its end; a local name that repeats
# one of an enclosing namespace would hide it without an error. The sources are kept so for
# units of 8 (another size may join sources whose names clash). The test programs have their own
# batch size (tests/).
set(FC_UNITY_BATCH 8 CACHE STRING "Sources of a library or program compiled together as one unit (1: one at a time)")

function(fc_unity_build target)
  if(NOT FC_UNITY_BATCH EQUAL 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${FC_UNITY_BATCH})
    # GCC takes the sources a unit includes for headers and warns of a type of a source whose
    # member's type is in that source's anonymous namespace: nothing another source can see.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

function(fc_library name dir)
  if(dir STREQUAL "FOLDERS")
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPS")
    set(dirs ${arg_UNPARSED_ARGUMENTS})
    set(deps ${arg_DEPS})
  else()
    set(dirs ${dir})
    set(deps ${ARGN})
  endif()
  set(project_deps "")
  set(external "")
  foreach(dep ${deps})
    if(dep MATCHES "::")
      list(APPEND external ${dep})
    else()
      list(APPEND project_deps ${dep})
    endif()
  endforeach()
  set(srcs "")
  set(rels "")
  foreach(dir ${dirs})
    get_filename_component(dir "${dir}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND srcs ${dir_srcs})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    list(APPEND rels ${rel})
    set_property(GLOBAL PROPERTY FC_LIBRARY_IN_${rel} ${name})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    fc_unity_build(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${project_deps} ${external})
    fc_link_check(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${project_deps} ${external})
  endif()
  set_property(GLOBAL APPEND PROPERTY FC_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY FC_DIR_OF_${name} ${rels})
  set_property(GLOBAL PROPERTY FC_DEPS_OF_${name} ${project_deps})
endfunction()

# NAME_linkcheck: a program made of every object of NAME and nothing but what NAME lists.
function(fc_link_check name)
  add_executable(${name}_linkcheck ${PROJECT_SOURCE_DIR}/cmake/linkcheck_main.cpp)
  target_link_libraries(${name}_linkcheck PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  set_target_properties(${name}_linkcheck PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/linkcheck)
  # Only its link matters: it is never run or debugged.
  target_link_options(${name}_linkcheck PRIVATE -s)
endfunction()

# fc_link_included(TARGET SOURCE...): links TARGET with the project library of every folder the
# sources include headers from (and what those list). Headers under tests/ are followed into.
function(fc_link_included target)
  set(seen "")
  set(queue ${ARGN})
  set(libs "")
  while(queue)
    list(POP_FRONT queue file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    file(STRINGS ${file} lines REGEX "^#include \"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" inc "${line}")
      get_property(lib GLOBAL PROPERTY FC_LIBRARY_OF_HEADER_${inc})
      if(NOT lib)
        get_filename_component(incdir ${inc} DIRECTORY)
        get_property(lib GLOBAL PROPERTY FC_LIBRARY_IN_${incdir})
      endif()
      if(lib)
        list(APPEND libs ${lib})
      endif()
      if(inc MATCHES "^tests/" AND EXISTS ${PROJECT_SOURCE_DIR}/${inc})
        list(APPEND queue ${PROJECT_SOURCE_DIR}/${inc})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES libs)
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# Programs link what their sources include (fc_link_included) and the lists do the rest; no
# program needs the libraries as one link group, since no two libraries list each other.
#
# fc_game_executable(TARGET): the game's operator new and delete go into every program as objects,
# so that they win over any runtime's own (the sanitizers' included).
# In the sanitizer build they also map, at their start, the memory the leak checker reads at their
# exit (cmake/sanitizer_prefault.cpp).
if(FC_SANITIZE)
  add_library(fc_sanitizer_prefault OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer_prefault.cpp)
endif()
function(fc_game_executable target)
  target_link_libraries(${target} PRIVATE fc_newdelete)
  if(FC_SANITIZE)
    target_link_libraries(${target} PRIVATE fc_sanitizer_prefault)
  endif()
endfunction()

# The list of libraries, folders (comma-separated) and DEPS that the test "layers_check" reads.
function(fc_write_layer_manifest file)
  get_property(libs GLOBAL PROPERTY FC_LIBRARIES)
  set(text "")
  foreach(lib ${libs})
    get_property(dir GLOBAL PROPERTY FC_DIR_OF_${lib})
    get_property(deps GLOBAL PROPERTY FC_DEPS_OF_${lib})
    string(REPLACE ";" "," dir "${dir}")
    string(REPLACE ";" "," deps "${deps}")
    string(APPEND text "${lib}|${dir}|${deps}\n")
  endforeach()
  string(REPLACE ";" "," layers "${FC_LAYERS}")
  file(GENERATE OUTPUT ${file} CONTENT "layers|${layers}\n${text}")
endfunction()
