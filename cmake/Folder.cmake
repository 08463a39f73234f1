# vorpix_folder(NAME <target> [DEPENDS <targets...>] [SOURCES_FROM <dirs...>] [TEST_PARTS n])
#
# One folder = one static library of every *.cpp beside its CMakeLists.txt (tests excluded),
# and, when tests/*_test.cpp exist, one GoogleTest executable <target>_test registered with CTest
# (as n tests when TEST_PARTS is given, see vorpix_register_tests).
# Sources are globbed so that adding a file never needs an edit here.
function(vorpix_folder)
  cmake_parse_arguments(F "" "NAME;TEST_PARTS" "DEPENDS;SOURCES_FROM;TEST_DEPENDS" ${ARGN})
  if(NOT F_SOURCES_FROM)
    set(F_SOURCES_FROM ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources "")
  foreach(dir IN LISTS F_SOURCES_FROM)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${F_NAME} STATIC ${sources})
    target_include_directories(${F_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${F_NAME} PUBLIC ${F_DEPENDS})
  else()
    add_library(${F_NAME} INTERFACE)
    target_include_directories(${F_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${F_NAME} INTERFACE ${F_DEPENDS})
  endif()
  vorpix_folder_tests(NAME ${F_NAME} DIR ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS ${F_NAME} ${F_TEST_DEPENDS}
                      PARTS ${F_TEST_PARTS})
endfunction()

# vorpix_folder_tests(NAME <target> DIR <folder> DEPENDS <targets...> [PARTS n])
# The test executable of one folder; the folder's tests/data is handed to tests as VORPIX_TEST_DATA.
function(vorpix_folder_tests)
  cmake_parse_arguments(T "" "NAME;DIR;PARTS" "DEPENDS" ${ARGN})
  if(NOT VORPIX_BUILD_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${T_DIR}/tests/*.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${T_NAME}_test ${tests})
  target_link_libraries(${T_NAME}_test PRIVATE ${T_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME}_test PRIVATE
    VORPIX_TEST_DATA="${T_DIR}/tests/data"
    VORPIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VORPIX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  vorpix_register_tests(${T_NAME}_test PARTS ${T_PARTS})
endfunction()

# vorpix_register_tests(<test program> [WINDOW_MANAGER] [ENVIRONMENT VAR=VALUE...] [PARTS n])
# Registers a GoogleTest program with CTest: by default as one test that runs all its cases in one
# process and writes their results to test-results/<program>.xml (scripts/test adds them up), since
# starting a process per case cost more than twice what the cases themselves do;
# -DVORPIX_TEST_EACH_CASE=ON registers every case as a test of its own (`ctest -R Suite.Case`).
# WINDOW_MANAGER runs the program on a display of its own under a window manager
# (cmake/run-with-window-manager), where focus and activation behave as on a person's desktop.
# PARTS n registers the program as n tests <program>_part<k>, each running every n-th case
# (GoogleTest's own sharding), so that a long program keeps within CTest's time for one test on a
# busy machine and its parts can run side by side.
option(VORPIX_TEST_EACH_CASE "Register every test case with CTest as a test of its own, run in a process of its own" OFF)
function(vorpix_register_tests target)
  cmake_parse_arguments(R "WINDOW_MANAGER" "PARTS" "ENVIRONMENT" ${ARGN})
  if(R_WINDOW_MANAGER)
    # CTest and test discovery both start the program through its emulator.
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/run-with-window-manager)
  endif()
  if(VORPIX_TEST_EACH_CASE)
    set(properties "")
    if(R_ENVIRONMENT)
      set(properties PROPERTIES ENVIRONMENT "${R_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60 ${properties})
  elseif(R_PARTS)
    math(EXPR last "${R_PARTS} - 1")
    foreach(k RANGE 0 ${last})
      math(EXPR part "${k} + 1")
      add_test(NAME ${target}_part${part}
               COMMAND ${target} --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${target}_part${part}.xml
               WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${target}_part${part} PROPERTIES
        ENVIRONMENT "${R_ENVIRONMENT};GTEST_TOTAL_SHARDS=${R_PARTS};GTEST_SHARD_INDEX=${k}")
    endforeach()
  else()
    add_test(NAME ${target} COMMAND ${target} --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${target}.xml
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    if(R_ENVIRONMENT)
      set_tests_properties(${target} PROPERTIES ENVIRONMENT "${R_ENVIRONMENT}")
    endif()
  endif()
endfunction()

# vorpix_private_test_settings()
# Every test program of the tree (those of the folders and those a folder adds itself) gets a
# settings root of its own for each run, so no test reads or writes the user's settings.
function(vorpix_private_test_settings)
  vorpix_all_targets(targets)
  foreach(t IN LISTS targets)
    get_target_property(kind ${t} TYPE)
    if(kind STREQUAL "EXECUTABLE" AND t MATCHES "_test$")
      target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/platform/win32/testing/PrivateSettingsRoot.cpp)
    endif()
  endforeach()
endfunction()

# vorpix_test_compile_flags()
# The test programs' own sources compile with VORPIX_TEST_CXX_FLAGS (-O0 unless set otherwise)
# after the build type's flags: they are a third of the build's compiling, run once per build,
# and spend their time in the libraries, which keep the build type's optimisation.
function(vorpix_test_compile_flags)
  vorpix_all_targets(targets)
  foreach(t IN LISTS targets)
    get_target_property(kind ${t} TYPE)
    if(kind STREQUAL "EXECUTABLE" AND t MATCHES "_test$")
      target_compile_options(${t} PRIVATE ${VORPIX_TEST_CXX_FLAGS})
    endif()
  endforeach()
endfunction()

# vorpix_all_targets(<out>): every target the tree's folders define.
function(vorpix_all_targets out)
  set(all "")
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
