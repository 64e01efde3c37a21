# The PDF destination, an optional part of the build (NETMERIDIAN_PDF): a
# PDF typeset with cairo, whose PDF surface embeds the font that fontconfig
# finds for the monospace family. Without it a ".pdf" destination says that
# this build has no PDF output; everything else builds and works the same.
#
# Cairo is compiled against but not linked: the PDF printer loads
# libcairo.so.2 with dlopen when a PDF destination is opened, so the runs
# that print no PDF start without cairo and the libraries it pulls in.
# Its headers (libcairo2-dev) give the types of the functions looked up.
if(NOT NETMERIDIAN_PDF)
  message(STATUS "PDF printer destination: off (NETMERIDIAN_PDF)")
  return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED cairo-pdf)
target_sources(netmeridian_printer PRIVATE
  ${PROJECT_SOURCE_DIR}/src/printer/cairo_library.cpp
  ${PROJECT_SOURCE_DIR}/src/printer/pdf_printer_port.cpp)
target_include_directories(netmeridian_printer SYSTEM PUBLIC ${CAIRO_INCLUDE_DIRS})
target_compile_definitions(netmeridian_printer PUBLIC NETMERIDIAN_PDF=1)

# dlopen is in the C library from glibc 2.34 on, in libdl before.
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(dlopen dlfcn.h NETMERIDIAN_DLOPEN_IN_LIBC)
if(NOT NETMERIDIAN_DLOPEN_IN_LIBC)
  target_link_libraries(netmeridian_printer PUBLIC ${CMAKE_DL_LIBS})
endif()
