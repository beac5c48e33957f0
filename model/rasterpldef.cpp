// VT_RASTER_Plotter_Definition: the parts its constructor builds, and the driver's path and locale.
#include "model/rasterpldef.h"

#include <afxwin.h>
#include <hcreg/hcreg.h>
#include <plotcfg/vt_class_factory.h>
#include <plotcfg/vt_meta.h>
#include <plotcfg/vt_shoebox.h>
#include <pm/pm_object.h>
#include <pm/pm_tree.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <zerna_build_config.h>

#include "model/app.h"
#include "model/errors.h"
#include "model/rasterplcaps.h"
#include "model/rasterpldef_testing.h"

namespace {

constexpr wchar_t kUnit[] = L"rasterpldef";
constexpr wchar_t kInitMetaCaps[] = L"VT_RASTER_Plotter_Definition::initMetaCaps";
constexpr wchar_t kMaker[] = L"ZERNA";
constexpr wchar_t kDirectoryNode[] = L"\\DPIA_directory";
constexpr UINT kByMakerString = 2;       // " - by %s"
constexpr int kTextBuffer = 4096;        // wide characters, terminator included
constexpr DWORD kFirstPathCapacity = 64;
// Windows paths end well before this; a module name that still does not fit is not read.
constexpr DWORD kMaxPathCapacity = 65536;

zerna::pldef_testing::Module_File_Name_Reader g_module_file_name_reader = nullptr;

[[noreturn]] void raise(Raster_Message_Id id, const wchar_t* location, const wchar_t* detail) {
  raise_error(Raster_Error_Kind::error, id, location, detail, kRevisionRasterPlDef);
}

// Tests the result of a creator or allocation at once, keeping it in a holder from then on.
template <class T>
std::unique_ptr<T> made(T* object, Raster_Message_Id id, const wchar_t* location, const wchar_t* detail) {
  std::unique_ptr<T> holder(object);
  if (!holder) raise(id, location, detail);
  return holder;
}

// True when `format` takes at most one argument and that one is a text ("%s" with optional flags,
// width and precision; "%%" takes none). Any other conversion would read an argument that is not
// given, so such a format from the resource library is not used.
bool takes_one_text_at_most(const wchar_t* format) {
  int arguments = 0;
  for (const wchar_t* p = format; *p; ++p) {
    if (*p != L'%') continue;
    ++p;
    if (*p == L'%') continue;
    while (*p && std::wcschr(L"-+ #0", *p)) ++p;
    while (*p >= L'0' && *p <= L'9') ++p;
    if (*p == L'.') {
      ++p;
      while (*p >= L'0' && *p <= L'9') ++p;
    }
    if (*p == L'l') ++p;
    if (*p != L's') return false;
    if (++arguments > 1) return false;
  }
  return true;
}

// The meta capabilities' description: string 2 of the resource library formatted with the maker's
// name; the empty text when the string does not load or is not a one-text format.
VT_String maker_description() {
  wchar_t format[kTextBuffer];
  if (LoadStringW(get_resource_library(), kByMakerString, format, kTextBuffer) <= 0) format[0] = L'\0';
  VT_String description;
  if (takes_one_text_at_most(format)) description.format(format, kMaker);
  return description;
}

// "platform id,major,minor" of the operating system; "0,0,0" when it cannot be asked.
VT_String os_version_text() {
  OSVERSIONINFOW info;
  std::memset(&info, 0, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(&info)) {
    info.dwPlatformId = info.dwMajorVersion = info.dwMinorVersion = 0;
  }
  VT_String text;
  text.format(L"%d,%d,%d", static_cast<int>(info.dwPlatformId), static_cast<int>(info.dwMajorVersion),
              static_cast<int>(info.dwMinorVersion));
  return text;
}

// The printer description file of the module at `driver_path`: its drive and folder, the host's
// language folder and "\" (not in the builds for host interface version 10, and left out when the
// host names no language folder, as the host's capabilities loader does), the module's name
// without its extension, ".DRC". Composed without fixed-size buffers, so a long path stays whole.
std::wstring description_file_path(const std::wstring& driver_path) {
  const std::size_t slash = driver_path.find_last_of(L"\\/");
  std::size_t name_start = slash == std::wstring::npos ? 0 : slash + 1;
  if (slash == std::wstring::npos && driver_path.size() >= 2 && driver_path[1] == L':') name_start = 2;
  std::wstring path = driver_path.substr(0, name_start);
  std::wstring name = driver_path.substr(name_start);
  const std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
#if ZERNA_HOST_VERSION != 10
  const wchar_t* language = GetLanguage();
  if (language && *language) {
    path += language;
    path += L'\\';
  }
#endif
  path += name;
  path += L".DRC";
  return path;
}

// One compound property of the model's node, read as initMetaCaps reads it. Raises 103
// "descriptor" when its buffer cannot be made.
zerna::Plugin_Buffer<wchar_t> read_property(const PM_Object& pm, const VT_String& path) {
  const LONG size = pm.getPropertySize(path, -1);
  const std::size_t characters = (size > 0 ? static_cast<std::size_t>(size) / 2 : 0) + 1;
  zerna::Plugin_Buffer<wchar_t> buffer = zerna::make_plugin_buffer<wchar_t>(characters);
  if (!buffer) raise(RASTER_MSG_DRIVER_INIT, kInitMetaCaps, L"descriptor");
  buffer[characters - 1] = L'\0';
  // A property that cannot be read leaves the empty text, which holds no compound text.
  if (!pm.GetProperty(path, buffer.get(), size > 0 ? size : 0, -1)) buffer[0] = L'\0';
  return buffer;
}

}  // namespace

namespace zerna::pldef_testing {
Module_File_Name_Reader set_module_file_name_reader(Module_File_Name_Reader reader) {
  return std::exchange(g_module_file_name_reader, reader);
}
}  // namespace zerna::pldef_testing

VT_RASTER_Plotter_Definition::VT_RASTER_Plotter_Definition(VT_Smart_Pointer<VT_Error_Handler> error_handler)
    : VT_Std_Plotter_Definition(error_handler) {
  // Held until the pool has taken its reference, so the factory cannot be lost on the way.
  auto cf = made(new VT_RASTER_Plotter_Class_Factory, RASTER_MSG_MEMORY_ALLOCATION, kUnit, L"m_cf");
  m_cf.reset(cf.get());
  cf.release();

  initMetaCaps();
  initPlotterCaps();
  initPlotterConfig();
  initShoebox();
  error_handler.reset();
}

void VT_RASTER_Plotter_Definition::initMetaCaps() {
  const VT_RASTER_Plotter_Class_Factory* cf = m_cf.get();
  std::unique_ptr<VT_Meta_Capabilities> meta(cf ? cf->VD_Create_Meta_Capabilities() : nullptr);
  std::unique_ptr<VT_Model> model(cf ? cf->VD_Create_Model() : nullptr);
  std::unique_ptr<VT_Family> family(cf ? cf->VD_Create_Family() : nullptr);
  if (!meta || !model || !family) raise(RASTER_MSG_MEMORY_ALLOCATION, kInitMetaCaps, L"pmeta_pmodel_pfamily");

  meta->set_version(L"1.00");
  meta->set_driver_flags(0);

  VT_String driver_path;
  if (!getDriverPathName(driver_path) || driver_path.length() < 1) {
    raise(RASTER_MSG_DRIVER_INIT, kInitMetaCaps, L"driverPathName");
  }
  meta->set_driver_path(driver_path);
  meta->set_description(maker_description());

  family->set_family_id(0);
  model->set_model_id(0);
  model->set_model_options(0);
  model->set_manufacturer(L"");
  model->set_product_name(L"");
  model->set_emulation(L"");
  model->set_port_name(L"");
  model->set_firmware(L"");
  model->set_comment(L"");
  model->set_os_version(os_version_text());

  VT_String locale;
  if (!getDriverLocale(driver_path, locale)) raise(RASTER_MSG_DRIVER_INIT, kInitMetaCaps, L"driverlocale");
  model->set_locale(locale);
  model->set_raster_device(true);
  model->set_port_type(0);
  model->add_supported_feature(5, 3);
  model->add_supported_feature(5, 4);
  model->add_supported_feature(5, 7);
  model->add_supported_feature(5, 8);

  // The open only proves that the file is there, before the property library is asked to read it.
  const std::wstring drc_path = description_file_path(driver_path.c_str());
  if (FILE* file = _wfopen(drc_path.c_str(), L"r")) {
    std::fclose(file);
  } else {
    raise(RASTER_MSG_DRIVER_INIT, kInitMetaCaps, L"DRC File");
  }

  PM_Object pm(get_error_handler());
  try {
    pm.load(drc_path.c_str(), kPM_File_Type_Description, kPM_Path_Separator);
  } catch (VT_Exception* e) {
    trace_and_rethrow(e, kInitMetaCaps);
  }

  const auto iterator = made(pm.newIterator(kDirectoryNode, 1), RASTER_MSG_MEMORY_ALLOCATION, kUnit, L"pIter");
  VT_String node_name;
  int node_type = 0;
  if (!iterator->nextNode(node_name, node_type) || node_type == PM_Node_Number) {
    raise(RASTER_MSG_DRIVER_INIT, kInitMetaCaps, L"node_name");
  }

  VT_String descriptor_path;
  VT_String info_path;
  descriptor_path.format(L"%s\\%s\\descriptor", kDirectoryNode, node_name.c_str());
  info_path.format(L"%s\\%s\\info", kDirectoryNode, node_name.c_str());
  const zerna::Plugin_Buffer<wchar_t> descriptor = read_property(pm, descriptor_path);
  const zerna::Plugin_Buffer<wchar_t> info = read_property(pm, info_path);

  VT_String family_descriptor, model_descriptor, family_info, model_info;
  if (!extract_compound_str_ex(descriptor.get(), family_descriptor, model_descriptor) ||
      !extract_compound_str_ex(info.get(), family_info, model_info)) {
    raise(RASTER_MSG_DRIVER_INIT, kInitMetaCaps, L"descriptor");
  }
  family->set_descriptor(family_descriptor);
  model->set_descriptor(model_descriptor);
  family->set_info(family_info);
  model->set_info(model_info);

  // The meta capabilities keep copies; one that cannot be made would leave the driver undescribed.
  if (!meta->set_family(family.get()) || !meta->set_model(model.get())) {
    raise(RASTER_MSG_MEMORY_ALLOCATION, kInitMetaCaps, L"pmeta_pmodel_pfamily");
  }
  set_meta_capabilities(meta.get());
  meta.release();
}

void VT_RASTER_Plotter_Definition::initPlotterCaps() {
  auto caps = made(new VT_RASTER_Plotter_Capabilities, RASTER_MSG_MEMORY_ALLOCATION, kUnit, L"plotter_caps");
  set_plotter_capabilities(caps.get());
  caps.release();
}

void VT_RASTER_Plotter_Definition::initPlotterConfig() {
  if (!m_cf) raise(RASTER_MSG_MEMORY_ALLOCATION, kUnit, L"pCF");
  auto config = made(m_cf->VD_Create_Plotter_Configuration(L"", L"", L""), RASTER_MSG_MEMORY_ALLOCATION, kUnit,
                     L"plotter_config");
  set_plotter_configuration(config.get());
  config.release();
}

void VT_RASTER_Plotter_Definition::initShoebox() {
  if (!m_cf) raise(RASTER_MSG_MEMORY_ALLOCATION, kUnit, L"pCF");
  const auto tessarc =
      made(m_cf->VD_Create_Tessarc_Shoebox(), RASTER_MSG_MEMORY_ALLOCATION, kUnit, L"pTessarcShoebox");
  tessarc->set_root_path(L"c:\\");
  const auto shoebox = made(m_cf->VD_Create_Shoebox(), RASTER_MSG_MEMORY_ALLOCATION, kUnit, L"pShoebox");
  if (!shoebox->set_tessarc_shoebox(tessarc.get())) {
    raise(RASTER_MSG_MEMORY_ALLOCATION, kUnit, L"pTessarcShoebox");
  }
  set_shoebox(shoebox.get());
  // The holders delete the shoebox, then the Tessarc shoebox.
}

bool VT_RASTER_Plotter_Definition::getDriverPathName(VT_String& path) {
  path = L"";
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const HMODULE module = AfxGetModuleState()->m_hCurrentInstanceHandle;
  if (!module) raise(RASTER_MSG_MEMORY_ALLOCATION, kUnit, L"procmodule");
  const auto read = g_module_file_name_reader ? g_module_file_name_reader : &GetModuleFileNameW;

  for (DWORD capacity = kFirstPathCapacity; capacity <= kMaxPathCapacity; capacity *= 2) {
    const zerna::Plugin_Buffer<wchar_t> buffer = zerna::make_plugin_buffer<wchar_t>(capacity);
    if (!buffer) raise(RASTER_MSG_MEMORY_ALLOCATION, kUnit, L"buffer");
    const DWORD length = read(module, buffer.get(), capacity);
    if (length == 0) return false;
    // A name that filled the buffer may have been cut: read it again into twice the room.
    if (capacity <= length + 1) continue;
    path = VT_String(buffer.get(), length);
    return true;
  }
  return false;
}

bool VT_RASTER_Plotter_Definition::getDriverLocale(const wchar_t* module_path, VT_String& locale) {
  locale = L"";
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(module_path, &handle);
  if (size == 0) return false;
  const zerna::Plugin_Buffer<unsigned char> block = zerna::make_plugin_buffer<unsigned char>(size);
  if (!block || !GetFileVersionInfoW(module_path, handle, size, block.get())) return false;
  LPVOID value = nullptr;
  UINT bytes = 0;
  if (!VerQueryValueW(block.get(), L"\\VarFileInfo\\Translation", &value, &bytes) || (!value && bytes)) {
    return false;
  }
  for (UINT i = 0; i + sizeof(DWORD) <= bytes; i += sizeof(DWORD)) {
    DWORD entry;
    std::memcpy(&entry, static_cast<const unsigned char*>(value) + i, sizeof(entry));
    locale.append_format(i == 0 ? L"%X" : L",%X", static_cast<unsigned>(entry));
  }
  return true;
}
