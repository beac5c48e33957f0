// The shoebox: per-plot information the host hands a driver through the plotter definition: the
// plot's output name, the sink for printer data, and (through the Tessarc shoebox) the plot-status
// object that answers cancel queries and takes failure reports.
#pragma once

#include <vector>

#include <win/types.h>

#include "vt_forward.h"
#include "vt_object.h"
#include "vt_plotter_io.h"
#include "vt_smart_pointer.h"
#include "vt_string.h"

// The plot-status object. The host (or a test) decides when a plot counts as cancelled.
class PLOTCFG_API VT_Plot_Status : public VT_Object {
 public:
  enum Code : LONG {
    Query_Cancel = 0,  // answers non-zero when the plot is to be cancelled
    Write_Failed = 2,  // a write of printer data came up short; answers 0
  };

  VT_Plot_Status();
  ~VT_Plot_Status() override;

  // The status call: records the code, then answers as the Code comments say (other codes: 0).
  virtual LONG status(LONG code);
  // Asked by the plotter io when a plot's binding ends with its printer data whole in the
  // temporary file `file` (a Windows path): true puts the file in place of the output, false
  // removes it. This object answers true unless the plot was cancelled or a write failed.
  virtual bool accept_output(const wchar_t* file);

  // Cancel from now on (true) or not (false).
  void set_cancelled(bool cancelled);
  // The n-th cancel query from now on (1 = the next) and every later one answer cancelled.
  void cancel_at_query(int n);
  long long cancel_queries() const { return m_queries; }
  long long write_failures() const { return m_write_failures; }
  // The first kCallLogCapacity codes received, oldest first. The device asks for a cancel once per
  // drawn dot, so the log is bounded: a whole page must not grow it without end.
  static constexpr std::size_t kCallLogCapacity = 4096;
  const std::vector<LONG>& calls() const { return m_calls; }

 private:
  bool m_cancelled = false;
  long long m_cancel_at = 0;  // query number (counted from m_queries_base) that starts the cancel
  long long m_queries_base = 0;
  long long m_queries = 0;
  long long m_write_failures = 0;
  std::vector<LONG> m_calls;
};

// The Tessarc shoebox: the host's plot context, with its root path and the plot-status object.
class PLOTCFG_API VT_Tessarc_Shoebox : public VT_Object {
 public:
  VT_Tessarc_Shoebox();
  ~VT_Tessarc_Shoebox() override;
  // A copy sharing the same plot-status object; null when it cannot be made.
  VT_Tessarc_Shoebox* clone() const;

  const VT_String& get_root_path() const { return m_root_path; }
  void set_root_path(const wchar_t* path) { m_root_path = path; }
  // The plot-status object (empty when the host gave none).
  VT_Smart_Pointer<VT_Plot_Status> get_plot_status() const { return m_status; }
  void set_plot_status(VT_Smart_Pointer<VT_Plot_Status> status) { m_status = status; }

 private:
  VT_String m_root_path;
  VT_Smart_Pointer<VT_Plot_Status> m_status;
};

class PLOTCFG_API VT_Shoebox : public VT_Object {
 public:
  VT_Shoebox();
  ~VT_Shoebox() override;
  VT_Shoebox(const VT_Shoebox&) = delete;
  VT_Shoebox& operator=(const VT_Shoebox&) = delete;
  // A deep copy (its own Tessarc shoebox; the same plot-status object and sink); null when it
  // cannot be made.
  VT_Shoebox* clone() const;

  // Keeps a copy of the Tessarc shoebox (null removes it). False, keeping the previous one, when
  // the copy cannot be made.
  bool set_tessarc_shoebox(const VT_Tessarc_Shoebox* tessarc);
  VT_Smart_Pointer<VT_Tessarc_Shoebox> get_tessarc_shoebox() const { return m_tessarc; }

  // The plot's output name: a file name when the host plots to a file; empty (or a folder) when
  // it plots to a device.
  const VT_String& get_output_name() const { return m_output_name; }
  void set_output_name(const wchar_t* name) { m_output_name = name; }
  // Where printer data goes instead of a file (empty: the output file).
  VT_Smart_Pointer<VT_Plotter_IO_Sink> get_output_sink() const { return m_sink; }
  void set_output_sink(VT_Smart_Pointer<VT_Plotter_IO_Sink> sink) { m_sink = sink; }

 private:
  VT_Smart_Pointer<VT_Tessarc_Shoebox> m_tessarc;
  VT_String m_output_name;
  VT_Smart_Pointer<VT_Plotter_IO_Sink> m_sink;
};
