// What a printer description file describes, read from its tree and checked: the loader builds the
// host's parts from it only once the whole file has passed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <plotcfg/vt_media.h>
#include <win/types.h>

#include "pm/pm_tree.h"

namespace pm_detail {

struct Drc_Size {
  std::wstring name;
  float width = 0.0f;   // millimetres
  float height = 0.0f;
  VT_Media_Bounds bounds;
};

struct Drc_Source {
  std::wstring name;                // "P0" .. "P3"
  LONG value = 0;                   // 0 .. 3, from the name
  std::vector<std::size_t> sizes;   // indexes into Drc_Description::sizes, in file order
};

struct Drc_Entry {
  std::wstring name;
  LONG color_system = 0;
  LONG colors = 0;
  float dpi_x = 0.0f;
  float dpi_y = 0.0f;
};

struct Drc_Port {
  std::wstring name;
  LONG value = 0;
};

struct Drc_Key {
  std::wstring name;
  bool is_boolean = false;  // else Long
  LONG default_value = 0;
  bool capability = false;
};

struct Drc_Description {
  std::vector<Drc_Source> sources;
  std::vector<Drc_Size> sizes;
  std::vector<Drc_Entry> entries;
  std::vector<Drc_Port> ports;
  std::vector<Drc_Key> keys;
  std::size_t default_source = 0;  // index into sources
  std::size_t default_size = 0;    // index into sizes
  std::size_t default_entry = 0;   // index into entries
  LONG copies = 1;
  std::wstring port;               // empty: none chosen
};

// Reads and checks a description file's tree. False with the line (0 when the fault is a missing
// top-level node) and the reason.
bool read_description(const PM_Node& root, Drc_Description& out, int& line, std::wstring& reason);

}  // namespace pm_detail
