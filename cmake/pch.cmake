# Precompiled headers: GoogleTest, nlohmann/json and the common standard headers are
# each over 100,000 lines once preprocessed; parsing them once per target instead of
# once per file is most of what a build costs. QM_PCH=OFF checks that every file still
# names what it includes.
option(QM_PCH "Precompile the heavy common headers" ON)

set(QM_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstring> <expected>
  <filesystem> <functional> <memory> <mutex> <optional> <span> <string> <string_view>
  <system_error> <thread> <utility> <vector>)

# qm_pch(target [JSON] [TESTS]): JSON adds nlohmann/json, TESTS adds GoogleTest too.
# Only for test and benchmark programs: g++ 12 loses the system-header mark of code it
# inlines from a precompiled header, so libstdc++'s false array-bounds and stringop
# warnings would fail -Werror. Those warnings are off in these programs only; the
# libraries they test are compiled without the header and keep every warning.
function(qm_pch target)
  if(NOT QM_PCH)
    return()
  endif()
  cmake_parse_arguments(P "JSON;TESTS" "" "" ${ARGN})
  set(headers ${QM_PCH_STD})
  if(P_JSON OR P_TESTS)
    list(APPEND headers <nlohmann/json.hpp>)
  endif()
  if(P_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
      -Wno-restrict)
  endif()
endfunction()
