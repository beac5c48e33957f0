// Dots waiting to be written into the page image. The dot actions hand on the pixels of each dot
// (a 4 x 4 or 2 x 2 block, or one pixel) instead of writing them, and the pixels of one batch are
// written once each, as spans, when anything else is about to read or write the page image.
//
// A batch holds the dots of one write: one page image, one value, one clip region and one z. Every
// pixel of it therefore ends with the same value whatever the order of its writes, and a pixel is
// written exactly when one of the batch's dots covers it and the clip region (tested per pixel,
// with the region's own answer) lets it through: what writing dot after dot gives. A dot with a
// different write ends the batch first, so later dots still overwrite earlier ones.
//
// Runs: a dot that shares its rows with the previous one and touches or overlaps its columns
// widens the open run. A run ended goes to the rows it covers, each row keeping a few column
// intervals, merged where they meet; a row whose intervals are full is written at once.
#pragma once

#include <vorla/vt_contour_set.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ovaq {
class ImageContext;
}

// What every pixel of a batch is written with, and how its clip test is placed: pixel (c, r) is
// tested at (c + clip_dx, clip_y0 - r, z).
struct Dot_Write {
  Ovaq::ImageContext* context = nullptr;
  int32_t depth = 0;   // 1, 8 or 32 bits
  uint32_t value = 0;  // the bit, the index or the stored pixel
  VT_Contour_Set_Data* clip = nullptr;
  uint32_t z_bits = 0;  // the test's z, as the bits of its float
  int64_t clip_dx = 0;
  int64_t clip_y0 = 0;

  bool operator==(const Dot_Write&) const = default;
  float z() const { return std::bit_cast<float>(z_bits); }
};

// The dot action a memo's dot came from: the single-pixel dot or the block dot, whose pixels are
// placed otherwise; none: no dot.
enum class Dot_Kind : uint8_t { none, single, block };

// What the dot actions remember of the last dot they handed on. While `same_write` names the
// action, its dot drawn with the same rendition, colour, z and driver settings has the batch's
// write, so only its place needs working out. While `run_open` names it too, the open run ends with the pixels of the
// dot at (x, y): its rows and its last column. The dot at the next x of that scanline then merely
// widens the run, and when that x lies in the stretch [fast_x0, fast_x0 + fast_span] the run ends
// at column x + fast_delta (excluded), with nothing else to work out.
struct Dot_Memo {
  Dot_Kind same_write = Dot_Kind::none;  // the action whose dot the inputs below give the batch's write
  Dot_Kind run_open = Dot_Kind::none;    // the open run ends with the pixels of that action's dot at (x, y)
  int32_t x = 0, y = 0;
  int64_t fast_x0 = 0;  // the stretch, in device x; an empty one starts at INT64_MIN
  uint64_t fast_span = 0;
  int64_t fast_delta = 0;
  const void* rendition = nullptr;
  const void* clip = nullptr;
  uint32_t color = 0;  // the colour the value came from (a given colour, or the rendition's)
  bool given = false;  // the colour was given with the dot
  int32_t z = 0;
  // The driver's settings the dot was worked out with, in the order the driver keeps them: the
  // resolution beside the background, the window beside the offsets.
  int32_t dpi = 0;
  uint32_t back_color = 0;
  int32_t width = 0, height = 0, offset_x = 0, offset_y = 0;
  int32_t color_system = 0;
  int32_t page_width = 0, page_height = 0;  // the page area
};

class Pending_Dots {
 public:
  Pending_Dots() = default;
  ~Pending_Dots() = default;
  Pending_Dots(const Pending_Dots&) = delete;
  Pending_Dots& operator=(const Pending_Dots&) = delete;

  // Adds the pixels [c0, c1) x [r0, r1), which lie inside the page image of `image_height` rows,
  // to be written as `write` says. A different write flushes the batch first. Never throws: when
  // no room for rows can be had the pixels are written at once.
  void add(const Dot_Write& write, int32_t image_height, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
    if (!(write == m_write)) [[unlikely]] {
      start(write, image_height);
    }
    Run& run = m_run;
    if (r0 == run.r0 && r1 == run.r1 && c0 <= run.c1 && c1 >= run.c0) [[likely]] {
      run.c0 = std::min(run.c0, c0);
      run.c1 = std::max(run.c1, c1);
      return;
    }
    end_run();
    run = Run{c0, c1, r0, r1};
  }

  // The memo of the last dot handed on: `run_open` is cleared (none) whenever the open run ends,
  // and `same_write` too when the batch ends.
  Dot_Memo& memo() { return m_memo; }
  // Widens the open run, which the memo's dot began or widened, to column c1 (excluded) on its rows.
  void widen(int32_t c1) { m_run.c1 = std::max(m_run.c1, c1); }
  // The open run's end column (excluded).
  int32_t run_end() const { return m_run.c1; }
  // Moves the open run's end to column c1 (excluded), which is not left of its end (`run_open`
  // and a column right of the memo dot's).
  void set_run_end(int32_t c1) { m_run.c1 = c1; }
  // Adds pixels [c0, c1) x [r0, r1) inside the page image with the batch's write, which the memo
  // says holds for them (same_write).
  void add_same(int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
    Run& run = m_run;
    if (r0 == run.r0 && r1 == run.r1 && c0 <= run.c1 && c1 >= run.c0) {
      run.c0 = std::min(run.c0, c0);
      run.c1 = std::max(run.c1, c1);
      return;
    }
    end_run();
    run = Run{c0, c1, r0, r1};
  }

  // Writes every pixel of the batch and ends it.
  void flush();
  // Ends the batch without writing it (its image is cleared or released).
  void drop();
  bool empty() const { return m_write.context == nullptr; }

 private:
  static constexpr int32_t kRowIntervals = 4;
  // Rows a batch holds at most before it is written: the rows of one line or fill, so that a batch
  // writes into a few tiles that are in the cache, not into spans scattered over the page.
  static constexpr std::size_t kMaxRows = 256;
  struct Run {
    int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;  // empty: r0 == r1
  };
  struct Row {
    int32_t count = 0;
    int32_t c0[kRowIntervals];
    int32_t c1[kRowIntervals];
  };

  void start(const Dot_Write& write, int32_t image_height);
  void end_run();
  void add_interval(int32_t row, int32_t c0, int32_t c1);
  void write_row(int32_t row, Row& intervals) const;
  void write_rows();  // writes every touched row; the batch goes on
  void write_span(int32_t row, int32_t c0, int32_t c1) const;

  Dot_Write m_write;              // the batch's write; no context: no batch
  VT_Counted_Ref<VT_Contour_Set_Data> m_clip;  // the batch's clip region, held while the batch lasts
  Run m_run;                      // the open run
  Dot_Memo m_memo;
  std::unique_ptr<Row[]> m_rows;  // one per image row, m_row_count of them
  int32_t m_row_count = 0;
  std::vector<int32_t> m_touched;  // rows holding intervals, room for kMaxRows of them
};
