# The plain Win32 pieces of the host, listed once for the program's Windows build and for the
# test that cross-compiles them into a small Windows executable on Linux.
set(KELVO_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KELVO_WINDOWS_SOURCES
  ${KELVO_WINDOWS_DIR}/com_apartment.cpp
  ${KELVO_WINDOWS_DIR}/command_line.cpp
  ${KELVO_WINDOWS_DIR}/console.cpp
  ${KELVO_WINDOWS_DIR}/foreground.cpp
  ${KELVO_WINDOWS_DIR}/title_bar_theme.cpp
  ${KELVO_WINDOWS_DIR}/window_icon.cpp)
set(KELVO_WINDOWS_LIBRARIES dwmapi ole32 shell32 advapi32 user32)
set(KELVO_WINDOWS_RESOURCE_DIR ${KELVO_WINDOWS_DIR}/resources)
# The icon and version block. The manifest goes to MSVC's linker as a file of its own and to
# other toolchains through manifest.rc.
set(KELVO_WINDOWS_RESOURCES ${KELVO_WINDOWS_RESOURCE_DIR}/kelvo_suite_sound_recorder.rc)
set(KELVO_WINDOWS_MANIFEST ${KELVO_WINDOWS_RESOURCE_DIR}/kelvo_suite_sound_recorder.manifest)
set(KELVO_WINDOWS_MANIFEST_RC ${KELVO_WINDOWS_RESOURCE_DIR}/manifest.rc)
# Where "host/..." includes resolve, for the compiler and the resource compiler alike.
get_filename_component(KELVO_WINDOWS_INCLUDE_DIR ${KELVO_WINDOWS_DIR}/../.. ABSOLUTE)

# Adds the resources to an executable and makes it a window program.
function(kelvo_add_windows_resources target)
  target_sources(${target} PRIVATE ${KELVO_WINDOWS_RESOURCES})
  if(MSVC)
    target_sources(${target} PRIVATE ${KELVO_WINDOWS_MANIFEST})
  else()
    target_sources(${target} PRIVATE ${KELVO_WINDOWS_MANIFEST_RC})
  endif()
  target_include_directories(${target} PRIVATE ${KELVO_WINDOWS_INCLUDE_DIR} ${KELVO_WINDOWS_RESOURCE_DIR})
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
