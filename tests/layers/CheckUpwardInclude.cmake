# Compiles SOURCE with the include paths a library builds with (INCLUDES, joined by "|") and
# passes when the compile stops at the upward header UPWARD because it is not there: the
# headers included before it (the library's own layer and those below) must be found.
#   cmake -DCOMPILER=... -DSTANDARD=20 -DINCLUDES=a|b -DSOURCE=... -DUPWARD=app/core/X.h -P this
string(REPLACE "|" ";" include_dirs "${INCLUDES}")
set(args -std=c++${STANDARD} -fsyntax-only)
foreach(dir ${include_dirs})
  list(APPEND args -I${dir})
endforeach()
execute_process(COMMAND ${COMPILER} ${args} ${SOURCE}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled: the library can include ${UPWARD}")
endif()
# gcc: "UPWARD: No such file or directory"; clang: "'UPWARD' file not found".
string(REGEX MATCH "fatal error: '?${UPWARD}'?:? (No such file or directory|file not found)" missing "${out}")
if(NOT missing)
  message(FATAL_ERROR "${SOURCE} failed for another reason than the missing ${UPWARD}:\n${out}")
endif()
message(STATUS "${UPWARD} is out of reach, as it should be")
