#pragma once

#include <QString>
#include <exception>

// Writes the uncaught-exception record to the client log as one entry:
// "uncaught_exception name=<demangled type> reason=<what()>", a line feed, then
// the call stack at this point, one symbol line per frame. An exception that is
// not a std::exception has an empty reason.
void maveloHandleUncaughtException(std::exception_ptr error);

// Installs the std::terminate handler that records the exception being
// handled (if any) with maveloHandleUncaughtException and then aborts.
void maveloInstallUncaughtExceptionHandler();
