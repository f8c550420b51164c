# nivora_library(NAME DIR [DEPS ...]): a static library of every .cpp in DIR (not recursive,
# *_test.cpp and main.cpp excluded) and, when tests are on, one GoogleTest binary NAME_test
# of the *_test.cpp files beside it.
function(nivora_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;TEST_DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(NIVORA_TESTS AND tests)
    add_executable(${name}_test ${tests})
    target_link_libraries(${name}_test PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    add_dependencies(${name}_test nivora_resources)
    gtest_discover_tests(${name}_test
      PROPERTIES ENVIRONMENT "NIVORA_RESOURCES=${NIVORA_RESOURCES_DIR};TZ=UTC;LANG=C.UTF-8"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
