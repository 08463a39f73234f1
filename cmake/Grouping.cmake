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
# #define, a `using namespace` outside functions) becomes visible to the sources after it, and a
# call there may quietly pick the neighbour's helper or become ambiguous. scripts/unity-check
# reads the whole tree once at configure time (one ctags run, kept in a cache by file content):
# it compiles apart the sources whose helpers clash, and groups a source only with sources that
# open the same namespaces. Before the first grouped target compiles it runs once more over the
# files the targets read, and fails (and has the next build configure anew) if an edit made a
# target's groups unsafe.
#
# Both are on by default. -DVORPIX_UNITY_BUILD=OFF compiles every source on its own;
# -DVORPIX_PCH=OFF parses GoogleTest in every test source. The fuzz build (clang, sanitizers, a few
# targets built once and then run for hours) keeps them off unless asked.
if(VORPIX_BUILD_FUZZ)
  set(vorpix_group_default OFF)
else()
  set(vorpix_group_default ON)
endif()
option(VORPIX_UNITY_BUILD "Compile the sources of each target in groups (cmake/Grouping.cmake)" ${vorpix_group_default})
option(VORPIX_PCH "Precompile the GoogleTest headers once for all test programs" ${vorpix_group_default})

# The .cpp sources of a target, with absolute paths.
function(vorpix_cpp_sources target out)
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
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Applies the groups scripts/unity-check chose for a target (<check_dir>/<target>.groups).
function(vorpix_group_target target check_dir)
  vorpix_cpp_sources(${target} sources)
  if(NOT EXISTS ${check_dir}/${target}.groups)
    return()
  endif()
  file(STRINGS ${check_dir}/${target}.groups lines)
  set(apart "")
  set(grouped 0)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^\t]+)\t(.*)$" matched "${line}")
    if(NOT matched)
      continue()
    endif()
    if(CMAKE_MATCH_1 STREQUAL "-")
      list(APPEND apart ${CMAKE_MATCH_2})
    else()
      set_property(SOURCE ${CMAKE_MATCH_2} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP ${CMAKE_MATCH_1})
      math(EXPR grouped "${grouped} + 1")
    endif()
  endforeach()
  if(grouped EQUAL 0)
    return()
  endif()
  if(apart)
    set_property(SOURCE ${apart} TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes the sources a group includes for headers and warns of every class that holds a
  # type of its own file's anonymous namespace; within one source that is as it should be.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  # GCC 12, inlining a test's std::string temporaries across a group, warns that their copies
  # run out of bounds (in libstdc++'s char_traits; the same sources compiled alone give no
  # warning). Libraries and programs keep the warning; -DVORPIX_UNITY_BUILD=OFF shows it for tests.
  if(target MATCHES "_test$" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds)
  endif()

  set_property(GLOBAL APPEND PROPERTY VORPIX_GROUPED_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY VORPIX_GROUPED_SOURCES ${sources})
endfunction()

# Before anything of a grouped target compiles, one run of the check over every target of the
# manifest (one reading of the tree, not one per target) fails the build if an edit made a
# target's groups unsafe, and has the next build configure anew.
function(vorpix_group_check check_dir)
  get_property(grouped GLOBAL PROPERTY VORPIX_GROUPED_TARGETS)
  get_property(sources GLOBAL PROPERTY VORPIX_GROUPED_SOURCES)
  if(NOT grouped)
    return()
  endif()
  list(REMOVE_DUPLICATES sources)
  add_custom_command(
    OUTPUT ${check_dir}/all.checked
    COMMAND ${VORPIX_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/unity-check --ctags ${VORPIX_CTAGS} --root ${CMAKE_SOURCE_DIR}
            --cache ${check_dir}/cache --verify-manifest ${check_dir}/manifest --out ${check_dir}
            --stamp ${check_dir}/all.checked --depfile ${check_dir}/all.d --reconfigure ${check_dir}/reconfigure
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/unity-check ${check_dir}/manifest ${sources}
    DEPFILE ${check_dir}/all.d
    COMMENT "Checking that the grouped sources may compile together"
    VERBATIM)
  add_custom_target(vorpix_unity_check DEPENDS ${check_dir}/all.checked)
  foreach(target IN LISTS grouped)
    add_dependencies(${target} vorpix_unity_check)
  endforeach()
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
    # GCC takes the header only where it was made with the same optimisation.
    target_compile_options(${donor} PRIVATE ${VORPIX_TEST_CXX_FLAGS})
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
  set(compiled "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  if(VORPIX_UNITY_BUILD AND VORPIX_PYTHON AND VORPIX_CTAGS)
    # One run of the check for the whole tree; it keeps what it read in a cache by content.
    set(manifest "")
    foreach(target IN LISTS compiled)
      vorpix_cpp_sources(${target} sources)
      list(LENGTH sources count)
      file(REMOVE ${check_dir}/${target}.groups)
      if(count GREATER 1)
        string(JOIN ";" joined ${sources})
        string(APPEND manifest "${target}\t${joined}\n")
      endif()
    endforeach()
    # Rewritten only when it changes: the build's check reads it.
    set(old_manifest "")
    if(EXISTS ${check_dir}/manifest)
      file(READ ${check_dir}/manifest old_manifest)
    endif()
    if(NOT old_manifest STREQUAL manifest)
      file(WRITE ${check_dir}/manifest "${manifest}")
    endif()
    execute_process(
      COMMAND ${VORPIX_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/unity-check --ctags ${VORPIX_CTAGS} --root ${CMAKE_SOURCE_DIR}
              --cache ${check_dir}/cache --manifest ${check_dir}/manifest --out ${check_dir}
      RESULT_VARIABLE failed)
    if(failed)
      message(STATUS "scripts/unity-check failed: the sources compile one by one")
    else()
      foreach(target IN LISTS compiled)
        vorpix_group_target(${target} ${check_dir})
      endforeach()
      vorpix_group_check(${check_dir})
    endif()
  endif()
  if(VORPIX_PCH)
    foreach(target IN LISTS compiled)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        vorpix_test_pch(${target})
      endif()
    endforeach()
  endif()
endfunction()
