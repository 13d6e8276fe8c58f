# The libFuzzer build (off by default): -DCORVANE_FUZZ=ON with clang builds
# every library with AddressSanitizer and libFuzzer's coverage
# instrumentation, and tests/fuzz adds the goi_fuzz target (scripts/fuzz.sh).
# Ordinary and sanitizer builds are unchanged.
option(CORVANE_FUZZ "Build the goi_fuzz libFuzzer target (clang, AddressSanitizer)" OFF)
if(CORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CORVANE_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # clang warns about things GCC does not; the fuzz build is not where the
  # tree's warnings are judged.
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g -Wno-error)
  add_link_options(-fsanitize=address)
endif()
