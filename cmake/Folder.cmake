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
    vorpix_unity(${F_NAME} ${sources})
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
  vorpix_unity(${T_NAME}_test ${tests})
  target_link_libraries(${T_NAME}_test PRIVATE ${T_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME}_test PRIVATE
    VORPIX_TEST_DATA="${T_DIR}/tests/data"
    VORPIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VORPIX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${T_NAME}_test WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

# vorpix_unity(<target> <sources...>)
# Compiles the sources in groups, one translation unit a group: the sources of a folder parse the
# same standard, platform and GoogleTest headers and compile the same inline code, which a group
# of eight to sixteen does once. A source's group is a hash of its path over a power of two of
# groups, so a new file joins one group and leaves the others as they were (should it repeat the
# name of a file-local helper of its group, the build of whoever adds it says so at once), and as
# a target grows a group only ever splits in two: sources once apart never come together.
# -DVORPIX_UNITY_BUILD=OFF compiles every source on its own.
function(vorpix_unity target)
  if(NOT VORPIX_UNITY_BUILD)
    return()
  endif()
  list(LENGTH ARGN count)
  set(groups 1)
  math(EXPR next "${groups} * 16")
  while(count GREATER_EQUAL next)
    math(EXPR groups "${groups} * 2")
    math(EXPR next "${groups} * 16")
  endwhile()
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${source})
    string(MD5 hash "${name}")
    string(SUBSTRING "${hash}" 0 7 hash)
    math(EXPR group "0x${hash} % ${groups}")
    set_property(SOURCE ${source} PROPERTY UNITY_GROUP ${group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes the sources a group includes for headers and warns of every class that holds a
  # type of its own file's anonymous namespace; within one source that is as it should be.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
