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
  const wchar_t last = name.at(name.length() - 1);
  return last != L'\\' && last != L'/' && last != L':';
}

}  // namespace

VT_Plotter_IO_Capabilities::VT_Plotter_IO_Capabilities() = default;
VT_Plotter_IO_Capabilities::~VT_Plotter_IO_Capabilities() = default;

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
    return name.empty() || list.find_by_name(name.c_str());
  };
  if (!offered(caps->get_ports(), config->get_port_name()) || !offered(caps->get_methods(), config->get_method_name()) ||
      !offered(caps->get_protocols(), config->get_protocol_name()) ||
      !offered(caps->get_parities(), config->get_parity()) || !offered(caps->get_handshakes(), config->get_handshake())) {
    return false;
  }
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

VT_Plotter_IO::~VT_Plotter_IO() { close(); }

void VT_Plotter_IO::bind(const VT_Plotter_Definition* definition) {
  close();
  m_shoebox = definition ? definition->get_shoebox() : VT_Smart_Pointer<VT_Shoebox>();
  m_file_started = false;
}

bool VT_Plotter_IO::start_document(const VT_Document_Info* /*document*/) {
  ++m_documents;
  return true;
}

void VT_Plotter_IO::fail(const wchar_t* text) {
  if (m_error_handler) m_error_handler->warn(text);
}

bool VT_Plotter_IO::open() {
  close();
  ++m_opens;
  m_written = 0;
  if (vt_fault::plotter_io_open_should_fail()) {
    fail(L"VT_Plotter_IO::open: the destination refused the plot");
    return false;
  }
  if (!m_shoebox) {
    fail(L"VT_Plotter_IO::open: not bound to a plotter definition");
    return false;
  }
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
  // The first plot of a binding starts the file; later plots of the same binding (further pages)
  // are added to it, so no page overwrites another.
  const DWORD disposition = m_file_started ? OPEN_ALWAYS : CREATE_ALWAYS;
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || !file) {
    fail((VT_String(L"VT_Plotter_IO::open: cannot create ") + name).c_str());
    return false;
  }
  LONG high = 0;
  if (m_file_started && SetFilePointer(file, 0, &high, FILE_END) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR) {
    CloseHandle(file);
    fail((VT_String(L"VT_Plotter_IO::open: cannot append to ") + name).c_str());
    return false;
  }
  m_file = file;
  m_file_started = true;
  return true;
}

LONG VT_Plotter_IO::write(const void* data, LONG length) {
  if (!is_open() || !data || length <= 0) return 0;
  const LONG allowed = static_cast<LONG>(vt_fault::plotter_io_write_allowance(length));
  LONG written = 0;
  if (allowed > 0) {
    if (m_file) {
      DWORD done = 0;
      if (WriteFile(m_file, data, static_cast<DWORD>(allowed), &done, nullptr)) written = static_cast<LONG>(done);
    } else {
      written = std::clamp<LONG>(m_sink->write(data, allowed), 0, allowed);
    }
  }
  m_written += written;
  return written;
}

void VT_Plotter_IO::close() {
  if (m_file) {
    CloseHandle(m_file);
    m_file = nullptr;
  }
  if (m_sink_open) {
    m_sink_open = false;
    m_sink->close();
    m_sink.reset();
  }
}
