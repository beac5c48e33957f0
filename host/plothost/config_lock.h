// The lock between plothost processes over one configuration file, taken by every command that
// reads a configuration to write it again (properties, config set, config create --force), so that
// none of them writes what it read before another's write (docs/plothost.md).
#pragma once

#include <filesystem>
#include <string>

namespace plothost {

// flock(2) on the configuration file itself, taken again when the file was replaced meanwhile (every
// write renames a new file over it), so that its holder reads the file as the last writer left it.
class Config_Lock {
 public:
  explicit Config_Lock(std::filesystem::path file) : file_(std::move(file)) {}
  ~Config_Lock() { release(); }
  Config_Lock(const Config_Lock&) = delete;
  Config_Lock& operator=(const Config_Lock&) = delete;

  // Waits half a minute at most. False, with the reason in *why, when the lock could not be had:
  // the file cannot be opened, is no file, or another process held it all along (named where the
  // system tells who holds it: "process 4242 (plothost) held it for half a minute").
  bool acquire(std::string* why);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
};

// Raises Host_Error "cannot change the configuration FILE: it is read-only; it is left as it is"
// when the configuration has no write bit (or the system refuses every change, an immutable file),
// as the plug-in refuses a read-only working settings file.
void require_writable_config(const std::filesystem::path& file);

}  // namespace plothost
