// Resources read from a module FILE without loading it: the ELF program headers lead to the note
// that carries the resource blob. The version functions answer from its version block.
#include <elf.h>

#include <cstring>
#include <memory>

#include "resources_internal.h"
#include "win/kernel.h"
#include "win/resources.h"

namespace zwin::detail {

namespace {

constexpr uint64_t kMaxNoteBytes = 64ull << 20;  // far above any resource blob of ours
constexpr int kMaxProgramHeaders = 4096;

class File {
 public:
  explicit File(LPCWSTR path)
      : h_(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~File() {
    if (ok()) CloseHandle(h_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  uint64_t size() const {
    DWORD high = 0;
    const DWORD low = GetFileSize(h_, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return 0;
    return (static_cast<uint64_t>(high) << 32) | low;
  }
  // Reads exactly n bytes at `offset`; false (last error set) when that fails or the file ends.
  bool read_at(uint64_t offset, void* out, size_t n) {
    LONG high = static_cast<LONG>(offset >> 32);
    if (SetFilePointer(h_, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != ERROR_SUCCESS) {
      return false;
    }
    auto* p = static_cast<uint8_t*>(out);
    while (n > 0) {
      const DWORD chunk = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
      DWORD got = 0;
      if (!ReadFile(h_, p, chunk, &got, nullptr)) return false;
      if (got == 0) {
        SetLastError(ERROR_HANDLE_EOF);
        return false;
      }
      p += got;
      n -= got;
    }
    return true;
  }

 private:
  HANDLE h_;
};

// Walks one note segment read from the file.
bool find_in_notes(const std::vector<uint8_t>& seg, uint64_t align, std::vector<uint8_t>* blob) {
  const auto up = [align](uint64_t v) { return (v + align - 1) / align * align; };
  uint64_t off = 0;
  while (seg.size() - off >= 12) {
    uint32_t namesz, descsz, type;
    std::memcpy(&namesz, seg.data() + off, 4);
    std::memcpy(&descsz, seg.data() + off + 4, 4);
    std::memcpy(&type, seg.data() + off + 8, 4);
    const uint64_t name_at = off + 12;
    if (up(namesz) > seg.size() - name_at) return false;
    const uint64_t desc_at = name_at + up(namesz);
    if (up(descsz) > seg.size() - desc_at) return false;
    if (type == zrc::blob::kNoteType && namesz == sizeof zrc::blob::kNoteOwner &&
        std::memcmp(seg.data() + name_at, zrc::blob::kNoteOwner, namesz) == 0) {
      blob->assign(seg.begin() + static_cast<ptrdiff_t>(desc_at),
                   seg.begin() + static_cast<ptrdiff_t>(desc_at + descsz));
      return true;
    }
    off = desc_at + up(descsz);
  }
  return false;
}

}  // namespace

bool read_file_resources(LPCWSTR path, std::vector<uint8_t>* blob, DWORD* error) {
  if (!path || !*path) {
    *error = ERROR_INVALID_PARAMETER;
    return false;
  }
  File f(path);
  if (!f.ok()) {
    *error = GetLastError();
    return false;
  }
  const uint64_t file_size = f.size();
  Elf64_Ehdr eh;
  if (file_size < sizeof eh) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return false;
  }
  if (!f.read_at(0, &eh, sizeof eh)) {
    *error = GetLastError();
    return false;
  }
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
      eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phnum > kMaxProgramHeaders ||
      eh.e_phoff > file_size || file_size - eh.e_phoff < uint64_t{eh.e_phnum} * sizeof(Elf64_Phdr)) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;  // not a module of ours: no resources to find
    return false;
  }
  std::vector<Elf64_Phdr> ph(eh.e_phnum);
  if (!f.read_at(eh.e_phoff, ph.data(), ph.size() * sizeof(Elf64_Phdr))) {
    *error = GetLastError();
    return false;
  }
  for (const Elf64_Phdr& p : ph) {
    if (p.p_type != PT_NOTE || p.p_filesz == 0) continue;
    if (p.p_offset > file_size || p.p_filesz > file_size - p.p_offset || p.p_filesz > kMaxNoteBytes) continue;
    std::vector<uint8_t> seg(p.p_filesz);
    if (!f.read_at(p.p_offset, seg.data(), seg.size())) {
      *error = GetLastError();
      return false;
    }
    std::vector<uint8_t> found;
    if (find_in_notes(seg, p.p_align == 8 ? 8 : 4, &found)) {
      if (!zrc::blob::valid(zrc::blob::Span{found.data(), found.size()})) {
        *error = ERROR_BAD_FORMAT;
        return false;
      }
      *blob = std::move(found);
      return true;
    }
  }
  *error = ERROR_RESOURCE_DATA_NOT_FOUND;
  return false;
}

namespace {

// The version block of a module file, checked; false with *error set when there is none.
bool read_version_block(LPCWSTR path, std::vector<uint8_t>* block, DWORD* error) {
  std::vector<uint8_t> data;
  if (!read_file_resources(path, &data, error)) return false;
  const zrc::blob::Span blob{data.data(), data.size()};
  zrc::blob::Span version;
  zrc::blob::for_each(blob, [&](uint32_t type, uint32_t, zrc::blob::Span payload) {
    if (type == zrc::blob::kVersion && !version) version = payload;
  });
  if (!version) {
    *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return false;
  }
  if (!zrc::blob::version_valid(version)) {
    *error = ERROR_BAD_FORMAT;
    return false;
  }
  block->assign(version.data, version.data + version.size);
  return true;
}

}  // namespace

}  // namespace zwin::detail

extern "C" DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<uint8_t> block;
  DWORD error = 0;
  if (!zwin::detail::read_version_block(file, &block, &error)) {
    SetLastError(error);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(block.size());
}

extern "C" BOOL WINAPI GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD size, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<uint8_t> block;
  DWORD error = 0;
  if (!zwin::detail::read_version_block(file, &block, &error)) {
    SetLastError(error);
    return FALSE;
  }
  if (size < block.size()) {
    // A cut block would lead VerQueryValueW past the end of the caller's buffer.
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* value, UINT* length) {
  if (!block || !sub_block || !value || !length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const void* found = nullptr;
  uint32_t len = 0;
  if (!zrc::blob::version_query(static_cast<const uint8_t*>(block), sub_block, &found, &len)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *value = const_cast<void*>(found);
  *length = len;
  return TRUE;
}
