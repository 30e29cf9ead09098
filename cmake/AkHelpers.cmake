# Helper functions shared by every library of the suite.
#
# ak_add_library(<name> [LINKS <targets...>] [PRIVATE_LINKS <targets...>])
#   One shared library per deliverable, built from src/*.cpp of the calling folder,
#   public headers under include/.
#   Its file is versioned from the project version (libstatbase.so.8.2.0, SONAME libstatbase.so.8.2).
# ak_add_plugin(<base> [NO_INSTALL] [LINKS ...] [PRIVATE_LINKS ...])
#   A library loaded by name: a SHARED library (so that tests and other libraries can link it
#   too) written into the plug-in folder (the folder of the shared libraries) under its decorated
#   name "lib" + base + "820" + "r" + suffix, with RUNPATH $ORIGIN. The suffix is CMake's own
#   shared-library suffix (".so", ".dylib"), the one AkDynamicLoadedLibrary::kLibrarySuffix names.
#   The loader opens that one file name, which already carries the release, so a plug-in has no
#   version suffix or SONAME links. NO_INSTALL marks a plug-in built for the tests only.
# ak_install_package()
#   Called once after every library: installs the package files, so that a host finds the
#   installed suite with find_package(AkSuite) and links AkSuite::<library>.
#
# Installed layout (cmake --install <build> --prefix <P>): every library and plug-in in <P>/lib
# (the plug-ins beside statbase, where the model factory looks for them), with RUNPATH $ORIGIN;
# the include/ folders of the libraries merged into <P>/include; the package configuration,
# version and exported-target files in <P>/lib/cmake/AkSuite. Tests, test plug-ins, benchmarks,
# fuzz targets, examples and testsupport/ are not installed.
# ak_add_test(<library> [LINKS ...] [SOURCES ...] [SHARDS <n>])
#   One GoogleTest binary per library from tests/*.cpp; testsupport/ is on its include path.
#   The binary is registered as <n> ctest entries <library>_tests.shard<i> (n defaults to
#   AK_TEST_SHARDS), each labelled with the library name and running the i-th of n disjoint
#   shards of the test cases in one process (GoogleTest's GTEST_TOTAL_SHARDS and
#   GTEST_SHARD_INDEX). One process per shard, not per test case: a sanitized process takes
#   about a second to start. Nothing is run at build time to list the cases.
#   The test sources are compiled in batches of AK_UNITY_BATCH files (a unity build): most of a
#   test file's compile time goes to the headers every test includes, read once per batch. A
#   test file therefore keeps its helpers in a namespace of its own and undefines its macros.
#   OWN_PROCESS names test suites that must not share a process with other suites (one whose
#   children inherit state a library reads once per process, say): each runs as its own ctest
#   entry <library>_tests.<suite>, and the shards leave it out.
#   SOLO names test sources compiled on their own (one that replaces the global allocation
#   functions, say); NO_UNITY compiles every test source of the library on its own.
#   AK_TEST_COMPILE_OPTIONS adds compiler options to the test sources alone (CI's optimised GCC
#   build uses it).

# The release decoration of libraries loaded by name (AkDynamicLoadedLibrary::kLibraryRelease).
set(AK_LIB_DECORATION "820r")

set(AK_PACKAGE_NAME AkSuite)
set(AK_INSTALL_LIBDIR lib)
set(AK_INSTALL_INCLUDEDIR include)
set(AK_INSTALL_CMAKEDIR ${AK_INSTALL_LIBDIR}/cmake/${AK_PACKAGE_NAME})

set(AK_TEST_SHARDS 4 CACHE STRING "Number of ctest entries (GoogleTest shards) per test binary")
option(AK_TEST_FULL_DEBUG_INFO "Compile the test sources with full debug information (-g), not line tables only" OFF)
option(AK_UNITY_TESTS "Compile the test sources of a library in batches (unity build)" ON)
set(AK_UNITY_BATCH 16 CACHE STRING "Number of test sources compiled together in one unity batch")
set(AK_TEST_COMPILE_OPTIONS "" CACHE STRING
  "Compiler options for the test sources only, after the build type's (space-separated: \"-O1 --param=...\")")

# Sources of a folder and its sub-folders, leaving out sub-folders that build a target of their own
# (they hold a CMakeLists.txt).
function(_ak_collect_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE _own LIST_DIRECTORIES false ${dir}/*/CMakeLists.txt)
  foreach(_cm IN LISTS _own)
    get_filename_component(_sub ${_cm} DIRECTORY)
    list(FILTER _srcs EXCLUDE REGEX "^${_sub}/")
  endforeach()
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# Install rules of a library or plug-in of the calling folder: the file into lib/ with RUNPATH
# $ORIGIN (its siblings, the plug-ins among them, lie beside it), its include/ folder merged into
# include/, and the target into the package's export set, with include/ as its include folder.
# A sanitized build's libraries need the sanitizers' run time first in the host's link, so their
# installed targets carry the sanitizer link flags. The debug information of a Debug build names
# its compile folder: `cmake --install <build> --strip` installs the libraries without it.
function(_ak_install_library name)
  target_include_directories(${name} INTERFACE $<INSTALL_INTERFACE:${AK_INSTALL_INCLUDEDIR}>)
  if(AK_SANITIZE)
    target_link_options(${name} INTERFACE $<INSTALL_INTERFACE:${AK_SANITIZE_FLAGS}>)
  endif()
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${name} EXPORT ${AK_PACKAGE_NAME}Targets
    LIBRARY DESTINATION ${AK_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${AK_INSTALL_LIBDIR})
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include)
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION ${AK_INSTALL_INCLUDEDIR})
  endif()
endfunction()

function(ak_install_package)
  include(CMakePackageConfigHelpers)
  install(EXPORT ${AK_PACKAGE_NAME}Targets
    NAMESPACE ${AK_PACKAGE_NAME}::
    DESTINATION ${AK_INSTALL_CMAKEDIR})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/${AK_PACKAGE_NAME}Config.cmake.in
    ${CMAKE_BINARY_DIR}/${AK_PACKAGE_NAME}Config.cmake
    INSTALL_DESTINATION ${AK_INSTALL_CMAKEDIR})
  # Namespaces and plug-in names carry the major and minor release (AkVelmoraScore_820, "820r"):
  # only the same minor release is compatible.
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/${AK_PACKAGE_NAME}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMinorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/${AK_PACKAGE_NAME}Config.cmake
    ${CMAKE_BINARY_DIR}/${AK_PACKAGE_NAME}ConfigVersion.cmake
    DESTINATION ${AK_INSTALL_CMAKEDIR})
endfunction()

function(ak_add_library name)
  cmake_parse_arguments(AK "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  _ak_collect_sources(_srcs ${CMAKE_CURRENT_SOURCE_DIR}/src)
  add_library(${name} SHARED ${_srcs})
  # Private headers of the library are included by their path below src/.
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${AK_LINKS} PRIVATE ${AK_PRIVATE_LINKS})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
    BUILD_RPATH "$ORIGIN"
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  _ak_install_library(${name})
endfunction()

function(ak_add_plugin base)
  cmake_parse_arguments(AK "NO_INSTALL" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  _ak_collect_sources(_srcs ${CMAKE_CURRENT_SOURCE_DIR}/src)
  add_library(${base} SHARED ${_srcs})
  target_include_directories(${base} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>)
  target_link_libraries(${base} PUBLIC ${AK_LINKS} PRIVATE ${AK_PRIVATE_LINKS})
  set_target_properties(${base} PROPERTIES
    PREFIX "lib"
    OUTPUT_NAME "${base}${AK_LIB_DECORATION}"
    LIBRARY_OUTPUT_DIRECTORY ${AK_PLUGIN_DIR}
    BUILD_RPATH "$ORIGIN")
  if(NOT AK_NO_INSTALL)
    _ak_install_library(${base})
  endif()
endfunction()

function(ak_add_test library)
  if(NOT AK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(AK "NO_UNITY" "SHARDS" "LINKS;SOURCES;SOLO;OWN_PROCESS" ${ARGN})
  if(NOT AK_SHARDS)
    set(AK_SHARDS ${AK_TEST_SHARDS})
  endif()
  _ak_collect_sources(_srcs ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  set(_test ${library}_tests)
  add_executable(${_test} ${_srcs} ${AK_SOURCES})
  target_link_libraries(${_test} PRIVATE ${library} ${AK_LINKS} GTest::gtest GTest::gtest_main)
  # Header-only helpers shared by the test suites of several libraries, and
  # the library's own test helpers at the top of tests/.
  target_include_directories(${_test} PRIVATE ${PROJECT_SOURCE_DIR}/testsupport
    ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(${_test} PRIVATE
    AK_TESTDATA_DIR="${AK_TESTDATA_DIR}"
    AK_SOURCE_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
    AK_PLUGIN_DIR="${AK_PLUGIN_DIR}")
  # Test sources are not instrumented by AddressSanitizer and leave out the undefined-behaviour
  # sanitizer's null and alignment checks: on GoogleTest's macro expansions the instrumentation
  # costs about a third of a test compile (the largest part of CI). The binary is still linked
  # with the sanitizers' run time, so a bad access or a leak inside a library under test, whose
  # code keeps every check, is reported as before, and test code keeps the other
  # undefined-behaviour checks. Line tables (-g1) are all the sanitizers' stack traces need;
  # AK_TEST_FULL_DEBUG_INFO keeps full debug information for stepping through a test.
  if(AK_SANITIZE)
    target_compile_options(${_test} PRIVATE -fno-sanitize=address,null,alignment)
  endif()
  if(NOT AK_TEST_FULL_DEBUG_INFO)
    target_compile_options(${_test} PRIVATE -g1)
  endif()
  # Given last, so that an optimisation level here replaces the build type's for the tests alone
  # (CI compiles the test sources with more of GCC's optimiser than the libraries get).
  if(AK_TEST_COMPILE_OPTIONS)
    separate_arguments(_test_options UNIX_COMMAND "${AK_TEST_COMPILE_OPTIONS}")
    target_compile_options(${_test} PRIVATE ${_test_options})
  endif()
  if(AK_UNITY_TESTS AND NOT AK_NO_UNITY)
    set_target_properties(${_test} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${AK_UNITY_BATCH})
    foreach(_solo IN LISTS AK_SOLO)
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tests/${_solo}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
  # A shard's output names every case it runs, so ctest's output on failure shows the failing
  # case with its messages. GTEST_FILTER set by the caller narrows every shard alike.
  math(EXPR _last "${AK_SHARDS} - 1")
  foreach(_i RANGE ${_last})
    add_test(NAME ${_test}.shard${_i} COMMAND ${_test})
    set_tests_properties(${_test}.shard${_i} PROPERTIES
      LABELS ${library}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${AK_SHARDS};GTEST_SHARD_INDEX=${_i}")
    if(AK_OWN_PROCESS)
      # The caller's filter, if any, with the suites that run on their own left out.
      list(TRANSFORM AK_OWN_PROCESS APPEND ".*" OUTPUT_VARIABLE _own)
      list(JOIN _own ":" _own)
      set_tests_properties(${_test}.shard${_i} PROPERTIES
        ENVIRONMENT_MODIFICATION "GTEST_FILTER=string_append:-${_own}")
    endif()
  endforeach()
  foreach(_suite IN LISTS AK_OWN_PROCESS)
    add_test(NAME ${_test}.${_suite} COMMAND ${_test})
    set_tests_properties(${_test}.${_suite} PROPERTIES
      LABELS ${library}
      ENVIRONMENT "GTEST_FILTER=${_suite}.*")
  endforeach()
endfunction()
