// Files that plothost writes itself (configurations, sample drawings, decoded records and pictures)
// are written under a temporary name in the target's folder, flushed to the disk and renamed over
// the target only when complete: a failure, a full disk or a kill leaves the previous file whole and
// no half-written file under the target's name.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace plothost {

// Writes `bytes` as the file's new content. Raises Host_Error "cannot write FILE: reason" (the
// system's reason, for example "No space left on device") when the file cannot be written; the
// previous file then stays as it was and the temporary file is removed.
void write_file_atomically(const std::filesystem::path& file, std::string_view bytes);

// The same for content that another writer puts into a file by name: `write` receives the
// temporary file's path and answers an empty text on success, else the reason it failed. Raises
// Host_Error as above.
void write_file_atomically(const std::filesystem::path& file,
                           const std::function<std::string(const std::filesystem::path& temporary)>& write);

}  // namespace plothost
