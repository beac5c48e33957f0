// Export and import of the working settings file through the loaded plug-in: the file dialogs as
// the dialog asks for them, every message, what is copied or imported, and that a refusal or a
// failure changes nothing (the working file byte for byte, the store, the dialog).
#include <algorithm>
#include <cwctype>

#include "dialog_test_support.h"
#include "host/plothost/text.h"
#include "settings_text_support.h"

namespace dialog_test {
namespace {

const std::wstring kNotCommitted =
    L"You cannot export until the Custom Properties settings have been set.\n\nPush the OK button to close Custom "
    L"Properties,\nthen re-open Custom Properties to export.";

class Files : public Dialog_Test {
 protected:
  // The working file of every test: each block kPlainBlock, which is also what the configuration's
  // items give paper01, so an OK rewrites it unchanged.
  const std::string kWorking = settings_text(std::map<std::string, Block_Values>{});

  void SetUp() override {
    Dialog_Test::SetUp();
    for (const auto& entry : fs::directory_iterator(home())) there_before_.push_back(entry.path().filename().string());
    write_text(working_file(), kWorking);
  }

  VT_Plotter_Definition& configured() {
    std::vector<std::pair<std::string, std::string>> custom;
    for (std::size_t i = 0; i < kPlainBlock.size(); ++i) {
      for (const char* family : {"_360", "_720"})
        custom.emplace_back(std::string(kKeyStems[i]) + family, std::to_string(kPlainBlock[i]));
    }
    return definition(make_config(kColour360, custom));
  }

  // The folder of the working file, where the test's folders lie (the test's temporary folder, or
  // its plug-in folder in versions 10 and 11).
  fs::path home() const { return working_file().parent_path(); }

  // A folder of the test's own, made when first asked for.
  fs::path folder(const std::string& name) const {
    const fs::path path = home() / name;
    fs::create_directories(path);
    return path;
  }
  static std::wstring win(const fs::path& path) { return zwin::windows_path(path.string()); }

  // The files of a folder, but for the lock between processes that writing the working file leaves
  // and the test's copy of the plug-in.
  std::vector<std::string> listing(const fs::path& where) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(where)) {
      const std::string name = entry.path().filename().string();
      const bool plugin =
          where == home() && std::find(there_before_.begin(), there_before_.end(), name) != there_before_.end();
      if (!name.ends_with(".px_.lock") && !plugin) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A dialog ended with OK: the settings are committed and the working file holds kWorking.
  void commit() {
    ASSERT_TRUE(custom_configure(configured(), {act::click(IDOK)}));
    ASSERT_EQ(working_text(), kWorking);
  }

 private:
  std::vector<std::string> there_before_;  // the plug-in's copy
};

// ---- Export -------------------------------------------------------------------------------------------

// Export is refused until an OK has committed the settings (Cancel clears them again); then it
// copies the working file, and the save dialog is the one asked for.
TEST_F(Files, ExportWaitsForAnOkAndThenCopiesTheWorkingFile) {
  const fs::path target = folder("usb");
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win(target / "zernaQZ46X86X.px_")));
  EXPECT_FALSE(custom_configure(configured(), {act::click(kExport), act::click(IDCANCEL)}));
  EXPECT_EQ(message_texts(), std::vector<std::wstring>{kNotCommitted});
  ASSERT_EQ(zwin::message_box_log().size(), 1u);
  EXPECT_EQ(zwin::message_box_log()[0].caption, L"Custom Properties Error");
  EXPECT_EQ(zwin::message_box_log()[0].type, static_cast<UINT>(MB_ICONHAND));
  EXPECT_TRUE(zwin::file_dialog_log().empty()) << "no file dialog before the message";

  commit();
  zwin::clear_message_box_log();
  EXPECT_TRUE(custom_configure(configured(), {act::click(kExport), act::click(IDOK)}));
  EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
  EXPECT_EQ(read_text(target / settings_file_name()), kWorking);
  EXPECT_EQ(listing(target), std::vector<std::string>{settings_file_name()});
  ASSERT_EQ(zwin::file_dialog_log().size(), 1u);
  const zwin::FileDialogRecord& shown = zwin::file_dialog_log()[0];
  EXPECT_TRUE(shown.save);
  EXPECT_EQ(shown.title, L"Select Folder");
  EXPECT_EQ(shown.initial_dir, L"c:\\");
  EXPECT_EQ(shown.initial_file, plothost::widen(settings_file_name()));
  EXPECT_EQ(shown.default_ext, L"px_");
  EXPECT_EQ(shown.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST),
            static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
  const std::wstring label = L"Advanced Definitions (" + plothost::widen(settings_file_name()) + L")";
  EXPECT_EQ(shown.filter, (std::vector<std::pair<std::wstring, std::wstring>>{{label, L"*.px_"}}));
}

// After an OK, each chosen place in turn: where the copy goes, what the user is told, and that a
// refusal or a failure leaves every folder (the current one too) and the working file as they were.
TEST_F(Files, ExportGoesOnlyIntoAFolderItMayUse) {
  commit();
  const fs::path cwd = fs::current_path();
  const auto cwd_before = listing(cwd);
  std::wstring working_folder = win(working_file().parent_path()) + L"\\";
  std::wstring upper_folder = working_folder;
  std::transform(upper_folder.begin(), upper_folder.end(), upper_folder.begin(),
                 [](wchar_t c) { return std::towupper(c); });
  const std::wstring long_folder = win(home()) + L"\\" + std::wstring(300, L'a') + L"\\";
  const std::string name = settings_file_name();
  write_text(folder("replace-yes") / name, "old");
  write_text(folder("replace-no") / name, "old");
  folder("other-name");
  folder("failing");

  struct Case {
    const char* name;
    std::wstring answer;           // the path chosen in the save dialog
    std::vector<int> box_answers;  // the overwrite question's answer
    std::string copied_to;         // the folder that then holds the working file; empty: none
    std::wstring message;          // the dialog's message; empty: none
    std::optional<zwin::fault::Rule> fault = std::nullopt;
  };
  const std::wstring failing_target = win(home() / "failing" / name);
  const Case cases[] = {
      {"a name of the user's own: the fixed name all the same",
       win(home() / "other-name" / "mine.px_"),
       {},
       "other-name",
       L""},
      {"an existing copy, replaced after Yes", win(home() / "replace-yes" / name), {IDYES}, "replace-yes", L""},
      {"an existing copy, No: nothing chosen", win(home() / "replace-no" / name), {IDNO}, "", L""},
      {"the working file's folder",
       working_folder + L"mine.px_",
       {},
       "",
       L"The selected folder cannot be used for export."},
      {"the working file's folder in capitals",
       upper_folder + plothost::widen(name),
       {},
       "",
       L"The selected folder cannot be used for export."},
      {"a folder too long to split", long_folder + L"x.px_", {}, "", L"The selected folder cannot be used for export."},
      {"the copy fails",
       failing_target,
       {},
       "",
       L"The definition file could not be exported to " + failing_target + L".",
       zwin::fault::Rule{zwin::fault::Op::write, 1, win(home() / "failing"), 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart_automation();
    zwin::fault::reset();
    zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(c.answer));
    for (int answer : c.box_answers) zwin::queue_message_box_answer(answer);
    if (c.fault) zwin::fault::arm(*c.fault);
    EXPECT_TRUE(custom_configure(configured(), {act::click(kExport), act::click(IDOK)}));
    std::vector<std::wstring> messages = message_texts();
    if (!c.box_answers.empty()) {
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages.front(), plothost::widen(name) + L" already exists.\nDo you want to replace it?");
      messages.erase(messages.begin());
    }
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.message});
    if (!c.copied_to.empty()) {
      EXPECT_EQ(read_text(home() / c.copied_to / name), kWorking);
      EXPECT_EQ(listing(home() / c.copied_to), std::vector<std::string>{name}) << "only the fixed name";
    }
    EXPECT_EQ(working_text(), kWorking);
    EXPECT_EQ(listing(working_file().parent_path()),
              (std::vector<std::string>{"failing", "other-name", "replace-no", "replace-yes", name}));
    EXPECT_EQ(listing(cwd), cwd_before) << "nothing is written into the current folder";
  }
  EXPECT_EQ(read_text(home() / "replace-no" / name), "old");
  EXPECT_TRUE(listing(home() / "failing").empty()) << "a failed copy leaves no file";
}

// ---- Import -------------------------------------------------------------------------------------------

// The values of an imported paper01 at 360 dpi, and what the dialog shows of them.
constexpr Block_Values kImported = {0, 0, 9, 1, 2, 3, 1, 5, 2, 4, 7};

struct Shown_Paper {
  int gamma = -2, bidirectional = -2;
};
zwin::UserAction read_paper(Shown_Paper& shown) {
  return act::run([&shown](HWND dialog) {
    shown.gamma = zwin::control_state(dialog, kGamma).selection;
    shown.bidirectional = zwin::control_state(dialog, kBidirectional).check;
  });
}

// A valid file is imported as it stands: the working file holds its bytes (CR LF too) until the
// next OK rewrites them, the dialog shows its values, and OK writes them.
TEST_F(Files, AValidFileBecomesTheWorkingFileAndItsValuesTheDialogs) {
  commit();
  const std::string imported = settings_text({{"paper01/dpi360", kImported}}, "\r\n", "\t");
  write_text(folder("saved") / settings_file_name(), imported);
  const std::wstring chosen = win(home() / "saved" / settings_file_name());

  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(chosen));
  Shown_Paper shown;
  EXPECT_FALSE(custom_configure(configured(), {act::click(kImport), read_paper(shown), act::click(IDCANCEL)}));
  EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
  EXPECT_EQ(working_text(), imported) << "kept as chosen, CR LF and all, after Cancel";
  EXPECT_EQ(shown.gamma, 0);
  EXPECT_EQ(shown.bidirectional, 0);
  ASSERT_EQ(zwin::file_dialog_log().size(), 1u);
  const zwin::FileDialogRecord& asked = zwin::file_dialog_log()[0];
  EXPECT_FALSE(asked.save);
  EXPECT_EQ(asked.title, L"Select Advanced Definitions File to Import");
  EXPECT_EQ(asked.initial_dir, L"c:\\");
  EXPECT_EQ(asked.initial_file, L"*.px_");
  EXPECT_EQ(asked.default_ext, L"px_");
  EXPECT_EQ(asked.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST),
            static_cast<DWORD>(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
  EXPECT_EQ(asked.filter.size(), 1u);

  // The next OK normalises the file and writes the imported values.
  VT_Plotter_Definition& definition = configured();
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(chosen));
  EXPECT_TRUE(custom_configure(definition, {act::click(kImport), act::click(IDOK)}));
  EXPECT_EQ(working_text(), settings_text({{"paper01/dpi360", kImported}}));
  EXPECT_EQ(item_value(definition, L"InkDensity_360"), 9);
  EXPECT_EQ(item_value(definition, L"PageDryingTime_360"), 7);
  EXPECT_EQ(item_value(definition, L"GammaMode_360"), 0);
}

// A bidirectional value other than 0 or 1 leaves the box as it was.
TEST_F(Files, AnImportedBidirectionalValueOfTwoLeavesTheBox) {
  Block_Values two = kPlainBlock;
  two[1] = 2;
  write_text(folder("saved") / settings_file_name(), settings_text({{"paper01/dpi360", two}}));
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win(home() / "saved" / settings_file_name())));
  Shown_Paper before, after;
  EXPECT_FALSE(custom_configure(configured(),
                                {read_paper(before), act::click(kImport), read_paper(after), act::click(IDCANCEL)}));
  EXPECT_EQ(before.bidirectional, 1);
  EXPECT_EQ(after.bidirectional, 1);
  EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
}

// Every refusal and every failure shows its message and changes nothing: the working file stays
// byte for byte, the dialog keeps its values, and an OK afterwards writes the values of before.
TEST_F(Files, AnImportThatIsRefusedOrFailsChangesNothing) {
  commit();
  const std::string name = settings_file_name();
  const fs::path saved = folder("saved");
  const std::string valid = settings_text({{"paper01/dpi360", kImported}});
  write_text(saved / name, valid);
  write_text(saved / "copy.px_", valid);
  write_text(folder("no-drying") / name, [&] {
    std::string text = valid;
    const std::size_t dpi720 = text.find("<dpi720>");
    const std::size_t paper09 = text.find("<paper09>", dpi720);
    const std::size_t drying = text.find("<pagedrying>", paper09);
    return text.erase(drying, text.find("</pagedrying>", drying) + 13 - drying);
  }());
  write_text(folder("large") / name, valid + std::string(40000, ' '));
  std::wstring working = win(working_file());
  working[0] = static_cast<wchar_t>(std::towlower(working[0]));
  const std::wstring chosen = win(saved / name);

  struct Case {
    const char* name;
    std::wstring answer;
    std::wstring message;
    std::optional<zwin::fault::Rule> fault = std::nullopt;
  };
  const std::wstring kUnreadable = L"The selected file cannot be read.";
  const std::wstring kIncorrect = L"Contents of the selected file are incorrect.";
  const std::wstring kNotSaved = L"The selected file could not be made the definition file.\nNothing was changed.";
  const std::wstring working_folder = win(working_file().parent_path());
  const Case cases[] = {
      {"the working file itself", win(working_file()), L"You cannot import the selected file."},
      {"the working file, its drive in lower case", working, L"You cannot import the selected file."},
      {"a copy under another name", win(saved / "copy.px_"), L"You cannot import this kind of file."},
      {"a file that cannot be opened", chosen, kUnreadable, zwin::fault::Rule{zwin::fault::Op::open, 1, chosen, 0, -1}},
      {"a short read", chosen, kUnreadable, zwin::fault::Rule{zwin::fault::Op::read, 1, chosen, 0, 100}},
      {"paper09 at 720 dpi without <pagedrying>", win(home() / "no-drying" / name), kIncorrect},
      {"a file over the limit of a settings text", win(home() / "large" / name), kIncorrect},
      {"the working file cannot be written", chosen,
       kNotSaved + L"\nThe definition file " + win(working_file()) +
           L" could not be saved: the disk is full or a file size limit was reached.",
       zwin::fault::Rule{zwin::fault::Op::write, 1, working_folder + L"\\" + plothost::widen(name), 0, -1}},
      {"the working file cannot be replaced", chosen,
       kNotSaved + L"\nThe definition file " + win(working_file()) + L" could not be saved: access is denied.",
       zwin::fault::Rule{zwin::fault::Op::replace, 1, working_folder + L"\\" + plothost::widen(name), 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart_automation();
    zwin::fault::reset();
    if (c.fault) zwin::fault::arm(*c.fault);
    zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(c.answer));
    VT_Plotter_Definition& definition = configured();
    Shown_Paper before, after;
    std::string during;
    EXPECT_TRUE(custom_configure(definition,
                                 {read_paper(before), act::click(kImport), read_paper(after),
                                  look([&](HWND) { during = working_text(); }), act::click(IDOK)}));
    if (c.fault) {
      EXPECT_EQ(zwin::fault::fired(), 1);
    }
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{c.message});
    EXPECT_EQ(during, kWorking) << "the working file byte for byte";
    EXPECT_EQ(after.gamma, before.gamma);
    EXPECT_EQ(after.bidirectional, before.bidirectional);
    EXPECT_EQ(item_value(definition, L"InkDensity_360"), 0) << "the store kept its values";
    EXPECT_EQ(working_text(), kWorking);
    EXPECT_EQ(listing(working_file().parent_path()), (std::vector<std::string>{"large", "no-drying", "saved", name}))
        << "no temporary file is left";
  }
}

// Import leaves settingsCommitted as it is: refused exports stay refused, and after an OK the
// export copies the imported file.
TEST_F(Files, ImportLeavesTheCommitmentAsItIs) {
  const std::string imported = settings_text({{"paper01/dpi360", kImported}}, "\r\n");
  write_text(folder("saved") / settings_file_name(), imported);
  const std::wstring chosen = win(home() / "saved" / settings_file_name());
  const fs::path target = folder("usb");
  for (bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "after an OK" : "fresh");
    if (committed) {
      commit();
    } else {
      custom_configure(configured(), {act::click(IDCANCEL)});  // Cancel clears the commitment
    }
    restart_automation();
    zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(chosen));
    zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win(target / settings_file_name())));
    EXPECT_FALSE(custom_configure(configured(), {act::click(kImport), act::click(kExport), act::click(IDCANCEL)}));
    if (committed) {
      EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
      EXPECT_EQ(read_text(target / settings_file_name()), imported);
    } else {
      EXPECT_EQ(message_texts(), std::vector<std::wstring>{kNotCommitted});
      EXPECT_FALSE(fs::exists(target / settings_file_name()));
    }
  }
}

}  // namespace
}  // namespace dialog_test
