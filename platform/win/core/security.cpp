// Owners and users as security identifiers, and descriptors for new files. A Linux user is its uid;
// its identifier is S-1-22-1-<uid> in the binary layout Windows gives an identifier (revision,
// count of sub-authorities, 48-bit authority, sub-authorities), so code that copies or compares
// identifiers by their size and bytes works on them unchanged.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "kernel_internal.h"
#include "win/security.h"

namespace {

// S-1-22-1-<uid>: authority 22 ("Unix User"), sub-authorities 1 (users) and the uid.
struct Unix_Sid {
  BYTE revision;
  BYTE sub_authority_count;
  BYTE authority[6];
  DWORD sub_authority[2];
};
static_assert(sizeof(Unix_Sid) == 16, "an identifier with two sub-authorities takes 16 bytes");

constexpr BYTE kSidRevision = 1;
constexpr BYTE kUnixUserAuthority = 22;
constexpr DWORD kUnixUsers = 1;

Unix_Sid sid_of(uid_t uid) {
  Unix_Sid sid{};
  sid.revision = kSidRevision;
  sid.sub_authority_count = 2;
  sid.authority[5] = kUnixUserAuthority;
  sid.sub_authority[0] = kUnixUsers;
  sid.sub_authority[1] = static_cast<DWORD>(uid);
  return sid;
}

bool uid_of(PSID sid, uid_t* uid) {
  if (!sid) return false;
  Unix_Sid s;
  std::memcpy(&s, sid, sizeof s);
  const BYTE authority[6] = {0, 0, 0, 0, 0, kUnixUserAuthority};
  if (s.revision != kSidRevision || s.sub_authority_count != 2 || std::memcmp(s.authority, authority, 6) != 0 ||
      s.sub_authority[0] != kUnixUsers) {
    return false;
  }
  *uid = static_cast<uid_t>(s.sub_authority[1]);
  return true;
}

// What the descriptors handed out hold; the first word tells them from anything else.
constexpr uint32_t kOwnerDescriptor = 0x5A4F574E;   // an owner (GetSecurityInfo)
constexpr uint32_t kAccessDescriptor = 0x5A41434C;  // an access list for new files
struct Descriptor {
  uint32_t kind;
  uint32_t mode;  // kAccessDescriptor: the permission bits a new file gets
  Unix_Sid owner;
};

DWORD owner_descriptor(const struct stat& st, PSID* owner, PSECURITY_DESCRIPTOR* descriptor) {
  auto* made = static_cast<Descriptor*>(std::calloc(1, sizeof(Descriptor)));
  if (!made) return ERROR_NOT_ENOUGH_MEMORY;
  made->kind = kOwnerDescriptor;
  made->owner = sid_of(st.st_uid);
  if (owner) *owner = &made->owner;
  if (descriptor) {
    *descriptor = made;
  } else {
    std::free(made);  // nobody would free it; the owner is then not handed out either
    if (owner) *owner = nullptr;
  }
  return ERROR_SUCCESS;
}

bool only_owner_asked(SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID* group, PACL* dacl, PACL* sacl) {
  return type == SE_FILE_OBJECT && info == OWNER_SECURITY_INFORMATION && !group && !dacl && !sacl;
}

// The permission bits of one right of the text form, or 0 when it is none offered.
unsigned right_bits(std::wstring_view right) {
  if (right == L"FA" || right == L"GA") return 07;
  if (right == L"FR" || right == L"GR") return 04;
  if (right == L"FW" || right == L"GW") return 02;
  if (right == L"FX" || right == L"GX") return 01;
  return 0;
}

// Parses "D:[P](A;;RIGHTS;;;TRUSTEE)..." into permission bits; false for anything else.
bool parse_access_list(std::wstring_view text, unsigned* mode) {
  if (text.substr(0, 2) != L"D:") return false;
  text.remove_prefix(2);
  if (!text.empty() && text.front() == L'P') text.remove_prefix(1);
  *mode = 0;
  while (!text.empty()) {
    if (text.front() != L'(') return false;
    const std::size_t close = text.find(L')');
    if (close == std::wstring_view::npos) return false;
    std::wstring_view entry = text.substr(1, close - 1);
    text.remove_prefix(close + 1);
    std::vector<std::wstring_view> fields;
    for (std::size_t start = 0;;) {
      const std::size_t semicolon = entry.find(L';', start);
      fields.push_back(entry.substr(start, semicolon == std::wstring_view::npos ? entry.npos : semicolon - start));
      if (semicolon == std::wstring_view::npos) break;
      start = semicolon + 1;
    }
    if (fields.size() != 6 || fields[0] != L"A" || !fields[1].empty() || !fields[3].empty() || !fields[4].empty()) {
      return false;
    }
    unsigned bits = 0;
    const std::wstring_view rights = fields[2];
    if (rights.empty() || rights.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < rights.size(); i += 2) {
      const unsigned right = right_bits(rights.substr(i, 2));
      if (right == 0) return false;
      bits |= right;
    }
    const std::wstring_view trustee = fields[5];
    if (trustee == L"OW" || trustee == L"CO") {
      *mode |= bits << 6;
    } else if (trustee == L"WD" || trustee == L"AU") {
      *mode |= bits << 3 | bits;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

namespace zwin::detail {

std::optional<unsigned> new_file_mode(const void* descriptor, bool* valid) {
  *valid = true;
  if (!descriptor) return std::nullopt;
  uint32_t kind = 0;  // the first word tells what the rest is
  std::memcpy(&kind, descriptor, sizeof kind);
  if (kind == kAccessDescriptor) return static_cast<const Descriptor*>(descriptor)->mode;
  if (kind == kOwnerDescriptor) return std::nullopt;  // an owner alone gives no access list
  *valid = false;
  return std::nullopt;
}

}  // namespace zwin::detail

extern "C" BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS info_class, LPVOID info, DWORD length,
                                           PDWORD return_length) {
  if (token != GetCurrentProcessToken()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (info_class != TokenUser || !return_length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  constexpr DWORD kNeeded = sizeof(TOKEN_USER) + sizeof(Unix_Sid);
  *return_length = kNeeded;
  if (!info || length < kNeeded) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* user = static_cast<TOKEN_USER*>(info);
  const Unix_Sid sid = sid_of(::geteuid());
  void* place = static_cast<char*>(info) + sizeof(TOKEN_USER);
  std::memcpy(place, &sid, sizeof sid);
  user->User.Sid = place;
  user->User.Attributes = 0;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID* owner,
                                        PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  if (!only_owner_asked(type, info, group, dacl, sacl)) return ERROR_INVALID_PARAMETER;
  struct stat st {};
  if (!zwin::detail::stat_of_handle(handle, &st)) return ERROR_INVALID_HANDLE;
  return owner_descriptor(st, owner, descriptor);
}

extern "C" DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID* owner,
                                              PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  if (!name || !only_owner_asked(type, info, group, dacl, sacl)) return ERROR_INVALID_PARAMETER;
  const std::optional<std::wstring> full = zwin::detail::full_windows_path(name);
  const std::optional<std::string> unix_file = full ? zwin::detail::unix_of_full(*full) : std::nullopt;
  if (!unix_file) return ERROR_PATH_NOT_FOUND;
  struct stat st {};
  if (::stat(unix_file->c_str(), &st) != 0) {
    return errno == ENOENT ? zwin::detail::not_found_error(*unix_file) : zwin::detail::error_from_errno(errno);
  }
  return owner_descriptor(st, owner, descriptor);
}

extern "C" BOOL WINAPI EqualSid(PSID a, PSID b) {
  uid_t ua = 0, ub = 0;
  if (uid_of(a, &ua) && uid_of(b, &ub)) return ua == ub;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

extern "C" BOOL WINAPI LookupAccountSidW(LPCWSTR system, PSID sid, LPWSTR name, LPDWORD name_size, LPWSTR domain,
                                         LPDWORD domain_size, PSID_NAME_USE use) {
  uid_t uid = 0;
  if (system || !uid_of(sid, &uid) || !name_size || !domain_size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<char> room(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, room.data(), room.size(), &found) != 0 || !found) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  const std::wstring account = zwin::detail::from_utf8(found->pw_name);
  const std::wstring authority = L"Unix User";
  if (!name || !domain || *name_size < account.size() + 1 || *domain_size < authority.size() + 1) {
    *name_size = static_cast<DWORD>(account.size() + 1);
    *domain_size = static_cast<DWORD>(authority.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::wmemcpy(name, account.c_str(), account.size() + 1);
  std::wmemcpy(domain, authority.c_str(), authority.size() + 1);
  *name_size = static_cast<DWORD>(account.size());
  *domain_size = static_cast<DWORD>(authority.size());
  if (use) *use = SidTypeUser;
  return TRUE;
}

extern "C" BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                                            PSECURITY_DESCRIPTOR* descriptor,
                                                                            PULONG size) {
  unsigned mode = 0;
  if (!text || !descriptor || revision != SDDL_REVISION_1 || !parse_access_list(text, &mode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* made = static_cast<Descriptor*>(std::calloc(1, sizeof(Descriptor)));
  if (!made) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  made->kind = kAccessDescriptor;
  made->mode = mode;
  *descriptor = made;
  if (size) *size = sizeof(Descriptor);
  return TRUE;
}

extern "C" HLOCAL WINAPI LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
