# The fuzz build (QM_BUILD_FUZZ): clang, every library instrumented for libFuzzer's
# coverage and built with AddressSanitizer and UndefinedBehaviorSanitizer, so a fault
# anywhere below a target stops it.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QM_BUILD_FUZZ needs clang (cmake --preset asan)")
endif()
add_compile_options(
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g
  # libstdc++ 12 offers std::expected only when __cpp_concepts says C++20 concepts are
  # complete. Clang 16 implements what it needs (conditionally trivial special members)
  # but still reports the older value.
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-U__cpp_concepts -D__cpp_concepts=202002L>")
add_link_options(-fsanitize=address,undefined)
