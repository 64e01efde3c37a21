# Fails when a source file under SOURCE_DIR includes anything but the C++
# standard library's headers (the C ones in their <cname> form) or the
# project's own ("folder/file.h"). The terminal language is pure: bytes and
# screens in, bytes and keys out; a POSIX header there is a system call on
# its way in.
set(standard_headers
  algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits clocale cmath compare complex concepts cstdarg cstddef cstdint cstdio cstdlib cstring
  ctime cuchar cwchar cwctype deque exception execution expected filesystem format forward_list
  functional initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map
  memory memory_resource new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator set source_location span sstream stack stdexcept streambuf string
  string_view system_error tuple type_traits typeindex typeinfo unordered_map unordered_set
  utility valarray variant vector version)

file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "<([^>]+)>")
      list(FIND standard_headers "${CMAKE_MATCH_1}" found)
      if(found EQUAL -1)
        string(APPEND faults "\n  ${source}: <${CMAKE_MATCH_1}>")
      endif()
    elseif(NOT line MATCHES "\"(vt|shell)/[a-z0-9_]+\\.h\"")
      string(APPEND faults "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "src/vt includes only the C++ standard library, its own headers and "
                      "the ground floor's (shell/); these do not:${faults}")
endif()
