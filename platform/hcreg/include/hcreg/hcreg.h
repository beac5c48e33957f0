// The host's registry, language and help library: the user-interface language folder name and the
// help viewer. There is no viewer on this machine: it records what it is asked to open, so tests and
// the host can read it, and on request says so on standard error.
#pragma once

#include <string>
#include <vector>

#include <win/types.h>

#define HCREG_API __attribute__((visibility("default")))

// The name of the host's user-interface language folder ("en" unless the host set another; may be
// empty). Never null; the text stays valid until the next hcreg::set_language.
extern "C" HCREG_API const wchar_t* GetLanguage();

// Opens the help file `help_file` at `topic`; `command` is the viewer's own (0: show the topic).
// Answers TRUE; FALSE (nothing recorded) when the file name is null or empty.
extern "C" HCREG_API BOOL _DoHtmlHelp(const wchar_t* help_file, const wchar_t* topic, DWORD_PTR command);

namespace hcreg {

// Sets the language folder name that GetLanguage answers (the host's setting).
HCREG_API void set_language(const std::wstring& folder);

struct HelpRequest {
  std::wstring help_file;
  std::wstring topic;  // empty when the caller gave none
  DWORD_PTR command;
};

// Every help request since the last clear, oldest first.
HCREG_API const std::vector<HelpRequest>& help_requests();
HCREG_API void clear_help_requests();

// Whether each help request is also shown as one line on standard error, in UTF-8:
// "[help] FILE, topic TOPIC" (off until the host turns it on).
HCREG_API void set_help_echo(bool echo);

}  // namespace hcreg
