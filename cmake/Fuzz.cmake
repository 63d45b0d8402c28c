# LUSTRIN_FUZZ: the libFuzzer targets of fuzz/. They need clang: every library of the build is
# compiled with the fuzzer's coverage instrumentation and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the targets link libFuzzer's main. The normal build leaves the
# fuzz sources alone.
option(LUSTRIN_FUZZ "Build the libFuzzer targets in fuzz/ (clang; sanitizers on)" OFF)
if(LUSTRIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LUSTRIN_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  set(LUSTRIN_SANITIZE ON CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
