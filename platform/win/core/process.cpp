// Processes as far as a writer of temporary files asks about them (does the process that named a
// file still run?), Sleep, and the system's random generator behind BCryptGenRandom.
#include <signal.h>
#include <sys/random.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "kernel_internal.h"
#include "win/kernel.h"

namespace {

struct Processes {
  std::mutex lock;
  std::map<uintptr_t, pid_t> handles;
  // Process handles live in a range of their own, apart from file handles; never reused.
  uintptr_t next = uintptr_t{0x40000000};
};

Processes& processes() {
  static Processes* p = new Processes;
  return *p;
}

bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

struct Random_Queue {
  std::mutex lock;
  std::deque<unsigned char> bytes;
};

Random_Queue& random_queue() {
  static Random_Queue* q = new Random_Queue;
  return *q;
}

}  // namespace

namespace zwin::detail {

bool close_process_handle(HANDLE handle) {
  Processes& p = processes();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.handles.erase(reinterpret_cast<uintptr_t>(handle)) == 1;
}

}  // namespace zwin::detail

namespace zwin {

void queue_random_bytes(const std::vector<unsigned char>& bytes) {
  Random_Queue& q = random_queue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.bytes.insert(q.bytes.end(), bytes.begin(), bytes.end());
}

namespace detail {
void forget_random_bytes() {
  Random_Queue& q = random_queue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.bytes.clear();
}
}  // namespace detail

}  // namespace zwin

extern "C" HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD process_id) {
  const auto pid = static_cast<pid_t>(process_id);
  if (pid <= 0 || !process_exists(pid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Processes& p = processes();
  std::lock_guard<std::mutex> guard(p.lock);
  const uintptr_t value = p.next;
  p.next += 4;
  p.handles.emplace(value, pid);
  return reinterpret_cast<HANDLE>(value);
}

extern "C" BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
  pid_t pid = 0;
  {
    Processes& p = processes();
    std::lock_guard<std::mutex> guard(p.lock);
    const auto it = p.handles.find(reinterpret_cast<uintptr_t>(process));
    if (it != p.handles.end()) pid = it->second;
  }
  if (pid == 0 || !exit_code) {
    SetLastError(pid == 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Nothing is reaped here: a child that ended but was not waited for still counts as running.
  *exit_code = process_exists(pid) ? STILL_ACTIVE : 0;
  return TRUE;
}

extern "C" void WINAPI Sleep(DWORD milliseconds) {
  timespec wanted{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&wanted, &wanted) != 0 && errno == EINTR) {
  }
}

extern "C" NTSTATUS WINAPI BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG count, ULONG flags) {
  if (algorithm != nullptr || !(flags & BCRYPT_USE_SYSTEM_PREFERRED_RNG)) return STATUS_INVALID_HANDLE;
  if (!buffer && count > 0) return STATUS_INVALID_PARAMETER;
  ULONG done = 0;
  {
    Random_Queue& q = random_queue();
    std::lock_guard<std::mutex> guard(q.lock);
    while (done < count && !q.bytes.empty()) {
      buffer[done++] = q.bytes.front();
      q.bytes.pop_front();
    }
  }
  while (done < count) {
    const ssize_t got = ::getrandom(buffer + done, count - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return STATUS_INVALID_PARAMETER;  // no generator: nothing that looks random is handed out
    }
    done += static_cast<ULONG>(got);
  }
  return STATUS_SUCCESS;
}
