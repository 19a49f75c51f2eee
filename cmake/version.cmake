# Writes the version header at every build, so that --version follows the
# checkout; the file is only touched when its text changes.
# Inputs: SOURCE_DIR, OUTPUT, PROJECT_VERSION.
set(text ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE description OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE result)
  if(result EQUAL 0 AND description)
    set(text "${PROJECT_VERSION} (${description})")
  endif()
endif()
set(content "#pragma once\n#define QM590_VERSION \"${text}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
