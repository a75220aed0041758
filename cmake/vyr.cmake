# Shared build helpers.
include(GoogleTest)

# vyr_library(NAME DIR [EXCLUDE subdir...] [LINKS lib...])
# A static library of every .cpp below DIR (recursively), minus the excluded
# sub-folders. New files are picked up at build time (CONFIGURE_DEPENDS).
function(vyr_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LINKS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  if(NOT srcs)
    # A folder with no sources yet still gives a target, so that others can link it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    if(ARG_LINKS)
      target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  # The source root, and the headers the build makes from data/ (messages/).
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/gen)
  add_dependencies(${name} message_headers)
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
endfunction()

# vyr_tests(DIR LINKS lib...)
# One test program per *_test.cpp below tests/DIR, each run through CTest.
function(vyr_tests dir)
  if(NOT TARGET vyr_test_main)
    add_library(vyr_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
    target_link_libraries(vyr_test_main PUBLIC GTest::gtest)
    target_include_directories(vyr_test_main PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_definitions(vyr_test_main PRIVATE VYR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  endif()
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${dir}_${stem})
    string(REPLACE "/" "_" exe ${exe})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${ARG_LINKS} vyr_test_main GTest::gtest GTest::gmock)
    # Every test finds the built data it may read (fonts, pictures, models).
    if(TARGET vyr_data)
      add_dependencies(${exe} vyr_data)
    endif()
    target_compile_definitions(${exe} PRIVATE
      VYR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      VYR_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
      VYR_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "VYR_DISPLAY=headless")
  endforeach()
endfunction()

# vyr_benchmarks(): one program per bench/*.cpp, linked with Google Benchmark.
function(vyr_benchmarks)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
  foreach(src ${benches})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${stem} ${src})
    target_link_libraries(${stem} PRIVATE ${ARG_LINKS} benchmark::benchmark)
  endforeach()
endfunction()

# vyr_export_interface(TARGET)
# An executable that extension libraries call back into: it exports the
# functions of the extension interface (ext/include/vyrext.dynlist) and
# nothing else. Each listed function is also pulled out of the static
# libraries, which would otherwise leave out what no caller inside the
# program names.
function(vyr_export_interface target)
  set(list ${CMAKE_SOURCE_DIR}/ext/include/vyrext.dynlist)
  file(STRINGS ${list} lines REGEX "^[ \t]*[A-Za-z_][A-Za-z_0-9]*;")
  set(pulls "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*([A-Za-z_0-9]+);.*" "\\1" name "${line}")
    list(APPEND pulls "LINKER:--undefined=${name}")
  endforeach()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON LINK_DEPENDS ${list})
  target_link_options(${target} PRIVATE ${pulls} "LINKER:--dynamic-list=${list}")
  # ENABLE_EXPORTS would add -rdynamic (--export-dynamic), which exports
  # every symbol whatever the list says; in the caller's directory only the
  # list counts. (Executables without ENABLE_EXPORTS never get the flag.)
  foreach(lang C CXX)
    set(CMAKE_EXE_EXPORTS_${lang}_FLAG "" PARENT_SCOPE)
    set(CMAKE_SHARED_LIBRARY_LINK_${lang}_FLAGS "" PARENT_SCOPE)
  endforeach()
endfunction()
