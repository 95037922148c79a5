// Holds every thread of a thread pool until the test lets them go: work the
// client hands the pool meanwhile waits in its queue, so a test decides when
// a worker's result comes back instead of timing it.
//
//     HeldWorkers held;                  // the global pool is busy from here
//     model.loadProduct(row);            // its worker waits
//     ... check the state before the result ...
//     held.release();
//     QVERIFY(TestSupport::waitForWorkers());
#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

class HeldWorkers
{
public:
    explicit HeldWorkers(QThreadPool *pool = QThreadPool::globalInstance()) : m_count(pool->maxThreadCount())
    {
        // The threads hold the semaphores they wait on, so a thread still
        // leaving them never finds them gone.
        for (int i = 0; i < m_count; ++i) {
            pool->start([holding = m_holding, gate = m_gate] {
                holding->release();
                gate->acquire();
            });
        }
        // Every thread holds from here: nothing else runs on the pool.
        m_holding->acquire(m_count);
    }
    ~HeldWorkers() { release(); }
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;

    void release()
    {
        if (!m_released) {
            m_released = true;
            m_gate->release(m_count);
        }
    }

private:
    const int m_count;
    const std::shared_ptr<QSemaphore> m_holding = std::make_shared<QSemaphore>();
    const std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};
