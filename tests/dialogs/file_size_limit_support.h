// A plothost process run under a file size limit, for the tests of what a write past it leaves.
#pragma once

#include <sys/resource.h>

#include "dialog_test_support.h"

namespace dialog_test {

// run_plothost with the processes' file size limit at `bytes`. The limit is this process's soft
// limit while the command runs (inherited by the shell and plothost; this process writes nothing
// meanwhile); plothost itself ignores the signal that a write past it raises.
inline Command_Run run_plothost_limited(const std::string& program, const fs::path& plugin, const fs::path& folder,
                                        const std::vector<std::string>& args, rlim_t bytes) {
  rlimit before{};
  ::getrlimit(RLIMIT_FSIZE, &before);
  const rlimit limited{bytes, before.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &limited);
  Command_Run run = run_plothost(program, plugin, folder, args);
  ::setrlimit(RLIMIT_FSIZE, &before);
  return run;
}

}  // namespace dialog_test
