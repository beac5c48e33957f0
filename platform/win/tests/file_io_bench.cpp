// What the platform's file layer costs per call: writes and reads through handles and through the
// streams of _wfopen, with no fault rule armed (the production path) and with one rule armed that
// never fires (the path tests take). The null device shows the layer's own cost; a file in a fresh
// temporary folder shows it beside the system's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>
#include <zerna_test/temp_folder.h>

namespace {

enum class Armed { none, other_file };

void arm(Armed armed) {
  zwin::fault::reset();
  if (armed == Armed::other_file) zwin::fault::arm({zwin::fault::Op::write, 1, L"no-such-file-name"});
}

std::wstring windows_file(const zerna_test::Temp_Folder& folder, const char* name) {
  return zwin::windows_path((folder.path() / name).string());
}

void BM_WriteFile(benchmark::State& state, bool null_device, Armed armed) {
  zerna_test::Temp_Folder folder("zwin-bench");
  const std::wstring path = null_device ? L"Z:\\dev\\null" : windows_file(folder, "bench.bin");
  arm(armed);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            null_device ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    state.SkipWithError("cannot open the benchmark file");
    return;
  }
  const std::vector<char> data(static_cast<std::size_t>(state.range(0)), 'x');
  long long written = 0;
  for (auto _ : state) {
    DWORD done = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
    written += done;
    // Keep the file small, so the system's cost stays the same through the run.
    if (!null_device && written % (1 << 20) < static_cast<long long>(data.size())) {
      SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    }
  }
  CloseHandle(file);
  zwin::fault::reset();
  state.SetBytesProcessed(written);
}

void BM_ReadFile(benchmark::State& state) {
  zerna_test::Temp_Folder folder("zwin-bench");
  const std::wstring path = windows_file(folder, "bench.bin");
  {
    std::FILE* f = std::fopen((folder.path() / "bench.bin").c_str(), "wb");
    const std::vector<char> data(1 << 20, 'x');
    if (f) std::fwrite(data.data(), 1, data.size(), f), std::fclose(f);
  }
  zwin::fault::reset();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    state.SkipWithError("cannot open the benchmark file");
    return;
  }
  std::vector<char> buffer(static_cast<std::size_t>(state.range(0)));
  long long read = 0;
  for (auto _ : state) {
    DWORD done = 0;
    ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &done, nullptr);
    read += done;
    if (done < buffer.size()) SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  }
  CloseHandle(file);
  state.SetBytesProcessed(read);
}

// The system's own cost of the same writes, for comparison.
void BM_SystemWrite(benchmark::State& state) {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const std::vector<char> data(static_cast<std::size_t>(state.range(0)), 'x');
  long long written = 0;
  for (auto _ : state) written += ::write(fd, data.data(), data.size());
  ::close(fd);
  state.SetBytesProcessed(written);
}

// Lines of a text file through _wfopen's stream, as the description-file reader takes them.
void BM_StreamRead(benchmark::State& state) {
  zerna_test::Temp_Folder folder("zwin-bench");
  {
    std::FILE* f = std::fopen((folder.path() / "lines.txt").c_str(), "wb");
    for (int i = 0; f && i < 20000; ++i) std::fprintf(f, "line %d of the text, about forty bytes\n", i);
    if (f) std::fclose(f);
  }
  const std::wstring path = windows_file(folder, "lines.txt");
  zwin::fault::reset();
  long long bytes = 0;
  char line[256];
  for (auto _ : state) {
    std::FILE* f = _wfopen(path.c_str(), L"r");
    if (!f) {
      state.SkipWithError("cannot open the text file");
      return;
    }
    while (std::fgets(line, sizeof line, f)) bytes += static_cast<long long>(std::char_traits<char>::length(line));
    std::fclose(f);
  }
  state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_SystemWrite)->Arg(64)->Arg(4096);
// 0 bytes: no system call at all, only the layer's own work (handle, checks, fault rules).
BENCHMARK_CAPTURE(BM_WriteFile, null_device, true, Armed::none)->Arg(0)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(BM_WriteFile, null_device_rule_armed, true, Armed::other_file)->Arg(0)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(BM_WriteFile, file, false, Armed::none)->Arg(64)->Arg(4096);
BENCHMARK(BM_ReadFile)->Arg(4096);
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
