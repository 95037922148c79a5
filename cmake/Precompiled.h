// The headers nearly every file of the build reads, compiled once for all of
// them (mavelopch, in the top CMakeLists.txt): the client's libraries and its
// QML module's compiled views, the tests, their support and the benchmarks.
// Qt Core whole (<QtTest> and qmlcachegen's C++ read it whole), the parts of Qt
// Gui that <QtTest> brings every test, and QCoro's task.
//
// Only headers that read none of the macros that differ from program to
// program: a precompiled header is used only where every macro it reads
// stands as when it was made. The QT_<MODULE>_LIB macros differ from floor to
// floor (a library of the service floor has QT_NETWORK_LIB, one of core does
// not), QT_TESTCASE_SOURCEDIR and QT_TESTCASE_BUILDDIR from folder to folder:
// Qt Test's own headers read them, and each test reads those from <QtTest> as
// before.
//
// Every header here is on the include path of every library and program that
// uses it (Qt Core and Gui and QCoro through the ground floor, mavelocore), so
// one that cannot use the precompiled form still compiles.
#pragma once

#include <QtCore/QtCore>

#include <QtGui/qcolor.h>
#include <QtGui/qguiapplication.h>
#include <QtGui/qicon.h>
#include <QtGui/qimage.h>
#include <QtGui/qpixmap.h>
#include <QtGui/qregion.h>
#include <QtGui/qvector2d.h>
#include <QtGui/qvector3d.h>
#include <QtGui/qvector4d.h>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
