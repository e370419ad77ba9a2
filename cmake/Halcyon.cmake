# Build helpers shared by every target of the project.

get_filename_component(HALCYON_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(HALCYON_RESOURCES_DIR ${HALCYON_SOURCE_ROOT}/Resources)

function(halcyon_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wsuggest-override
    -Wimplicit-fallthrough -Wno-missing-field-initializers
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
  if(HALCYON_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(halcyon_set_sanitizers target)
  if(HALCYON_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Every .cpp under the given folders, relative to the caller; new files join on the next configure.
function(halcyon_glob_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# halcyon_add_library(NAME DIRS dir... LIBS lib... PRIVATE_LIBS lib...): the sources of the folders
# are compiled once, position-independent, into NAME_objects and linked into two libraries, both
# called libNAME: the static NAME (what the tests, tools and demo link; Halcyon::NAME_static when
# installed) and the shared NAME_shared (Halcyon::NAME). The shared one links the shared kind of
# the project's libraries among LIBS. Targets that need a compile definition set it on NAME_objects.
function(halcyon_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;PRIVATE_LIBS" ${ARGN})
  halcyon_glob_sources(sources ${ARG_DIRS})
  add_library(${name}_objects OBJECT ${sources})
  set_target_properties(${name}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name}_objects PUBLIC ${HALCYON_SOURCE_ROOT})
  target_link_libraries(${name}_objects PRIVATE ${ARG_LIBS} ${ARG_PRIVATE_LIBS})
  halcyon_set_warnings(${name}_objects)
  halcyon_set_sanitizers(${name}_objects)

  set(shared_libs)
  foreach(lib ${ARG_LIBS})
    if(TARGET ${lib}_shared)
      list(APPEND shared_libs ${lib}_shared)
    else()
      list(APPEND shared_libs ${lib})
    endif()
  endforeach()
  add_library(${name} STATIC $<TARGET_OBJECTS:${name}_objects>)
  add_library(${name}_shared SHARED $<TARGET_OBJECTS:${name}_objects>)
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${name}_static)
  # Releases before 1.0 may change the interface with each minor version.
  set_target_properties(${name}_shared PROPERTIES OUTPUT_NAME ${name} EXPORT_NAME ${name}
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  foreach(target ${name} ${name}_shared)
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${HALCYON_SOURCE_ROOT}>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/halcyon>)
    halcyon_set_sanitizers(${target})
    # Instrumented objects need the sanitizers' runtime in whatever links them.
    if(HALCYON_SANITIZE)
      target_link_options(${target} INTERFACE -fsanitize=address,undefined)
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_link_libraries(${name}_shared PUBLIC ${shared_libs} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# halcyon_add_test(NAME DIRS dir... LIBS lib...): one GoogleTest executable, one CTest entry.
function(halcyon_add_test name)
  cmake_parse_arguments(ARG "" "" "DIRS;SOURCES;LIBS" ${ARGN})
  halcyon_glob_sources(sources ${ARG_DIRS})
  add_executable(${name} ${sources} ${ARG_SOURCES} ${HALCYON_SOURCE_ROOT}/tests/Support/LeakSuppressions.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} halcyon_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  halcyon_set_warnings(${name})
  halcyon_set_sanitizers(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "HALCYON_RESOURCES=${HALCYON_RESOURCES_DIR};LANG=C.UTF-8;LANGUAGE=;LC_ALL=")
endfunction()

function(halcyon_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  halcyon_set_warnings(${name})
endfunction()

# halcyon_add_fuzzer(NAME SOURCES ... SEEDS dir...): a libFuzzer target (clang only) and the seed
# folders its short run in scripts/test starts from.
function(halcyon_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  halcyon_set_warnings(${name})
  set(seeds)
  foreach(dir ${ARG_SEEDS})
    list(APPEND seeds ${HALCYON_SOURCE_ROOT}/${dir})
  endforeach()
  string(REPLACE ";" " " seeds "${seeds}")
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name} ${seeds}\n")
endfunction()
