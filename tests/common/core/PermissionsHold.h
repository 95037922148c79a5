#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the modes of files and folders hold for the calling thread
// even when the tests run as the superuser (as CI runs them): the thread's
// effective capabilities lose the two that pass over them (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH) and get them back at the end. A folder without write
// permission then refuses a new entry ("Permission denied") as it does for a
// seller. Other threads keep theirs: keep it around calls that write on this
// thread. For anyone else it does nothing.
class PermissionsHold
{
public:
    PermissionsHold()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &m_header, m_before) != 0)
            return;
        __user_cap_data_struct without[_LINUX_CAPABILITY_U32S_3] = {m_before[0], m_before[1]};
        without[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, without) == 0;
    }
    ~PermissionsHold()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_before);
    }
    PermissionsHold(const PermissionsHold &) = delete;
    PermissionsHold &operator=(const PermissionsHold &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_before[_LINUX_CAPABILITY_U32S_3]{};
    bool m_dropped = false;
};

// PermissionsHold for every thread of a thread pool besides the calling
// thread, for work the client hands to workers: each thread drops the two
// capabilities once and takes them back at the end, and goes on with other
// work in between.
class WorkerPermissionsHold
{
public:
    explicit WorkerPermissionsHold(QThreadPool *pool) : m_pool(pool) { onEveryThread(false); }
    ~WorkerPermissionsHold() { onEveryThread(true); }
    WorkerPermissionsHold(const WorkerPermissionsHold &) = delete;
    WorkerPermissionsHold &operator=(const WorkerPermissionsHold &) = delete;

private:
    // Runs one task on each of the pool's threads: none of them returns before
    // all have begun, so no thread takes two.
    void onEveryThread(bool restore)
    {
        if (::geteuid() != 0)
            return;
        const int count = m_pool->maxThreadCount();
        QSemaphore begun;
        QSemaphore go;
        QSemaphore done;
        for (int i = 0; i < count; ++i) {
            m_pool->start([&, restore] {
                __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3]{};
                if (::syscall(SYS_capget, &header, caps) == 0) {
                    constexpr __u32 dac = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
                    caps[0].effective =
                        restore ? caps[0].effective | (caps[0].permitted & dac) : caps[0].effective & ~dac;
                    ::syscall(SYS_capset, &header, caps);
                }
                begun.release();
                go.acquire();
                done.release();
            });
        }
        begun.acquire(count);
        go.release(count);
        done.acquire(count);
    }

    QThreadPool *const m_pool;
};
