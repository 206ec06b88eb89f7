// releaseFreeMemory() as the window calls it after a sheet closes: the trim runs beside the
// caller, never on its thread, and the call does not wait for it. This program's malloc_trim
// stands in for glibc's (the executable's definition comes first): it notes the thread of each
// trim and, while the test holds it, waits.
#include "scene/gl/OffscreenScene.h"

#include "support/Waits.h"

#include <QTest>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Trims
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread::id> threads; // of the trims begun
    int ended = 0;
    bool held = false;           // a trim on another thread than the test's waits until let go
    std::thread::id test;        // the test's thread
};

Trims &trims()
{
    static Trims t;
    return t;
}

// Waits until `ready` holds, at most the one wait limit; whether it did.
template<typename Ready>
bool waitFor(std::unique_lock<std::mutex> &lock, Ready ready)
{
    return trims().changed.wait_for(lock, std::chrono::milliseconds(pm::test::waitLimitMs), ready);
}

} // namespace

extern "C" int malloc_trim(size_t)
{
    Trims &t = trims();
    std::unique_lock lock(t.mutex);
    t.threads.push_back(std::this_thread::get_id());
    t.changed.notify_all();
    if (std::this_thread::get_id() != t.test)
        t.changed.wait(lock, [&t] { return !t.held; });
    ++t.ended;
    t.changed.notify_all();
    return 0;
}

class TestFreeMemory : public QObject
{
    Q_OBJECT

private slots:
    void trimsBesideTheCaller()
    {
        Trims &t = trims();
        std::unique_lock lock(t.mutex);
        t.test = std::this_thread::get_id();
        const std::size_t before = t.threads.size();
        t.held = true;
        lock.unlock();
        // The call returns while the trim it asked for still waits.
        pm::releaseFreeMemory();
        lock.lock();
        QVERIFY(waitFor(lock, [&] { return t.threads.size() > before; }));
        QVERIFY(t.threads.back() != t.test);
        QCOMPARE(t.ended, int(before));
        t.held = false;
        t.changed.notify_all();
        QVERIFY(waitFor(lock, [&] { return t.ended == int(t.threads.size()); }));
    }
};

QTEST_GUILESS_MAIN(TestFreeMemory)
#include "tst_freememory.moc"
