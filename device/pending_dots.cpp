// Pending_Dots: the runs of a batch kept as column intervals per row, merged, written as spans.
#include "device/pending_dots.h"

#include <ovaq/image.h>

#include <new>

void Pending_Dots::start(const Dot_Write& write, int32_t image_height) {
  flush();
  if (image_height > m_row_count || !m_rows) {
    // Room for every row of the page, kept from page to page; without it runs are written as
    // they end.
    m_rows.reset();
    m_row_count = 0;
    m_touched = std::vector<int32_t>();
    Row* rows = new (std::nothrow) Row[static_cast<std::size_t>(std::max(image_height, 1))];
    if (rows != nullptr) {
      try {
        m_touched.reserve(kMaxRows);
        m_rows.reset(rows);
        m_row_count = std::max(image_height, 1);
      } catch (const std::bad_alloc&) {
        delete[] rows;
      }
    }
  }
  m_write = write;
  m_clip = VT_Counted_Ref<VT_Contour_Set_Data>(write.clip);
}

void Pending_Dots::end_run() {
  m_memo.run_open = Dot_Kind::none;
  const Run run = m_run;
  m_run = Run{};
  if (run.r0 == run.r1) return;
  // A run one row high meets no run of a neighbouring scanline (single dots): it is written at once.
  if (!m_rows || run.r1 - run.r0 == 1) {
    for (int32_t r = run.r0; r < run.r1; ++r) write_span(r, run.c0, run.c1);
    return;
  }
  if (m_touched.size() + static_cast<std::size_t>(run.r1 - run.r0) > kMaxRows) write_rows();
  for (int32_t r = run.r0; r < run.r1; ++r) add_interval(r, run.c0, run.c1);
}

void Pending_Dots::write_rows() {
  for (const int32_t row : m_touched) {
    Row& intervals = m_rows[row];
    if (intervals.count != 0) write_row(row, intervals);
  }
  m_touched.clear();
}

void Pending_Dots::add_interval(int32_t row, int32_t c0, int32_t c1) {
  if (row < 0 || row >= m_row_count) {
    write_span(row, c0, c1);
    return;
  }
  Row& intervals = m_rows[row];
  if (intervals.count == 0) m_touched.push_back(row);  // room was made for every row
  for (int32_t i = 0; i < intervals.count; ++i) {
    if (c0 <= intervals.c1[i] && c1 >= intervals.c0[i]) {
      intervals.c0[i] = std::min(intervals.c0[i], c0);
      intervals.c1[i] = std::max(intervals.c1[i], c1);
      return;
    }
  }
  if (intervals.count == kRowIntervals) {
    write_row(row, intervals);  // the row stays touched; its intervals start again
  }
  intervals.c0[intervals.count] = c0;
  intervals.c1[intervals.count] = c1;
  ++intervals.count;
}

void Pending_Dots::write_row(int32_t row, Row& intervals) const {
  // In column order, merged where they meet (a merge may have made two of them overlap).
  const int32_t n = intervals.count;
  intervals.count = 0;
  for (int32_t i = 1; i < n; ++i) {
    for (int32_t j = i; j > 0 && intervals.c0[j - 1] > intervals.c0[j]; --j) {
      std::swap(intervals.c0[j - 1], intervals.c0[j]);
      std::swap(intervals.c1[j - 1], intervals.c1[j]);
    }
  }
  int32_t c0 = intervals.c0[0], c1 = intervals.c1[0];
  for (int32_t i = 1; i < n; ++i) {
    if (intervals.c0[i] <= c1) {
      c1 = std::max(c1, intervals.c1[i]);
    } else {
      write_span(row, c0, c1);
      c0 = intervals.c0[i];
      c1 = intervals.c1[i];
    }
  }
  write_span(row, c0, c1);
}

void Pending_Dots::write_span(int32_t row, int32_t c0, int32_t c1) const {
  const Dot_Write& w = m_write;
  if (w.clip == nullptr) {
    w.context->putSpan(row, c0, c1 - c0, w.depth, w.value);
    return;
  }
  // Each pixel asks the clip region; the pixels it lets through are written as runs.
  const VT_Contour_Set_Data& clip = *w.clip;
  const float y = static_cast<float>(w.clip_y0 - row);
  const float z = w.z();
  int32_t inside_from = -1;
  for (int32_t c = c0; c < c1; ++c) {
    const bool inside = clip.point_inside(VT_Point{static_cast<float>(c + w.clip_dx), y, z});
    if (inside && inside_from < 0) {
      inside_from = c;
    } else if (!inside && inside_from >= 0) {
      w.context->putSpan(row, inside_from, c - inside_from, w.depth, w.value);
      inside_from = -1;
    }
  }
  if (inside_from >= 0) w.context->putSpan(row, inside_from, c1 - inside_from, w.depth, w.value);
}

void Pending_Dots::flush() {
  if (empty()) return;
  end_run();
  if (m_rows) write_rows();
  drop();
}

void Pending_Dots::drop() {
  if (m_rows) {
    for (const int32_t row : m_touched) m_rows[row].count = 0;
  }
  m_touched.clear();
  m_run = Run{};
  m_memo.run_open = Dot_Kind::none;
  m_memo.same_write = Dot_Kind::none;
  m_write = Dot_Write{};
  m_clip = VT_Counted_Ref<VT_Contour_Set_Data>();
}
