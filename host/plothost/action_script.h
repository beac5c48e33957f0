// The action script of the properties command: what the user does in the dialogs, read from a
// text file (docs/plothost.md).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <win/automation.h>

namespace plothost {

// What the user does, as an action script gives it: per dialog template the actions of its next
// dialog (in the order the sections appear), and the answers of message boxes, file dialogs and
// the colour picker in the order given.
struct Action_Script {
  struct Dialog {
    int template_id = 0;
    std::vector<zwin::UserAction> actions;
    // Each action as a message shows it: its line of the script, every word held short, and the
    // line's number ("pick 1004 \"Red\" (line 3)").
    std::vector<std::string> shown;
  };
  std::vector<Dialog> dialogs;
  std::vector<int> message_box_answers;
  std::vector<zwin::FileDialogAnswer> file_answers;
  std::vector<int> colour_choices;
};

// Parses an action script; `name` names it in errors and `base` resolves relative file paths.
// Raises Host_Error "NAME:LINE: reason" for a line it cannot read.
Action_Script parse_action_script(std::string_view text, const std::string& name, const std::filesystem::path& base);
// Reads and parses an action script file; Host_Error when it cannot be read (a FIFO, a folder or a
// device is named as such, never waited on) or parsed.
Action_Script read_action_script(const std::filesystem::path& file);

// An automation error ("dialog 101: <action>: <reason>") with the action as the script wrote it.
std::string shown_error(const std::wstring& error, const Action_Script& script);

}  // namespace plothost
