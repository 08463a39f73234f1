# Writes OUT, a header defining VORPIX_BUILD_STAMP: the source revision this build is made from.
# The web host refuses a server library of another stamp (an installation's copy left from an
# earlier build), since the two share the platform's objects and must come from the same sources.
# Run at every build; the header is rewritten only when the stamp changes.
set(stamp "no revision")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -c safe.directory=* describe --always --dirty --abbrev=12
                  WORKING_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE revision ERROR_QUIET
                  RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed AND revision)
    set(stamp "${revision}")
  endif()
endif()
set(text "// Made by cmake/BuildStamp.cmake at every build.\n#define VORPIX_BUILD_STAMP \"${stamp}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE "${OUT}" "${text}")
endif()
