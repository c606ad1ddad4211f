include(GoogleTest)

# Warnings for our own targets.
add_library(quaro_warnings INTERFACE)
target_compile_options(quaro_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter
  $<$<BOOL:${QUARO_WERROR}>:-Werror>)

# quaro_add_folders(dir ...): each listed folder joins the build, in the order given; a listed
# folder without a CMakeLists.txt stops the configuration (a folder list that names what is not
# there is a mistake, not something to skip).
macro(quaro_add_folders)
  foreach(_dir ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/CMakeLists.txt)
      message(FATAL_ERROR "The folder list names ${_dir}, which has no CMakeLists.txt: "
        "create the folder or take it off the list in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    add_subdirectory(${_dir})
  endforeach()
endmacro()

# quaro_library(name SOURCES ... LIBS ...): a static library of ours; includes are rooted at the
# repository top, so code includes "runtime/core/GameObject.h".
function(quaro_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE quaro_warnings ${A_PRIVATE_LIBS})
endfunction()

# quaro_test(name SOURCES ... LIBS ... [SERIAL filter]): one GoogleTest binary, each test case its
# own CTest test. SERIAL names, as a GoogleTest filter ("Suite.Case:*Other*"), the cases that time
# what they see or load the machine themselves (attacks, bursts, deadlines): they run alone
# (RUN_SERIAL), so that a machine loaded by the other tests cannot make them fail.
function(quaro_test name)
  cmake_parse_arguments(A "" "SERIAL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
    quaro_warnings)
  # Each property carries one variable: a list in one property would be split into property
  # names on its way through the discovery script, and the second variable would be lost.
  set(environment ENVIRONMENT "QUARO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                  ENVIRONMENT_MODIFICATION "QUARO_BINARY_DIR=set:${PROJECT_BINARY_DIR}")
  if(A_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-${A_SERIAL}" PROPERTIES ${environment})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${A_SERIAL}"
      PROPERTIES ${environment} RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${environment})
  endif()
endfunction()

# quaro_bench(name SOURCES ... LIBS ...): one Google Benchmark binary under bench/.
function(quaro_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark quaro_warnings)
endfunction()
