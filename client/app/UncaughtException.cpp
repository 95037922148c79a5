/*
 * Records an exception that nothing caught, then ends the process. std::terminate calls
 * onTerminate, which passes the current exception to maveloHandleUncaughtException or, when there
 * is none, logs a record of its own; both append callStack before the abort.
 */
#include "app/UncaughtException.h"

#include "core/ClientLog.h"

#include <QStringList>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QString demangled(const char *mangled)
{
    if (!mangled)
        return QStringLiteral("unknown");
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so free must release it; on failure the
    // mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : mangled);
}

QString callStack()
{
    void *frames[128];
    const int count = ::backtrace(frames, int(std::size(frames)));
    // One malloc block holds the array and its strings, so only the array is freed. A null result
    // gives an empty stack.
    std::unique_ptr<char *, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    QStringList lines;
    for (int i = 0; symbols && i < count; ++i)
        lines << QString::fromLocal8Bit(symbols.get()[i]);
    return lines.join(QLatin1Char('\n'));
}

void onTerminate()
{
    if (const std::exception_ptr error = std::current_exception())
        maveloHandleUncaughtException(error);
    else
        maveloAppendLog(QStringLiteral("uncaught_exception name=std::terminate reason=\n") + callStack());
    std::abort();
}

}

void maveloHandleUncaughtException(std::exception_ptr error)
{
    QString name;
    QString reason;
    try {
        // Throwing it again is the way to reach the object behind an exception_ptr and sort it by
        // type.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        name = demangled(typeid(e).name());
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        name = demangled(type ? type->name() : nullptr);
    }
    maveloAppendLog(QStringLiteral("uncaught_exception name=") + maveloLogText(name) + QStringLiteral(" reason=")
                    + maveloLogText(reason) + QLatin1Char('\n') + callStack());
}

void maveloInstallUncaughtExceptionHandler()
{
    std::set_terminate(onTerminate);
}
