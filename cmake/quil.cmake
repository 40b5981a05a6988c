# quil_program(<name> SOURCES ... [LIBS ...] [CONSOLE])
# A deliverable: the executable carries the upper-case file name the system
# uses (QUIL7.EXE, GDSOUT7.EXE, ...).
function(quil_program name)
  cmake_parse_arguments(P "CONSOLE" "" "SOURCES;LIBS" ${ARGN})
  if(P_CONSOLE)
    add_executable(${name} ${P_SOURCES})
  else()
    add_executable(${name} WIN32 ${P_SOURCES})
  endif()
  string(TOUPPER ${name} upper)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${upper} SUFFIX ".EXE")
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  # The debugging sections of a MinGW program lie inside its image, and Wine
  # reads the whole image at every start: QUILCKT7.EXE was 21 MB, 0.1 s of
  # each start on reading. They go to .debug/<file>.debug beside the
  # program, which a debugger finds by the link left in it.
  if(MINGW AND CMAKE_OBJCOPY AND CMAKE_BUILD_TYPE MATCHES "Deb")
    set(debug_file "$<TARGET_FILE_DIR:${name}>/.debug/$<TARGET_FILE_NAME:${name}>.debug")
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${name}>/.debug"
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug "$<TARGET_FILE:${name}>" "${debug_file}"
      COMMAND ${CMAKE_OBJCOPY} --strip-debug "--add-gnu-debuglink=${debug_file}" "$<TARGET_FILE:${name}>"
      VERBATIM)
  endif()
  # The installer's archive carries every program.
  set_property(GLOBAL APPEND PROPERTY QUIL_PROGRAMS ${name})
endfunction()

# quil_unit_test(<name> SOURCES ... LIBS ...): a GoogleTest program run by ctest.
function(quil_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME unit.${name} COMMAND ${name})
  set_tests_properties(unit.${name} PROPERTIES LABELS unit
    ENVIRONMENT "QUIL_SOURCE=${PROJECT_SOURCE_DIR}")
endfunction()

# What every run of a fuzz target is given: a sanitizer report of any kind
# stops the run with a failure and a stack, whatever a caller's environment
# says.
set(QUIL_FUZZ_ENV "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:report_error_type=1")

# quil_fuzzer(<name> SOURCES ... LIBS ... CORPUS <dir>): a libFuzzer target;
# ctest replays its seed corpus once, every input.
function(quil_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT QUIL_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_test(NAME fuzz.${name}
    COMMAND sh -c "$<TARGET_FILE:${name}> -runs=0 ${F_CORPUS}")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz ENVIRONMENT "${QUIL_FUZZ_ENV}")
endfunction()
