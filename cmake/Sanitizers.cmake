# VECU_SANITIZE=ON builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (the "asan" preset).
option(VECU_SANITIZE "Build with ASan and UBSan" OFF)
if(VECU_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The ECU process and the virtual-machine library carry their own copy of the
# C++ runtime: loading and relocating the shared one took about a fifth of
# the process's start-up. The library's export list hides its copy; the two
# meet only through the library's C interface. The sanitizer build keeps the
# shared runtime.
function(vecu_own_cxx_runtime target)
  if(NOT VECU_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
