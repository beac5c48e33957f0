// Plotter input/output: the ports, methods and line settings a plotter offers and which ones the
// user chose, and the plotter io, the channel through which a device writes its printer data.
#pragma once

#include <memory>
#include <vector>

#include <win/types.h>

#include "vt_error_handler.h"
#include "vt_forward.h"
#include "vt_named.h"
#include "vt_object.h"
#include "vt_object_list.h"
#include "vt_output_file.h"
#include "vt_smart_pointer.h"
#include "vt_string.h"

class PLOTCFG_API VT_Plotter_IO_Capabilities : public VT_Object {
 public:
  VT_Plotter_IO_Capabilities();
  ~VT_Plotter_IO_Capabilities() override;
  VT_Plotter_IO_Capabilities* clone() const;

  VT_IO_Port_List& get_ports() { return m_ports; }
  const VT_IO_Port_List& get_ports() const { return m_ports; }
  VT_IO_Method_List& get_methods() { return m_methods; }
  const VT_IO_Method_List& get_methods() const { return m_methods; }
  VT_Protocol_List& get_protocols() { return m_protocols; }
  const VT_Protocol_List& get_protocols() const { return m_protocols; }
  VT_Baud_Rate_List& get_baud_rates() { return m_baud_rates; }
  const VT_Baud_Rate_List& get_baud_rates() const { return m_baud_rates; }
  VT_Caps_Name_List& get_parities() { return m_parities; }
  const VT_Caps_Name_List& get_parities() const { return m_parities; }
  VT_Caps_Name_List& get_handshakes() { return m_handshakes; }
  const VT_Caps_Name_List& get_handshakes() const { return m_handshakes; }

  // Declares an I/O feature of the driver, a (category, feature) pair; a pair already declared is
  // not added twice.
  void add_supported_feature(LONG category, LONG feature);
  const std::vector<VT_Feature_Pair>& get_supported_features() const { return m_features; }

 private:
  VT_IO_Port_List m_ports;
  VT_IO_Method_List m_methods;
  VT_Protocol_List m_protocols;
  VT_Baud_Rate_List m_baud_rates;
  VT_Caps_Name_List m_parities;
  VT_Caps_Name_List m_handshakes;
  std::vector<VT_Feature_Pair> m_features;
};

class PLOTCFG_API VT_Plotter_IO_Configuration : public VT_Object {
 public:
  VT_Plotter_IO_Configuration* clone() const;

  const VT_String& get_port_name() const { return m_port; }
  void set_port_name(const wchar_t* name) { m_port = name; }
  const VT_String& get_method_name() const { return m_method; }
  void set_method_name(const wchar_t* name) { m_method = name; }
  const VT_String& get_protocol_name() const { return m_protocol; }
  void set_protocol_name(const wchar_t* name) { m_protocol = name; }
  LONG get_baud_rate() const { return m_baud; }
  void set_baud_rate(LONG rate) { m_baud = rate; }
  const VT_String& get_parity() const { return m_parity; }
  void set_parity(const wchar_t* name) { m_parity = name; }
  const VT_String& get_handshake() const { return m_handshake; }
  void set_handshake(const wchar_t* name) { m_handshake = name; }

 private:
  VT_String m_port;
  VT_String m_method;
  VT_String m_protocol;
  LONG m_baud = 0;
  VT_String m_parity;
  VT_String m_handshake;
};

class PLOTCFG_API VT_Plotter_IO_Validator : public VT_Object {
 public:
  VT_Plotter_IO_Validator* clone() const;
  // True when each name the configuration chose (port, method, protocol, parity, handshake) and
  // its baud rate, where set, are offered. Null arguments are not valid.
  virtual bool validate(const VT_Plotter_IO_Capabilities* caps, const VT_Plotter_IO_Configuration* config) const;
};

// A destination the host names for printer data (a printer port, a capture buffer). The plotter io
// writes to it instead of a file. Shoeboxes hold it by smart pointer.
class PLOTCFG_API VT_Plotter_IO_Sink : public VT_Object {
 public:
  ~VT_Plotter_IO_Sink() override;
  // Prepares for a plot's data; false when the destination cannot take it.
  virtual bool open();
  // Takes up to length bytes; answers how many it took.
  virtual LONG write(const void* data, LONG length) = 0;
  // Ends the plot's data.
  virtual void close();
};

// A sink that keeps everything written to it in memory.
class PLOTCFG_API VT_Memory_Sink : public VT_Plotter_IO_Sink {
 public:
  bool open() override;
  LONG write(const void* data, LONG length) override;
  void close() override;

  const std::vector<unsigned char>& data() const { return m_data; }
  void clear() { m_data.clear(); }
  int open_count() const { return m_opens; }
  int close_count() const { return m_closes; }

 private:
  std::vector<unsigned char> m_data;
  int m_opens = 0;
  int m_closes = 0;
};

// The plotter io: bound to a plotter definition, it writes a plot's printer data to the plot's
// output file (the output name of the definition's shoebox) or to the sink the shoebox names.
// A sink wins over the file. An output name without a file part (empty, or ending in "\", "/" or
// ":") names no file; with no sink either, open answers false.
//
// One binding is one plot. Its file is written under a temporary name beside the output
// (VT_Output_File): the first open of a binding creates it, later opens (the plot's further
// pages) add to it, and it stays held between pages, so no other plot can write it. When the
// binding ends (a new bind, or the io's end) the plot-status object is asked whether the plot is
// complete (VT_Plot_Status::accept_output): yes puts the file in place of the output, no removes
// it and the output stays as it was. A write that failed, or a failure to put the file in place,
// is reported to the error handler and to the plot-status object (Write_Failed).
class PLOTCFG_API VT_Plotter_IO : public VT_Object {
 public:
  VT_Plotter_IO();
  explicit VT_Plotter_IO(VT_Smart_Pointer<VT_Error_Handler> error_handler);
  ~VT_Plotter_IO() override;  // closes an open destination
  VT_Plotter_IO(const VT_Plotter_IO&) = delete;
  VT_Plotter_IO& operator=(const VT_Plotter_IO&) = delete;

  // Binds to a definition: keeps a reference to its shoebox, whose output name and sink are read
  // at open. A null definition unbinds. Ends the previous binding's plot first (see above); the
  // next open to a file starts a new one.
  virtual void bind(const VT_Plotter_Definition* definition);
  // Starts a document (a drawing's plot); the document info is only counted.
  virtual bool start_document(const VT_Document_Info* document);
  // Opens the destination for a plot (closing one still open). False when not bound, nothing is
  // named, the file cannot be created, the sink refuses, or an injected fault says so; the
  // failure is also reported to the error handler as a warning.
  virtual bool open();
  // Writes length bytes; answers the count written (0 when not open, length <= 0 or data null;
  // less than length when the destination takes less).
  virtual LONG write(const void* data, LONG length);
  // Ends the page's data (the plot's file stays held until the binding ends); harmless when not
  // open.
  virtual void close();

  bool is_open() const { return m_file_open || m_sink_open; }
  // Whether the plot goes to a file (true) or a sink, while open.
  bool is_file() const { return m_file_open; }
  int document_count() const { return m_documents; }
  int open_count() const { return m_opens; }
  // Bytes written since the last open.
  long long bytes_written() const { return m_written; }
  VT_Smart_Pointer<VT_Error_Handler> get_error_handler() const { return m_error_handler; }

 private:
  void fail(const wchar_t* text);
  // Ends the binding's plot: its file put in place of the output or removed.
  void finish_plot() noexcept;
  VT_Plot_Status* plot_status() const;

  VT_Smart_Pointer<VT_Error_Handler> m_error_handler;
  VT_Smart_Pointer<VT_Shoebox> m_shoebox;
  std::unique_ptr<VT_Output_File> m_file;  // the binding's plot file, once opened
  bool m_file_open = false;
  bool m_short_write = false;  // a write to the binding's file took less than it was given
  VT_Smart_Pointer<VT_Plotter_IO_Sink> m_sink;  // the sink in use while open
  bool m_sink_open = false;
  int m_documents = 0;
  int m_opens = 0;
  long long m_written = 0;
};
