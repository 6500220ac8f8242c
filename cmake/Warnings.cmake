# Project-wide warning set. The build is kept warning-free: warnings are errors
# unless VECU_WERROR is switched off for local experiments.
option(VECU_WERROR "Treat warnings as errors" ON)

add_library(vecu_warnings INTERFACE)
target_compile_options(vecu_warnings INTERFACE
  -Wall -Wextra -Wformat=2 -Wundef -Wvla
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>
  $<$<BOOL:${VECU_WERROR}>:-Werror>)

# The executable and everything linked into it is position dependent, so that
# every static variable lives below 2 GiB and the 32-bit addresses exchanged
# with tools are real addresses. Only the virtual-machine library is PIC.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
add_compile_options(
  $<$<NOT:$<OR:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>,$<BOOL:$<TARGET_PROPERTY:POSITION_INDEPENDENT_CODE>>>>:-fno-pie>)
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
