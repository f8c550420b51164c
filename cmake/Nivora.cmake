# nivora_library(NAME [DIR dir] [DIRS dir...] [DEPS ...] [BACKENDS ...] [TEST_DEPS ...]): a static
# library of every .cpp in the folders (not recursive, *_test.cpp and main.cpp excluded; default:
# the current folder) and, when tests are on, one GoogleTest binary NAME_test of the *_test.cpp
# files beside them.
# - DEPS: our own libraries, linked PUBLIC.
# - BACKENDS: third-party libraries, linked PRIVATE, so their headers and types stay inside the
#   library. Only platform/ libraries have backends; product code reaches every library through
#   platform/ (the layering check, cmake/CheckLayering.cmake, holds its includes to that too).
#
# Release builds optimise for size, as extensions are built for the phone: their memory budget is
# tight and most of their code runs once a request, so fewer code pages matter more than speed.
# The libraries that walk stored data (JSON, dates, the store, the records) are optimised for
# speed; measured with make bench, this mix keeps both a timeline's instructions and its peak
# memory within their aims, which neither -O2 nor -Os alone does.
set(NIVORA_SPEED_LIBRARIES platform_foundation platform_defaults NivoraWidgetRecords
    NivoraWidgetExtensionCore)
add_compile_options($<$<CONFIG:Release>:-Os>)
# The extensions' release binaries and modules put the code their requests run side by side, in
# the order of cmake/hot-functions.txt (scripts/order-functions writes it from callgrind profiles of
# the common requests). The kernel maps a binary's file 64 KB around each page it first touches, so
# code spread over the whole file costs resident memory and page faults however little of it runs.
# Each function gets a section of its own, which lld places in the listed order (names the file
# lacks keep their place after the listed ones; names no longer in the code are passed over).
# Without lld the usual layout stands.
set(NIVORA_HOT_FUNCTIONS ${CMAKE_SOURCE_DIR}/cmake/hot-functions.txt)
find_program(NIVORA_LLD NAMES ld.lld)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NIVORA_LLD AND NOT NIVORA_FUZZ)
  add_compile_options(-ffunction-sections)
  set(NIVORA_HOT_LAYOUT ON)
endif()
# nivora_hot_layout(TARGET): links TARGET with the listed functions first (release builds).
function(nivora_hot_layout target)
  if(NIVORA_HOT_LAYOUT)
    target_link_options(${target} PRIVATE -fuse-ld=lld
      -Wl,--symbol-ordering-file=${NIVORA_HOT_FUNCTIONS} -Wl,--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${NIVORA_HOT_FUNCTIONS})
  endif()
endfunction()

# The libraries whose tests start threads or processes: their tests carry the label `threads`, and
# `make tsan` builds them (target nivora_threaded_tests) under ThreadSanitizer and runs them.
set(NIVORA_THREADED_LIBRARIES platform_foundation platform_defaults platform_net platform_net_server
    platform_notifications platform_notifications_content PushAugmenterCore PushPreviewCore)
add_custom_target(nivora_threaded_tests)
function(nivora_library name)
  cmake_parse_arguments(ARG "" "DIR" "DIRS;DEPS;BACKENDS;TEST_DEPS" ${ARGN})
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "::")
      message(FATAL_ERROR "${name}: ${dep} is a third-party library; link it as a BACKEND of a platform library")
    endif()
  endforeach()
  if(ARG_BACKENDS AND NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "^${CMAKE_SOURCE_DIR}/platform(/|$)")
    message(FATAL_ERROR "${name}: only platform/ libraries link third-party libraries (${ARG_BACKENDS}); reach them through platform/")
  endif()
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
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_BACKENDS})
  else()
    if(ARG_BACKENDS)
      message(FATAL_ERROR "${name}: a library without sources has no backends")
    endif()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(NIVORA_TESTS AND tests)
    add_executable(${name}_test ${tests})
    # A library's own tests may look at its backends (damage a database, read a drawn surface).
    target_link_libraries(${name}_test PRIVATE ${name} ${ARG_BACKENDS} ${ARG_TEST_DEPS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    add_dependencies(${name}_test nivora_resources)
    set(labels unit)
    if(name IN_LIST NIVORA_THREADED_LIBRARIES)
      set(labels threads)
      add_dependencies(nivora_threaded_tests ${name}_test)
    endif()
    gtest_discover_tests(${name}_test
      PROPERTIES TIMEOUT 120 LABELS ${labels}
                 ENVIRONMENT "NIVORA_RESOURCES=${NIVORA_RESOURCES_DIR};NIVORA_APP_GROUPS_DIR=${CMAKE_BINARY_DIR}/no-app-groups;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache;TZ=UTC;LANG=C.UTF-8"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
