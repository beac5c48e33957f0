// The stand-in's fault setting: one entry point call that answers a chosen result code, or whose
// output reaches the data-write callback cut short. Read from the environment at every InitJob.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace output_module {

inline constexpr char kFaultVariable[] = "ZERNA_OUTPUT_FAULT";
// Names a file to which every refused call appends "<entry point> <code>: <reason>" on a line.
inline constexpr char kRefusalLogVariable[] = "ZERNA_OUTPUT_LOG";

enum class Entry_Point : uint8_t { InitJob, InitPage, BandOut, TerminatePage, DestroyJob, Count };

struct Fault {
  Entry_Point entry = Entry_Point::InitJob;
  uint32_t occurrence = 1;  // the n-th call of that entry point in the job that passes its checks
  bool shortWrite = false;  // true: the callback is handed a short block; false: answer `result`
  int32_t result = 0;
};

// Parses "<entry>[#<n>]=<result>" or "<entry>[#<n>]=short", e.g. "BandOut#3=-4" or
// "InitPage=short". Nothing for an empty or malformed text (and for a result of 0).
std::optional<Fault> parse_fault(const std::string& text);

// The fault the environment asks for; a malformed setting is reported on standard error and
// ignored.
std::optional<Fault> read_fault_setting();

}  // namespace output_module
