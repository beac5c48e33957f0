// Fuzz target of the settings text: any bytes are checked and parsed without reading or writing
// outside a buffer, and a text that passes the check yields 32 blocks that parse whole and compose a
// normal text that passes again with the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "properties/settings_store.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// Every member's place, from the table of per-paper values: a list of its own here would leave a
// value added there a null place.
Paper_Param_Places places(Raster_Paper_Params& p) { return places_of(p); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly sized, so that any read past the text's end is a sanitizer report.
  std::unique_ptr<char[]> text(new char[size + 1]);
  if (size) std::memcpy(text.get(), data, size);
  text[size] = '\0';

  const int valid = validateSettingsText(text.get());
  require(valid == 0 || valid == 1);
  require(!valid || std::strlen(text.get()) < kSettingsTextSize);

  // Every entry point on arbitrary text: no crash, outputs only where the answer says.
  Raster_Paper_Params any{};
  parsePaperParams(text.get(), places(any));
  for (int index = -1; index <= 10; ++index) parsePaperSection(text.get(), index % 2 == 0, index, places(any));
  char small[16];
  copyTaggedText(text.get(), "<gap>", "</gap>", 0, small, sizeof small);

  resetSettingsStoreForTesting();
  extractAllPaperBlocks(text.get());
  for (const auto& block : paperBlockStore) require(std::memchr(block, '\0', kPaperBlockSize) != nullptr);
  if (!valid) return 0;

  // A valid text: every block parses whole, and the composed text carries the same values.
  Raster_Paper_Params values[kPaperBlockCount];
  for (std::size_t b = 0; b < kPaperBlockCount; ++b)
    require(parsePaperParams(paperBlockStore[b], places(values[b])) == 1);
  std::unique_ptr<char[]> composed(new char[kSettingsTextSize]);
  const std::size_t length = composeStoreSettingsText(composed.get(), kSettingsTextSize);
  require(length > 0 && validateSettingsText(composed.get()) == 1);
  resetSettingsStoreForTesting();
  extractAllPaperBlocks(composed.get());
  for (std::size_t b = 0; b < kPaperBlockCount; ++b) {
    Raster_Paper_Params again{};
    require(parsePaperParams(paperBlockStore[b], places(again)) == 1);
    require(std::memcmp(&again, &values[b], sizeof again) == 0);
  }
  return 0;
}
