# Spy variants of the module stubs, for tests of the code that calls them.
include_guard(GLOBAL)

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

# vecu_stub_spy(<module> <stub sources...>): builds <module>_spy from the
# stub sources with VECU_STUB_SPY defined, so that every stubbed call is
# recorded (vecu_Stub.h). The spy links nothing of the module's neighbours.
function(vecu_stub_spy NAME)
  add_library(${NAME}_spy STATIC EXCLUDE_FROM_ALL ${ARGN})
  target_compile_definitions(${NAME}_spy PRIVATE VECU_STUB_SPY)
  target_include_directories(${NAME}_spy PRIVATE
    $<TARGET_PROPERTY:${NAME},INCLUDE_DIRECTORIES>)
  target_include_directories(${NAME}_spy PUBLIC
    $<TARGET_PROPERTY:${NAME},INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${NAME}_spy PUBLIC vecu_platform vecu_stub_spy)
endfunction()
