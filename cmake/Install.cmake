# Install rules: libraries, headers (everything but Internal/), resources, a CMake package and a
# pkg-config file, so hosts link with either find_package(Halcyon) or pkg-config.
include(CMakePackageConfigHelpers)

foreach(area Platform Framework)
  install(DIRECTORY ${HALCYON_SOURCE_ROOT}/${area}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/halcyon/${area}
    FILES_MATCHING PATTERN "*.h" PATTERN "Internal" EXCLUDE)
endforeach()
install(DIRECTORY ${HALCYON_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/halcyon/Resources)

install(TARGETS halcyon halcyon_platform EXPORT HalcyonTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT HalcyonTargets NAMESPACE Halcyon:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Halcyon)

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfig.cmake.in [=[
@PACKAGE_INIT@
include(CMakeFindDependencyMacro)
find_dependency(Threads)
find_dependency(PkgConfig)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(FOUNDATION_LIBS REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(GRAPHICS_LIBS REQUIRED IMPORTED_TARGET cairo pangocairo pangoft2 fontconfig lcms2)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(X11_LIBS REQUIRED IMPORTED_TARGET xcb xcb-xkb xcb-xinput xcb-xfixes xcb-randr xcb-icccm xcb-ewmh
  xcb-render xcb-renderutil xcb-shm cairo-xcb xkbcommon-x11)
find_dependency(ZLIB)
include("${CMAKE_CURRENT_LIST_DIR}/HalcyonTargets.cmake")
]=])
configure_package_config_file(${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Halcyon)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/HalcyonConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Halcyon)

# The framework library exists once its first classes have landed; until then hosts link the
# platform layer alone.
get_target_property(halcyon_type halcyon TYPE)
set(HALCYON_PC_LIBS "-lhalcyon_platform")
if(NOT halcyon_type STREQUAL "INTERFACE_LIBRARY")
  set(HALCYON_PC_LIBS "-lhalcyon -lhalcyon_platform")
endif()

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/halcyon.pc.in [=[
prefix=${pcfiledir}/../..
libdir=${prefix}/@CMAKE_INSTALL_LIBDIR@
includedir=${prefix}/@CMAKE_INSTALL_INCLUDEDIR@/halcyon

Name: Halcyon
Description: User-interface framework for media-editing applications
Version: @PROJECT_VERSION@
Requires.private: libplist-2.0 glib-2.0 zlib cairo pangocairo pangoft2 fontconfig lcms2 xkbcommon xcb xcb-xkb xcb-xinput xcb-xfixes xcb-randr xcb-icccm xcb-ewmh xcb-render xcb-renderutil xcb-shm cairo-xcb xkbcommon-x11
Libs: -L${libdir} @HALCYON_PC_LIBS@ -lpthread
Cflags: -I${includedir} -std=c++20
]=])
configure_file(${CMAKE_CURRENT_BINARY_DIR}/halcyon.pc.in ${CMAKE_CURRENT_BINARY_DIR}/halcyon.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/halcyon.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
