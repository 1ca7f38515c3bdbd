#include "Model/ThreadPriority.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vsp {

namespace {

/// When the GUI thread started its current stretch of work (steady clock, ns), 0 while it rests.
std::atomic<long long> g_busySince{0};
/// When the GUI thread last began to rest (steady clock, ns), 0 until it first reports a rest.
std::atomic<long long> g_restSince{0};
std::atomic<int> g_waiting{0};
std::mutex g_restMutex;
std::condition_variable g_rested;
thread_local bool t_guiThread = false;

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void guiThreadBusy()
{
    t_guiThread = true;
    // Called for every event: the clock is read only as a stretch starts.
    if (g_busySince.load(std::memory_order_relaxed) == 0) {
        g_busySince.store(nowNs());
    }
}

void guiThreadResting()
{
    t_guiThread = true;
    g_busySince.store(0);
    g_restSince.store(nowNs(), std::memory_order_relaxed);
    if (g_waiting.load() > 0) {
        const std::lock_guard lock(g_restMutex);
        g_rested.notify_all();
    }
}

void waitForGuiRest()
{
    if (t_guiThread) {
        return;
    }
    const long long since = g_busySince.load();
    if (since == 0) {
        return;
    }
    const long long left = since + kGuiRestWaitMs * 1000000LL - nowNs();
    if (left <= 0) {
        return;
    }
    std::unique_lock lock(g_restMutex);
    ++g_waiting;
    // Until this stretch ends (a later one is not waited for).
    g_rested.wait_for(lock, std::chrono::nanoseconds(left), [since] { return g_busySince.load() != since; });
    --g_waiting;
}

double guiRestBeforeNowMs()
{
    const long long rested = g_restSince.load(std::memory_order_relaxed);
    const long long since = g_busySince.load(std::memory_order_relaxed);
    if (rested == 0 || since == 0) {
        // No rest ever reported, or work no filter reported: nothing tells the loop's rests.
        return 1e9;
    }
    if (nowNs() - since > 1000000) {
        return 0;
    }
    return double(since - rested) / 1e6;
}

} // namespace vsp
