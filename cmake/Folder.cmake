# vorpix_folder(NAME <target> [DEPENDS <targets...>] [SOURCES_FROM <dirs...>])
#
# One folder = one static library of every *.cpp beside its CMakeLists.txt (tests excluded),
# and, when tests/*_test.cpp exist, one GoogleTest executable <target>_test registered with CTest.
# Sources are globbed so that adding a file never needs an edit here.
function(vorpix_folder)
  cmake_parse_arguments(F "" "NAME" "DEPENDS;SOURCES_FROM;TEST_DEPENDS" ${ARGN})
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
  vorpix_folder_tests(NAME ${F_NAME} DIR ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS ${F_NAME} ${F_TEST_DEPENDS})
endfunction()

# vorpix_folder_tests(NAME <target> DIR <folder> DEPENDS <targets...>)
# The test executable of one folder; the folder's tests/data is handed to tests as VORPIX_TEST_DATA.
function(vorpix_folder_tests)
  cmake_parse_arguments(T "" "NAME;DIR" "DEPENDS" ${ARGN})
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
  gtest_discover_tests(${T_NAME}_test WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60)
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
