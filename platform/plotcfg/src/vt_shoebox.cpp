// The shoebox and the plot-status object with its cancel queries and injected cancels.
#include "plotcfg/vt_shoebox.h"

VT_Plot_Status::VT_Plot_Status() = default;
VT_Plot_Status::~VT_Plot_Status() = default;

LONG VT_Plot_Status::status(LONG code) {
  // Codes past the log's capacity are not recorded but are still handled below.
  if (m_calls.size() < kCallLogCapacity) m_calls.push_back(code);
  switch (code) {
    case Query_Cancel: {
      ++m_queries;
      // Queries are counted from the base set by cancel_at_query. After 5 earlier queries,
      // cancel_at_query(3) cancels on the 8th query in total. Once set, the cancel stays until
      // set_cancelled or cancel_at_query changes it.
      if (m_cancel_at > 0 && m_queries - m_queries_base >= m_cancel_at) m_cancelled = true;
      return m_cancelled ? 1 : 0;
    }
    case Write_Failed:
      ++m_write_failures;
      return 0;
    default:
      return 0;
  }
}

// The file name is ignored. Output is refused after a cancel or after any Write_Failed report.
bool VT_Plot_Status::accept_output(const wchar_t* /*file*/) { return !m_cancelled && m_write_failures == 0; }

void VT_Plot_Status::set_cancelled(bool cancelled) {
  m_cancelled = cancelled;
  // Setting the flag directly also turns off any pending cancel by query count.
  m_cancel_at = 0;
}

void VT_Plot_Status::cancel_at_query(int n) {
  m_cancelled = false;
  // An n of zero or less turns off the cancel by query count.
  m_cancel_at = n > 0 ? n : 0;
  m_queries_base = m_queries;
}

VT_Tessarc_Shoebox::VT_Tessarc_Shoebox() = default;
VT_Tessarc_Shoebox::~VT_Tessarc_Shoebox() = default;

VT_Tessarc_Shoebox* VT_Tessarc_Shoebox::clone() const { return new VT_Tessarc_Shoebox(*this); }

VT_Shoebox::VT_Shoebox() = default;
VT_Shoebox::~VT_Shoebox() = default;

VT_Shoebox* VT_Shoebox::clone() const {
  auto* copy = new VT_Shoebox;
  if (!copy) return nullptr;
  copy->m_output_name = m_output_name;
  copy->m_sink = m_sink;
  // The tessarc shoebox is installed through vt_copy_part, and a failure deletes the copy and
  // returns null.
  if (!copy->set_tessarc_shoebox(m_tessarc.get())) {
    delete copy;
    return nullptr;
  }
  return copy;
}

bool VT_Shoebox::set_tessarc_shoebox(const VT_Tessarc_Shoebox* tessarc) { return vt_copy_part(m_tessarc, tessarc); }
