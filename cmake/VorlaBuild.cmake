# Shared build settings and the helpers every library, program and test
# folder uses: vorla_add_library, vorla_add_program, vorla_add_tests.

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

if(VORLA_SANITIZE)
  # The sanitizers' instrumentation makes GCC 12 see uninitialised values in
  # the standard library's own templates (std::regex) that are not there.
  list(APPEND VORLA_WARNINGS -Wno-maybe-uninitialized)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Source positions in log messages name files relative to the source tree.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

set(VORLA_PC_DIR ${CMAKE_BINARY_DIR}/pkgconfig)

# The data folder the tests and the demo run with, and the one that is
# installed: the source tree's data/ copied, with the pictures the build
# draws itself (vorlaui/CMakeLists.txt) beside them.
set(VORLA_BUILD_DATADIR ${CMAKE_BINARY_DIR}/data)

# vorla_add_library(name
#   DOMAIN <log domain or empty>  SOVERSION <n>
#   SOURCES ... | SOURCE_DIRS ... (every .cc in them)
#   LINKS ... (public)  PRIVATE_LINKS ...
#   PC_REQUIRES "..."  PC_DESCRIPTION "...")
function(vorla_add_library name)
  cmake_parse_arguments(A "" "DOMAIN;SOVERSION;PC_DESCRIPTION;PC_REQUIRES;PC_REQUIRES_PRIVATE"
                        "SOURCES;SOURCE_DIRS;LINKS;PRIVATE_LINKS;HEADERS" ${ARGN})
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
    OUTPUT_NAME ${name})
  target_compile_options(${name} PRIVATE ${VORLA_WARNINGS})
  if(A_DOMAIN)
    target_compile_definitions(${name} PRIVATE G_LOG_DOMAIN="${A_DOMAIN}")
  endif()
  target_compile_definitions(${name} PRIVATE VORLA_COMPILATION)
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vorla>)
  target_link_libraries(${name} PUBLIC ${A_LINKS} PRIVATE vorla_check ${A_PRIVATE_LINKS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  foreach(h ${A_HEADERS})
    install(FILES ${h} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorla)
  endforeach()

  set(PC_NAME ${name})
  set(PC_DESCRIPTION "${A_PC_DESCRIPTION}")
  set(PC_REQUIRES "${A_PC_REQUIRES}")
  set(PC_REQUIRES_PRIVATE "${A_PC_REQUIRES_PRIVATE}")
  set(PC_VERSION ${PROJECT_VERSION})
  # Relative to the .pc file, so an installation can be moved (or made with
  # cmake --install --prefix) and still be found.
  file(RELATIVE_PATH PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/library.pc.in ${VORLA_PC_DIR}/${name}.pc @ONLY)
  install(FILES ${VORLA_PC_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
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

# vorla_add_tests(LINKS ...): one test program for every *_test.cc in the
# calling folder. A test file that includes "x-test.h" gets the main that
# opens the test X server; one that includes "x-pointer.h" also runs alone
# on the server kept for pointer tests; the others run without a display.
function(vorla_add_tests)
  cmake_parse_arguments(A "" "" "LINKS" ${ARGN})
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
                               ${CMAKE_CURRENT_SOURCE_DIR})
    file(STRINGS ${t} needs_x REGEX "#include \"x-(test|pointer).h\"")
    file(STRINGS ${t} needs_pointer REGEX "#include \"x-pointer.h\"")
    set(lock "")
    if(needs_pointer)
      target_link_libraries(${exe} PRIVATE vorla_test_x_main PkgConfig::XTST PkgConfig::X11)
      set(labels "pointer")  # one word: the discovered tests take no lists
      set(lock RESOURCE_LOCK xpointer)
    elseif(needs_x)
      target_link_libraries(${exe} PRIVATE vorla_test_x_main)
      set(labels "x")
    else()
      target_link_libraries(${exe} PRIVATE vorla_test_main)
      set(labels "nox")
    endif()
    target_link_libraries(${exe} PRIVATE vorla_check ${A_LINKS})
    target_compile_definitions(${exe} PRIVATE
      VORLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VORLA_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${labels}" TIMEOUT 120 ${lock}
      ENVIRONMENT "VORLA_DATADIR=${VORLA_BUILD_DATADIR}")
  endforeach()
endfunction()
