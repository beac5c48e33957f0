// The action script of the properties command: what the user does in the dialogs, read from a
// text file (docs/plothost.md).
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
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
    std::size_t closed_at = 0;  // the line of its `ok`, `cancel` or `escape`; 0 while none came
    std::string closed_by;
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

// Watches the script while its dialogs run, as the user would look at the screen after each action:
// why an action could not be done, told in the words of docs/plothost.md (a slider, a number field,
// a list and its entries), and a typed value that its number field did not keep as typed.
class Script_Watch : public zwin::Observer {
 public:
  explicit Script_Watch(const Action_Script& script);
  ~Script_Watch() override;
  Script_Watch(const Script_Watch&) = delete;
  Script_Watch& operator=(const Script_Watch&) = delete;

  void action_started(HWND dialog, int template_id, const zwin::UserAction& action) override;
  void action_done(HWND dialog, int template_id, const zwin::UserAction& action) override;

  // Every automation error so far, one line each: "dialog 133: type 1034 \"5\" (line 6): control 1034
  // is a slider, not a number field: ...". Call before the automation is reset.
  std::vector<std::string> errors() const;
  // Typed values that the field changed, one line each; the run goes on with what the field holds.
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  struct Under_Way;
  const Action_Script& script_;
  std::vector<Under_Way> under_way_;           // the actions started and not done, a nested dialog's last
  std::map<std::size_t, std::size_t> played_;  // per dialog (its place in the dialog log): actions started
  std::vector<std::string> warnings_;
  std::map<std::size_t, std::string> errors_;  // per automation error (its index): its line
};

}  // namespace plothost
