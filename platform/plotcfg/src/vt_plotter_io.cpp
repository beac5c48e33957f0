// I/O capabilities and configuration, the memory sink, and the plotter io that writes a plot.
#include "plotcfg/vt_plotter_io.h"

#include <algorithm>
#include <cstring>

#include <win/kernel.h>

#include "plotcfg/vt_fault.h"
#include "plotcfg/vt_plotter_definition.h"
#include "plotcfg/vt_shoebox.h"

namespace {

// Whether an output name names a file: not empty and not ending in a separator or a drive colon.
bool names_file(const VT_String& name) {
  if (name.empty()) return false;
  // Only the last character is checked. "C:\plots\" and "C:" give false, and "C:\plots\a.plt"
  // gives true.
  const wchar_t last = name.at(name.length() - 1);
  return last != L'\\' && last != L'/' && last != L':';
}

}  // namespace

VT_Plotter_IO_Capabilities::VT_Plotter_IO_Capabilities() = default;
VT_Plotter_IO_Capabilities::~VT_Plotter_IO_Capabilities() = default;

// The feature pairs are copied by assignment and the six lists by copy_from. If any list fails,
// the copy is deleted and null is returned.
VT_Plotter_IO_Capabilities* VT_Plotter_IO_Capabilities::clone() const {
  auto* copy = new VT_Plotter_IO_Capabilities;
  if (!copy) return nullptr;
  copy->m_features = m_features;
  if (!copy->m_ports.copy_from(m_ports) || !copy->m_methods.copy_from(m_methods) ||
      !copy->m_protocols.copy_from(m_protocols) || !copy->m_baud_rates.copy_from(m_baud_rates) ||
      !copy->m_parities.copy_from(m_parities) || !copy->m_handshakes.copy_from(m_handshakes)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

void VT_Plotter_IO_Capabilities::add_supported_feature(LONG category, LONG feature) {
  const VT_Feature_Pair pair{category, feature};
  // A linear search keeps pairs unique: adding (1, 2) twice leaves one entry.
  if (std::find(m_features.begin(), m_features.end(), pair) == m_features.end()) m_features.push_back(pair);
}

VT_Plotter_IO_Configuration* VT_Plotter_IO_Configuration::clone() const {
  return new VT_Plotter_IO_Configuration(*this);
}

VT_Plotter_IO_Validator* VT_Plotter_IO_Validator::clone() const { return new VT_Plotter_IO_Validator(*this); }

bool VT_Plotter_IO_Validator::validate(const VT_Plotter_IO_Capabilities* caps,
                                       const VT_Plotter_IO_Configuration* config) const {
  if (!caps || !config) return false;
  auto offered = [](const auto& list, const VT_String& name) {
    // An empty name counts as offered, so settings left unset never fail validation.
    return name.empty() || list.find_by_name(name.c_str());
  };
  if (!offered(caps->get_ports(), config->get_port_name()) ||
      !offered(caps->get_methods(), config->get_method_name()) ||
      !offered(caps->get_protocols(), config->get_protocol_name()) ||
      !offered(caps->get_parities(), config->get_parity()) ||
      !offered(caps->get_handshakes(), config->get_handshake())) {
    return false;
  }
  // A baud rate of 0 accepts anything. Otherwise the rate must equal a listed value: 9600 against
  // a list of 4800 and 19200 fails.
  if (config->get_baud_rate() == 0) return true;
  for (const auto& rate : caps->get_baud_rates()) {
    if (rate->get_value() == config->get_baud_rate()) return true;
  }
  return false;
}

VT_Plotter_IO_Sink::~VT_Plotter_IO_Sink() = default;
bool VT_Plotter_IO_Sink::open() { return true; }
void VT_Plotter_IO_Sink::close() {}

bool VT_Memory_Sink::open() {
  // The counters record how often the sink was opened and closed. open never refuses and does not
  // clear m_data, so bytes from successive opens accumulate.
  ++m_opens;
  return true;
}

LONG VT_Memory_Sink::write(const void* data, LONG length) {
  if (!data || length <= 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
  m_data.insert(m_data.end(), bytes, bytes + length);
  return length;
}

void VT_Memory_Sink::close() { ++m_closes; }

VT_Plotter_IO::VT_Plotter_IO() = default;

VT_Plotter_IO::VT_Plotter_IO(VT_Smart_Pointer<VT_Error_Handler> error_handler)
    : m_error_handler(std::move(error_handler)) {}

VT_Plotter_IO::~VT_Plotter_IO() {
  // Closing first means no page is marked open when finish_plot commits or discards the file.
  close();
  finish_plot();
}

void VT_Plotter_IO::bind(const VT_Plotter_Definition* definition) {
  close();
  finish_plot();
  // Ends any plot in progress, committing or discarding its file, before switching shoeboxes. A
  // null definition leaves the object unbound, and open then fails.
  m_shoebox = definition ? definition->get_shoebox() : VT_Smart_Pointer<VT_Shoebox>();
}

VT_Plot_Status* VT_Plotter_IO::plot_status() const {
  if (!m_shoebox) return nullptr;
  const VT_Smart_Pointer<VT_Tessarc_Shoebox> tessarc = m_shoebox->get_tessarc_shoebox();
  // The status object is reached through the tessarc shoebox. This returns null when there is no
  // shoebox, no tessarc shoebox or no status.
  return tessarc ? tessarc->get_plot_status().get() : nullptr;
}

void VT_Plotter_IO::finish_plot() noexcept {
  if (!m_file) return;
  // The file is moved out of m_file first. It is then released on every return path and on an
  // exception, and a second call finds nothing to do.
  std::unique_ptr<VT_Output_File> file = std::move(m_file);
  try {
    VT_Plot_Status* const status = plot_status();
    // A write error or any short write over the plot's pages sends a warning and discards the
    // temporary file.
    if (file->failed() || m_short_write) {
      const VT_String reason = file->failed() ? file->failure() : VT_String(L"a write came up short");
      fail((VT_String(L"VT_Plotter_IO: cannot write ") + file->name() + L": " + reason).c_str());
      file->discard();
      return;
    }
    // The status object can refuse the finished file, for instance after a cancel or a reported
    // write failure. The file is then discarded without a warning.
    if (status && !status->accept_output(file->temporary_name().c_str())) {
      file->discard();
      return;
    }
    VT_String reason;
    // commit discards the temporary file itself when it fails. This code only adds the warning and
    // the Write_Failed report.
    if (!file->commit(&reason)) {
      fail((VT_String(L"VT_Plotter_IO: cannot put the plot in place of ") + file->name() + L": " + reason).c_str());
      if (status) status->status(VT_Plot_Status::Write_Failed);
    }
  } catch (...) {
    // A host object that throws out of a plot's end has not accepted it.
    file->discard();
  }
}

bool VT_Plotter_IO::start_document(const VT_Document_Info* /*document*/) {
  ++m_documents;
  return true;
}

void VT_Plotter_IO::fail(const wchar_t* text) {
  if (m_error_handler) m_error_handler->warn(text);
}

// close runs first, so a page left open is ended before the new one starts. m_written counts bytes
// of this page only, even when pages share a file.
bool VT_Plotter_IO::open() {
  close();
  ++m_opens;
  m_written = 0;
  // The fault hook is checked before the binding or the destination.
  if (vt_fault::plotter_io_open_should_fail()) {
    fail(L"VT_Plotter_IO::open: the destination refused the plot");
    return false;
  }
  if (!m_shoebox) {
    fail(L"VT_Plotter_IO::open: not bound to a plotter definition");
    return false;
  }
  // An output sink takes precedence over the output name, which is then not looked at.
  if (VT_Smart_Pointer<VT_Plotter_IO_Sink> sink = m_shoebox->get_output_sink()) {
    if (!sink->open()) {
      fail(L"VT_Plotter_IO::open: the output sink refused the plot");
      return false;
    }
    m_sink = sink;
    m_sink_open = true;
    return true;
  }
  const VT_String& name = m_shoebox->get_output_name();
  if (!names_file(name)) {
    fail(L"VT_Plotter_IO::open: no output file and no output sink");
    return false;
  }
  // The first page of the binding's plot starts its file; later pages are added to it.
  if (!m_file) {
    auto file = std::make_unique<VT_Output_File>();
    VT_String reason;
    if (!file->create(name, &reason)) {
      fail((VT_String(L"VT_Plotter_IO::open: cannot create ") + name + L": " + reason).c_str());
      return false;
    }
    m_file = std::move(file);
    // The short-write flag is reset only when a new file starts. A short write on any page
    // therefore makes finish_plot discard the whole plot.
    m_short_write = false;
  }
  m_file_open = true;
  return true;
}

LONG VT_Plotter_IO::write(const void* data, LONG length) {
  if (!is_open() || !data || length <= 0) return 0;
  // The fault hook may cut the length. An allowance of 0 writes nothing, which still counts as a
  // short write for a file.
  const LONG allowed = static_cast<LONG>(vt_fault::plotter_io_write_allowance(length));
  LONG written = 0;
  if (allowed > 0) {
    if (m_file_open) {
      written = m_file->write(data, allowed);
    } else {
      // The sink's result is clamped to 0..allowed, so a sink reporting a negative or too large
      // count cannot distort m_written.
      written = std::clamp<LONG>(m_sink->write(data, allowed), 0, allowed);
    }
  }
  // Short writes are tracked only for files; a sink that takes less is not flagged.
  if (m_file_open && written < length) m_short_write = true;
  m_written += written;
  return written;
}

// Only the page ends here. The file stays in m_file until finish_plot, while a sink is closed and
// released now.
void VT_Plotter_IO::close() {
  m_file_open = false;
  if (m_sink_open) {
    m_sink_open = false;
    m_sink->close();
    m_sink.reset();
  }
}
