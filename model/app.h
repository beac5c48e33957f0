// The plug-in's application object: it finds and loads the resource library of the build's language
// when the plug-in is loaded, lends its handle to the rest of the plug-in and frees it at unload.
#pragma once

#include <afxwin.h>

class CMfcdll1App : public CWinApp {
 public:
  CMfcdll1App();

  // Loads the resource library: first from the host's language folder under the plug-in's folder,
  // then beside the plug-in (builds for host interface version 10: beside the plug-in only).
  // FALSE, after a message box naming the build's resource library, when neither loads.
  BOOL InitInstance() override;
  // Frees the resource library when one was loaded and answers 1; else answers 0.
  int ExitInstance() override;

  HINSTANCE m_hResourceLibrary = nullptr;
};

extern CMfcdll1App theApp;

// The resource library's handle (null before the plug-in started).
HINSTANCE get_resource_library();

namespace zerna {
// The file name of this build's resource library, fixed when the build is made: the plug-in module
// names it from its own file name (plugin_entry.cc). Never null.
const wchar_t* resource_library_file_name();
}  // namespace zerna
