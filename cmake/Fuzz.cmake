# The fuzz configuration (ORVANE_FUZZ): clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Only the core library and the fuzz targets are built; every
# object is instrumented for coverage, and any sanitizer finding ends the run as a crash.
if(ORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVANE_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
