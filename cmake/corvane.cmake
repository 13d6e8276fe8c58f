# corvane_module(NAME DIR [DEPS libs...] [LABELS labels...])
#
# Makes the static library NAME from every *.cpp under DIR (recursively) that
# is not a *_test.cpp, and, when DIR holds *_test.cpp files, the test program
# NAME_test whose GoogleTest cases ctest runs one by one. A folder without
# sources becomes an interface library, so higher layers can name it already.
# LABELS tag the tests (the sanitizer run leaves out "integration").
function(corvane_module name dir)
  cmake_parse_arguments(M "" "" "DEPS;LABELS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(srcs "")
  set(tests "")
  foreach(f ${all})
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    else()
      list(APPEND srcs ${f})
    endif()
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  # The sanitizer build runs everything but the integration suites, so it
  # does not build them either.
  if(tests AND CORVANE_SANITIZE AND "integration" IN_LIST M_LABELS)
    set(tests "")
  endif()
  if(tests)
    add_executable(${name}_test ${tests})
    set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name}_test PRIVATE ${name} corvane_testing ${M_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_test PRIVATE
      CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      CORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(NOT M_LABELS)
      set(M_LABELS unit)
    endif()
    gtest_discover_tests(${name}_test
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${M_LABELS}" TIMEOUT 600)
  endif()
endfunction()
