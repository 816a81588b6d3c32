# Module boundaries that the build enforces.
#
# Sources include their neighbours as "othello/board.h", "wthor/layout.h", ... . The libraries
# are in src/lib/<module>, the programs in src/tools/<program>. Each library has two include
# roots in the build tree: its public root holds links, named like the module, to the headers
# that other modules may include (all of them when the library names none), and its full root
# a link to the whole folder. The library itself compiles with both; a target that links it sees
# the public root only, so an include of a private header, or of a module it does not link,
# fails to compile. Tests, fuzz targets and benchmarks look inside through <target>_internals,
# which adds the full root.
#
#   wthorize_module_root(TARGET MODULE [SOURCE] [PUBLIC header...])
#
# SOURCE is the folder when it is not src/lib/MODULE (the test support libraries).
function(wthorize_module_root target module)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PUBLIC")
  set(source ${PROJECT_SOURCE_DIR}/src/lib/${module})
  if(arg_UNPARSED_ARGUMENTS)
    list(GET arg_UNPARSED_ARGUMENTS 0 source)
  endif()
  set(full ${PROJECT_BINARY_DIR}/module-roots/full/${module})
  file(MAKE_DIRECTORY ${full})
  if(NOT EXISTS ${full}/${module})
    file(CREATE_LINK ${source} ${full}/${module} SYMBOLIC)
  endif()
  set(public ${full})
  if(arg_PUBLIC)
    set(public ${PROJECT_BINARY_DIR}/module-roots/public/${target})
    file(REMOVE_RECURSE ${public})
    file(MAKE_DIRECTORY ${public}/${module})
    foreach(header ${arg_PUBLIC})
      file(CREATE_LINK ${source}/${header} ${public}/${module}/${header} SYMBOLIC)
    endforeach()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${public})
    return()
  endif()
  target_include_directories(${target} PUBLIC ${public})
  if(arg_PUBLIC)
    target_include_directories(${target} PRIVATE ${full})
  endif()
  add_library(${target}_internals INTERFACE)
  target_link_libraries(${target}_internals INTERFACE ${target})
  target_include_directories(${target}_internals INTERFACE ${full})
endfunction()

# An INTERFACE target whose include root holds exactly the headers named (as "io/ascii.h", ...,
# each in src/lib): the narrow view of a program that uses a few headers of other modules.
function(wthorize_view target)
  add_library(${target} INTERFACE)
  set(root ${PROJECT_BINARY_DIR}/module-roots/public/${target})
  file(REMOVE_RECURSE ${root})
  foreach(header ${ARGN})
    get_filename_component(directory ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${directory})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/lib/${header} ${root}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} INTERFACE ${root})
endfunction()
