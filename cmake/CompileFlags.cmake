# What every target of the project compiles with, in one place: equal flags are what lets the
# precompiled headers below serve the app library, the test support, the tests, the runner and
# the tools alike.
string(COMPARE EQUAL "${CMAKE_BUILD_TYPE}" "Check" MIROLTA_IS_CHECK)
if(MIROLTA_IS_CHECK)
  set(MIROLTA_TOOLS_DEFAULT OFF)
else()
  set(MIROLTA_TOOLS_DEFAULT ON)
endif()
# The test build links 70-odd test programs: against shared libraries each link is small.
option(MIROLTA_SHARED_LIBS "Build the app library and the test support as shared libraries"
       ${MIROLTA_IS_CHECK})
option(MIROLTA_BUILD_TESTS "Make the test programs part of the default build" ${MIROLTA_IS_CHECK})
option(MIROLTA_BUILD_TOOLS "Make the benchmarks and render tools part of the default build"
       ${MIROLTA_TOOLS_DEFAULT})
option(MIROLTA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(MIROLTA_SHARED_LIBS)
  set(MIROLTA_LIB_KIND SHARED)
else()
  set(MIROLTA_LIB_KIND STATIC)
endif()

# QtTest's defines name each consumer's own folders, which would make the header differ per
# folder; one value for the whole project instead.
get_target_property(test_defines Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER test_defines EXCLUDE REGEX "^QT_TESTCASE_")
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${test_defines})

add_library(mirolta_flags INTERFACE)
target_compile_definitions(mirolta_flags INTERFACE QT_TESTCASE_BUILDDIR="${CMAKE_BINARY_DIR}"
                           QT_TESTCASE_SOURCEDIR="${CMAKE_SOURCE_DIR}")
target_compile_definitions(mirolta_flags INTERFACE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
# The module defines and include folders of every Qt and QCoro module the project uses, on every
# target, whichever it links: the precompiled header is only valid where they are the same.
foreach(module Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Concurrent Qt6::Test Qt6::Svg
               Qt6::Multimedia QCoro6::Core QCoro6::Network)
  target_compile_definitions(mirolta_flags INTERFACE
    $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
  target_include_directories(mirolta_flags SYSTEM INTERFACE
    $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
# Designated initialisers ({.id = 1}) leave the other members at their defaults on purpose.
target_compile_options(mirolta_flags INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(MIROLTA_SANITIZE)
  set(MIROLTA_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
  # Unoptimised: the sanitizers' checks make -O1 compile about 40 % slower, and these tests mostly
  # wait on replies and timers rather than compute.
  target_compile_options(mirolta_flags INTERFACE ${MIROLTA_SANITIZE_FLAGS} -O0)
  target_link_options(mirolta_flags INTERFACE ${MIROLTA_SANITIZE_FLAGS})
endif()

# The precompiled headers: one list of headers, built twice. The app library and the runner reuse
# mirolta_pch; test support, tests and tools reuse mirolta_test_pch, the same plus QtTest. QtTest
# stays out of the first because it costs every file that includes it about half a second, which
# the app library's files would pay for nothing.
set(MIROLTA_PCH_HEADERS
  <QString> <QStringList> <QList> <QHash> <QMap> <QByteArray> <QDateTime> <QObject> <QVariant>
  <QDebug> <QPointer> <QTimer> <QDir> <QFile>
  <QApplication> <QWidget> <QVBoxLayout> <QHBoxLayout> <QLabel> <QLineEdit> <QAbstractButton>
  <QPainter> <QPainterPath> <QColor> <QImage> <QFontMetricsF> <QMouseEvent> <QKeyEvent>
  <QResizeEvent> <QVariantAnimation>
  <QCoro/QCoroTask>
  <optional> <functional> <memory> <vector> <algorithm> <cmath> <stdexcept> <utility>)
foreach(pch mirolta_pch mirolta_test_pch)
  add_library(${pch} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_link_libraries(${pch} PRIVATE mirolta_flags)
  set_target_properties(${pch} PROPERTIES AUTOMOC OFF)
endforeach()
target_precompile_headers(mirolta_pch PRIVATE ${MIROLTA_PCH_HEADERS})
# patient_waits.h gives every QTRY_ check of the tests a generous limit (see there).
target_precompile_headers(mirolta_test_pch PRIVATE ${MIROLTA_PCH_HEADERS} <QtTest/QTest> <QSignalSpy>
  ${CMAKE_SOURCE_DIR}/tests/support/patient_waits.h)

# mirolta_use_pch(target [TEST]): the project's flags and the matching precompiled header.
function(mirolta_use_pch target)
  target_link_libraries(${target} PRIVATE mirolta_flags)
  if("TEST" IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM mirolta_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM mirolta_pch)
  endif()
endfunction()
