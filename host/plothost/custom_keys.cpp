// The plug-in's custom keys read from its plotter definition, the values the device can use of
// each, and a configuration's custom settings checked and set against them.
#include "host/plothost/custom_keys.h"

#include <cstdio>
#include <iterator>
#include <limits>

#include <plotcfg/vt_plotter_caps.h>

#include "host/plothost/host_error.h"
#include "host/plothost/text.h"
#include "properties/per_paper_keys.h"

namespace plothost {
namespace {

// The device-only item that plothost gives as the configuration's "background".
constexpr const wchar_t* kBackgroundKey = L"RASTER_RGB_Back_Color";

// Works only as the rule's min: allowed_values then sets max to the largest int32, so every value
// lies in range and custom_value_warnings never warns for such a key, while allowed_text reads
// this min as "any 32-bit integer".
constexpr int32_t kAny = std::numeric_limits<int32_t>::min();  // min of a rule that takes any value

// What the device can use of a key's values (docs/custom-keys.md). A pattern is a key name, "?"
// standing for one character. Device_ID is not here: its values depend on the model
// (allowed_values); nor are the per-paper values (kPerPaperRules).
struct Value_Rule {
  // Matched by matches(): it must have the same length as the name, and each "?" stands for
  // exactly one character, so "RASTER_RGB_Compare?_IndexColor" takes Compare1 to Compare9 but not
  // Compare10.
  std::string_view pattern;
  // An inclusive range with max; max only counts when min is not kAny.
  int32_t min;
  int32_t max;
  // Set when values are shown in hexadecimal by number(), value_text and the warnings.
  bool colour;
  // Copied into Allowed_Values and quoted in the warning, in brackets, before the outside text.
  std::string_view what;
  std::string_view outside;
};

// These texts are shared by several rules as the account of what the device does with a value
// outside the range.
constexpr std::string_view kLow16 = "the device sends its low 16 bits";
constexpr std::string_view kNoPrintMode =
    "the device finds no print mode for it, so the job records 0 dpi, colour flag 0 and media type 0";
constexpr std::string_view kNotSet = "the device leaves the record's field at 0";

// allowed_values tries these rules only after the Boolean kind, Device_ID and the per-paper keys,
// and it takes the first rule whose pattern matches.
constexpr Value_Rule kRules[] = {
    {"RASTER_RGB_Compare?_IndexColor", 0, 0xFFFFFF, true,
     "screen colour to replace, 0x00BBGGRR, white 0x000000, black 0xFFFFFF", "only its low 24 bits reach the device"},
    {"RASTER_RGB_Swap?_IndexColor", 0, 0xFFFFFF, true,
     "colour printed instead, 0x00BBGGRR, white 0x000000, black 0xFFFFFF", "only its low 24 bits reach the device"},
    {"PaperKindMode_mk_color", 0, 9, false, "paper type of the matte-black colour list", kNoPrintMode},
    {"PaperKindMode_mk_mono", 0, 5, false, "paper type of the matte-black monochrome list", kNoPrintMode},
    {"PaperKindMode_pk_color", 0, 0, false, "paper of the photo-black colour print mode", kNoPrintMode},
    {"PaperKindMode_pk_mono", 0, 0, false, "paper of the photo-black monochrome print mode", kNoPrintMode},
    {"ColorCorrectMode", 0, 1, false, "quality: 0 standard (sRGB), 1 charts and graphs", kNotSet},
    {"CartrigeOpt", kAny, 0, false, "black cartridge: 0 matte black, any other photo black", ""},
    {"Color4Mode", kAny, 0, false, "0 off; any other value names the fourth colour module", ""},
};

// The per-paper values (their keys with the suffixes _360 and _720): the ranges the plug-in's
// editors enforce, as the plug-in publishes them (properties/per_paper_keys.h), and what plothost
// tells of them. A value with a unit is told as its meaning and unit ("colour density, %"); the
// others say what each value is.
struct Per_Paper_Rule {
  // Must equal perPaperKeys[k].stem at the same index k, which the static_assert below checks.
  std::string_view stem;
  std::string_view what;  // empty: the meaning and unit of its key
  // Used as it stands as the warning's closing text.
  std::string_view outside;
};
// Index-aligned with perPaperKeys: per_paper_values pairs the entries by position, not by name.
constexpr Per_Paper_Rule kPerPaperRules[] = {
    {"GammaMode", "gamma: 0 is 1.8, 1 is 2.2", kNotSet},
    {"BothSideProcess", "bidirectional printing: 0 off, 1 on", "the device takes any value but 0 as on"},
    {"FeedOffset", "", kLow16},
    {"InkDensity", "", "the device computes its density factor from it as it stands"},
    {"PathDelayTime", "", kLow16},
    {"PaperThick", "", kLow16},
    {"VacuumIndex", "paper suction: 0 standard, 1 to 4 weaker steps", kNotSet},
    {"PlatenGapMode", "platen gap: an entry of the platen gap list", kNotSet},
    {"MonoGammaMode", "monochrome gamma: 0 is 1.6, 1 is 1.8, 2 is 2.0, 3 is 2.2, 4 is 2.4",
     "a monochrome gamma record would carry gamma 0"},
    {"RollTensionMode", "roll paper back tension: an entry of the roll tension list", kNotSet},
    {"PageDryingTime", "", kLow16},
};
// Evaluated at compile time by an immediately called lambda, so adding, dropping or reordering a
// per-paper key without the same change here stops the build.
static_assert(
    [] {
      if (std::size(kPerPaperRules) != perPaperKeys.size()) return false;
      for (std::size_t k = 0; k < perPaperKeys.size(); ++k) {
        if (kPerPaperRules[k].stem != perPaperKeys[k].stem) return false;
      }
      return true;
    }(),
    "kPerPaperRules has a rule for every per-paper key, in the order of perPaperKeys");

// What plothost knows of a per-paper key's values; nothing for any other name.
std::optional<Allowed_Values> per_paper_values(std::string_view name) {
  for (std::size_t k = 0; k < perPaperKeys.size(); ++k) {
    const Per_Paper_Key& key = perPaperKeys[k];
    const Per_Paper_Rule& rule = kPerPaperRules[k];
    // The name must be the stem plus exactly four characters: "InkDensity_720" is 14 = 10 + 4 and
    // passes, while "InkDensity" or "InkDensity_1440" do not.
    if (name.size() != key.stem.size() + 4 || name.substr(0, key.stem.size()) != key.stem) continue;
    const std::string_view suffix = name.substr(key.stem.size());
    if (suffix != "_360" && suffix != "_720") continue;
    // An empty rule text falls back to the key's meaning and unit, for example "colour density,
    // %".
    const std::string what =
        rule.what.empty() ? std::string(key.meaning) + ", " + std::string(key.unit) : std::string(rule.what);
    // The range always comes from the plug-in's published lowest and highest values, never from
    // this table, and per-paper values are never colours.
    return Allowed_Values{key.lowest, key.highest, false, what, std::string(rule.outside)};
  }
  return std::nullopt;
}

bool matches(std::string_view pattern, std::string_view name) {
  if (pattern.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

// "%06X" pads to at least six digits: 0xFF gives "0x0000FF", and a negative int32 cast here gives
// "0xFFFFFFFF"; 16 bytes hold the longest result of 10 characters plus its terminator.
std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", value);
  return text;
}

std::string number(const Allowed_Values& allowed, int32_t value) {
  return allowed.colour ? hex(static_cast<uint32_t>(value)) : std::to_string(value);
}

// The message prefix of a setting read from a file: "FILE:LINE: ".
std::string where(const Plotter_Config& config, const Custom_Setting& setting) {
  return setting.line > 0 && !config.origin.empty() ? config.origin + ":" + std::to_string(setting.line) + ": " : "";
}

}  // namespace

// Empty when the definition has no configuration or no custom configuration. An item counts as
// Boolean only when its data is Boolean_Data; one without data is an integer defaulting to 0.
// Without capabilities no key is offered.
std::vector<Custom_Key> read_custom_keys(const VT_Plotter_Definition& definition) {
  std::vector<Custom_Key> keys;
  const auto settings = definition.get_plotter_configuration();
  const auto items = settings ? settings->get_custom_configuration() : VT_Smart_Pointer<VT_Custom_Configurations>();
  if (!items) return keys;
  const auto caps = definition.get_plotter_capabilities();
  const auto offered = caps ? caps->get_custom_capabilities() : VT_Smart_Pointer<VT_Custom_Capabilities>();
  for (const auto& item : items->get_items()) {
    if (!item || item->get_name() == kBackgroundKey) continue;
    const auto data = item->get_custom_data();
    Custom_Key key;
    key.name = narrow(item->get_name().c_str());
    key.kind = data && data->kind() == VT_Custom_Data::Boolean_Data ? Custom_Kind::boolean : Custom_Kind::integer;
    key.default_value = data ? data->get_long_value() : 0;
    key.offered = offered && offered->find_by_name(item->get_name().c_str());
    keys.push_back(std::move(key));
  }
  return keys;
}

// A linear search that returns the first key of the name; the pointer is only valid while `keys`
// is unchanged.
const Custom_Key* find_key(const std::vector<Custom_Key>& keys, std::string_view name) {
  for (const Custom_Key& key : keys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

// The checks go in order (Boolean, Device_ID, per-paper, then kRules), and the first that applies
// decides.
std::optional<Allowed_Values> allowed_values(const Custom_Key& key, const std::vector<Custom_Key>& keys) {
  if (key.kind == Custom_Kind::boolean) return Allowed_Values{0, 1, false, "", ""};
  if (key.name == "Device_ID") {
    // 0 or 1 select the 24-inch model's media tables, 2 or 3 the 44-inch model's: the model's own
    // pair is the one its default lies in.
    const Custom_Key* own = find_key(keys, "Device_ID");
    // A default from 0 to 3 rounded down to even picks the pair: default 3 gives 2 or 3, default 1
    // gives 0 or 1; any other default, or no Device_ID key, gives 0 or 1.
    const int32_t first = own && own->default_value >= 0 && own->default_value <= 3 ? own->default_value & ~1 : 0;
    return Allowed_Values{first, first + 1, false, "the media size tables of this model",
                          "the device reads another model's media tables (outside 0 to 3 none, and the job has no "
                          "paper sizes)"};
  }
  if (auto per_paper = per_paper_values(key.name)) return per_paper;
  for (const Value_Rule& rule : kRules) {
    if (matches(rule.pattern, key.name)) {
      // A rule of kAny reaches to the largest int32, so its own max is not used.
      return Allowed_Values{rule.min, rule.min == kAny ? std::numeric_limits<int32_t>::max() : rule.max, rule.colour,
                            std::string(rule.what), std::string(rule.outside)};
    }
  }
  return std::nullopt;
}

// Equal ends give a single value (PaperKindMode_pk_color: "0"), ends one apart give "or"
// (Device_ID: "2 or 3"), and wider ranges give "to" ("0 to 9").
std::string allowed_text(const Custom_Key& key, const std::vector<Custom_Key>& keys) {
  if (key.kind == Custom_Kind::boolean) return "true or false";
  const auto allowed = allowed_values(key, keys);
  if (!allowed || allowed->min == kAny) return "any 32-bit integer";
  if (allowed->min == allowed->max) return number(*allowed, allowed->min);
  const char* joint = allowed->max - allowed->min == 1 ? " or " : " to ";
  return number(*allowed, allowed->min) + joint + number(*allowed, allowed->max);
}

std::string value_text(const Custom_Key& key, const std::vector<Custom_Key>& keys, int32_t value) {
  // Any nonzero value reads as true.
  if (key.kind == Custom_Kind::boolean) return value != 0 ? "true" : "false";
  const auto allowed = allowed_values(key, keys);
  return allowed && allowed->colour ? hex(static_cast<uint32_t>(value)) : std::to_string(value);
}

// A Boolean takes exactly "true", "false", "1" or "0" and nothing else; an integer takes whatever
// parse_int32 accepts.
int32_t parse_custom_value(const Custom_Key& key, std::string_view text) {
  if (key.kind == Custom_Kind::boolean) {
    if (text == "true" || text == "1") return 1;
    if (text == "false" || text == "0") return 0;
    throw Host_Error(key.name + " takes true or false, not '" + excerpt(text) + "'");
  }
  const auto value = parse_int32(text);
  if (!value) throw Host_Error(key.name + " takes a 32-bit integer, not '" + excerpt(text) + "'");
  return *value;
}

// Looks the item up, adds it when missing and looks it up again, so that the data goes on the
// stored item; a failed add, lookup or set raises the same memory error.
void set_item_data(VT_Custom_Configurations& items, const wchar_t* key, const VT_Custom_Data& data) {
  auto item = items.find_by_name(key);
  if (!item) {
    if (!items.add_item(VT_Custom_Config_Item(key))) throw Host_Error("not enough memory for a custom item");
    item = items.find_by_name(key);
  }
  if (!item || !item->set_custom_data(&data)) throw Host_Error("not enough memory for a custom item");
}

// Two passes: every setting is parsed before any item is touched, so a bad line leaves `items` as
// it was. Settings are then applied in file order.
void apply_custom_settings(VT_Custom_Configurations& items, const Plotter_Config& config,
                           const std::vector<Custom_Key>& keys) {
  // Holds pointers into `keys`, which must stay unchanged until the second pass ends.
  std::vector<std::pair<const Custom_Key*, int32_t>> values;
  for (const Custom_Setting& setting : config.custom) {
    const Custom_Key* key = find_key(keys, setting.key);
    try {
      if (!key) throw Host_Error("'" + excerpt(setting.key) + "' is not a custom key (plothost info lists them)");
      values.emplace_back(key, parse_custom_value(*key, setting.value));
    } catch (const Host_Error& e) {
      // The error gets the setting's "FILE:LINE: " prefix and is forced onto one line.
      throw Host_Error(one_line(where(config, setting) + e.what()));
    }
  }
  for (const auto& [key, value] : values) {
    const std::wstring name = widen(key->name);
    if (key->kind == Custom_Kind::boolean) {
      set_item_data(items, name.c_str(), VT_Std_Boolean_Custom_Data(value != 0));
    } else {
      set_item_data(items, name.c_str(), VT_Std_Long_Custom_Data(value));
    }
  }
}

std::vector<Custom_Setting> read_custom_settings(const VT_Custom_Configurations& items,
                                                 const std::vector<Custom_Key>& keys) {
  std::vector<Custom_Setting> settings;
  for (const Custom_Key& key : keys) {
    const auto item = items.find_by_name(widen(key.name).c_str());
    const auto data = item ? item->get_custom_data() : VT_Smart_Pointer<VT_Custom_Data>();
    if (data) settings.push_back(Custom_Setting{key.name, value_text(key, keys, data->get_long_value()), 0});
  }
  return settings;
}

// Skips unknown keys, Booleans, values parse_int32 rejects and keys with no known range; those are
// for apply_custom_settings, or take any value.
std::vector<std::string> custom_value_warnings(const Plotter_Config& config, const std::vector<Custom_Key>& keys) {
  std::vector<std::string> warnings;
  for (const Custom_Setting& setting : config.custom) {
    const Custom_Key* key = find_key(keys, setting.key);
    if (!key || key->kind == Custom_Kind::boolean) continue;
    const auto value = parse_int32(setting.value);
    const auto allowed = allowed_values(*key, keys);
    if (!value || !allowed || (*value >= allowed->min && *value <= allowed->max)) continue;
    const std::string range = allowed_text(*key, keys);
    // The wording follows the range text: "Device_ID = 5 is not 0 or 1", "PaperKindMode_pk_color =
    // 3 is not 0", but "is outside 0 to 9".
    const bool span = range.find(" to ") != std::string::npos;
    warnings.push_back(one_line(where(config, setting) + key->name + " = " + excerpt(setting.value) +
                                (span ? " is outside " : " is not ") + range + " (" + allowed->what + "): " +
                                allowed->outside));
  }
  return warnings;
}

}  // namespace plothost
