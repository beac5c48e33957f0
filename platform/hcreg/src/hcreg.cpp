// The host's language setting and help viewer stand-in: help requests are recorded, not shown.
#include "hcreg/hcreg.h"

#include <cstdio>

#include <win/kernel.h>

namespace {

struct HostSettings {
  std::wstring language = L"en";
  std::vector<hcreg::HelpRequest> help;
  bool echo = false;
};

HostSettings& settings() {
  static HostSettings* s = new HostSettings;  // readable from static destructors of plug-ins
  return *s;
}

}  // namespace

extern "C" const wchar_t* GetLanguage() { return settings().language.c_str(); }

extern "C" BOOL _DoHtmlHelp(const wchar_t* help_file, const wchar_t* topic, DWORD_PTR command) {
  if (!help_file || !help_file[0]) return FALSE;
  HostSettings& s = settings();
  s.help.push_back({help_file, topic ? topic : L"", command});
  if (s.echo) {
    const std::string line = "[help] " + zwin::utf8(s.help.back().help_file) +
                             (s.help.back().topic.empty() ? "" : ", topic " + zwin::utf8(s.help.back().topic)) + "\n";
    std::fputs(line.c_str(), stderr);
  }
  return TRUE;
}

namespace hcreg {

void set_language(const std::wstring& folder) { settings().language = folder; }
const std::vector<HelpRequest>& help_requests() { return settings().help; }
void clear_help_requests() { settings().help.clear(); }
void set_help_echo(bool echo) { settings().echo = echo; }

}  // namespace hcreg
