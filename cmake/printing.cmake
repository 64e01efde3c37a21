# The printer destinations beyond a device or file: a PDF typeset with
# cairo (its PDF surface embeds the font that fontconfig finds for the
# monospace family), and a print command, which needs nothing but POSIX.
#
# Cairo is compiled against but not linked: the PDF printer loads
# libcairo.so.2 with dlopen when a PDF destination is opened, so the runs
# that print no PDF start without cairo and the libraries it pulls in.
# Its headers (libcairo2-dev) give the types of the functions looked up.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED cairo-pdf)
target_include_directories(netmeridian_terminal SYSTEM PUBLIC ${CAIRO_INCLUDE_DIRS})

# dlopen is in the C library from glibc 2.34 on, in libdl before.
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(dlopen dlfcn.h NETMERIDIAN_DLOPEN_IN_LIBC)
if(NOT NETMERIDIAN_DLOPEN_IN_LIBC)
  target_link_libraries(netmeridian_terminal PUBLIC ${CMAKE_DL_LIBS})
endif()
