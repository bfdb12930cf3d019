# Kadenzo as a library: the C++ API (include/kadenzo/kadenzo.h, src/lib) as the shared library
# libkadenzo with a CMake package and a pkg-config file, and the Python module kadenzo. Both
# are built from a second, position-independent compilation of the core: the programs keep
# linking the static core as it is. Included from the top-level CMakeLists.txt after the core.
option(KADENZO_LIBRARY "Build the shared library libkadenzo (C++ API)" ON)
option(KADENZO_PYTHON "Build the Python module kadenzo (when pybind11 and Python are found)" ON)
# The number in the library's SONAME: raised with every change that breaks programs linked
# against an earlier libkadenzo.
set(KADENZO_SOVERSION 0)

if(KADENZO_PYTHON AND KADENZO_INSTRUMENTED)
  # An instrumented module cannot be loaded into an uninstrumented Python.
  message(STATUS "Sanitizer build: the Python module is not built")
  set(KADENZO_PYTHON OFF)
endif()
if(KADENZO_PYTHON)
  # Debian's own Python (with python3-dev, pytest, Dask and mido from Debian) before any other
  # Python on PATH; -DPython3_EXECUTABLE=... chooses another.
  if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
  endif()
  find_package(Python3 COMPONENTS Interpreter Development.Module)
  if(Python3_FOUND)
    find_package(pybind11 CONFIG QUIET)
  endif()
  if(NOT Python3_FOUND OR NOT pybind11_FOUND)
    message(STATUS "pybind11 or Python's headers not found: the Python module is not built "
                   "(install pybind11-dev and python3-dev)")
    set(KADENZO_PYTHON OFF)
  endif()
endif()

if(NOT KADENZO_LIBRARY AND NOT KADENZO_PYTHON)
  return()
endif()

# The core and the API compiled once, position-independent, for both shared objects. Only what
# the header marks KADENZO_API leaves them, under the version of the library's version script.
# Under the sanitizers, where speed does not count and the programs are not linked statically,
# the core itself is made position-independent and serves them too, rather than being compiled
# twice.
if(KADENZO_INSTRUMENTED)
  set_target_properties(kadenzo_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
  set(KADENZO_PIC_CORE kadenzo_core)
else()
  add_library(kadenzo_core_pic OBJECT ${KADENZO_CORE_SOURCES})
  target_include_directories(kadenzo_core_pic PUBLIC src)
  set_target_properties(kadenzo_core_pic PROPERTIES POSITION_INDEPENDENT_CODE ON
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set(KADENZO_PIC_CORE kadenzo_core_pic)
endif()
file(GLOB KADENZO_API_SOURCES CONFIGURE_DEPENDS src/lib/*.cpp)
# The library's own copy of the English catalogue (compiled from po/en.po), so that its texts need
# neither gettext's process-wide state nor a catalogue found on the disk.
set(KADENZO_EMBEDDED_CATALOGUE ${CMAKE_CURRENT_BINARY_DIR}/generated/EnglishCatalogue.cpp)
if(KADENZO_CATALOGUES)
  add_custom_command(OUTPUT ${KADENZO_EMBEDDED_CATALOGUE}
                     COMMAND ${CMAKE_COMMAND} -DIN=${KADENZO_MO_DIR}/kadenzo.mo
                             -DOUT=${KADENZO_EMBEDDED_CATALOGUE}
                             -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedCatalogue.cmake
                     DEPENDS ${KADENZO_MO_DIR}/kadenzo.mo cmake/EmbedCatalogue.cmake
                     COMMENT "Embedding the English messages in the library"
                     VERBATIM)
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUT=${KADENZO_EMBEDDED_CATALOGUE}
                          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedCatalogue.cmake)
endif()
add_library(kadenzo_api OBJECT ${KADENZO_API_SOURCES} ${KADENZO_EMBEDDED_CATALOGUE})
target_include_directories(kadenzo_api PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
                           PRIVATE src)
set_target_properties(kadenzo_api PROPERTIES POSITION_INDEPENDENT_CODE ON
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_compile_definitions(kadenzo_api PRIVATE KADENZO_VERSION="${PROJECT_VERSION}")

# ---- libkadenzo.so.SOVERSION, Kadenzo::kadenzo
if(KADENZO_LIBRARY)
  add_library(kadenzo_shared SHARED $<TARGET_OBJECTS:kadenzo_api>
                                    $<TARGET_OBJECTS:${KADENZO_PIC_CORE}>)
  add_library(Kadenzo::kadenzo ALIAS kadenzo_shared)
  set_target_properties(kadenzo_shared PROPERTIES
    OUTPUT_NAME kadenzo EXPORT_NAME kadenzo
    VERSION ${PROJECT_VERSION} SOVERSION ${KADENZO_SOVERSION})
  target_include_directories(kadenzo_shared INTERFACE
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(kadenzo_shared INTERFACE cxx_std_17)
  set(KADENZO_VERSION_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/src/lib/kadenzo.map)
  target_link_options(kadenzo_shared PRIVATE -Wl,--version-script=${KADENZO_VERSION_SCRIPT})
  set_target_properties(kadenzo_shared PROPERTIES LINK_DEPENDS ${KADENZO_VERSION_SCRIPT})
  if(NOT KADENZO_INSTRUMENTED)
    target_link_options(kadenzo_shared PRIVATE -Wl,--no-undefined)
  endif()

  # The runtime library goes with the programs; the header, the link and the package files
  # are the development part (the Debian package kadenzo-dev).
  install(TARGETS kadenzo_shared EXPORT KadenzoTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Unspecified
                  NAMELINK_COMPONENT dev)
  install(FILES include/kadenzo/kadenzo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kadenzo
          COMPONENT dev)
  set(KADENZO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kadenzo)
  install(EXPORT KadenzoTargets NAMESPACE Kadenzo:: DESTINATION ${KADENZO_CMAKE_DIR}
          COMPONENT dev)
  include(CMakePackageConfigHelpers)
  configure_package_config_file(cmake/KadenzoConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/KadenzoConfig.cmake INSTALL_DESTINATION ${KADENZO_CMAKE_DIR})
  # Until 1.0 a minor version may change the API: a request for 0.1 takes 0.1.x only.
  if(PROJECT_VERSION_MAJOR EQUAL 0)
    set(KADENZO_COMPATIBILITY SameMinorVersion)
  else()
    set(KADENZO_COMPATIBILITY SameMajorVersion)
  endif()
  write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KadenzoConfigVersion.cmake
    COMPATIBILITY ${KADENZO_COMPATIBILITY})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KadenzoConfig.cmake
                ${CMAKE_CURRENT_BINARY_DIR}/KadenzoConfigVersion.cmake
          DESTINATION ${KADENZO_CMAKE_DIR} COMPONENT dev)
  # pkg-config: paths relative to the file itself, so that the package works wherever the
  # prefix is put (a temporary install, the Debian package's /usr).
  file(RELATIVE_PATH KADENZO_PC_PREFIX
       /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  configure_file(cmake/kadenzo.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kadenzo.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kadenzo.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endif()

# ---- the Python module kadenzo
if(KADENZO_PYTHON)
  pybind11_add_module(kadenzo_python python/kadenzo_module.cpp $<TARGET_OBJECTS:kadenzo_api>
                      $<TARGET_OBJECTS:${KADENZO_PIC_CORE}>)
  # The module looks behind the API at the song (src/lib/SongState.h).
  target_include_directories(kadenzo_python PRIVATE include src)
  # Beside its type stubs in the build folder, so that tests import it from there.
  set(KADENZO_PYTHON_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/python)
  set_target_properties(kadenzo_python PROPERTIES OUTPUT_NAME kadenzo
                        LIBRARY_OUTPUT_DIRECTORY ${KADENZO_PYTHON_BUILD_DIR})
  configure_file(python/kadenzo.pyi ${KADENZO_PYTHON_BUILD_DIR}/kadenzo.pyi COPYONLY)
  # Where Python finds it under the prefix. Debian's Python looks in lib/python3.X/dist-packages
  # under /usr/local and under /usr alike (the package's prefix), others in site-packages.
  execute_process(COMMAND ${Python3_EXECUTABLE} -c
                          "import sysconfig; print('deb_system' in sysconfig.get_scheme_names())"
                  OUTPUT_VARIABLE KADENZO_DEBIAN_PYTHON OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(KADENZO_DEBIAN_PYTHON STREQUAL "True")
    set(KADENZO_SITE dist-packages)
  else()
    set(KADENZO_SITE site-packages)
  endif()
  set(KADENZO_PYTHON_INSTALL_DIR
      lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/${KADENZO_SITE}
      CACHE STRING "Where the Python module is installed, under the prefix")
  install(TARGETS kadenzo_python LIBRARY DESTINATION ${KADENZO_PYTHON_INSTALL_DIR}
          COMPONENT Unspecified)
  install(FILES python/kadenzo.pyi DESTINATION ${KADENZO_PYTHON_INSTALL_DIR}
          COMPONENT Unspecified)
endif()

# The examples: the C++ program (with its CMake project) for the development part, the Python
# ones beside the module.
if(KADENZO_LIBRARY)
  install(FILES examples/library/CMakeLists.txt examples/library/kadenzo_example.cpp
          DESTINATION ${KADENZO_DOCDIR}/examples/library COMPONENT dev)
endif()
if(KADENZO_PYTHON)
  install(FILES examples/library/kadenzo_example.py
          DESTINATION ${KADENZO_DOCDIR}/examples/library COMPONENT Unspecified)
  install(FILES examples/dask_convert.py DESTINATION ${KADENZO_DOCDIR}/examples
          COMPONENT Unspecified)
  install(FILES docs/python.md DESTINATION ${KADENZO_DOCDIR}/docs COMPONENT Unspecified)
endif()

# ---- tests
if(NOT KADENZO_TESTS)
  return()
endif()
if(KADENZO_LIBRARY)
  file(GLOB KADENZO_LIB_TEST_SOURCES CONFIGURE_DEPENDS tests/lib/*.cpp)
  # The table of the messages' codes is compiled in as well, to be checked against the catalogue.
  add_executable(kadenzo_lib_tests ${KADENZO_LIB_TEST_SOURCES} src/lib/MessageCodes.cpp)
  target_include_directories(kadenzo_lib_tests PRIVATE src)
  target_link_libraries(kadenzo_lib_tests PRIVATE Kadenzo::kadenzo GTest::gtest
                                                  GTest::gtest_main)
  # The tests' tables name only the options they set (g++ 12 warns of the others).
  target_compile_options(kadenzo_lib_tests PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(kadenzo_lib_tests PRIVATE
    KADENZO_EXAMPLES="${CMAKE_CURRENT_SOURCE_DIR}/examples"
    KADENZO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures"
    KADENZO_SOURCE="${CMAKE_CURRENT_SOURCE_DIR}"
    KADENZO_CLI_PATH="$<$<BOOL:${KADENZO_CLI}>:$<TARGET_FILE:kadenzo-cli>>"
    KADENZO_VERSION="${PROJECT_VERSION}")
  if(KADENZO_CLI)
    add_dependencies(kadenzo_lib_tests kadenzo-cli)
  endif()
  # kadenzo-cli's English messages, which the library's are compared with.
  if(KADENZO_CATALOGUES)
    add_dependencies(kadenzo_lib_tests kadenzo_catalogues)
  else()
    target_compile_definitions(kadenzo_lib_tests PRIVATE KADENZO_NO_CATALOGUES)
  endif()
  gtest_discover_tests(kadenzo_lib_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

  # The library as a user gets it: installed into a temporary prefix, the example program
  # built against it with find_package(Kadenzo) and with pkg-config, and run.
  if(NOT KADENZO_INSTRUMENTED)
    add_test(NAME library_installed_example
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-library.sh
                     --build ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/examples)
    set_tests_properties(library_installed_example PROPERTIES TIMEOUT 300 LABELS slow)
  endif()
endif()
# The library's own objects hold no state at namespace or class scope either (see the test
# no_mutable_state): songs of one process may be converted on threads side by side.
set(KADENZO_LIBRARY_OBJECTS $<TARGET_OBJECTS:kadenzo_api>)
if(KADENZO_PYTHON)
  list(APPEND KADENZO_LIBRARY_OBJECTS $<TARGET_OBJECTS:kadenzo_python>)
endif()
add_test(NAME no_mutable_state_library
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/mutable-state.sh
                 ${KADENZO_LIBRARY_OBJECTS}
         COMMAND_EXPAND_LISTS)
if(KADENZO_PYTHON)
  set(KADENZO_PYTHON_TEST_ENVIRONMENT
    PYTHONPATH=${KADENZO_PYTHON_BUILD_DIR} PYTHONDONTWRITEBYTECODE=1
    KADENZO_CLI=$<$<BOOL:${KADENZO_CLI}>:$<TARGET_FILE:kadenzo-cli>>
    KADENZO_EXAMPLES=${CMAKE_CURRENT_SOURCE_DIR}/examples)
  add_test(NAME python_module
           COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                   ${CMAKE_CURRENT_SOURCE_DIR}/python/tests)
  set_tests_properties(python_module PROPERTIES TIMEOUT 300
                       ENVIRONMENT "${KADENZO_PYTHON_TEST_ENVIRONMENT}")
  if(KADENZO_CLI)
    # The module as a pip user gets it: the wheel built with pip from the source folder,
    # installed into a fresh virtual environment, its tests run there (scripts/check-wheel.sh).
    add_test(NAME python_wheel_venv
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-wheel.sh)
    set_tests_properties(python_wheel_venv PROPERTIES TIMEOUT 1800 LABELS slow
                         ENVIRONMENT "${KADENZO_PYTHON_TEST_ENVIRONMENT}")
    # The Dask example on a local cluster of two worker processes, its outputs compared with
    # kadenzo-cli's byte for byte.
    add_test(NAME dask_convert_cluster
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/python/tests/dask_check.py)
    set_tests_properties(dask_convert_cluster PROPERTIES TIMEOUT 600 LABELS slow
                         ENVIRONMENT "${KADENZO_PYTHON_TEST_ENVIRONMENT}")
  endif()
  if(KADENZO_BENCH)
    add_executable(kadenzo_bench_song bench/SaveSong.cpp)
    target_include_directories(kadenzo_bench_song PRIVATE src)
    # Keeps the Python benchmark working on a small song; its figures come from a full run.
    add_test(NAME python_benchmark_runs
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/bench/python_bench.py
                     --size 0.2 --runs 1 --small 20
                     --song-maker $<TARGET_FILE:kadenzo_bench_song>)
    set_tests_properties(python_benchmark_runs PROPERTIES TIMEOUT 300
                         ENVIRONMENT "${KADENZO_PYTHON_TEST_ENVIRONMENT}")
  endif()
endif()
