# Checks that includes run downhill: each folder of src/ includes only the
# folders listed for it below (its own among them), and src/vt, the pure
# terminal language, nothing of the system's but the C++ standard library
# (a POSIX header there is a system call on its way in). A project header is
# checked in either form, "folder/file.h" or <folder/file.h>; a folder of
# src/ that the table does not list stops the build too, so that a new one
# gets its place in it (and in doc/architecture.md's drawing, which says
# the same). Run at every build; a fault stops it, naming the file and the
# include.
#
#   cmake -DSOURCE_DIR=<repo>/src -P check_includes.cmake

# A folder and the folders it may include, the ground floor (shell) last.
# "main" is the files of src/ itself.
set(layers
  "main:app"
  "app:app,door,log,printer,terminal,vt,signup,forms,info,input,shell"
  "log:log,printer,shell"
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
set(listed "")
foreach(layer IN LISTS layers)
  string(REPLACE ":" ";" parts "${layer}")
  list(GET parts 0 folder)
  list(APPEND listed "${folder}")
endforeach()
# The folders of src/: each must have its line above.
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}")
    list(APPEND folders "${entry}")
    list(FIND listed "${entry}" found)
    if(found EQUAL -1)
      string(APPEND faults "\n  ${SOURCE_DIR}/${entry}/: a folder that cmake/check_includes.cmake "
                           "does not place (add its line, and its place in doc/architecture.md)")
    endif()
  endif()
endforeach()

foreach(layer IN LISTS layers)
  string(REPLACE ":" ";" parts "${layer}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  if(folder STREQUAL "main")
    file(GLOB sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
  else()
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  endif()
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      # A project header names its folder, in quotes or angle brackets; a
      # folder of src/ in angle brackets is the project's, not the system's.
      set(included "")
      if(line MATCHES "\"([a-z0-9_]+)/[^\"]+\"")
        set(included "${CMAKE_MATCH_1}")
      elseif(line MATCHES "<([^>/]+)/[^>]+>")
        list(FIND folders "${CMAKE_MATCH_1}" project)
        if(NOT project EQUAL -1)
          set(included "${CMAKE_MATCH_1}")
        endif()
      endif()
      if(included)
        list(FIND allowed "${included}" found)
        if(found EQUAL -1)
          string(APPEND faults "\n  ${source}: ${line} (${folder}/ sits below ${included}/)")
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
