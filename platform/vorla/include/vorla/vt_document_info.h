// VT_Document_Info: what the host tells a device about the document it starts to plot.
#pragma once

#include <string>

#include <plotcfg/vt_object.h>

#include "export.h"

class VORLA_API VT_Document_Info : public VT_Object {
 public:
  // Copies the document's path (null counts as empty).
  explicit VT_Document_Info(const wchar_t* document_path = L"");
  ~VT_Document_Info() override;

  // The first text: the full path of the document being plotted; never null.
  const wchar_t* document_path() const { return m_document_path.c_str(); }

 private:
  std::wstring m_document_path;
};
