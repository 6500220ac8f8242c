# Every basic-software, runtime and driver module is its own static library,
# built from its own sources. The ECU process links all of them (see the
# top-level CMakeLists.txt); tests and benches link the ones they exercise
# and put recording doubles (tests/support) in place of the neighbours.

# vecu_module(<name> SOURCES <sources> [DEPS <libraries>] [INCLUDES <dirs>])
# Defines the library <name> and records it among the modules the process
# links.
function(vecu_module NAME)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;INCLUDES" ${ARGN})
  add_library(${NAME} STATIC ${M_SOURCES})
  target_link_libraries(${NAME} PUBLIC vecu_platform ${M_DEPS})
  if(M_INCLUDES)
    target_include_directories(${NAME} PUBLIC ${M_INCLUDES})
  endif()
  set_property(GLOBAL APPEND PROPERTY VECU_MODULES ${NAME})
endfunction()

# vecu_headers_of(<out-var> <targets...>): the include folders of the given
# modules, for code that needs only their headers (the process links every
# module; tests link the fakes or spies they choose).
function(vecu_headers_of OUT)
  set(dirs)
  foreach(t ${ARGN})
    list(APPEND dirs $<TARGET_PROPERTY:${t},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  set(${OUT} ${dirs} PARENT_SCOPE)
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt. Such
# folders are leaves: they do not add folders of their own.
function(vecu_add_leaf_dirs)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()
