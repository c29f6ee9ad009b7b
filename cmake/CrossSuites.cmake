# A cross build (the ARM ABIs) runs the suites that need neither a display nor a JVM, under qemu-user, and
# builds only what they run (the target cross_suites) with the phone's library beside them.
#
# The test directories stay as they are: while they are read, add_test and gtest_discover_tests are the
# versions below, which keep only the suites listed here. A test command that runs one of our programs
# through its path ($<TARGET_FILE:...>, as the scripts of the corpus and the store tool do) gets a wrapper
# that starts it under the emulator; a test whose command is a program target gets the emulator from CMake.

# Test programs (GoogleTest) that run emulated.
set(SLIDEMERGE_CROSS_PROGRAMS test_rules services_tests services_game_tests desktop_storage_tests replay_tests
    jni_unit_tests)
# Other tests that run emulated; the behaviour-lock corpus where the headless engine is byte-identical.
set(SLIDEMERGE_CROSS_TESTS store_tool jni_symbols "sim_games\\..*" "fuzz_replay\\..*")
option(SLIDEMERGE_CROSS_CORPUS "Run the behaviour-lock corpus under the emulator" OFF)
if(SLIDEMERGE_CROSS_CORPUS)
  list(APPEND SLIDEMERGE_CROSS_TESTS corpus)
endif()

add_custom_target(cross_suites)

# The JVM tests, with the architecture's JDK and Mesa in the sysroot (scripts/fetch-sysroot --jvm). The JVM
# starts its child processes with fork and exec here: its spawn helper is a program of the target, which the
# kernel cannot start without the emulator registered (binfmt_misc), while the programs the tests start (the
# store tool, mkfifo) are this machine's or wrapped.
option(SLIDEMERGE_CROSS_JVM "Run the JVM tests under the emulator (the sysroot has a JDK)" OFF)
if(SLIDEMERGE_CROSS_JVM)
  file(GLOB jdk LIST_DIRECTORIES true "${CMAKE_SYSROOT}/usr/lib/jvm/java-17-openjdk-*")
  if(NOT EXISTS "${jdk}/bin/java")
    message(FATAL_ERROR "No JDK in ${CMAKE_SYSROOT}: scripts/fetch-sysroot --jvm brings one")
  endif()
  string(JOIN " " emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  file(WRITE ${CMAKE_BINARY_DIR}/emulated/java
    "#!/bin/sh\nexec ${emulator} ${jdk}/bin/java -Djdk.lang.Process.launchMechanism=FORK \"$@\"\n")
  file(CHMOD ${CMAKE_BINARY_DIR}/emulated/java PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(SLIDEMERGE_JAVA ${CMAKE_BINARY_DIR}/emulated/java CACHE FILEPATH "The JVM the tests run" FORCE)
  list(APPEND SLIDEMERGE_CROSS_TESTS "jvm_.*")
  add_dependencies(cross_suites jvm_classes)
endif()

string(JOIN " " _emulator_line ${CMAKE_CROSSCOMPILING_EMULATOR})

# A program of the build started through the emulator, for scripts that run it by path.
function(slidemerge_emulated_program target out)
  set(wrapper ${CMAKE_BINARY_DIR}/emulated/${target})
  get_property(done GLOBAL PROPERTY slidemerge_emulated_${target})
  if(NOT done)
    file(GENERATE OUTPUT ${wrapper}.in CONTENT "#!/bin/sh\nexec ${_emulator_line} \"$<TARGET_FILE:${target}>\" \"$@\"\n")
    file(GENERATE OUTPUT ${wrapper} INPUT ${wrapper}.in FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL PROPERTY slidemerge_emulated_${target} TRUE)
  endif()
  add_dependencies(cross_suites ${target})
  set(${out} ${wrapper} PARENT_SCOPE)
endfunction()

function(slidemerge_cross_test_kept name out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(pattern ${SLIDEMERGE_CROSS_TESTS})
    if(name MATCHES "^${pattern}$")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

function(add_test)
  cmake_parse_arguments(PARSE_ARGV 0 t "COMMAND_EXPAND_LISTS" "NAME;WORKING_DIRECTORY" "COMMAND;CONFIGURATIONS")
  slidemerge_cross_test_kept("${t_NAME}" kept)
  if(NOT kept)
    return()
  endif()
  set(command)
  foreach(arg ${t_COMMAND})
    if(arg MATCHES "^(.*)\\$<TARGET_FILE:([^>]+)>(.*)$")
      set(before "${CMAKE_MATCH_1}")
      set(target ${CMAKE_MATCH_2})
      set(after "${CMAKE_MATCH_3}")
      add_dependencies(cross_suites ${target})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        slidemerge_emulated_program(${target} wrapper)
        set(arg "${before}${wrapper}${after}")
      endif()
    elseif(TARGET ${arg})
      add_dependencies(cross_suites ${arg})
    endif()
    list(APPEND command "${arg}")
  endforeach()
  # Debian's arm64 SDL rounds its drawing otherwise than x86-64's: the corpus checks the screenshots' names
  # there, and everything else byte for byte.
  if(t_NAME STREQUAL "corpus")
    list(APPEND command --shot-names)
  endif()
  set(more)
  if(t_WORKING_DIRECTORY)
    list(APPEND more WORKING_DIRECTORY ${t_WORKING_DIRECTORY})
  endif()
  if(t_CONFIGURATIONS)
    list(APPEND more CONFIGURATIONS ${t_CONFIGURATIONS})
  endif()
  if(t_COMMAND_EXPAND_LISTS)
    list(APPEND more COMMAND_EXPAND_LISTS)
  endif()
  _add_test(NAME ${t_NAME} COMMAND ${command} ${more})
endfunction()

function(gtest_discover_tests target)
  if(target IN_LIST SLIDEMERGE_CROSS_PROGRAMS)
    add_dependencies(cross_suites ${target})
    _gtest_discover_tests(${target} ${ARGN})
  endif()
endfunction()

# Properties of tests left out above are not set. Each value is passed on as one argument: a list such as
# an ENVIRONMENT stays whole.
function(set_tests_properties)
  set(kept)
  set(i 0)
  while(i LESS ARGC AND NOT "${ARGV${i}}" STREQUAL "PROPERTIES")
    if(TEST ${ARGV${i}})
      list(APPEND kept ${ARGV${i}})
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
  math(EXPR i "${i} + 1")
  while(kept AND i LESS ARGC)
    math(EXPR v "${i} + 1")
    set(value "${ARGV${v}}")
    # Our programs named in an ENVIRONMENT run through their wrappers too.
    while(value MATCHES "\\$<TARGET_FILE:([^>]+)>")
      set(target ${CMAKE_MATCH_1})
      slidemerge_emulated_program(${target} wrapper)
      string(REPLACE "$<TARGET_FILE:${target}>" "${wrapper}" value "${value}")
    endwhile()
    _set_tests_properties(${kept} PROPERTIES ${ARGV${i}} "${value}")
    math(EXPR i "${i} + 2")
  endwhile()
endfunction()
