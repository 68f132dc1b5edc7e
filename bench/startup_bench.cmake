# The program's first window map against a bare Qt window's, under a private Xvfb and session
# bus (scripts/setup.sh test installs xvfb, dbus and libxcb1-dev).
pkg_check_modules(KELVO_XCB IMPORTED_TARGET xcb)
if(KELVO_XCB_FOUND)
  add_executable(startup_bare_window startup_bare_window.cpp)
  target_link_libraries(startup_bare_window PRIVATE Qt6::Widgets)
  kelvo_add_bench(startup_bench SOURCES startup_bench.cpp LIBS PkgConfig::KELVO_XCB)
  target_compile_definitions(startup_bench PRIVATE
    KELVO_PROGRAM="$<TARGET_FILE:kelvo_suite_sound_recorder>"
    KELVO_BARE_WINDOW="$<TARGET_FILE:startup_bare_window>")
  add_dependencies(startup_bench kelvo_suite_sound_recorder startup_bare_window)
endif()
