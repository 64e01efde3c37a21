# Checks that includes run downhill: each folder of src/ includes only the
# folders listed for it below (its own among them), and src/vt, the pure
# terminal language, nothing of the system's but the C++ standard library
# (a POSIX header there is a system call on its way in). Run at every build;
# a fault stops it, naming the file and the include.
#
#   cmake -DSOURCE_DIR=<repo>/src -P check_includes.cmake

# A folder and the folders it may include, the ground floor (shell) last.
set(layers
  "app:app,door,log,printer,terminal,vt,signup,forms,info,input,shell"
  "log:log,door,printer,terminal,vt,shell"
  "door:door,terminal,vt,shell"
  "printer:printer,terminal,vt,shell"
  "terminal:terminal,vt,shell"
  "vt:vt,shell"
  "signup:signup,forms,info,input,shell"
  "forms:forms,shell"
  "info:info,input,shell"
  "input:input,shell"
  "shell:shell")
set(standard_only vt)
set(standard_headers
  algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits clocale cmath compare complex concepts cstdarg cstddef cstdint cstdio cstdlib cstring
  ctime cuchar cwchar cwctype deque exception execution expected filesystem format forward_list
  functional initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map
  memory memory_resource new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator set source_location span sstream stack stdexcept streambuf string
  string_view system_error tuple type_traits typeindex typeinfo unordered_map unordered_set
  utility valarray variant vector version)

set(faults "")
foreach(layer IN LISTS layers)
  string(REPLACE ":" ";" parts "${layer}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "\"([a-z0-9_]+)/[^\"]+\"")
        list(FIND allowed "${CMAKE_MATCH_1}" found)
        if(found EQUAL -1)
          string(APPEND faults "\n  ${source}: ${line} (${folder}/ sits below ${CMAKE_MATCH_1}/)")
        endif()
      elseif(line MATCHES "<([^>]+)>")
        list(FIND standard_only "${folder}" pure)
        list(FIND standard_headers "${CMAKE_MATCH_1}" found)
        if(NOT pure EQUAL -1 AND found EQUAL -1)
          string(APPEND faults "\n  ${source}: <${CMAKE_MATCH_1}> (${folder}/ makes no system call)")
        endif()
      else()
        string(APPEND faults "\n  ${source}: ${line} (name the folder: \"folder/file.h\")")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes that do not run downhill:${faults}")
endif()
