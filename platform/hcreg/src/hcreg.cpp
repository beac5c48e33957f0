#include "hcreg/hcreg.h"

namespace {

struct HostSettings {
  std::wstring language = L"en";
  std::vector<hcreg::HelpRequest> help;
};

HostSettings& settings() {
  static HostSettings* s = new HostSettings;  // readable from static destructors of plug-ins
  return *s;
}

}  // namespace

extern "C" const wchar_t* GetLanguage() { return settings().language.c_str(); }

extern "C" BOOL _DoHtmlHelp(const wchar_t* help_file, const wchar_t* topic, DWORD_PTR command) {
  if (!help_file || !help_file[0]) return FALSE;
  settings().help.push_back({help_file, topic ? topic : L"", command});
  return TRUE;
}

namespace hcreg {

void set_language(const std::wstring& folder) { settings().language = folder; }
const std::vector<HelpRequest>& help_requests() { return settings().help; }
void clear_help_requests() { settings().help.clear(); }

}  // namespace hcreg
