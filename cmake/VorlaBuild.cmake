# Shared build settings and the helpers every library, program and test
# folder uses: vorla_add_library, vorla_add_program, vorla_add_tests,
# vorla_add_fuzz_target.

find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK2 REQUIRED IMPORTED_TARGET gtk+-2.0 gdk-2.0 gdk-pixbuf-2.0)
pkg_check_modules(GLIB2 REQUIRED IMPORTED_TARGET glib-2.0 gobject-2.0)
pkg_check_modules(POPT REQUIRED IMPORTED_TARGET popt)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(SMICE REQUIRED IMPORTED_TARGET sm ice)
pkg_check_modules(LIBART IMPORTED_TARGET libart-2.0)
pkg_check_modules(XTST IMPORTED_TARGET xtst)
pkg_check_modules(XPM IMPORTED_TARGET xpm)
pkg_check_modules(PNG IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB IMPORTED_TARGET zlib)
find_package(JPEG)

# Our own code: warnings are errors; GTK 2 marks much of the GTK 1.2 API we
# keep as deprecated, so those warnings stay off.
set(VORLA_WARNINGS -Wall -Wextra -Werror -Wno-deprecated-declarations
    -Wno-missing-field-initializers -Wno-cast-function-type)

# The sanitizers of the sanitizer build and of the fuzz targets: a fault
# found stops the program. GCC's "undefined" leaves out the check of a
# floating value converted to an integer type that cannot hold it (a NaN,
# an infinity, a value far out of range), so it is named as well.
set(VORLA_SANITIZER_CHECKS address,undefined,float-cast-overflow)
set(VORLA_SANITIZER_FLAGS -fsanitize=${VORLA_SANITIZER_CHECKS} -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # GLib and GTK call every handler and class slot through a pointer of a
  # generic type, and their marshallers are written so: clang's check of
  # the called function's type would stop at each of them. And C callers
  # may pass any int for an enumeration, which the C functions check
  # themselves ("orientation == GTK_ORIENTATION_HORIZONTAL || ..."): clang's
  # check of enumeration values would stop at the check.
  list(APPEND VORLA_SANITIZER_FLAGS -fno-sanitize=function,enum)
endif()

if(VORLA_SANITIZE)
  add_compile_options(${VORLA_SANITIZER_FLAGS})
  add_link_options(-fsanitize=${VORLA_SANITIZER_CHECKS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang links its sanitizer runtime statically into programs only, so
    # the shared libraries (linked with --no-undefined) would find no
    # runtime: every target links the runtime's shared form instead, found
    # where clang keeps it.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                    OUTPUT_VARIABLE _asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_asan_runtime_dir ${_asan_runtime} DIRECTORY)
    add_link_options(-shared-libasan -Wl,-rpath,${_asan_runtime_dir})
  else()
    # The sanitizers' instrumentation makes GCC 12 see uninitialised values
    # in the standard library's own templates (std::regex) that are not there.
    list(APPEND VORLA_WARNINGS -Wno-maybe-uninitialized)
  endif()
endif()

# Source positions in log messages name files relative to the source tree.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

set(VORLA_PC_DIR ${CMAKE_BINARY_DIR}/pkgconfig)

# The data folder the tests and the demo run with, and the one that is
# installed: the source tree's data/ copied, with the pictures the build
# draws itself (vorlaui/CMakeLists.txt) beside them.
set(VORLA_BUILD_DATADIR ${CMAKE_BINARY_DIR}/data)

# The libraries' public interface is C; C++ names (the standard library's
# templates instantiated inside, our own classes) stay inside even where
# their visibility says otherwise.
set(VORLA_EXPORT_MAP ${CMAKE_SOURCE_DIR}/cmake/library-exports.map)

# vorla_add_library(name
#   DOMAIN <log domain or empty>  SOVERSION <n>
#   SOURCES ... | SOURCE_DIRS ... (every .cc in them)
#   LINKS ... (public)  PRIVATE_LINKS ...
#   HEADER_DIR <folder under include/>  HEADERS <the headers in it it installs>
#   PC_REQUIRES "..."  PC_DESCRIPTION "..."
#   [CXX_INTERFACE EXPORT_MAP <version script>])
# The library's public headers are include/<HEADER_DIR>/<header>; they are
# installed into the same folder under the installation's include folder,
# which the pkg-config file's Cflags name, and the library and its users
# in the build find them there too. A library whose interface is C++ (the
# ORB glue, in the CORBA C++ mapping) says so with CXX_INTERFACE and names
# the version script that lists its C++ names in place of the shared one.
function(vorla_add_library name)
  cmake_parse_arguments(A "CXX_INTERFACE"
                        "DOMAIN;SOVERSION;PC_DESCRIPTION;PC_REQUIRES;PC_REQUIRES_PRIVATE;HEADER_DIR;EXPORT_MAP"
                        "SOURCES;SOURCE_DIRS;LINKS;PRIVATE_LINKS;HEADERS" ${ARGN})
  if(NOT A_EXPORT_MAP)
    set(A_EXPORT_MAP ${VORLA_EXPORT_MAP})
  endif()
  if(NOT A_HEADER_DIR OR NOT A_HEADERS)
    message(FATAL_ERROR "vorla_add_library(${name}): HEADER_DIR and HEADERS are needed")
  endif()
  set(srcs ${A_SOURCES})
  foreach(d ${A_SOURCE_DIRS})
    file(GLOB _s CONFIGURE_DEPENDS ${d}/*.cc ${d}/*.c)
    list(APPEND srcs ${_s})
  endforeach()
  list(SORT srcs)
  add_library(${name} SHARED ${srcs})
  if(NOT A_SOVERSION)
    set(A_SOVERSION 0)
  endif()
  set_target_properties(${name} PROPERTIES
    VERSION ${A_SOVERSION}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
    SOVERSION ${A_SOVERSION}
    OUTPUT_NAME ${name}
    LINK_DEPENDS ${A_EXPORT_MAP}
    VORLA_CXX_INTERFACE ${A_CXX_INTERFACE})
  target_compile_options(${name} PRIVATE ${VORLA_WARNINGS})
  if(A_DOMAIN)
    target_compile_definitions(${name} PRIVATE G_LOG_DOMAIN="${A_DOMAIN}")
  endif()
  target_compile_definitions(${name} PRIVATE VORLA_COMPILATION)
  set(_hdir ${CMAKE_SOURCE_DIR}/include/${A_HEADER_DIR})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${_hdir}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${A_HEADER_DIR}>)
  target_link_libraries(${name} PUBLIC ${A_LINKS} PRIVATE vorla_check ${A_PRIVATE_LINKS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--version-script=${A_EXPORT_MAP})
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(_headers "")
  foreach(h ${A_HEADERS})
    if(NOT EXISTS ${_hdir}/${h})
      message(FATAL_ERROR "vorla_add_library(${name}): no header include/${A_HEADER_DIR}/${h}")
    endif()
    list(APPEND _headers ${_hdir}/${h})
    set_property(TARGET ${name} APPEND PROPERTY VORLA_PUBLIC_HEADERS ${A_HEADER_DIR}/${h})
  endforeach()
  # For the install tests and the check that every header is installed.
  set_property(GLOBAL APPEND PROPERTY VORLA_INSTALLED_HEADERS ${_headers})
  set_property(GLOBAL APPEND PROPERTY VORLA_LIBRARIES ${name})
  install(FILES ${_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${A_HEADER_DIR})

  set(PC_NAME ${name})
  set(PC_DESCRIPTION "${A_PC_DESCRIPTION}")
  set(PC_REQUIRES "${A_PC_REQUIRES}")
  set(PC_REQUIRES_PRIVATE "${A_PC_REQUIRES_PRIVATE}")
  set(PC_VERSION ${PROJECT_VERSION})
  set(PC_HEADER_DIR ${A_HEADER_DIR})
  # Relative to the .pc file, so an installation can be moved (or made with
  # cmake --install --prefix) and still be found.
  file(RELATIVE_PATH PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/library.pc.in ${VORLA_PC_DIR}/${name}.pc @ONLY)
  install(FILES ${VORLA_PC_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# Every header under include/ must be installed by one of the libraries:
# called once all of them are added.
function(vorla_check_installed_headers)
  file(GLOB _all ${CMAKE_SOURCE_DIR}/include/*/*.h)
  get_property(_installed GLOBAL PROPERTY VORLA_INSTALLED_HEADERS)
  list(REMOVE_ITEM _all ${_installed})
  if(_all)
    string(REPLACE "${CMAKE_SOURCE_DIR}/" "" _all "${_all}")
    message(FATAL_ERROR "Headers that no library installs: ${_all}")
  endif()
endfunction()

# vorla_add_program(name DOMAIN <domain> SOURCES ... LINKS ...)
function(vorla_add_program name)
  cmake_parse_arguments(A "NO_INSTALL" "DOMAIN" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VORLA_WARNINGS})
  if(A_DOMAIN)
    target_compile_definitions(${name} PRIVATE G_LOG_DOMAIN="${A_DOMAIN}")
  endif()
  target_link_libraries(${name} PRIVATE vorla_check ${A_LINKS})
  if(NOT A_NO_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

# vorla_add_tests(LINKS ... [INCLUDES ...] [DEFINITIONS ...] [DEPENDS ...]):
# one test program for every *_test.cc in the calling folder, each with
# the folder's links, include folders, definitions and build dependencies
# (declared once for the folder, so a test file can be added, split or
# renamed without touching the CMake file). A test file that includes
# "x-test.h" gets the main that opens the test X server; one that includes
# "x-pointer.h" also runs alone on the server kept for pointer tests; the
# others run without a display. One that includes "session-peers.h" gets
# the test session manager built first. Every test program knows the
# source and build folders and its folder's reference data (data/).
function(vorla_add_tests)
  cmake_parse_arguments(A "" "" "LINKS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    string(REPLACE "-" "_" base "${base}")
    set(exe ${prefix}_${base})
    add_executable(${exe} ${t})
    target_compile_options(${exe} PRIVATE ${VORLA_WARNINGS})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support
                               ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES})
    file(STRINGS ${t} needs_x REGEX "#include \"x-(test|pointer).h\"")
    file(STRINGS ${t} needs_pointer REGEX "#include \"x-pointer.h\"")
    file(STRINGS ${t} needs_session REGEX "#include \"session-peers.h\"")
    set(lock "")
    if(needs_pointer)
      target_link_libraries(${exe} PRIVATE vorla_test_x_main PkgConfig::XTST)
      set(labels "pointer")  # one word: the discovered tests take no lists
      set(lock RESOURCE_LOCK xpointer)
    elseif(needs_x)
      target_link_libraries(${exe} PRIVATE vorla_test_x_main)
      set(labels "x")
    else()
      target_link_libraries(${exe} PRIVATE vorla_test_main)
      set(labels "nox")
    endif()
    if(needs_session)
      target_compile_definitions(${exe} PRIVATE
        VORLA_TEST_SESSION_MANAGER="$<TARGET_FILE:vorla-test-session-manager>")
      add_dependencies(${exe} vorla-test-session-manager)
    endif()
    if(A_DEPENDS)
      add_dependencies(${exe} ${A_DEPENDS})
    endif()
    target_link_libraries(${exe} PRIVATE vorla_check ${A_LINKS})
    target_compile_definitions(${exe} PRIVATE
      VORLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VORLA_BINARY_DIR="${CMAKE_BINARY_DIR}"
      VORLA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data" ${A_DEFINITIONS})
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${labels}" TIMEOUT 120 ${lock}
      ENVIRONMENT "VORLA_DATADIR=${VORLA_BUILD_DATADIR}")
  endforeach()
endfunction()

# vorla_add_fuzz_target(name LIBRARY <library> SOURCES <fuzz entry ...>
#   DRIVER <driver source> DRIVER_ARGS ... [CORPUS <folder>] [SECONDS <n>])
# A fuzz target (LLVMFuzzerTestOneInput in SOURCES) over one library, run
# by the suite as the test <name>. With VORLA_FUZZ it is a libFuzzer
# program with the library's sources compiled in, so that their coverage
# guides the fuzzer (the shared library, linked with --no-undefined, cannot
# take the fuzzer's instrumentation); it runs for SECONDS (30) on a scratch
# corpus seeded from CORPUS. Otherwise DRIVER's main calls the target over
# the shared library, with DRIVER_ARGS, so the plain build exercises it
# too.
if(VORLA_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VORLA_FUZZ needs clang's libFuzzer: configure with CXX=clang++ CC=clang")
endif()
function(vorla_add_fuzz_target name)
  cmake_parse_arguments(A "" "LIBRARY;DRIVER;CORPUS;SECONDS" "SOURCES;DRIVER_ARGS" ${ARGN})
  if(NOT A_SECONDS)
    set(A_SECONDS 30)
  endif()
  if(VORLA_FUZZ)
    get_target_property(_lib_sources ${A_LIBRARY} SOURCES)
    add_executable(${name} ${A_SOURCES} ${_lib_sources})
    # The library's own compile settings and links, as if it were built in.
    foreach(prop INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
      get_target_property(_v ${A_LIBRARY} ${prop})
      if(_v)
        set_property(TARGET ${name} APPEND PROPERTY ${prop} ${_v})
      endif()
    endforeach()
    get_target_property(_links ${A_LIBRARY} LINK_LIBRARIES)
    target_link_libraries(${name} PRIVATE ${_links})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${VORLA_SANITIZER_FLAGS})
    # The usual mark of a fuzzing build: code may lower its size limits.
    target_compile_definitions(${name} PRIVATE FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,${VORLA_SANITIZER_CHECKS})
    set(_work ${CMAKE_CURRENT_BINARY_DIR}/${name}-work)
    file(MAKE_DIRECTORY ${_work})
    add_test(NAME ${name}
      COMMAND ${name} -max_total_time=${A_SECONDS} -timeout=10 -rss_limit_mb=2048
              -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ ${_work} ${A_CORPUS})
    # One target builds them all, and one label runs them (scripts/test.sh).
    if(NOT TARGET vorla-fuzz)
      add_custom_target(vorla-fuzz)
    endif()
    add_dependencies(vorla-fuzz ${name})
    set(_label fuzz)
  else()
    add_executable(${name} ${A_DRIVER} ${A_SOURCES})
    target_compile_options(${name} PRIVATE ${VORLA_WARNINGS})
    target_link_libraries(${name} PRIVATE ${A_LIBRARY})
    add_test(NAME ${name} COMMAND ${name} ${A_DRIVER_ARGS})
    set(_label nox)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "${_label}" TIMEOUT 120
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()
