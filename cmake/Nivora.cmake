# nivora_library(NAME [DIR dir] [DIRS dir...] [DEPS ...]): a static library of every .cpp in the
# folders (not recursive, *_test.cpp and main.cpp excluded; default: the current folder) and, when
# tests are on, one GoogleTest binary NAME_test of the *_test.cpp files beside them.
#
# Release builds optimise for size, as extensions are built for the phone: their memory budget is
# tight and most of their code runs once a request, so fewer code pages matter more than speed.
# The libraries that walk stored data (JSON, dates, the store, the records) are optimised for
# speed; measured with make bench, this mix keeps both a timeline's instructions and its peak
# memory within their aims, which neither -O2 nor -Os alone does.
set(NIVORA_SPEED_LIBRARIES platform_foundation platform_defaults NivoraWidgetExtensionCore)
add_compile_options($<$<CONFIG:Release>:-Os>)
function(nivora_library name)
  cmake_parse_arguments(ARG "" "DIR" "DIRS;DEPS;TEST_DEPS" ${ARGN})
  set(dirs ${ARG_DIR} ${ARG_DIRS})
  if(NOT dirs)
    set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources "")
  set(tests "")
  foreach(dir IN LISTS dirs)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB dir_tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    list(APPEND sources ${dir_sources})
    list(APPEND tests ${dir_tests})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    if(name IN_LIST NIVORA_SPEED_LIBRARIES)
      target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O2>)
    endif()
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
      PROPERTIES TIMEOUT 120 ENVIRONMENT "NIVORA_RESOURCES=${NIVORA_RESOURCES_DIR};NIVORA_APP_GROUPS_DIR=${CMAKE_BINARY_DIR}/no-app-groups;TZ=UTC;LANG=C.UTF-8"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
