// Resource lookup: finds a module's resource blob (an ELF note of the loaded module, or the blob of
// an in-memory module) and answers LoadStringW, FindResourceW and the parsed-template queries.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "modules_internal.h"
#include "resources_internal.h"
#include "win/kernel.h"
#include "win/resources.h"
#include "win/zres.h"
#include "zrc.h"

namespace zwin::detail {

namespace {

struct MemoryModule {
  std::vector<uint8_t> blob;
};

struct Registry {
  std::mutex mu;
  std::map<HINSTANCE, std::unique_ptr<MemoryModule>> memory;
  // Parsed templates and bitmaps, keyed by their payload bytes and id: identical data always
  // gives the same object, and nothing handed out is ever freed, even when its module goes away.
  std::unordered_map<std::string, std::unique_ptr<zres::DialogTemplate>> dialogs;
  std::unordered_map<std::string, std::unique_ptr<zres::Bitmap>> bitmaps;
  // FindResourceW records, one per resource data block.
  std::map<std::pair<const uint8_t*, size_t>, std::unique_ptr<zrc::blob::Span>> found;
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: lookups may run during static destruction
  return *r;
}

// The aligned note walk shared by every PT_NOTE segment: owner "ZERNA", our type.
zrc::blob::Span find_note(const uint8_t* p, size_t size, size_t align) {
  const auto up = [align](size_t v) { return (v + align - 1) / align * align; };
  size_t off = 0;
  while (size - off >= 12) {
    uint32_t namesz, descsz, type;
    std::memcpy(&namesz, p + off, 4);
    std::memcpy(&descsz, p + off + 4, 4);
    std::memcpy(&type, p + off + 8, 4);
    const size_t name_at = off + 12;
    if (up(namesz) > size - name_at) break;
    const size_t desc_at = name_at + up(namesz);
    if (up(descsz) > size - desc_at) break;
    if (type == zrc::blob::kNoteType && namesz == sizeof zrc::blob::kNoteOwner &&
        std::memcmp(p + name_at, zrc::blob::kNoteOwner, namesz) == 0) {
      return zrc::blob::Span{p + desc_at, descsz};
    }
    off = desc_at + up(descsz);
  }
  return {};
}

struct PhdrSearch {
  ElfW(Addr) base;
  const char* name;
  zrc::blob::Span found;
};

int search_object(struct dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<PhdrSearch*>(data);
  if (info->dlpi_addr != s->base) return 0;
  const char* a = info->dlpi_name ? info->dlpi_name : "";
  if (std::strcmp(a, s->name) != 0) return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    const auto* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
    const zrc::blob::Span note = find_note(p, ph.p_memsz, ph.p_align == 8 ? 8 : 4);
    if (note && zrc::blob::valid(note)) {
      s->found = note;
      return 1;
    }
  }
  return 1;  // the module is found; it carries no resources
}

zrc::blob::Span loaded_module_resources(HMODULE module) {
  void* dl = module ? module_dl_handle(module) : dlopen(nullptr, RTLD_LAZY);
  if (!dl) return {};
  struct link_map* lm = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return {};
  PhdrSearch s{lm->l_addr, lm->l_name ? lm->l_name : "", {}};
  dl_iterate_phdr(search_object, &s);
  return s.found;
}

HINSTANCE add_memory_module(std::vector<uint8_t> blob) {
  auto m = std::make_unique<MemoryModule>();
  m->blob = std::move(blob);
  const auto handle = reinterpret_cast<HINSTANCE>(m.get());
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  r.memory.emplace(handle, std::move(m));
  return handle;
}

std::string cache_key(zrc::blob::Span payload, int id) {
  std::string key(reinterpret_cast<const char*>(payload.data), payload.size);
  key.append(reinterpret_cast<const char*>(&id), sizeof id);
  return key;
}

}  // namespace

zrc::blob::Span module_resources(HMODULE module) {
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mu);
    const auto it = r.memory.find(module);
    if (it != r.memory.end()) return zrc::blob::Span{it->second->blob.data(), it->second->blob.size()};
  }
  return loaded_module_resources(module);
}

}  // namespace zwin::detail

using zwin::detail::module_resources;
namespace blob = zrc::blob;

extern "C" int WINAPI LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int buffer_max) {
  if (!buffer || buffer_max < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const wchar_t* text = nullptr;
  size_t length = 0;
  const blob::Span res = module_resources(module);
  const blob::Span payload = res && id <= 0xFFFF ? blob::find(res, blob::kString, id) : blob::Span{};
  if (!payload || !blob::read_text(payload, &text, &length)) {
    if (buffer_max > 0) buffer[0] = L'\0';
    SetLastError(res ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  if (buffer_max == 0) {
    const wchar_t* ro = text;
    std::memcpy(static_cast<void*>(buffer), &ro, sizeof ro);
    return static_cast<int>(length);
  }
  const size_t n = std::min(length, static_cast<size_t>(buffer_max) - 1);
  std::wmemcpy(buffer, text, n);
  buffer[n] = L'\0';
  return static_cast<int>(n);
}

extern "C" HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!name || !type || !IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const blob::Span res = module_resources(module);
  if (!res) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const auto type_id = static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(type));
  const auto id = static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(name));
  const blob::Span payload = blob::find(res, type_id, id);
  if (!payload) {
    bool type_present = false;
    blob::for_each(res, [&](uint32_t t, uint32_t, blob::Span) { type_present = type_present || t == type_id; });
    SetLastError(type_present ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  auto& r = zwin::detail::registry();
  std::lock_guard<std::mutex> lock(r.mu);
  auto& rec = r.found[{payload.data, payload.size}];
  if (!rec) rec = std::make_unique<blob::Span>(payload);
  return reinterpret_cast<HRSRC>(rec.get());
}

extern "C" HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
  if (!resource) return nullptr;
  return const_cast<uint8_t*>(reinterpret_cast<const blob::Span*>(resource)->data);
}

extern "C" LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

extern "C" DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) return 0;
  return static_cast<DWORD>(reinterpret_cast<const blob::Span*>(resource)->size);
}

namespace zres {

const DialogTemplate* find_dialog(HINSTANCE module, int id) {
  const blob::Span res = module_resources(module);
  if (!res || id < 0 || id > 0xFFFF) return nullptr;
  const blob::Span payload = blob::find(res, blob::kDialog, static_cast<uint32_t>(id));
  if (!payload) return nullptr;
  auto& r = zwin::detail::registry();
  const std::string key = zwin::detail::cache_key(payload, id);
  std::lock_guard<std::mutex> lock(r.mu);
  auto& slot = r.dialogs[key];
  if (!slot) {
    auto d = std::make_unique<DialogTemplate>();
    if (!blob::read_dialog(payload, id, d.get())) {
      r.dialogs.erase(key);
      return nullptr;
    }
    slot = std::move(d);
  }
  return slot.get();
}

const Bitmap* find_bitmap(HINSTANCE module, int id) {
  const blob::Span res = module_resources(module);
  if (!res || id < 0 || id > 0xFFFF) return nullptr;
  const blob::Span payload = blob::find(res, blob::kBitmap, static_cast<uint32_t>(id));
  if (!payload) return nullptr;
  auto& r = zwin::detail::registry();
  const std::string key = zwin::detail::cache_key(payload, id);
  std::lock_guard<std::mutex> lock(r.mu);
  auto& slot = r.bitmaps[key];
  if (!slot) {
    auto b = std::make_unique<Bitmap>();
    if (!blob::read_bitmap(payload, id, b.get())) {
      r.bitmaps.erase(key);
      return nullptr;
    }
    slot = std::move(b);
  }
  return slot.get();
}

HINSTANCE register_memory_module(const ResourceSet& resources) {
  zrc::Resources res;
  for (const auto& [id, text] : resources.strings) {
    if (id < 0 || id > 0xFFFF || !res.strings.emplace(id, text).second) return nullptr;
  }
  const auto unique_ids = [](const auto& list) {
    std::vector<int> ids;
    for (const auto& x : list) {
      if (x.id < 0 || x.id > 0xFFFF) return false;
      ids.push_back(x.id);
    }
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
  };
  if (!unique_ids(resources.dialogs) || !unique_ids(resources.bitmaps)) return nullptr;
  for (const auto& b : resources.bitmaps) {
    if (b.width <= 0 || b.height <= 0 ||
        b.pixels.size() != static_cast<size_t>(b.width) * static_cast<size_t>(b.height)) {
      return nullptr;
    }
  }
  res.dialogs = resources.dialogs;
  res.bitmaps = resources.bitmaps;
  return zwin::detail::add_memory_module(zrc::write_blob(res));
}

HINSTANCE register_memory_module_from_script(const std::string& script, std::string* error,
                                             const std::vector<std::string>& include_dirs) {
  try {
    zrc::Options options;
    options.include_dirs = include_dirs;
    const zrc::Resources res = zrc::compile_text(script, "<script>", options);
    return zwin::detail::add_memory_module(zrc::write_blob(res));
  } catch (const zrc::Error& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

HINSTANCE register_memory_module_from_file(LPCWSTR path) {
  std::vector<uint8_t> data;
  DWORD err = 0;
  if (!zwin::detail::read_file_resources(path, &data, &err)) {
    SetLastError(err);
    return nullptr;
  }
  return zwin::detail::add_memory_module(std::move(data));
}

BOOL unregister_memory_module(HINSTANCE module) {
  auto& r = zwin::detail::registry();
  std::lock_guard<std::mutex> lock(r.mu);
  return r.memory.erase(module) ? TRUE : FALSE;
}

}  // namespace zres
