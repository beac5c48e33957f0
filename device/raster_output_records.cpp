// The output module's job records: the six fill operations of RASTER_Driver, the job texts they
// point into, and the assembly of a page's records for end_picture.
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include <plotcfg/vt_media.h>
#include <plotcfg/vt_named.h>
#include <plotcfg/vt_plotter_caps.h>
#include <plotcfg/vt_plotter_definition.h>

#include "device/media_size_tables.h"
#include "device/raster.h"
#include "device/raster_output.h"
#include "device/raster_tables.h"

namespace {

// ---- The job texts -------------------------------------------------------------------------------
// One set for the process, rewritten by every fill; a record's pointers stay valid until the next
// fill of the same kind.

constexpr std::size_t kNameSize = 256;     // user and computer name: up to 255 bytes
constexpr std::size_t kVersionSize = 32;   // system version text: up to 31 bytes
constexpr std::size_t kPathSize = 1024;    // module paths: up to 1023 bytes
constexpr std::size_t kUserNameMax = 62;
constexpr std::size_t kComputerNameMax = 32;
constexpr DWORD kUserNameRoom = 63;        // wide characters, terminator included
constexpr DWORD kComputerNameRoom = 16;

char g_job_user_name[kNameSize] = {};
char g_job_computer_name[kNameSize] = {};
char g_job_system_version[kVersionSize] = {};
constexpr char kJobDriverName[] = "ZERNA VDI 1.00";
char g_job_module_path[kPathSize] = {};   // the output module itself (job info offset 184)
char g_job_qvb_path[kPathSize] = {};
char g_job_lpn_path[kPathSize] = {};
char g_job_color_path[kPathSize] = {};
const char* g_job_color_list[2] = {g_job_color_path, nullptr};

// Converts `length` wide characters to code page 1252 into `out` (room for `size` bytes with the
// terminator). A text that does not fit or cannot be converted becomes the empty text: a cut path
// would name another file. Answers the bytes written.
std::size_t to_cp1252(const wchar_t* text, std::size_t length, char* out, std::size_t size) {
  out[0] = '\0';
  if (length == 0) return 0;
  if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
  const int n = WideCharToMultiByte(CP_1252, 0, text, static_cast<int>(length), out, static_cast<int>(size - 1),
                                    nullptr, nullptr);
  if (n <= 0) {
    out[0] = '\0';
    return 0;
  }
  out[n] = '\0';
  return static_cast<std::size_t>(n);
}

// g_module_folder followed by `file`, converted, into a path text (empty when it does not fit).
void module_path(const wchar_t* file, char* out) {
  std::wstring path(g_module_folder, wcsnlen(g_module_folder, kModuleFolderLength));
  path += file;
  to_cp1252(path.data(), path.size(), out, kPathSize);
}

int32_t length_of(const char* text, std::size_t limit) { return static_cast<int32_t>(strnlen(text, limit)); }

// Truncation toward zero held to the 32-bit range (not a number gives 0).
int32_t truncate_to_int32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The low 16 bits of a value, two's complement.
int16_t low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// Feed flags of each source (roll, save roll, borderless, manual feed) with the media option off / on.
constexpr uint32_t kFeedFlags[4][2] = {
    {0x80000000u, 0x80000020u},
    {0x80000801u, 0x80000821u},
    {0x80000411u, 0x80000431u},
    {0x80000010u, 0x80000010u},
};
constexpr int32_t kSourceCodes[4] = {530, 256, 531, 4};

// The system version text: "WinNT." and, on the NT platform with major version 4, 5 or 6, the
// major version, a dot and the minor version. Left as it was when the query fails.
void system_version_text() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return;
  std::string text = "WinNT.";
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 4 && info.dwMajorVersion <= 6) {
    text += static_cast<char>('0' + info.dwMajorVersion);
    text += '.';
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, info.dwMinorVersion).ptr;
    text.append(digits, end);
  }
  const std::size_t n = std::min(text.size(), kVersionSize - 1);
  std::memcpy(g_job_system_version, text.data(), n);
  g_job_system_version[n] = '\0';
}

}  // namespace

// ---- The six fill operations ---------------------------------------------------------------------

void RASTER_Driver::fill_job_info(Raster_Job_Info& info) {
  float width_mm = 1.0f;
  float height_mm = 1.0f;
  bool media_option = false;
  {
    const VT_Smart_Pointer<VT_Plotter_Configuration> config =
        m_plotter_definition ? m_plotter_definition->get_plotter_configuration()
                             : VT_Smart_Pointer<VT_Plotter_Configuration>();
    const VT_Smart_Pointer<VT_Media_Configuration> media =
        config ? config->get_media_configuration() : VT_Smart_Pointer<VT_Media_Configuration>();
    if (media) {
      const VT_Media_Bounds bounds = media->get_printable_bounds();
      width_mm = bounds.x_max - bounds.x_min + 1.0f;
      height_mm = bounds.y_max - bounds.y_min + 1.0f;
      const VT_Smart_Pointer<VT_Media_Cutting> option = media->get_media_settings().get_cutting();
      media_option = option && option->get_value() != 0;
    }
  }

  module_path(L"Z_KQRT31.DLL", g_job_module_path);

  const int32_t paper = raster_paper_index(m_cartridge_opt, m_paper_kind_mk, m_paper_kind_pk);
  m_paper_table_index = paper_table_index(paper, m_dpi);
  const Raster_Print_Mode* mode = raster_print_mode_row(m_cartridge_opt, m_color_mode != 0, m_paper_table_index);

  info.leadCode = 8;
  if (mode != nullptr) {
    info.modeC1 = mode->c[1];
    info.colorFlag = mode->c[2];
    info.modeC4 = mode->c[4];
    info.modeC5 = mode->c[5];
    info.modeC6 = mode->c[6];
    info.modeC7 = mode->c[7];
  }
  fill_job_paper_geometry(width_mm, height_mm, media_option, info);
  if (mode != nullptr) {
    info.mediaType = mode->c[0];
    info.modeC9 = mode->c[9];
    info.printFlags = mode->c[8] | (m_cur_both_side_process != 0 ? 4 : 0);
    info.modeC3 = mode->c[3];
  }
  info.reserved68 = 0;
  info.reserved92 = 0xFFFF;
  info.reserved96 = 0;
  info.borderless = nullptr;
  info.reserved128 = 0;
  info.reserved152 = 0;
  info.reserved160 = 0;
  info.reserved168 = 0;
  info.reserved176 = 0;
  info.modulePath = g_job_module_path;
}

void RASTER_Driver::fill_job_paper_geometry(float width_mm, float height_mm, bool media_option,
                                            Raster_Job_Info& info) {
  if (media_model_set(m_device_id) < 0 || !raster_media_source_valid(m_media_source)) return;
  const auto source = static_cast<std::size_t>(m_media_source);
  const bool sized = m_dpi == 360 || m_dpi == 720;
  const int32_t scale = m_dpi == 720 ? 2 : 1;
  // A size index outside its list names no row: the row's sizes and paper code are not written.
  const Raster_Media_Size* row = raster_media_size_row(m_device_id, m_media_source, m_paper_size_index);

  if (row != nullptr && sized) {
    if (std::wcscmp(row->name, kUserDefinedMediaName) == 0) {
      const int32_t pw = truncate_to_int32(static_cast<double>(width_mm) / 25.4 * m_dpi);
      const int32_t ph = truncate_to_int32(static_cast<double>(height_mm) / 25.4 * m_dpi);
      const int64_t m = 84 * scale;
      switch (m_media_source) {
        case kSourceRollPaper:
          info.paperWidth = saturate(m + pw);
          info.paperHeight = saturate(m + ph);
          break;
        case kSourceSaveRollPaper:
          info.paperWidth = saturate(m + pw);
          info.paperHeight = ph;
          break;
        case kSourceBorderless:
          info.paperWidth = saturate(int64_t{pw} - m);
          info.paperHeight = ph;
          break;
        default:  // manual feed
          info.paperWidth = saturate(m + pw);
          info.paperHeight = saturate(int64_t{240} * scale + ph);
          break;
      }
      info.printableWidth = pw;
      info.printableHeight = ph;
      info.printableWidth2 = pw;
      info.printableHeight2 = ph;
    } else {
      info.paperWidth = row->width * scale;
      info.paperHeight = row->height * scale;
      info.printableWidth = row->printableWidth * scale;
      info.printableHeight = row->printableHeight * scale;
      info.printableWidth2 = row->printableWidth * scale;
      info.printableHeight2 = row->printableHeight * scale;
    }
  }
  if (row != nullptr) info.paperCode = row->paperCode;

  const int32_t margin = 42 * scale;
  if (sized) {
    info.reserved52 = 0;
    info.feedMargin = (m_media_source == kSourceRollPaper || m_media_source == kSourceManualFeed) ? margin : 0;
    info.borderlessMargin = m_media_source == kSourceBorderless ? margin : 0;
  }
  info.feedFlags = kFeedFlags[source][media_option ? 1 : 0];
  info.reserved80 = 0;
  info.sourceCode = kSourceCodes[source];
}

void RASTER_Driver::fill_adjustment_record(Raster_Adjustment& adjustment) {
  static constexpr int16_t kSuction[] = {100, 84, 66, 50, 34};
  adjustment.leadCode = 3;
  adjustment.version = 1759;
  adjustment.inkDensity = truncate_to_int32((m_cur_ink_density / 100.0 + 1.0) * 1024.0);
  adjustment.feedOffset = low16(m_cur_feed_offset);
  adjustment.pathDelayTime = low16(m_cur_path_delay_time);
  adjustment.paperThick = low16(m_cur_paper_thick);
  if (m_cur_vacuum_index >= 0 && m_cur_vacuum_index <= 4) {
    adjustment.suction = kSuction[m_cur_vacuum_index];
  }
  adjustment.pageDryingTime = low16(m_cur_page_drying_time);
  // An index outside its list names no value: that field is not written.
  if (const auto gap = raster_choice_value(platenGapList, m_cur_platen_gap_mode)) {
    adjustment.platenGap = low16(*gap);
  }
  adjustment.reserved30 = 0;
  if (const auto tension = raster_choice_value(rollTensionList, m_cur_roll_tension_mode)) {
    adjustment.rollTension = low16(*tension);
  }
}

void RASTER_Driver::fill_job_header(Raster_Job_Header& header) {
  header.leadCode = 3;
  if (m_color4_mode != 0) header.color4Reserved = 0;
  header.reserved16 = 0;

  wchar_t user[kUserNameRoom] = {};
  DWORD user_size = kUserNameRoom;
  std::size_t user_length = 0;
  if (GetUserNameW(user, &user_size)) {
    user_length = to_cp1252(user, wcsnlen(user, kUserNameRoom), g_job_user_name, kNameSize);
  } else {
    g_job_user_name[0] = '\0';  // a name the system does not deliver counts as empty
  }
  user_length = std::min(user_length, kUserNameMax);
  g_job_user_name[user_length] = '\0';
  header.userName = g_job_user_name;
  header.userNameLength = static_cast<int32_t>(user_length);

  // begin_picture keeps the document name within its 126 bytes; a text that ran past them anyway
  // is ended there, so the stated length is the text's own.
  if (strnlen(g_job_document_name, kJobDocumentNameSize) > kJobDocumentNameMax) {
    g_job_document_name[kJobDocumentNameMax] = '\0';
  }
  header.documentName = g_job_document_name;
  header.documentNameLength = length_of(g_job_document_name, kJobDocumentNameMax);

  wchar_t computer[kComputerNameRoom] = {};
  DWORD computer_size = kComputerNameRoom;
  std::size_t computer_length = 0;
  if (GetComputerNameW(computer, &computer_size)) {
    computer_length = to_cp1252(computer, wcsnlen(computer, kComputerNameRoom), g_job_computer_name, kNameSize);
  } else {
    g_job_computer_name[0] = '\0';
  }
  computer_length = std::min(computer_length, kComputerNameMax);
  g_job_computer_name[computer_length] = '\0';
  header.computerName = g_job_computer_name;
  header.computerNameLength = static_cast<int32_t>(computer_length);

  std::memset(header.reserved68, 0, sizeof header.reserved68);
  header.driverName = kJobDriverName;
  header.driverNameLength = static_cast<int32_t>(sizeof kJobDriverName - 1);

  system_version_text();
  header.systemVersion = g_job_system_version;
  header.systemVersionLength = length_of(g_job_system_version, kVersionSize - 1);
}

void RASTER_Driver::fill_module_paths(Raster_Module_Paths& paths) {
  module_path(L"Z_KQVB20.DLL", g_job_qvb_path);
  module_path(L"Z_KLPN64.DLL", g_job_lpn_path);
  module_path(m_color4_mode != 0 ? L"Z_KWDX15.DLL" : L"", g_job_color_path);
  g_job_color_list[0] = g_job_color_path;
  g_job_color_list[1] = nullptr;
  paths.qvbModule = g_job_qvb_path;
  paths.lpnModule = g_job_lpn_path;
  paths.colorModules = g_job_color_list;
  paths.reserved24 = 1;
  paths.writeData = &write_output_data;
  paths.reserved40 = 0;
}

void RASTER_Driver::fill_page_record(Raster_Page_Info& page) {
  raster_fill_page_record(*this, raster_job_wide_gamma(*this), page);
}

// ---- The records of a page's job ------------------------------------------------------------------

int32_t raster_page_depth(int32_t color_system) {
  switch (color_system) {
    case kColorSystemIndexed: return 8;
    case kColorSystemBitonal: return 1;
    default: return 24;
  }
}

uint8_t raster_job_wide_gamma(const RASTER_Driver& driver) {
  return raster_mono_wide_gamma(driver.m_cartridge_opt, driver.m_paper_kind_mk, driver.m_paper_kind_pk);
}

void raster_fill_page_record(const RASTER_Driver& driver, uint8_t wide_gamma, Raster_Page_Info& page) {
  const bool color = driver.m_color_mode != 0;
  page.leadCode = 3;
  if (color) {
    if (const auto quality = raster_choice_value(colorCorrectList, driver.m_color_correct_mode)) {
      page.quality = *quality;
    }
  } else if (const Raster_Print_Mode* mode =
                 raster_print_mode_row(driver.m_cartridge_opt, false, driver.m_paper_table_index)) {
    page.quality = mode->c[10];
  }
  page.reserved8 = 0;
  page.reserved12 = 3;
  page.reserved16 = 0;
  std::fill(std::begin(page.reserved20), std::end(page.reserved20), 0);
  if (!color && wide_gamma == 1) {
    page.gamma = 0;  // the page's gamma goes in the monochrome gamma record
  } else if (const auto gamma = raster_choice_value(gammaList, driver.m_cur_gamma_mode)) {
    page.gamma = *gamma;
  }
  page.reserved44 = 0;
  std::fill(std::begin(page.reserved48), std::end(page.reserved48), 0);
  page.monoGamma = nullptr;
}

void raster_fill_job_records(RASTER_Driver& driver, int32_t depth, uint8_t wide_gamma, Raster_Job_Records& records) {
  driver.fill_job_info(records.info);
  driver.fill_adjustment_record(records.adjustment);
  driver.fill_job_header(records.header);
  records.info.adjustment = &records.adjustment;
  records.info.header = &records.header;
  if (driver.m_media_source == kSourceBorderless) {
    records.borderless.value = kBorderlessRecordValue;
    records.borderless.reserved8 = 0;
    records.info.borderless = &records.borderless;
  }
  driver.fill_module_paths(records.paths);
  if ((g_grey_rgb32 != 0 || g_grey_index8 != 0 || depth == 1) && wide_gamma == 0) {
    records.info.colorFlag = 0;
  }
}

void raster_fill_page_records(RASTER_Driver& driver, uint8_t wide_gamma, Raster_Job_Records& records) {
  driver.fill_page_record(records.page);
  if (driver.m_color_mode == 0 && wide_gamma == 1) {
    records.page.gamma = 0;
    records.mono_gamma = Raster_Mono_Gamma{};
    records.mono_gamma.leadValue = 1;
    if (const auto gamma = raster_choice_value(monoGammaList, driver.m_cur_mono_gamma_mode)) {
      records.mono_gamma.gamma = *gamma;
    }
    records.page.monoGamma = &records.mono_gamma;
  }
}
