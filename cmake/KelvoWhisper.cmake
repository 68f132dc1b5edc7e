# whisper.cpp: an installed package when there is one, else the source that
# scripts/fetch_whisper.sh (run by scripts/setup.sh) puts into .deps/whisper.cpp.
# Defines the target `whisper`.

find_package(whisper CONFIG QUIET)
if(whisper_FOUND)
  message(STATUS "whisper.cpp: installed package in ${whisper_DIR}")
  return()
endif()

set(KELVO_WHISPER_SOURCE ${CMAKE_SOURCE_DIR}/.deps/whisper.cpp)
if(NOT EXISTS ${KELVO_WHISPER_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR
    "whisper.cpp is neither installed nor in ${KELVO_WHISPER_SOURCE}. "
    "Run scripts/setup.sh (or scripts/fetch_whisper.sh) to fetch its source.")
endif()

# A function, so the settings below reach whisper.cpp and none of our own targets.
function(kelvo_add_whisper source)
  message(STATUS "whisper.cpp: building ${source}")
  enable_language(C)
  kelvo_line_tables_only(C)
  # whisper.cpp asks for an old CMake, whose option() would drop these plain variables.
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(CMAKE_AUTOMOC OFF)
  set(WHISPER_BUILD_EXAMPLES OFF)
  set(WHISPER_BUILD_TESTS OFF)
  set(WHISPER_BUILD_SERVER OFF)
  set(WHISPER_ALL_WARNINGS OFF)
  set(GGML_CCACHE OFF)
  # Native would tune the build to this very CPU, and the program would crash on others.
  set(GGML_NATIVE OFF)
  # ggml's CPU code is built once per instruction-set level, each a module that ggml loads
  # at run time after asking the processor: the x86-64 baseline runs everywhere, and AVX2
  # or AVX-512 where the processor has them. Modules need ggml and whisper as shared
  # libraries, so that all of them share one ggml.
  set(BUILD_SHARED_LIBS ON)
  set(GGML_BACKEND_DL ON)
  set(GGML_CPU_ALL_VARIANTS ON)
  set(GGML_OPENMP OFF)
  # SYSTEM: its headers raise no warnings in our files; our -Wall stays on kelvo_core.
  add_subdirectory(${source} ${CMAKE_BINARY_DIR}/whisper.cpp EXCLUDE_FROM_ALL SYSTEM)
endfunction()

kelvo_add_whisper(${KELVO_WHISPER_SOURCE})
