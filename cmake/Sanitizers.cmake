# Sanitizer and fuzzing builds. Each lives in a build folder of its own:
#   -DSNS_SANITIZE=address,undefined   the whole suite under ASan + UBSan
#   -DSNS_SANITIZE=thread              the whole suite under TSan
#   -DSNS_FUZZ=ON                      the libFuzzer targets in fuzz/ (clang)
# Every report stops the program, so a test that triggers one fails.
set(SNS_SANITIZE "" CACHE STRING "Sanitizers the whole build is instrumented with (e.g. address,undefined or thread)")
option(SNS_FUZZ "Build the libFuzzer targets in fuzz/ and run each briefly as a test (clang only)" OFF)
set(SNS_FUZZ_SECONDS "15" CACHE STRING "Seconds each fuzz target runs as a test")

if(SNS_SANITIZE)
  # Line tables alone: a report names file and line, at a fraction of the
  # cost of full debug information.
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=${SNS_SANITIZE};-fno-sanitize-recover=all;-fno-omit-frame-pointer;-gline-tables-only>")
  add_link_options(-fsanitize=${SNS_SANITIZE})
endif()

if(SNS_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SNS_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++-16)")
endif()

# Coverage for the libraries the fuzz targets reach, and nothing else: the
# tests and their helpers need none. libFuzzer's main is linked into the fuzz
# targets alone.
function(sns_fuzz_coverage)
  if(SNS_FUZZ)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=fuzzer-no-link>")
    endforeach()
  endif()
endfunction()
