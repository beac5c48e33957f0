// The host library's fault injection: one countdown per armed fault.
#include "plotcfg/vt_fault.h"

#include <algorithm>
#include <atomic>

namespace {

// A one-shot countdown: armed with n, the n-th tick from then on fires.
class Countdown {
 public:
  // A count of zero or less stores 0, which disarms the countdown.
  void arm(int n) { m_left.store(n > 0 ? n : 0, std::memory_order_relaxed); }
  // Returns true only for the tick that moves the count from 1 to 0: armed with 3, the ticks give
  // false, false, true, and then false until the countdown is armed again. On failure
  // compare_exchange_weak reloads left, so a lost race or a spurious failure just retries.
  bool tick() {
    int left = m_left.load(std::memory_order_relaxed);
    while (left > 0) {
      if (m_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return left == 1;
    }
    return false;
  }

 private:
  std::atomic<int> m_left{0};
};

Countdown g_allocation;
std::atomic<long> g_allocations{0};

Countdown g_creator;
Countdown g_creator_slot[kVT_Creator_Slot_Count];
std::atomic<long> g_creator_calls{0};
std::atomic<long> g_creator_slot_calls[kVT_Creator_Slot_Count];

Countdown g_io_open;
Countdown g_io_write;
std::atomic<long> g_io_write_limit{0};

// Slot 0 and any out-of-range value fold to index 0, which is counted but never armed.
int slot_index(VT_Creator_Slot slot) {
  const int i = static_cast<int>(slot);
  return (i > 0 && i < kVT_Creator_Slot_Count) ? i : 0;
}

}  // namespace

namespace vt_fault {

void fail_allocation(int n) { g_allocation.arm(n); }

bool allocation_should_fail() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return g_allocation.tick();
}

long allocation_count() { return g_allocations.load(std::memory_order_relaxed); }

void fail_creator(int n) { g_creator.arm(n); }

// Arming slot 0, or a value folded to it, is ignored.
void fail_creator_slot(VT_Creator_Slot slot, int n) {
  const int i = slot_index(slot);
  if (i) g_creator_slot[i].arm(n);
}

// Every call is counted, both in total and per slot. The shared countdown always ticks, and the
// slot countdown ticks too except for slot 0, so either one can make this call fail.
bool creator_should_fail(VT_Creator_Slot slot) {
  const int i = slot_index(slot);
  g_creator_calls.fetch_add(1, std::memory_order_relaxed);
  g_creator_slot_calls[i].fetch_add(1, std::memory_order_relaxed);
  const bool any = g_creator.tick();
  const bool this_slot = i != 0 && g_creator_slot[i].tick();
  return any || this_slot;
}

long creator_calls() { return g_creator_calls.load(std::memory_order_relaxed); }

long creator_calls(VT_Creator_Slot slot) {
  return g_creator_slot_calls[slot_index(slot)].load(std::memory_order_relaxed);
}

void fail_plotter_io_open(int n) { g_io_open.arm(n); }

bool plotter_io_open_should_fail() { return g_io_open.tick(); }

// The limit is stored before the countdown is armed, so the write that fires sees the new limit. A
// negative limit becomes 0.
void short_plotter_io_write(int n, long max_bytes) {
  g_io_write_limit.store(std::max(0L, max_bytes), std::memory_order_relaxed);
  g_io_write.arm(n);
}

// Only the write that fires is shortened: after short_plotter_io_write(2, 100), requests of 500
// get 500, then 100, then 500 again.
long plotter_io_write_allowance(long requested) {
  if (!g_io_write.tick()) return requested;
  return std::min(requested, g_io_write_limit.load(std::memory_order_relaxed));
}

// Disarms every countdown and zeroes every counter, and the slot counters are included.
void reset() {
  g_allocation.arm(0);
  g_allocations.store(0, std::memory_order_relaxed);
  g_creator.arm(0);
  for (auto& c : g_creator_slot) c.arm(0);
  g_creator_calls.store(0, std::memory_order_relaxed);
  for (auto& c : g_creator_slot_calls) c.store(0, std::memory_order_relaxed);
  g_io_open.arm(0);
  g_io_write.arm(0);
  g_io_write_limit.store(0, std::memory_order_relaxed);
}

}  // namespace vt_fault
