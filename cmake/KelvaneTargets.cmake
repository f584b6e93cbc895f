# Helpers shared by every folder: one library per folder, GoogleTest executables registered with CTest,
# libFuzzer targets and Google Benchmark executables.

# kelvane_library(name SOURCES ... [PUBLIC_DEPS ...] [DEPS ...]): library kelvane_<name>, include root is
# src/. PUBLIC_DEPS are the libraries whose headers the library's own headers include, so its users see them
# too; DEPS are used by its sources only and stay out of its users' include path. cmake/CheckLayers.cmake
# checks that no source includes a library it may not see.
function(kelvane_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_DEPS;DEPS" ${ARGN})
  add_library(kelvane_${name} STATIC ${L_SOURCES})
  kelvane_qpdf_sources_as_cxx17(${L_SOURCES})
  target_include_directories(kelvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kelvane_${name} PUBLIC ${L_PUBLIC_DEPS} PRIVATE ${L_DEPS})
endfunction()

# clang 14 with libstdc++ 12 cannot compile qpdf's JSON.hh as C++20 (std::vector of the class being
# declared, which libstdc++ 12 checks for completeness only in C++20 mode). The few sources that include
# qpdf's headers are valid C++17, so under clang (the sanitizer build) they alone are compiled as C++17;
# the flag comes after the target's -std=c++20 and wins. GCC compiles them as C++20 like the rest.
function(kelvane_qpdf_sources_as_cxx17)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  foreach(source IN LISTS ARGN)
    if(source MATCHES "\\.cpp$")
      file(STRINGS ${source} qpdf_includes REGEX "^#include <qpdf/")
      if(qpdf_includes)
        set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -std=c++17)
      endif()
    endif()
  endforeach()
endfunction()

# kelvane_use_systemd(target): links libsystemd (journal, service notifications) where it is found and
# defines KELVANE_HAVE_SYSTEMD for the target's sources; elsewhere they do without it.
function(kelvane_use_systemd target)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SYSTEMD IMPORTED_TARGET libsystemd)
  if(SYSTEMD_FOUND)
    target_link_libraries(${target} PRIVATE PkgConfig::SYSTEMD)
    target_compile_definitions(${target} PRIVATE KELVANE_HAVE_SYSTEMD)
  endif()
endfunction()

# kelvane_test(name SOURCES ... LIBS ... [LABELS ...] [RESOURCE_LOCK ...]): a GoogleTest executable whose
# cases CTest runs one by one. Tests run with the source folder's tests/data as KELVANE_TEST_DATA.
# Every test links kelvane_test_base, which keeps it away from an installation's shared files.
function(kelvane_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kelvane_test_base GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE KELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# kelvane_fuzzer(name SOURCE file LIBS ...): a libFuzzer target (only in the KELVANE_FUZZ build).
# scripts/test runs every executable named fuzz_* and feeds it fuzz/<lib>/corpus/<name>.
function(kelvane_fuzzer name)
  cmake_parse_arguments(F "" "SOURCE" "LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCE})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# kelvane_benchmark(name SOURCES ... LIBS ...): a Google Benchmark executable, never run by the tests.
function(kelvane_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_compile_definitions(bench_${name} PRIVATE KELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
