# The layering rules the build enforces, run as `cmake -DROOT=<source tree> -P CheckLayering.cmake`
# (every build runs it; a broken rule fails the build, naming each offending line):
# - product code (the widget extension, the toolkit module, both notification programs, the
#   tools) includes no third-party header: it reaches every library through platform/;
# - a platform interface (any platform header outside the backend folders) includes no
#   third-party header, so no third-party type crosses it;
# - product code reaches the drawing layer only through its public API, never platform/ui/render/;
# - platform code outside the drawing stack (platform/ui/render/) reaches it only through the
#   table of ui/Drawing.h, never its internals, so that a program may load the stack as a module;
# - the calendar and affirmation widgets do not include each other; what they share sits in the
#   extension's root folder;
# - the module's style values (NivoraUI/Style/) and the widget extension include nothing of the
#   view toolkit (platform/uikit/, the toolkit views of NivoraUI/): they draw with the declarative
#   view layer alone, so their programs start without the toolkit;
# - the layers below the view toolkit (foundation, the bundle, the store, the declarative view
#   layer) include none of its headers: the toolkit is built on them, never the other way round;
# - an internal folder of a platform library (platform/<library>/internal/, the solver's
#   platform/uikit/solver/internal/) is included only by files under the folder that holds it
#   (the library and its own tests): its code, in platform::<library>_internal, is not the
#   library's API.
# Tests and test-support headers may include the test framework and nothing else third-party.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckLayering.cmake")
endif()

set(product_dirs NivoraWidgetExtension NivoraUI PushAugmenter PushPreview tools)
# Where a platform library keeps its third-party backend; headers here are not interfaces.
# The platform libraries the view toolkit (platform/uikit) is built on.
set(below_toolkit_regex "^platform/(foundation|bundle|defaults|ui)/")
set(backend_dir_regex "^platform/(ui/render|net/curl|net/testing|net/module|net/loaded|ui/loaded|crypto)(/|$)")

# The C++ standard library, the C library and POSIX: every header a file may include with <>.
set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution expected filesystem format forward_list fstream functional
  future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
  map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
  stop_token streambuf string string_view syncstream system_error thread tuple type_traits
  typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
  assert.h ctype.h dirent.h dlfcn.h errno.h fcntl.h fnmatch.h glob.h grp.h inttypes.h libgen.h
  limits.h locale.h math.h netdb.h poll.h pthread.h pwd.h sched.h signal.h spawn.h stdarg.h
  stddef.h stdint.h stdio.h stdlib.h string.h strings.h termios.h time.h unistd.h utime.h
  wchar.h)
set(system_header_regex "^(sys|netinet|arpa)/[a-z_]+\\.h$")
set(test_framework_regex "^(gtest|gmock)/")

function(relative_sources out)
  set(files "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(is_test_file file out)
  get_filename_component(name ${file} NAME)
  if(name MATCHES "_test\\.cpp$" OR name MATCHES "^Test[A-Za-z]*\\.h$" OR file MATCHES "/testing/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(violations "")

# Every internal folder under platform/, each belonging to the folder that holds it.
file(GLOB_RECURSE internal_dirs LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/platform/*)
list(FILTER internal_dirs INCLUDE REGEX "/internal$")

# Checks each `#include <...>` of `file`; `where` names the rule in the message.
function(check_angle_includes file where)
  is_test_file(${file} test)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*$" "\\1" header "${line}")
    if(header IN_LIST standard_headers OR header MATCHES "${system_header_regex}")
      continue()
    endif()
    if(test AND header MATCHES "${test_framework_regex}")
      continue()
    endif()
    string(APPEND violations "${file}: ${where} includes the third-party header <${header}>\n")
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

# Reports each `#include "..."` of `file` whose header matches `header_regex` as
# "<file>: <what> "<header>"<why>".
function(check_quoted_includes file header_regex what why)
  file(STRINGS ${ROOT}/${file} quoted REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS quoted)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(header MATCHES "${header_regex}")
      string(APPEND violations "${file}: ${what} \"${header}\"${why}\n")
    endif()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

# Reports each include by `file` of an internal folder that does not hold it.
function(check_internal_includes file)
  set(foreign "")
  foreach(dir IN LISTS internal_dirs)
    get_filename_component(owner ${dir} DIRECTORY)
    if(NOT file MATCHES "^${owner}/")
      list(APPEND foreign ${dir})
    endif()
  endforeach()
  if(foreign)
    list(JOIN foreign "|" alternatives)
    check_quoted_includes(${file} "^(${alternatives})/"
      "code outside a library includes its internal header" " (use the library's public headers)")
  endif()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

relative_sources(product_files ${product_dirs})
foreach(file IN LISTS product_files)
  check_angle_includes(${file} "product code")
  file(STRINGS ${ROOT}/${file} quoted REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS quoted)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(header MATCHES "^platform/ui/render/")
      set(violations "${violations}${file}: product code includes the drawing layer's internals \"${header}\" (use the view layer's public API)\n")
    endif()
    if(file MATCHES "^(NivoraUI/Style|NivoraWidgetExtension)/" AND (header MATCHES "^platform/uikit/" OR
       (header MATCHES "^NivoraUI/" AND NOT header MATCHES "^NivoraUI/Style/")))
      set(violations "${violations}${file}: code without the view toolkit includes \"${header}\" (the widget extension and NivoraUI/Style/ use the declarative view layer and the style values alone)\n")
    endif()
    if(file MATCHES "^NivoraWidgetExtension/Calendar/" AND header MATCHES "^NivoraWidgetExtension/Affirmations/")
      set(violations "${violations}${file}: the calendar widget includes the affirmation widget's \"${header}\" (shared types belong in NivoraWidgetExtension/)\n")
    endif()
    if(file MATCHES "^NivoraWidgetExtension/Affirmations/" AND header MATCHES "^NivoraWidgetExtension/Calendar/")
      set(violations "${violations}${file}: the affirmation widget includes the calendar widget's \"${header}\" (shared types belong in NivoraWidgetExtension/)\n")
    endif()
  endforeach()
endforeach()

relative_sources(other_files fuzz bench)
foreach(file IN LISTS product_files other_files)
  check_internal_includes(${file})
endforeach()

relative_sources(platform_files platform)
foreach(file IN LISTS platform_files)
  check_internal_includes(${file})
  if(file MATCHES "${below_toolkit_regex}")
    check_quoted_includes(${file} "^platform/uikit/" "a layer below the view toolkit includes its header" "")
  endif()
  is_test_file(${file} test)
  if(NOT test AND NOT file MATCHES "^platform/ui/render/")
    check_quoted_includes(${file} "^platform/ui/render/"
      "platform code outside the drawing stack includes its internals"
      " (use the table of platform/ui/Drawing.h)")
  endif()
  if(NOT file MATCHES "\\.h$" OR file MATCHES "${backend_dir_regex}")
    continue()
  endif()
  check_angle_includes(${file} "the platform interface")
endforeach()

if(violations)
  # One unwrapped line per offence, then the failure.
  string(REGEX REPLACE "\n$" "" violations "${violations}")
  string(REPLACE "\n" ";" lines "${violations}")
  list(LENGTH lines count)
  foreach(line IN LISTS lines)
    message(NOTICE "${line}")
  endforeach()
  message(FATAL_ERROR "layering broken: ${count} offending includes (listed above)")
endif()
