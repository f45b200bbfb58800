# Fuzz targets: every reader of files or network input has one.
#
# With TILLVANE_FUZZ=ON (clang only; tools/fuzz.sh configures it in
# build-fuzz/) everything is built with libFuzzer's coverage, AddressSanitizer
# and UndefinedBehaviorSanitizer, and each target becomes its own fuzzer
# program `fuzz_<name>`. In every other build the targets are linked into one
# program, `fuzz_replay`, and CTest runs each target over its regression
# inputs (tests/fuzz/regressions/<name>/) as "FuzzReplay.<name>".
#
# How to add a fuzz target:
#   1. Write tests/fuzz/<Reader>Fuzz.cpp:
#        #include "tests/fuzz/FuzzTarget.h"
#        FUZZ_TARGET(my_reader)(const uint8_t* data, size_t size)
#        {
#            fuzz::WriteGameFile("scripts\\my_reader.txt", data, size);
#            ... call the reader on that file, FUZZ_CHECK its promises,
#            ... and leave no state behind for the next input
#        }
#      One file may hold several targets. The target runs in a private copy of the assembled game folder (its
#      start folder) with its own per-user folders and the globals built.
#   2. Add one line to tests/fuzz/CMakeLists.txt:
#        tillvane_fuzz_target(my_reader MyReaderFuzz.cpp SEEDS "scripts/*.txt" DICT my_reader.dict)
#      SEEDS are globs of first inputs: relative ones resolve against the
#      assembled game folder, absolute ones are taken as they are. DICT names
#      a libFuzzer dictionary in tests/fuzz/dict/ (the reader's keywords).
#      LIBS adds libraries beyond the game's own. MAX_LEN raises the input
#      size libFuzzer tries (4096 bytes by default, or the largest seed) for a
#      reader of lists whose table limits lie beyond that.
#   3. Run it: `bash tools/fuzz.sh my_reader 600`. Inputs that fail are copied
#      to tests/fuzz/regressions/my_reader/; mend the reader, keep the input.

option(TILLVANE_FUZZ "Build the libFuzzer targets (clang) with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TILLVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TILLVANE_FUZZ needs clang (CC=clang CXX=clang++); tools/fuzz.sh sets it up")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tillvane_fuzz_target(name source.cpp [SEEDS glob ...] [DICT file] [LIBS lib ...] [MAX_LEN bytes])
function(tillvane_fuzz_target name source)
  cmake_parse_arguments(ARG "" "DICT;MAX_LEN" "SEEDS;LIBS" ${ARGN})
  get_filename_component(source "${source}" ABSOLUTE)
  set(fuzz_dir ${TILLVANE_FUZZ_SOURCE_DIR})
  if(TILLVANE_FUZZ)
    add_executable(fuzz_${name} ${source} ${fuzz_dir}/FuzzMain.cpp)
    tillvane_flags(fuzz_${name})
    target_link_libraries(fuzz_${name} PRIVATE tv_fuzzsupport ${ARG_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(fuzz_${name} PRIVATE TILLVANE_FUZZ_TARGET_NAME="${name}")
    # What tools/fuzz.sh needs to know of the target.
    set(dict "")
    if(ARG_DICT)
      set(dict ${fuzz_dir}/dict/${ARG_DICT})
    endif()
    string(REPLACE ";" " " seeds "${ARG_SEEDS}")
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.target
      "GAME_DIR='${TILLVANE_GAME_DIR}'\nDICT='${dict}'\nSEEDS='${seeds}'\nMAX_LEN='${ARG_MAX_LEN}'\n")
    set_property(GLOBAL APPEND PROPERTY TILLVANE_FUZZ_TARGETS ${name})
  else()
    target_sources(fuzz_replay PRIVATE ${source})
    if(ARG_LIBS)
      target_link_libraries(fuzz_replay PRIVATE ${ARG_LIBS})
    endif()
    add_test(NAME FuzzReplay.${name}
      COMMAND fuzz_replay ${name} ${fuzz_dir}/regressions/${name})
    set_tests_properties(FuzzReplay.${name} PROPERTIES ENVIRONMENT "${TILLVANE_TEST_ENV}")
  endif()
endfunction()
