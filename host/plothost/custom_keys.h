// The plug-in's custom keys as a host learns them: at run time, from the plotter definition that the
// plug-in's capabilities loader filled (the default configuration's custom items give the names,
// kinds and defaults; the custom capabilities say which keys the plug-in offers), never from a
// list of plothost's own. On top, what plothost knows of the values the device can use
// (docs/custom-keys.md), so that a value outside them is named with its range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plotcfg/vt_custom.h>
#include <plotcfg/vt_plotter_definition.h>

#include "host/plothost/plotter_config.h"

namespace plothost {

enum class Custom_Kind { boolean, integer };

struct Custom_Key {
  std::string name;
  Custom_Kind kind = Custom_Kind::integer;
  int32_t default_value = 0;  // the description file's default (a Boolean as 0 or 1)
  bool offered = false;       // the plotter capabilities hold a custom capability of this name
};

// The custom keys of a definition whose capabilities and defaults were just loaded, in the order
// of its custom configuration. The host's own background item is not one of them.
std::vector<Custom_Key> read_custom_keys(const VT_Plotter_Definition& definition);
// The key of that name; null when the plug-in has none.
const Custom_Key* find_key(const std::vector<Custom_Key>& keys, std::string_view name);

// The values of a key that the device can use, as far as plothost knows them (nothing for a key it
// knows nothing of, which then takes any value of its kind).
struct Allowed_Values {
  int32_t min = 0;
  int32_t max = 0;
  bool colour = false;      // shown as 0xRRGGBB-style hexadecimal
  std::string what;         // what a value means, briefly ("paper type of the matte-black colour list")
  std::string outside;      // what the device does with a value outside, briefly
};
std::optional<Allowed_Values> allowed_values(const Custom_Key& key, const std::vector<Custom_Key>& keys);
// "true or false", "0 to 9", "2 or 3", "0x000000 to 0xFFFFFF", or "any 32-bit integer".
std::string allowed_text(const Custom_Key& key, const std::vector<Custom_Key>& keys);
// A value as the configuration file writes it: true/false, 0x000000 for colours, else decimal.
std::string value_text(const Custom_Key& key, const std::vector<Custom_Key>& keys, int32_t value);

// The value of a setting for its key. Raises Host_Error "KEY takes true or false, not 'x'" or
// "KEY takes a 32-bit integer, not 'x'".
int32_t parse_custom_value(const Custom_Key& key, std::string_view text);

// Makes the custom configurations hold `key` with `data` (an item is added when there is none).
// Raises Host_Error when memory runs out.
void set_item_data(VT_Custom_Configurations& items, const wchar_t* key, const VT_Custom_Data& data);
// Applies the configuration's custom settings, each as a Boolean or Long item by its key's kind.
// Raises Host_Error "[FILE:LINE: ]'KEY' is not a custom key (plothost info lists them)" or for a
// value of the wrong kind, before anything is changed.
void apply_custom_settings(VT_Custom_Configurations& items, const Plotter_Config& config,
                           const std::vector<Custom_Key>& keys);
// The settings the custom configurations hold for the keys, in key order.
std::vector<Custom_Setting> read_custom_settings(const VT_Custom_Configurations& items,
                                                 const std::vector<Custom_Key>& keys);

// One line per custom setting whose value lies outside what its key allows, naming the range and
// what the device does with it: "InkDensity_720 = 1000000 is outside -50 to 50 (colour density, %):
// the device computes its density factor from it as it stands". Settings of unknown keys or of
// the wrong kind are left to apply_custom_settings.
std::vector<std::string> custom_value_warnings(const Plotter_Config& config, const std::vector<Custom_Key>& keys);

}  // namespace plothost
