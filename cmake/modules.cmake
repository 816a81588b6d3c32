# Module boundaries that the build enforces.
#
# Sources include their neighbours as "othello/board.h", "wthor/layout.h", ... . Each module's
# include root is a directory of its own in the build tree that holds one link, named like the
# module, to its source folder; a target sees only its own root and the roots of the modules it
# links, so an include of a module it does not link fails to compile. The source folder is
# src/<module>, or the third argument (the test support library in tests/support).
function(wthorize_module_root target module)
  set(source ${PROJECT_SOURCE_DIR}/src/${module})
  if(ARGC GREATER 2)
    set(source ${ARGV2})
  endif()
  set(root ${PROJECT_BINARY_DIR}/module-roots/${module})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${module})
    file(CREATE_LINK ${source} ${root}/${module} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
