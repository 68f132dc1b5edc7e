# Nearly every file of ours includes the same Qt, QCoro and standard headers, which take longer
# to parse than the file itself. They are compiled once for kelvo_core and once, with the
# widgets, for kelvo_app; tests and benchmarks reuse the set of the library they build on.
option(KELVO_PCH "Precompile the headers our files share" ON)

set(KELVO_CORE_HEADERS
  <algorithm> <chrono> <cmath> <functional> <memory> <optional> <stdexcept> <vector>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QFuture> <QHash> <QList> <QObject> <QPointer>
  <QString> <QStringList> <QTimer> <QVariant> <QtConcurrent/QtConcurrentRun>
  <qcoro/qcorotask.h> <qcoro/qcorofuture.h>)
set(KELVO_APP_HEADERS
  ${KELVO_CORE_HEADERS}
  <QColor> <QPainter> <QPainterPath> <QEvent> <QApplication> <QWidget> <QLabel> <QVBoxLayout>
  <QHBoxLayout> <QPushButton> <QToolButton> <QScrollBar>)
# Every test includes these on top, and they cost more than most test files themselves.
set(KELVO_TEST_HEADERS <QTest> <QSignalSpy>)

# An object target that compiles <headers> once with the usage requirements of <libs>, for
# others to reuse: a precompiled header only serves files compiled with at least its macros.
function(kelvo_add_header_holder name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kelvo_headers.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

set(KELVO_CORE_HEADER_LIBS Qt6::Core Qt6::Gui Qt6::Concurrent QCoro6::Core)

# Called once both libraries exist. kelvo_core's set is made apart from kelvo_core, whose
# whisper.cpp macros its tests do not have.
function(kelvo_precompile_library_headers)
  if(NOT KELVO_PCH)
    return()
  endif()
  kelvo_add_header_holder(kelvo_core_headers HEADERS ${KELVO_CORE_HEADERS} LIBS ${KELVO_CORE_HEADER_LIBS})
  target_precompile_headers(kelvo_core REUSE_FROM kelvo_core_headers)
  target_precompile_headers(kelvo_app PRIVATE ${KELVO_APP_HEADERS})
endfunction()

# Qt's test library without its per-folder macros (QT_TESTCASE_BUILDDIR and _SOURCEDIR, which
# only QFINDTESTDATA reads and which our tests do not use): with them, a precompiled QtTest
# header would serve the tests of one folder only.
add_library(kelvo_qt_test INTERFACE)
target_link_libraries(kelvo_qt_test INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
target_include_directories(kelvo_qt_test SYSTEM INTERFACE
  $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(kelvo_qt_test INTERFACE QT_TESTLIB_LIB)

# The tests' headers: each library's set with QtTest on top, compiled once for all tests.
function(kelvo_precompile_test_headers)
  if(NOT KELVO_PCH)
    return()
  endif()
  kelvo_add_header_holder(kelvo_core_test_headers HEADERS ${KELVO_CORE_HEADERS} ${KELVO_TEST_HEADERS}
    LIBS ${KELVO_CORE_HEADER_LIBS} kelvo_qt_test)
  kelvo_add_header_holder(kelvo_app_test_headers HEADERS ${KELVO_APP_HEADERS} ${KELVO_TEST_HEADERS}
    LIBS kelvo_app kelvo_qt_test)
endfunction()

# A program, test or benchmark that links our libraries (<libs>) reuses the headers of the
# widest one among them (<app holder> or <core holder>); one that links none keeps its own.
function(_kelvo_reuse_headers target app_holder core_holder)
  if(NOT KELVO_PCH)
    return()
  endif()
  set(libs ${ARGN})
  if("kelvo_app" IN_LIST libs OR "kelvo_host" IN_LIST libs)
    target_precompile_headers(${target} REUSE_FROM ${app_holder})
  elseif(libs MATCHES "(^|;)kelvo_")
    target_precompile_headers(${target} REUSE_FROM ${core_holder})
  endif()
endfunction()

function(kelvo_reuse_library_headers target)
  _kelvo_reuse_headers(${target} kelvo_app kelvo_core_headers ${ARGN})
endfunction()

function(kelvo_reuse_test_headers target)
  _kelvo_reuse_headers(${target} kelvo_app_test_headers kelvo_core_test_headers ${ARGN})
endfunction()
