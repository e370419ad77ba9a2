# Install rules: the libraries (shared and static), headers (everything but Internal/), resources, a
# CMake package and pkg-config files, so hosts link with either find_package(Halcyon) or
# pkg-config, against the shared libraries or the static ones.
include(CMakePackageConfigHelpers)

foreach(area Platform Framework)
  install(DIRECTORY ${HALCYON_SOURCE_ROOT}/${area}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/halcyon/${area}
    FILES_MATCHING PATTERN "*.h" PATTERN "Internal" EXCLUDE)
endforeach()
# The diagnostics script stays executable.
install(DIRECTORY ${HALCYON_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/halcyon/Resources USE_SOURCE_PERMISSIONS)

# Halcyon::halcyon and Halcyon::halcyon_platform are the shared libraries; the static ones are
# Halcyon::halcyon_static and Halcyon::halcyon_platform_static.
install(TARGETS halcyon_shared halcyon_platform_shared halcyon halcyon_platform EXPORT HalcyonTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT HalcyonTargets NAMESPACE Halcyon:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Halcyon)

# What the static libraries need linked besides them (the shared ones name it themselves).
# One line: a pkg-config field does not continue on the next.
set(HALCYON_PC_DEPENDENCIES "expat glib-2.0 zlib cairo pangocairo pangoft2 fontconfig lcms2 xkbcommon")
string(APPEND HALCYON_PC_DEPENDENCIES " xcb xcb-xkb xcb-xinput xcb-xfixes xcb-randr xcb-icccm xcb-ewmh xcb-render")
string(APPEND HALCYON_PC_DEPENDENCIES " xcb-renderutil xcb-shm cairo-xcb xkbcommon-x11")

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfig.cmake.in [=[
@PACKAGE_INIT@
include(CMakeFindDependencyMacro)
find_dependency(Threads)
find_dependency(PkgConfig)
pkg_check_modules(FOUNDATION_LIBS REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(GRAPHICS_LIBS REQUIRED IMPORTED_TARGET cairo pangocairo pangoft2 fontconfig lcms2)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(X11_LIBS REQUIRED IMPORTED_TARGET xcb xcb-xkb xcb-xinput xcb-xfixes xcb-randr xcb-icccm xcb-ewmh
  xcb-render xcb-renderutil xcb-shm cairo-xcb xkbcommon-x11)
find_dependency(ZLIB)
find_dependency(EXPAT)
include("${CMAKE_CURRENT_LIST_DIR}/HalcyonTargets.cmake")
]=])
configure_package_config_file(${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Halcyon)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Halcyon)

# halcyon.pc links the shared libraries; halcyon-static.pc the static ones with what they need.
set(HALCYON_PC_HEADER [=[
prefix=${pcfiledir}/../..
libdir=${prefix}/@CMAKE_INSTALL_LIBDIR@
includedir=${prefix}/@CMAKE_INSTALL_INCLUDEDIR@/halcyon
]=])
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/halcyon.pc.in "${HALCYON_PC_HEADER}" [=[

Name: Halcyon
Description: User-interface framework for media-editing applications (shared libraries)
Version: @PROJECT_VERSION@
Requires.private: @HALCYON_PC_DEPENDENCIES@
Libs: -L${libdir} -lhalcyon -lhalcyon_platform
Libs.private: -lpthread
Cflags: -I${includedir} -std=c++20
]=])
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/halcyon-static.pc.in "${HALCYON_PC_HEADER}" [=[

Name: Halcyon (static)
Description: User-interface framework for media-editing applications (static libraries)
Version: @PROJECT_VERSION@
Requires: @HALCYON_PC_DEPENDENCIES@
Libs: ${libdir}/libhalcyon.a ${libdir}/libhalcyon_platform.a -lpthread
Cflags: -I${includedir} -std=c++20
]=])
foreach(pc halcyon halcyon-static)
  configure_file(${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
