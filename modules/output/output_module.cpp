// Stand-in of the printer output module Z_KQRT31.DLL. It checks every record the device hands it,
// keeps each job's call order, and writes the printer data stream of docs/printer-stream.md
// through the data-write callback during the call that produces the data.
//
// Result codes: 0 success; -2 a call the job's state does not allow; -4 memory could not be had;
// -5 a handle that is not a live job; -10 a record or argument that fails its checks; -15 the
// data-write callback did not answer 1. ZERNA_OUTPUT_FAULT (fault_setting.h) injects others.
// Every refusal has its reason, which ZERNA_OUTPUT_LOG collects.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include <zerna_output/output_records.h>

#include "modules/output/fault_setting.h"
#include <zerna_output/printer_stream_format.h>
#include "modules/output/row_coder.h"

namespace output_module {
namespace {

namespace fmt = printer_stream_format;

// Longest texts the module accepts, in bytes without the terminator.
constexpr std::size_t kMaxPath = 1023;
constexpr std::size_t kMaxUserName = 62;
constexpr std::size_t kMaxDocumentName = 126;
constexpr std::size_t kMaxComputerName = 32;
constexpr std::size_t kMaxDriverName = 63;
constexpr std::size_t kMaxSystemVersion = 31;

// Thrown inside an entry point to answer a result code; never crosses the C boundary. A refusal
// carries its reason (an injected result code has none).
struct Answer {
  int32_t code;
  char reason[200];
};

[[noreturn]] __attribute__((format(printf, 2, 3))) void refuse(int32_t code, const char* format, ...) {
  Answer answer{code, {}};
  va_list args;
  va_start(args, format);
  std::vsnprintf(answer.reason, sizeof answer.reason, format, args);
  va_end(args);
  throw answer;
}

[[noreturn]] void fail(int32_t code) { throw Answer{code, {}}; }

// A record or argument check: refused with -10 and the reason when it does not hold.
void require(bool ok, const char* reason) {
  if (!ok) {
    refuse(kOutputUnidentified, "%s", reason);
  }
}

// Length of a text that must be present and end within `limit` bytes.
std::size_t checked_text(const char* text, std::size_t limit, const char* name) {
  if (text == nullptr) {
    refuse(kOutputUnidentified, "no %s", name);
  }
  const std::size_t n = strnlen(text, limit + 1);
  if (n > limit) {
    refuse(kOutputUnidentified, "the %s does not end within %zu bytes", name, limit);
  }
  return n;
}

// A text with its stated length, which must be its real length.
void check_counted_text(const char* text, int32_t length, std::size_t limit, const char* name) {
  const std::size_t real = checked_text(text, limit, name);
  if (length < 0 || real != static_cast<std::size_t>(length)) {
    refuse(kOutputUnidentified, "the %s is %zu bytes long, its stated length is %d", name, real, length);
  }
}

// Appends a refused call's reason to the file ZERNA_OUTPUT_LOG names, one line per refusal.
void log_refusal(const char* entry, const Answer& answer) {
  const char* file = std::getenv(kRefusalLogVariable);
  if (file == nullptr || *file == 0 || answer.reason[0] == 0) {
    return;
  }
  if (FILE* log = std::fopen(file, "a")) {
    std::fprintf(log, "%s %d: %s\n", entry, answer.code, answer.reason);
    std::fclose(log);
  }
}

bool all_zero(const void* bytes, std::size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != 0) {
      return false;
    }
  }
  return true;
}

// ---- Building blocks -------------------------------------------------------------------------

// Appends blocks to a byte buffer that grows but never shrinks, so a job allocates only while
// its bands get larger.
class Block_Buffer {
 public:
  void clear() { used_ = 0; }
  const uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return used_; }

  // Room for `n` more bytes; returns where they go.
  uint8_t* reserve(std::size_t n) {
    if (bytes_.size() - used_ < n) {
      bytes_.resize(used_ + n);
    }
    return bytes_.data() + used_;
  }
  void commit(std::size_t n) { used_ += n; }

  void put(const void* p, std::size_t n) {
    std::memcpy(reserve(n), p, n);
    commit(n);
  }
  void put_u8(uint8_t v) { put(&v, 1); }
  void put_u16(uint16_t v) { put(&v, 2); }
  void put_u32(uint32_t v) { put(&v, 4); }
  void put_u64(uint64_t v) { put(&v, 8); }

  // Starts a block; returns the position of its length field for end_block.
  std::size_t begin_block(const char (&tag)[5]) {
    put(tag, fmt::kTagSize);
    const std::size_t at = used_;
    put_u32(0);
    return at;
  }
  void end_block(std::size_t lengthAt) {
    const auto length = static_cast<uint32_t>(used_ - lengthAt - 4);
    std::memcpy(bytes_.data() + lengthAt, &length, 4);
  }

  void entry_integer(const char* name, int64_t v) {
    entry_head(fmt::kEntryInteger, name);
    put_u64(static_cast<uint64_t>(v));
  }
  void entry_flags(const char* name, uint64_t v) {
    entry_head(fmt::kEntryFlags, name);
    put_u64(v);
  }
  void entry_text(const char* name, const char* text, std::size_t n) {
    entry_head(fmt::kEntryText, name);
    put_u32(static_cast<uint32_t>(n));
    put(text, n);
  }

 private:
  void entry_head(fmt::Entry_Kind kind, const char* name) {
    const std::size_t n = std::strlen(name);
    put_u8(kind);
    put_u8(static_cast<uint8_t>(n));
    put(name, n);
  }

  std::vector<uint8_t> bytes_;
  std::size_t used_ = 0;
};

// One record field as a stream entry: its name, where it lies and how wide it is.
struct Field {
  const char* name;
  std::size_t offset;
  std::size_t size;  // 2, 4 or 8 bytes
  fmt::Entry_Kind kind;
};
#define FIELD(record, member, name, kind) Field{name, offsetof(record, member), sizeof(record::member), kind}
constexpr auto I = fmt::kEntryInteger;
constexpr auto F = fmt::kEntryFlags;

void put_fields(Block_Buffer& out, const void* record, std::initializer_list<Field> fields) {
  const auto* base = static_cast<const uint8_t*>(record);
  for (const Field& f : fields) {
    if (f.kind == fmt::kEntryFlags) {
      uint64_t v = 0;
      std::memcpy(&v, base + f.offset, f.size);
      out.entry_flags(f.name, v);
    } else if (f.size == 2) {
      int16_t v;
      std::memcpy(&v, base + f.offset, 2);
      out.entry_integer(f.name, v);
    } else if (f.size == 4) {
      int32_t v;
      std::memcpy(&v, base + f.offset, 4);
      out.entry_integer(f.name, v);
    } else {
      int64_t v;
      std::memcpy(&v, base + f.offset, 8);
      out.entry_integer(f.name, v);
    }
  }
}

// Every value the device sets in the job's records, in record order.
void put_job_records(Block_Buffer& out, const Raster_Job_Info& info, const Raster_Module_Paths& paths) {
  using J = Raster_Job_Info;
  put_fields(out, &info, {
      FIELD(J, leadCode, "info.lead_code", I),
      FIELD(J, modeC1, "info.mode_c1", I),
      FIELD(J, colorFlag, "info.color_flag", I),
      FIELD(J, modeC4, "info.mode_c4", I),
      FIELD(J, modeC5, "info.mode_c5", I),
      FIELD(J, modeC6, "info.mode_c6", I),
      FIELD(J, modeC7, "info.mode_c7", I),
      FIELD(J, paperWidth, "info.paper_width", I),
      FIELD(J, paperHeight, "info.paper_height", I),
      FIELD(J, printableWidth, "info.printable_width", I),
      FIELD(J, printableHeight, "info.printable_height", I),
      FIELD(J, printableWidth2, "info.printable_width_2", I),
      FIELD(J, printableHeight2, "info.printable_height_2", I),
      FIELD(J, reserved52, "info.reserved_52", I),
      FIELD(J, feedMargin, "info.feed_margin", I),
      FIELD(J, mediaType, "info.media_type", I),
      FIELD(J, modeC9, "info.mode_c9", I),
      FIELD(J, reserved68, "info.reserved_68", I),
      FIELD(J, printFlags, "info.print_flags", F),
      FIELD(J, feedFlags, "info.feed_flags", F),
      FIELD(J, reserved80, "info.reserved_80", I),
      FIELD(J, sourceCode, "info.source_code", I),
      FIELD(J, paperCode, "info.paper_code", I),
      FIELD(J, reserved92, "info.reserved_92", F),
      FIELD(J, reserved96, "info.reserved_96", I),
      FIELD(J, modeC3, "info.mode_c3", I),
  });
  out.entry_integer("info.borderless_record", info.borderless != nullptr ? 1 : 0);
  put_fields(out, &info, {
      FIELD(J, borderlessMargin, "info.borderless_margin", I),
      FIELD(J, reserved128, "info.reserved_128", I),
      FIELD(J, reserved152, "info.reserved_152", I),
      FIELD(J, reserved160, "info.reserved_160", I),
      FIELD(J, reserved168, "info.reserved_168", I),
      FIELD(J, reserved176, "info.reserved_176", I),
  });
  out.entry_text("info.module_path", info.modulePath, std::strlen(info.modulePath));

  if (info.borderless != nullptr) {
    using B = Raster_Borderless_Record;
    put_fields(out, info.borderless, {
        FIELD(B, value, "borderless.value", F),
        FIELD(B, reserved8, "borderless.reserved_8", I),
    });
  }

  using A = Raster_Adjustment;
  put_fields(out, info.adjustment, {
      FIELD(A, leadCode, "adjustment.lead_code", I),
      FIELD(A, version, "adjustment.version", I),
      FIELD(A, inkDensity, "adjustment.ink_density", I),
      FIELD(A, feedOffset, "adjustment.feed_offset", I),
      FIELD(A, pathDelayTime, "adjustment.path_delay_time", I),
      FIELD(A, paperThick, "adjustment.paper_thick", I),
      FIELD(A, suction, "adjustment.suction", I),
      FIELD(A, pageDryingTime, "adjustment.page_drying_time", I),
      FIELD(A, platenGap, "adjustment.platen_gap", I),
      FIELD(A, reserved30, "adjustment.reserved_30", I),
      FIELD(A, rollTension, "adjustment.roll_tension", I),
  });

  using H = Raster_Job_Header;
  const Raster_Job_Header& h = *info.header;
  put_fields(out, &h, {
      FIELD(H, leadCode, "header.lead_code", I),
      FIELD(H, color4Reserved, "header.color4_reserved", I),
      FIELD(H, reserved16, "header.reserved_16", I),
  });
  out.entry_text("header.user_name", h.userName, static_cast<std::size_t>(h.userNameLength));
  out.entry_integer("header.user_name_length", h.userNameLength);
  out.entry_text("header.document_name", h.documentName, static_cast<std::size_t>(h.documentNameLength));
  out.entry_integer("header.document_name_length", h.documentNameLength);
  out.entry_text("header.computer_name", h.computerName, static_cast<std::size_t>(h.computerNameLength));
  out.entry_integer("header.computer_name_length", h.computerNameLength);
  put_fields(out, &h, {FIELD(H, reserved68, "header.reserved_68", I)});
  out.entry_text("header.driver_name", h.driverName, static_cast<std::size_t>(h.driverNameLength));
  out.entry_integer("header.driver_name_length", h.driverNameLength);
  out.entry_text("header.system_version", h.systemVersion, static_cast<std::size_t>(h.systemVersionLength));
  out.entry_integer("header.system_version_length", h.systemVersionLength);

  using P = Raster_Module_Paths;
  out.entry_text("paths.qvb_module", paths.qvbModule, std::strlen(paths.qvbModule));
  out.entry_text("paths.lpn_module", paths.lpnModule, std::strlen(paths.lpnModule));
  out.entry_text("paths.color_module", paths.colorModules[0], std::strlen(paths.colorModules[0]));
  put_fields(out, &paths, {FIELD(P, reserved24, "paths.reserved_24", I)});
  out.entry_integer("paths.write_callback", 1);
  put_fields(out, &paths, {FIELD(P, reserved40, "paths.reserved_40", I)});
}

void put_page_records(Block_Buffer& out, const Raster_Page_Info& page) {
  using G = Raster_Page_Info;
  put_fields(out, &page, {
      FIELD(G, leadCode, "lead_code", I),
      FIELD(G, quality, "quality", I),
      FIELD(G, reserved8, "reserved_8", I),
      FIELD(G, reserved12, "reserved_12", I),
      FIELD(G, reserved16, "reserved_16", I),
      Field{"reserved_20", offsetof(G, reserved20) + 0, 4, I},
      Field{"reserved_24", offsetof(G, reserved20) + 4, 4, I},
      Field{"reserved_28", offsetof(G, reserved20) + 8, 4, I},
      Field{"reserved_32", offsetof(G, reserved20) + 12, 4, I},
      Field{"reserved_36", offsetof(G, reserved20) + 16, 4, I},
      FIELD(G, gamma, "gamma", I),
      FIELD(G, reserved44, "reserved_44", I),
      Field{"reserved_48", offsetof(G, reserved48) + 0, 4, I},
      Field{"reserved_52", offsetof(G, reserved48) + 4, 4, I},
      Field{"reserved_56", offsetof(G, reserved48) + 8, 4, I},
      Field{"reserved_60", offsetof(G, reserved48) + 12, 4, I},
      Field{"reserved_64", offsetof(G, reserved48) + 16, 4, I},
      Field{"reserved_68", offsetof(G, reserved48) + 20, 4, I},
      Field{"reserved_72", offsetof(G, reserved48) + 24, 4, I},
      Field{"reserved_76", offsetof(G, reserved48) + 28, 4, I},
      Field{"reserved_80", offsetof(G, reserved48) + 32, 4, I},
      Field{"reserved_84", offsetof(G, reserved48) + 36, 4, I},
  });
  out.entry_integer("mono_gamma_record", page.monoGamma != nullptr ? 1 : 0);
  if (page.monoGamma != nullptr) {
    using M = Raster_Mono_Gamma;
    put_fields(out, page.monoGamma, {
        FIELD(M, leadValue, "mono_gamma.lead_value", I),
        FIELD(M, reserved4, "mono_gamma.reserved_4", I),
        FIELD(M, reserved8, "mono_gamma.reserved_8", I),
        FIELD(M, gamma, "mono_gamma.gamma", I),
        Field{"mono_gamma.reserved_16", offsetof(M, reserved16) + 0, 4, I},
        Field{"mono_gamma.reserved_20", offsetof(M, reserved16) + 4, 4, I},
        Field{"mono_gamma.reserved_24", offsetof(M, reserved16) + 8, 4, I},
        Field{"mono_gamma.reserved_28", offsetof(M, reserved16) + 12, 4, I},
        Field{"mono_gamma.reserved_32", offsetof(M, reserved16) + 16, 4, I},
        Field{"mono_gamma.reserved_36", offsetof(M, reserved16) + 20, 4, I},
    });
  }
}
#undef FIELD

// ---- Jobs ------------------------------------------------------------------------------------

struct Job {
  Raster_Write_Callback write = nullptr;
  std::optional<Fault> fault;
  uint32_t calls[static_cast<std::size_t>(Entry_Point::Count)] = {};

  bool pageOpen = false;
  bool bandsClosed = false;  // a one-row band ended the page's bands
  uint32_t pages = 0;        // pages begun
  int32_t nextRow = 0;       // top of the next band
  int32_t pageWidth = 0;     // 0 until the page's first band

  Block_Buffer out;
  std::vector<uint8_t> white;  // one white row of pageWidth pixels
  bool inCallback = false;     // the job's output is being handed over
};

// Live jobs. A handle is a Job address, but it is looked up here before it is used.
std::vector<std::unique_ptr<Job>>& live_jobs() {
  static std::vector<std::unique_ptr<Job>> jobs;
  return jobs;
}

// The live job behind a handle. A call for a job whose output the callback is receiving (the
// callback calling back in) is out of order.
Job& find_job(void* handle) {
  for (const auto& job : live_jobs()) {
    if (job.get() == handle) {
      if (job->inCallback) {
        refuse(kOutputProcedureViolation, "a call for the job from inside its own data-write callback");
      }
      return *job;
    }
  }
  refuse(kOutputBadHandle, "the handle %p is not a live job", handle);
}

void destroy_job(Job& job) {
  auto& jobs = live_jobs();
  for (auto it = jobs.begin(); it != jobs.end(); ++it) {
    if (it->get() == &job) {
      jobs.erase(it);
      return;
    }
  }
}

// Counts a call that passed its checks; true when the fault setting picks it.
bool fault_hits(Job& job, Entry_Point entry) {
  const uint32_t n = ++job.calls[static_cast<std::size_t>(entry)];
  return job.fault && job.fault->entry == entry && job.fault->occurrence == n;
}

// Answers the injected result code when the setting picks this call and asks for one.
void maybe_inject_result(Job& job, Entry_Point entry, bool& shortWrite) {
  shortWrite = false;
  if (fault_hits(job, entry)) {
    if (!job.fault->shortWrite) {
      fail(job.fault->result);
    }
    shortWrite = true;
  }
}

// Hands the buffered blocks to the device, cut short when the fault setting asks for it.
void flush(Job& job, void* handle, bool shortWrite) {
  std::size_t n = job.out.size();
  if (shortWrite) {
    n = n / 2;
  }
  struct In_Callback {
    bool& flag;
    explicit In_Callback(bool& f) : flag(f) { flag = true; }
    ~In_Callback() { flag = false; }
  } during(job.inCallback);
  const int32_t answer = job.write(handle, job.out.data(), static_cast<uint32_t>(n));
  job.out.clear();
  if (answer != 1) {
    refuse(kOutputSpoolerError, "the data-write callback answered %d, not 1", answer);
  }
}

void end_page(Job& job) {
  const std::size_t at = job.out.begin_block(fmt::kEndPageTag);
  job.out.put_u32(job.pages);
  job.out.put_u32(static_cast<uint32_t>(job.nextRow));
  job.out.end_block(at);
  job.pageOpen = false;
}

// Runs the body of the entry point `entry`; turns answers and exceptions into result codes and
// logs the reason of a refusal.
template <typename Body>
int32_t guarded(const char* entry, Body&& body) {
  try {
    body();
    return kOutputOk;
  } catch (const Answer& answer) {
    log_refusal(entry, answer);
    return answer.code;
  } catch (const std::bad_alloc&) {
    log_refusal(entry, Answer{kOutputMemoryWriteFailed, "memory could not be had"});
    return kOutputMemoryWriteFailed;
  } catch (...) {
    log_refusal(entry, Answer{kOutputUnidentified, "an unexpected failure"});
    return kOutputUnidentified;
  }
}

void check_job_records(const Raster_Job_Info* info, const Raster_Module_Paths* paths) {
  require(info != nullptr, "no job info");
  require(paths != nullptr, "no module paths");
  if (info->leadCode != 8) {
    refuse(kOutputUnidentified, "the job info leads with %d, not 8", info->leadCode);
  }
  checked_text(info->modulePath, kMaxPath, "module path");

  const Raster_Adjustment* adjustment = info->adjustment;
  require(adjustment != nullptr, "no adjustment record");
  if (adjustment->leadCode != 3) {
    refuse(kOutputUnidentified, "the adjustment record leads with %d, not 3", adjustment->leadCode);
  }

  const Raster_Job_Header* h = info->header;
  require(h != nullptr, "no job header");
  if (h->leadCode != 3) {
    refuse(kOutputUnidentified, "the job header leads with %d, not 3", h->leadCode);
  }
  check_counted_text(h->userName, h->userNameLength, kMaxUserName, "user name");
  check_counted_text(h->documentName, h->documentNameLength, kMaxDocumentName, "document name");
  check_counted_text(h->computerName, h->computerNameLength, kMaxComputerName, "computer name");
  check_counted_text(h->driverName, h->driverNameLength, kMaxDriverName, "driver name");
  check_counted_text(h->systemVersion, h->systemVersionLength, kMaxSystemVersion, "system version");

  checked_text(paths->qvbModule, kMaxPath, "first auxiliary module path");
  checked_text(paths->lpnModule, kMaxPath, "second auxiliary module path");
  require(paths->colorModules != nullptr, "no colour module list");
  checked_text(paths->colorModules[0], kMaxPath, "colour module path");
  require(paths->colorModules[1] == nullptr, "the colour module list does not end with a null second pointer");
  require(paths->writeData != nullptr, "no data-write callback");
}

void check_band(const Job& job, const Raster_Band_Info* info, const Raster_Band_Data* data, const void* reserved,
                const Raster_Band_Rect* rect, const void* trailer) {
  require(info != nullptr, "no band info");
  require(data != nullptr, "no band data");
  require(reserved == nullptr, "the fourth argument is not null");
  require(rect != nullptr, "no band rectangle");
  require(trailer != nullptr, "no trailer");
  require(all_zero(info->reserved0, sizeof info->reserved0), "the band info's first 8 bytes are not zero");
  if (info->width <= 0 || static_cast<uint32_t>(info->width) > fmt::kMaxBandWidth) {
    refuse(kOutputUnidentified, "a band %d pixels wide (1 to %u)", info->width, fmt::kMaxBandWidth);
  }
  if (info->rows != 1 && info->rows != 2) {
    refuse(kOutputUnidentified, "a band of %d rows (1 or 2)", info->rows);
  }
  if (job.pageWidth != 0 && info->width != job.pageWidth) {
    refuse(kOutputUnidentified, "a band %d pixels wide on a page of %d", info->width, job.pageWidth);
  }
  require(data->rows != nullptr, "no row address");
  if (data->bytesPerRow != info->width * 4) {
    refuse(kOutputUnidentified, "%d bytes per row, not 4 x %d pixels", data->bytesPerRow, info->width);
  }
  if (rect->left != 0 || rect->right != info->width || rect->top != job.nextRow || rect->top > INT32_MAX - info->rows ||
      rect->bottom != rect->top + info->rows) {
    refuse(kOutputUnidentified, "the band rectangle (%d, %d, %d, %d) is not (0, %d, %d, %lld)", rect->left, rect->top,
           rect->right, rect->bottom, job.nextRow, info->width, static_cast<long long>(job.nextRow) + info->rows);
  }
  require(all_zero(trailer, kBandTrailerSize), "the trailer's bytes are not zero");
}

}  // namespace
}  // namespace output_module

using namespace output_module;

#define OUTPUT_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// Starts a job: checks the records, writes the job block and hands out the job's handle.
// On failure *job stays null.
OUTPUT_MODULE_EXPORT int32_t InitJob(void** job, const Raster_Job_Info* info, const Raster_Module_Paths* paths) {
  return guarded("InitJob", [&] {
    require(job != nullptr, "no address for the job handle");
    *job = nullptr;
    check_job_records(info, paths);

    auto created = std::make_unique<Job>();
    created->write = paths->writeData;
    created->fault = read_fault_setting();
    bool shortWrite = false;
    maybe_inject_result(*created, Entry_Point::InitJob, shortWrite);

    Job& j = *created;
    live_jobs().push_back(std::move(created));
    try {
      const std::size_t at = j.out.begin_block(fmt::kJobTag);
      j.out.put_u16(fmt::kFormatVersion);
      j.out.put_u16(0);
      put_job_records(j.out, *info, *paths);
      j.out.end_block(at);
      flush(j, &j, shortWrite);
    } catch (...) {
      destroy_job(j);
      throw;
    }
    *job = &j;
  });
}

// Starts a page of the job: writes the page block.
OUTPUT_MODULE_EXPORT int32_t InitPage(void* job, const Raster_Page_Info* page) {
  return guarded("InitPage", [&] {
    Job& j = find_job(job);
    if (j.pageOpen) {
      refuse(kOutputProcedureViolation, "InitPage while page %u is open", j.pages);
    }
    require(page != nullptr, "no page record");
    if (page->leadCode != 3) {
      refuse(kOutputUnidentified, "the page record leads with %d, not 3", page->leadCode);
    }
    bool shortWrite = false;
    maybe_inject_result(j, Entry_Point::InitPage, shortWrite);

    // The page opens only once its block is made: running out of memory here leaves no open
    // page without a page block.
    try {
      const std::size_t at = j.out.begin_block(fmt::kPageTag);
      j.out.put_u32(j.pages + 1);
      put_page_records(j.out, *page);
      j.out.end_block(at);
    } catch (...) {
      j.out.clear();
      throw;
    }
    ++j.pages;
    j.pageOpen = true;
    j.bandsClosed = false;
    j.nextRow = 0;
    j.pageWidth = 0;
    flush(j, job, shortWrite);
  });
}

// Takes one band of one or two rows: checks its geometry and writes it run-length coded.
OUTPUT_MODULE_EXPORT int32_t BandOut(void* job, const Raster_Band_Info* info, const Raster_Band_Data* data,
                                     void* reserved, const Raster_Band_Rect* rect, const void* trailer) {
  return guarded("BandOut", [&] {
    Job& j = find_job(job);
    if (!j.pageOpen) {
      refuse(kOutputProcedureViolation, "BandOut with no page open");
    }
    if (j.bandsClosed) {
      refuse(kOutputProcedureViolation, "BandOut after the page's one-row band");
    }
    check_band(j, info, data, reserved, rect, trailer);

    // The pixels' fourth bytes are checked while the rows are coded; only a band that passes
    // counts for the fault setting.
    const auto width = static_cast<uint32_t>(info->width);
    if (j.white.size() != std::size_t{width} * 4) {
      j.white.assign(std::size_t{width} * 4, 0xFF);
      for (std::size_t i = 3; i < j.white.size(); i += 4) {
        j.white[i] = 0;
      }
    }
    bool shortWrite = false;
    try {
      const std::size_t at = j.out.begin_block(fmt::kBandTag);
      j.out.put_u32(static_cast<uint32_t>(rect->top));
      j.out.put_u32(static_cast<uint32_t>(info->rows));
      j.out.put_u32(width);
      for (int32_t r = 0; r < info->rows; ++r) {
        uint8_t* dst = j.out.reserve(fmt::max_coded_row(width));
        const std::size_t n = code_row(data->rows + std::size_t(r) * std::size_t(data->bytesPerRow), width,
                                       j.white.data(), dst);
        if (n == 0) {
          refuse(kOutputUnidentified, "a pixel's fourth byte in row %d of the band is not 0", rect->top + r);
        }
        j.out.commit(n);
      }
      j.out.end_block(at);
      maybe_inject_result(j, Entry_Point::BandOut, shortWrite);
    } catch (...) {
      j.out.clear();  // a refused band leaves nothing for the next call to send
      throw;
    }

    j.pageWidth = info->width;
    j.nextRow = rect->bottom;
    j.bandsClosed = info->rows == 1;
    flush(j, job, shortWrite);
  });
}

// Ends the open page: writes the end-of-page block.
OUTPUT_MODULE_EXPORT int32_t TerminatePage(void* job) {
  return guarded("TerminatePage", [&] {
    Job& j = find_job(job);
    if (!j.pageOpen) {
      refuse(kOutputProcedureViolation, "TerminatePage with no page open");
    }
    bool shortWrite = false;
    maybe_inject_result(j, Entry_Point::TerminatePage, shortWrite);
    end_page(j);
    flush(j, job, shortWrite);
  });
}

// Ends the job and releases its handle in every case. A page still open is ended first and the
// call answers -2. An injected result code releases the job without writing anything.
OUTPUT_MODULE_EXPORT int32_t DestroyJob(void* job) {
  return guarded("DestroyJob", [&] {
    Job& j = find_job(job);
    const bool hit = fault_hits(j, Entry_Point::DestroyJob);
    if (hit && !j.fault->shortWrite) {
      const int32_t injected = j.fault->result;
      destroy_job(j);
      fail(injected);
    }
    const bool pageWasOpen = j.pageOpen;
    const uint32_t pages = j.pages;
    if (pageWasOpen) {
      end_page(j);
    }
    const std::size_t at = j.out.begin_block(fmt::kEndJobTag);
    j.out.put_u32(j.pages);
    j.out.end_block(at);
    try {
      flush(j, job, hit);
    } catch (...) {
      destroy_job(j);
      throw;
    }
    destroy_job(j);
    if (pageWasOpen) {
      refuse(kOutputProcedureViolation, "DestroyJob with page %u open (the page was ended)", pages);
    }
  });
}

// Returns the job to the state after InitJob: an open page is ended as TerminatePage ends it.
// The device never calls it.
OUTPUT_MODULE_EXPORT int32_t ResetJob(void* job) {
  return guarded("ResetJob", [&] {
    Job& j = find_job(job);
    if (j.pageOpen) {
      end_page(j);
      flush(j, job, false);
    }
  });
}

// The same as TerminatePage. The device never calls it.
OUTPUT_MODULE_EXPORT int32_t TerminatePageEx(void* job) { return TerminatePage(job); }

static_assert(std::is_same_v<decltype(&InitJob), Raster_InitJob_Proc>);
static_assert(std::is_same_v<decltype(&InitPage), Raster_InitPage_Proc>);
static_assert(std::is_same_v<decltype(&BandOut), Raster_BandOut_Proc>);
static_assert(std::is_same_v<decltype(&TerminatePage), Raster_TerminatePage_Proc>);
static_assert(std::is_same_v<decltype(&DestroyJob), Raster_DestroyJob_Proc>);
static_assert(std::is_same_v<decltype(&ResetJob), Raster_ResetJob_Proc>);
static_assert(std::is_same_v<decltype(&TerminatePageEx), Raster_TerminatePageEx_Proc>);
