# The printer destinations beyond a device or file: a PDF typeset with
# cairo (its PDF surface embeds the font that fontconfig finds for the
# monospace family), and a print command, which needs nothing but POSIX.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo-pdf)
target_link_libraries(netmeridian_terminal PUBLIC PkgConfig::CAIRO)
