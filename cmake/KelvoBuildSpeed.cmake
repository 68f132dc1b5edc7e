# Build speed for our code and whisper.cpp alike; what the program does is unchanged.

# Line tables are all a backtrace or a sanitizer report needs. Full debug information
# makes every object several times larger and every compile and link slower.
option(KELVO_FULL_DEBUG_INFO "Full debug information in RelWithDebInfo builds" OFF)
function(kelvo_line_tables_only lang)
  if(NOT KELVO_FULL_DEBUG_INFO AND CMAKE_${lang}_COMPILER_ID MATCHES "GNU|Clang")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" flags "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${flags}" PARENT_SCOPE)
  endif()
endfunction()
kelvo_line_tables_only(CXX)

# lld links our many test programs several times faster than the default linker.
option(KELVO_LLD "Link with lld where it is installed" ON)
if(KELVO_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" KELVO_HAS_LLD)
  if(KELVO_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
