# vorpix_group_sources()
#
# Called once at the end of the top-level CMakeLists.txt: every library and program of the tree
# with two or more sources compiles them in groups (a unity build), and every test program reads
# GoogleTest from one precompiled header.
#
# Groups: the sources of a target parse the same standard, platform and GoogleTest headers and
# compile the same inline code, which a group of eight to sixteen does once. A source's group is
# a hash of its path over a power of two of groups, so a new file joins one group and leaves the
# others as they were, and as a target grows a group only splits in two.
#
# Compiled together, what one source keeps to itself (a static or anonymous-namespace helper, a
# #define) becomes visible to the sources after it, and a call there may quietly pick the
# neighbour's helper. scripts/unity-check finds such sources: at configure time they are compiled
# apart (SKIP_UNITY_BUILD_INCLUSION); before each target is compiled the check runs again over the
# files it read, and fails (and has the next build configure anew) if an edit made a new clash.
#
# -DVORPIX_UNITY_BUILD=OFF compiles every source on its own; -DVORPIX_PCH=OFF parses GoogleTest in
# every test source.
option(VORPIX_UNITY_BUILD "Compile the sources of each target in groups (cmake/Grouping.cmake)" OFF)
option(VORPIX_PCH "Precompile the GoogleTest headers once for all test programs" OFF)

function(vorpix_group_target target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(listed ${target} SOURCES)
  set(sources "")
  foreach(source IN LISTS listed)
    if(source MATCHES "\\.cpp$")
      if(NOT IS_ABSOLUTE ${source})
        set(source ${dir}/${source})
      endif()
      list(APPEND sources ${source})
    endif()
  endforeach()
  list(LENGTH sources count)
  if(count LESS 2)
    return()
  endif()
  execute_process(
    COMMAND ${VORPIX_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/unity-check --ctags ${VORPIX_CTAGS} --root ${CMAKE_SOURCE_DIR} ${sources}
    OUTPUT_VARIABLE apart RESULT_VARIABLE failed)
  if(failed)
    message(STATUS "${target}: scripts/unity-check failed, its sources compile one by one")
    return()
  endif()
  string(REPLACE "\n" ";" apart "${apart}")
  list(REMOVE_ITEM apart "")
  set(check_dir ${CMAKE_BINARY_DIR}/unity-check)
  file(WRITE ${check_dir}/${target}.apart "")
  foreach(source IN LISTS apart)
    file(APPEND ${check_dir}/${target}.apart "${source}\n")
  endforeach()

  set(groups 1)
  math(EXPR next "${groups} * 16")
  while(count GREATER_EQUAL next)
    math(EXPR groups "${groups} * 2")
    math(EXPR next "${groups} * 16")
  endwhile()
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${source})
    string(MD5 hash "${name}")
    string(SUBSTRING "${hash}" 0 7 hash)
    math(EXPR group "0x${hash} % ${groups}")
    set_property(SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP ${group})
  endforeach()
  if(apart)
    set_property(SOURCE ${apart} TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes the sources a group includes for headers and warns of every class that holds a
  # type of its own file's anonymous namespace; within one source that is as it should be.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

  add_custom_command(
    OUTPUT ${check_dir}/${target}.checked
    COMMAND ${VORPIX_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/unity-check --ctags ${VORPIX_CTAGS} --root ${CMAKE_SOURCE_DIR}
            --target ${target} --verify ${check_dir}/${target}.apart --stamp ${check_dir}/${target}.checked
            --depfile ${check_dir}/${target}.d --reconfigure ${check_dir}/reconfigure ${sources}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/unity-check ${sources}
    DEPFILE ${check_dir}/${target}.d
    COMMENT "Checking that the sources of ${target} may compile together"
    VERBATIM)
  add_custom_target(${target}_unity_check DEPENDS ${check_dir}/${target}.checked)
  add_dependencies(${target} ${target}_unity_check)
endfunction()

# One precompiled GoogleTest for all test programs: a small program of its own builds it, once
# for the plain test programs and once for those built with Qt's flags, and every test program
# of that kind reuses it (GCC takes a precompiled header only where the flags that shape code
# match; the macros that differ, the folders' test data paths and Qt's module names, are not
# read by GoogleTest's headers).
function(vorpix_pch_donor kind)
  set(donor vorpix_gtest_pch_${kind})
  if(NOT TARGET ${donor})
    file(WRITE ${CMAKE_BINARY_DIR}/unity-check/${donor}.cpp "// Builds GoogleTest's precompiled header.\n")
    add_executable(${donor} EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/unity-check/${donor}.cpp)
    target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    if(kind STREQUAL "qt")
      target_link_libraries(${donor} PRIVATE Qt6::Core)
    endif()
    target_precompile_headers(${donor} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endfunction()

function(vorpix_test_pch target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(NOT "GTest::gtest" IN_LIST libs)
    return()
  endif()
  set(kind plain)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^Qt6::|_qt$")
      set(kind qt)
    endif()
  endforeach()
  if(kind STREQUAL "qt" AND NOT TARGET Qt6::Core)
    return()
  endif()
  vorpix_pch_donor(${kind})
  # CMake adds -Winvalid-pch: a header GCC cannot take is parsed in full, and the build says so.
  target_precompile_headers(${target} REUSE_FROM vorpix_gtest_pch_${kind})
endfunction()

function(vorpix_group_sources)
  if(NOT VORPIX_UNITY_BUILD AND NOT VORPIX_PCH)
    return()
  endif()
  # The system's python3 first: a version manager's shim in PATH can take seconds to start.
  find_program(VORPIX_PYTHON NAMES python3 HINTS /usr/bin)
  find_program(VORPIX_CTAGS NAMES ctags-universal universal-ctags ctags)
  vorpix_all_targets(targets)
  set(check_dir ${CMAKE_BINARY_DIR}/unity-check)
  file(MAKE_DIRECTORY ${check_dir})
  # The build check touches this file when a source must newly be compiled apart.
  file(TOUCH ${check_dir}/reconfigure)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${check_dir}/reconfigure)
  if(VORPIX_UNITY_BUILD AND NOT (VORPIX_PYTHON AND VORPIX_CTAGS))
    message(STATUS "Sources compile one by one: grouping them needs python3 and ctags (universal-ctags)")
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    if(VORPIX_UNITY_BUILD AND VORPIX_PYTHON AND VORPIX_CTAGS)
      vorpix_group_target(${target})
    endif()
    if(VORPIX_PCH AND type STREQUAL "EXECUTABLE")
      vorpix_test_pch(${target})
    endif()
  endforeach()
endfunction()
