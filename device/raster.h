// RASTER_Driver: the plug-in's plotter device. The host creates it through VD_Create_Plotter_Device,
// gives it an error handler, binds it to a plotter definition, establishes the page configuration
// and runs pages through it (begin_picture, the drawing actions of rasterdraw.h, end_picture).
// Source unit `raster`; every error raised here carries its revision text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <zerna_build_config.h>

#include <plotcfg/vt_custom.h>
#include <plotcfg/vt_media.h>
#include <plotcfg/vt_plotter_io.h>
#include <plotcfg/vt_shoebox.h>
#include <plotcfg/vt_smart_pointer.h>
#include <vorla/vt_palette.h>
#include <vorla/vt_plotter_device_data.h>

#include "device/raster_buffer.h"
#include "device/raster_globals.h"
#include "model/plugin_export.h"
#include "properties/vocabulary.h"

class VT_Document_Info;
class VT_Error_Handler;
class VT_Plotter_Definition;
class VT_Std_Plotter_Definition;
struct Raster_Job_Info;
struct Raster_Adjustment;
struct Raster_Job_Header;
struct Raster_Module_Paths;
struct Raster_Page_Info;

// Red, green and blue bytes of a colour substitution row.
struct Raster_Rgb_Bytes {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// Number of colour substitution rows.
inline constexpr std::size_t kSubstitutionRows = 3;
// The two resolutions of the per-resolution settings: element 0 is 360 dpi, element 1 720 dpi.
using Raster_Resolution_Pair = std::array<int32_t, 2>;

// Colour systems of m_color_system.
inline constexpr int32_t kColorSystemIndexed = 0;  // 8-bit palette indexes
inline constexpr int32_t kColorSystemRgb = 1;      // 32-bit colour
inline constexpr int32_t kColorSystemBitonal = 2;  // 1 bit per pixel

class RASTER_Driver : public VT_Plotter_Device_Data {
 public:
  // Sets the construction values below, the device's renderer options (buffer depth 8, pixel
  // aspect 1.0, window (0, 0) to 32767 x 32767) and the five own action records over the host's
  // standard ones. Raises nothing of its own; what the host bases raise passes on.
  RASTER_Driver();
  // Deletes the definition copy, releases the page image, drops the palette and the plotter io.
  ~RASTER_Driver() override;
  RASTER_Driver(const RASTER_Driver&) = delete;
  RASTER_Driver& operator=(const RASTER_Driver&) = delete;

  // Host VT_Object operators (versions 10 to 13) or the plug-in's own allocator (version 14);
  // either gives null instead of throwing, so VD_Create_Plotter_Device can answer null.
  RASTER_PLUGIN_ALLOCATION

  // ---- Overrides of the host's operations, in the order of its table -----------------------------

  // Answers 0.
  int32_t reserved_query() override;
  // The device's renderer options (the base's object).
  VT_Renderer_Options& renderer_options() override;
  const VT_Renderer_Options& renderer_options() const override;
  // The base's option table.
  VT_Option_Table& option_table() override;
  // Works out the page from the bound copy: media, resolution, page size in pixels, renderer
  // options, dot drawer, current per-resolution set. Answers 0. Raises VT_Error 101 when no
  // definition is bound or the media size, its description, or the resolution/colour/memory
  // capabilities or configuration are missing.
  int32_t establish_configuration() override;
  // Starts a page: document name, output colour table, page image, output-module presence test,
  // the plotter io's document start, the job settings and the substitution indexes. Raises
  // VT_Severe_Error 102 on a bad colour system, a page image that cannot be made, a missing output
  // module, or an unbound device.
  void begin_picture(VT_Document_Info* info) override;
  // Sends the page to the printer through the output module (bands, copies, status window).
  // Raises VT_Error 104 when the plotter io does not open, the module or one of its entry points
  // cannot be had, or the module reports a failure; VT_Error 100 when its buffers cannot be had.
  // The page image is released and the plot-status object let go in every case.
  void end_picture() override;
  // Does nothing.
  void update() override;
  // Does nothing.
  void reserved_notify() override;
  // Binds a copy of the host's definition: clones its parts, reads the custom settings, fixes
  // g_module_folder, binds the plotter io (when there is one) and builds the palette. Raises
  // VT_Error 101 when the copy or one of its parts cannot be made; errors of the definition's
  // own construction and of spd_initialize_palette pass on.
  void set_plotter_definition(VT_Plotter_Definition& definition) override;
  // Keeps the handler and makes a new plotter io (bound to the definition copy when there is one).
  // Raises VT_Error 100 ("pCF", "m_plotter_io") when the factory or the io cannot be made.
  void set_error_handler(VT_Smart_Pointer<VT_Error_Handler> handler) override;
  // A new plotter definition of the plug-in's own kind, owned by the caller, with the current
  // error handler. Raises VT_Error 101 when it cannot be allocated.
  VT_Plotter_Definition* get_plotter_definition() override;

  // ---- The driver's own virtual operations, in table order ----------------------------------------

  // Colour system, palette, g_palette_rgb (indexed system) and the image-row action of the bound
  // configuration. Raises VT_Error 101 when the copy lacks its resolution/colour/memory part, and
  // VT_Severe_Error 102 (texts 115, 116) when the cube cannot be installed or the system is unknown.
  virtual void spd_initialize_palette();
  // True when the plot-status object asks to cancel; false without one.
  virtual bool is_plot_cancelled();
  // Makes `driver` the process-wide current driver (g_current_driver).
  virtual void set_current_driver(RASTER_Driver* driver);
  // Writes a block of printer data to the plotter io. Answers 0, or 1 for the write that came up
  // short first: the plot-status object then hears code 2 and every later block of the page is
  // dropped (answering 0).
  virtual int32_t write_to_plotter_io(const void* data, int32_t length);
  // m_color_mode from the selected resolution/colour/memory entry: 1 for 4 or 256 colours, else 0.
  virtual void read_color_mode();
  // m_media_source from the media source name: "P0" .. "P3" give 0 .. 3, anything else 0.
  virtual void read_media_source();
  // m_paper_size_index from the media size name; unchanged when nothing matches.
  virtual void read_paper_size_index();
  // m_copies: the media configuration's copy count.
  virtual void read_copies();
  // Output-module records (source unit raster; called only by end_picture).
  virtual void fill_job_info(Raster_Job_Info& info);
  virtual void fill_job_paper_geometry(float width_mm, float height_mm, bool media_option, Raster_Job_Info& info);
  virtual void fill_adjustment_record(Raster_Adjustment& adjustment);
  virtual void fill_job_header(Raster_Job_Header& header);
  virtual void fill_module_paths(Raster_Module_Paths& paths);
  virtual void fill_page_record(Raster_Page_Info& page);

  // The bound definition copy (null before the first binding). The driver owns it.
  VT_Plotter_Definition* definition_copy() const { return m_plotter_definition; }
  // Copies the per-resolution settings of the page's resolution into the current set: element 0
  // of every pair when m_dpi is exactly 360, element 1 otherwise.
  void select_current_settings();
  // Reads the printer settings (background colour, colour substitution, the Long settings and the
  // per-resolution pairs) from custom configuration items, as a binding does; an absent item (or
  // no items at all) leaves what the binding rules say. Raises nothing.
  void read_custom_settings(VT_Smart_Pointer<VT_Custom_Configurations> items);
  // Colour count of the selected resolution/colour/memory entry as the capabilities give it
  // (negative: monochrome); 0 when there is none.
  int32_t color_count() const;
  // Page start, indexed system: g_palette_rgb from m_palette, as grey levels when `monochrome`;
  // in colour the entries of enabled compare colours keep what they hold. Sets g_grey_index8.
  void refill_palette_rgb(bool monochrome);
  // Page start: the palette indexes of the colour substitution (m_compare_index, m_swap_index,
  // m_black_index); may write a replacement colour into g_palette_rgb.
  void set_substitution_indexes();

  // ---- Own fields, in declaration order ----------------------------------------------------------
  // Public: the drawing actions and the page output are plain functions of this device and read
  // and write them directly. Fields without a construction value in the design get the defined
  // start values documented in docs/raster-device.md.

  VT_Smart_Pointer<VT_Plotter_IO> m_plotter_io;  // all printer data goes through it; owned
  VT_Plot_Status* m_plot_status = nullptr;        // cancel query and write-failure signal; not owned
  int32_t m_image_serial = 1;                     // identifier counter, never 0
  uint8_t m_media_units = 0;                      // unit code of the media description; 1 mm
  int32_t m_dpi = 0;                              // device resolution, dots per inch
  uint32_t m_back_color = 0;                      // background: bits 0-7 red, 8-15 green, 16-23 blue
  int32_t m_image_kind = kRasterKindRgb;          // pixel kind of the page image
  int32_t m_image_data_type = kRasterImageDataType;
  int32_t m_color_system = kColorSystemIndexed;
  VT_Palette m_palette;                           // the device palette
  float m_extent_x0 = 0.0f;                       // printable area in dots: left
  float m_extent_x1 = 0.0f;                       // right
  float m_extent_y0 = 0.0f;                       // top
  float m_extent_y1 = 0.0f;                       // bottom
  int32_t m_window_width = 0;                     // renderer window: printable width + 10
  int32_t m_window_height = 0;                    // printable height + 1
  int32_t m_offset_x = 0;                         // added to every drawing position
  int32_t m_offset_y = 0;
  int32_t m_band_width = 0;                       // pixels per row sent to the module
  uint8_t m_io_failed = 0;                        // a write came up short this page
  int32_t m_color_mode = 0;                       // 1 colour, 0 monochrome
  int32_t m_copies = 1;
  int32_t m_color_correct_mode = 0;               // ColorCorrectMode
  int32_t m_paper_kind_mk = 0;                    // paper index, matte-black list of the mode
  int32_t m_paper_kind_pk = 0;                    // paper index, photo-black list of the mode
  int32_t m_cartridge_opt = 0;                    // CartrigeOpt: 0 matte black, other photo black
  int32_t m_color4_mode = 0;                      // Color4Mode
  int32_t m_device_id = 0;                        // Device_ID: 0, 1 narrow model, 2, 3 wide model
  int32_t m_media_source = 0;                     // 0 roll, 1 save roll, 2 borderless, 3 manual feed
  int32_t m_paper_size_index = 0;                 // row of the media size list of model and source
  int32_t m_paper_table_index = 0;                // row index into the paper-type tables

  // The current set: the per-resolution settings in force for the page.
  int32_t m_cur_gamma_mode = 0;
  int32_t m_cur_both_side_process = 0;
  int32_t m_cur_vacuum_index = 0;
  int32_t m_cur_feed_offset = 0;
  int32_t m_cur_path_delay_time = 0;
  int32_t m_cur_paper_thick = 0;
  int32_t m_cur_ink_density = 0;
  int32_t m_cur_platen_gap_mode = 0;
  int32_t m_cur_roll_tension_mode = 0;
  int32_t m_cur_mono_gamma_mode = 0;
  int32_t m_cur_page_drying_time = 0;

  // The per-resolution settings as bound (element 0: 360 dpi, element 1: 720 dpi).
  Raster_Resolution_Pair m_gamma_mode{};
  Raster_Resolution_Pair m_both_side_process{};
  Raster_Resolution_Pair m_vacuum_index{};
  Raster_Resolution_Pair m_feed_offset{};
  Raster_Resolution_Pair m_path_delay_time{};
  Raster_Resolution_Pair m_paper_thick{};
  Raster_Resolution_Pair m_ink_density{};
  Raster_Resolution_Pair m_platen_gap_mode{};
  Raster_Resolution_Pair m_roll_tension_mode{};
  Raster_Resolution_Pair m_mono_gamma_mode{};
  // Paper type indexes: matte black colour, matte black mono, photo black colour, photo black mono.
  std::array<int32_t, 4> m_paper_kind_mode{};
  Raster_Resolution_Pair m_page_drying_time{};

  // Colour substitution as bound; rows 1 to 3 are elements 0 to 2.
  int32_t m_change_color = 0;                                 // 1: substitution in force
  int32_t m_draw_to_black = 0;                                // 1: every colour drawn black
  std::array<int32_t, kSubstitutionRows> m_convert_color{};   // 1: the row applies
  std::array<Raster_Rgb_Bytes, kSubstitutionRows> m_compare_rgb{};  // colour the row replaces
  std::array<Raster_Rgb_Bytes, kSubstitutionRows> m_swap_rgb{};     // colour it prints instead
  std::array<int32_t, kSubstitutionRows> m_compare_index{-1, -1, -1};  // palette index; -1 none
  std::array<int32_t, kSubstitutionRows> m_swap_index{-1, -1, -1};
  int32_t m_black_index = 1;                                  // index of convert-all-to-black

  Raster_Buffer m_raster;  // the page image
};

// Where the device keeps each per-paper value: its pair as bound and its value in force for the
// page. The keys of a pair are those of its value's row of perPaperValues.
struct Raster_Per_Paper_Places {
  int32_t Raster_Paper_Params::*value;
  Raster_Resolution_Pair RASTER_Driver::*bound;
  int32_t RASTER_Driver::*current;
};
// clang-format off
inline constexpr Raster_Per_Paper_Places rasterPerPaperPlaces[] = {
    {&Raster_Paper_Params::gamma, &RASTER_Driver::m_gamma_mode, &RASTER_Driver::m_cur_gamma_mode},
    {&Raster_Paper_Params::mono, &RASTER_Driver::m_mono_gamma_mode, &RASTER_Driver::m_cur_mono_gamma_mode},
    {&Raster_Paper_Params::bothway, &RASTER_Driver::m_both_side_process, &RASTER_Driver::m_cur_both_side_process},
    {&Raster_Paper_Params::rolltension, &RASTER_Driver::m_roll_tension_mode, &RASTER_Driver::m_cur_roll_tension_mode},
    {&Raster_Paper_Params::feedoffset, &RASTER_Driver::m_feed_offset, &RASTER_Driver::m_cur_feed_offset},
    {&Raster_Paper_Params::inkdensity, &RASTER_Driver::m_ink_density, &RASTER_Driver::m_cur_ink_density},
    {&Raster_Paper_Params::delaytime, &RASTER_Driver::m_path_delay_time, &RASTER_Driver::m_cur_path_delay_time},
    {&Raster_Paper_Params::pagedrying, &RASTER_Driver::m_page_drying_time, &RASTER_Driver::m_cur_page_drying_time},
    {&Raster_Paper_Params::paperthick, &RASTER_Driver::m_paper_thick, &RASTER_Driver::m_cur_paper_thick},
    {&Raster_Paper_Params::vacuum, &RASTER_Driver::m_vacuum_index, &RASTER_Driver::m_cur_vacuum_index},
    {&Raster_Paper_Params::gap, &RASTER_Driver::m_platen_gap_mode, &RASTER_Driver::m_cur_platen_gap_mode},
};
// clang-format on

// The description named `name` in `descriptions`: the first whose name equals it character by
// character (case-sensitive, whole text), with a reference of the caller's; an empty holder when
// none does or `name` is null.
VT_Smart_Pointer<VT_Media_Description> find_media_description(const VT_Media_Description_List& descriptions,
                                                             const wchar_t* name);

// The output module's full path: g_module_folder followed by "Z_KQRT31.DLL". Empty when the
// folder is unknown (the binding could not work it out): the module then counts as missing and is
// never looked for by its bare name.
std::wstring raster_output_module_path();

// The device's export: a new RASTER_Driver as the host's plotter device, or null when allocation
// gives nothing. The host owns it and deletes it through the virtual destructor.
extern "C" RASTER_EXPORT VT_Plotter_Device_Data* VD_Create_Plotter_Device();
