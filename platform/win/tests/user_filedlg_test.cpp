// The file dialogs: queued answers, the default extension, files that must exist, the question
// before replacing a file, cancelling, a buffer too small for the path, and what the dialog was
// asked to show.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "user_test_support.h"
#include "win/commdlg.h"
#include "win/kernel.h"
#include "win/msgbox.h"

namespace {

using namespace zwin_test;

// Each test gets a fresh temporary folder holding one existing file, present.px_, and the same
// folder as a Windows path ending in a backslash, so answers are built as win_folder plus a bare
// name.
class FileDialogTest : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    // The random seed and test name make the folder specific to this test in this run; remove_all
    // first clears anything left by an earlier run with the same seed.
    folder = std::filesystem::temp_directory_path() /
             ("zwin_filedlg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The file's content is irrelevant: present.px_ only has to exist for the must-exist and
    // replace cases.
    std::ofstream(folder / "present.px_") << "x";
    win_folder = zwin::windows_path(folder.string());
    // Without the trailing backslash, win_folder + L"settings" would name a sibling of the folder
    // instead of a file inside it.
    if (!win_folder.empty() && win_folder.back() != L'\\') win_folder += L'\\';
  }
  void TearDown() override {
    // The base fixture is torn down before the folder is deleted.
    WindowSystemTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  // Builds the dialog input every test uses around a caller-owned buffer, its size in wide
  // characters and the flags. The filter is description and pattern pairs, each NUL-terminated and
  // ended by an empty string; the first test checks that it is read back as one pair.
  OPENFILENAMEW ofn(wchar_t* buffer, DWORD size, DWORD flags) {
    OPENFILENAMEW o{};
    o.lStructSize = sizeof o;
    o.lpstrFile = buffer;
    o.nMaxFile = size;
    o.Flags = flags;
    o.lpstrDefExt = L"px_";
    o.lpstrFilter = L"Advanced Definitions (zernaQZ46X86X.px_)\0*.px_\0\0";
    o.lpstrInitialDir = L"c:\\";
    o.lpstrTitle = L"Select Folder";
    return o;
  }
  std::filesystem::path folder;
  std::wstring win_folder;
};

TEST_F(FileDialogTest, TheChosenPathComesBackWithTheDefaultExtension) {
  wchar_t buf[512] = L"zernaQZ46X86X.px_";
  // The buffer's starting text is what the log records as initial_file; the answer "settings" has
  // no extension, so px_ is appended.
  OPENFILENAMEW o = ofn(buf, 512, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win_folder + L"settings"));
  ASSERT_TRUE(GetSaveFileNameW(&o));
  EXPECT_EQ(std::wstring(buf), win_folder + L"settings.px_");
  // nFileOffset and nFileExtension index into buf: the first points at the name after the last
  // backslash, the second just past the dot.
  EXPECT_EQ(std::wstring(buf + o.nFileOffset), L"settings.px_");
  EXPECT_EQ(std::wstring(buf + o.nFileExtension), L"px_");
  // Each dialog call here adds one record, even when several queued answers are consumed.
  ASSERT_EQ(zwin::file_dialog_log().size(), 1u);
  const zwin::FileDialogRecord& r = zwin::file_dialog_log()[0];
  EXPECT_TRUE(r.save);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.title, L"Select Folder");
  EXPECT_EQ(r.initial_dir, L"c:\\");
  EXPECT_EQ(r.initial_file, L"zernaQZ46X86X.px_");
  ASSERT_EQ(r.filter.size(), 1u);
  EXPECT_EQ(r.filter[0].first, L"Advanced Definitions (zernaQZ46X86X.px_)");
  EXPECT_EQ(r.filter[0].second, L"*.px_");
}

TEST_F(FileDialogTest, AFileThatMustExistAndDoesNotIsRefused) {
  wchar_t buf[512] = L"*.px_";
  OPENFILENAMEW o = ofn(buf, 512, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
  // Both answers feed one call: the missing file is refused under OFN_FILEMUSTEXIST and the dialog
  // moves on to the next queued answer.
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win_folder + L"missing.px_"));
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win_folder + L"present.px_"));
  ASSERT_TRUE(GetOpenFileNameW(&o));
  EXPECT_EQ(std::wstring(buf), win_folder + L"present.px_");
  EXPECT_EQ(zwin::file_dialog_log()[0].refused, std::vector<std::wstring>{win_folder + L"missing.px_"});

  // Once the only answer is refused, the queue is empty, which counts as the user cancelling; an
  // extended error of 0 tells a cancel apart from a failure.
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win_folder + L"missing.px_"));
  EXPECT_FALSE(GetOpenFileNameW(&o)) << "no answer left after the refusal: cancelled";
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// A folder is no answer of either dialog (the dialog would open it), nor is anything but a file
// for a file that must exist.
TEST_F(FileDialogTest, AFolderOrSomethingElseThanAFileIsRefused) {
  // Three kinds of refusal: a plain folder, a folder whose name already ends in the extension, and
  // a FIFO, which exists but is not a regular file.
  std::filesystem::create_directories(folder / "saved");
  std::filesystem::create_directories(folder / "dotted.px_");
  ASSERT_EQ(::mkfifo((folder / "pipe.px_").c_str(), 0600), 0);
  wchar_t buf[512] = L"*.px_";
  OPENFILENAMEW open = ofn(buf, 512, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
  // The refused list keeps the order in which the answers were queued.
  for (const wchar_t* name : {L"saved", L"dotted.px_", L"pipe.px_"}) {
    zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win_folder + name));
  }
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win_folder + L"present.px_"));
  ASSERT_TRUE(GetOpenFileNameW(&open));
  EXPECT_EQ(std::wstring(buf), win_folder + L"present.px_");
  EXPECT_EQ(zwin::file_dialog_log().back().refused,
            (std::vector<std::wstring>{win_folder + L"saved", win_folder + L"dotted.px_", win_folder + L"pipe.px_"}))
      << "a folder is refused as it is named, before any extension is added";

  // The save dialog has no OFN_FILEMUSTEXIST, yet it still refuses the folder; with nothing else
  // queued, it reports a cancel.
  OPENFILENAMEW save = ofn(buf, 512, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win_folder + L"dotted.px_"));
  EXPECT_FALSE(GetSaveFileNameW(&save));
  EXPECT_EQ(zwin::file_dialog_log().back().refused, std::vector<std::wstring>{win_folder + L"dotted.px_"});
}

// Only a save dialog with OFN_OVERWRITEPROMPT asks, and only about a file that exists; No keeps the
// dialog open for the next answer, and an unanswered question is No.
TEST_F(FileDialogTest, ASaveDialogAsksBeforeItReplacesAFile) {
  struct Case {
    const char* name;
    bool save;
    DWORD flags;
    std::wstring first;            // the first answer (then "other.px_" follows)
    std::vector<int> box_answers;  // queued message box answers
    bool asked;
    std::wstring result;  // file name handed back; empty: cancelled
  };
  const Case cases[] = {
      {"existing file, Yes", true, OFN_OVERWRITEPROMPT, L"present.px_", {IDYES}, true, L"present.px_"},
      {"existing file, No: the next answer", true, OFN_OVERWRITEPROMPT, L"present.px_", {IDNO}, true, L"other.px_"},
      {"existing file, unanswered: No", true, OFN_OVERWRITEPROMPT, L"present.px_", {}, true, L"other.px_"},
      {"existing file without the flag", true, 0, L"present.px_", {}, false, L"present.px_"},
      {"a new file", true, OFN_OVERWRITEPROMPT, L"new.px_", {}, false, L"new.px_"},
      {"an open dialog never asks", false, OFN_OVERWRITEPROMPT, L"present.px_", {}, false, L"present.px_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the queues and logs for each case is what lets the checks below read
    // message_box_log()[0] and file_dialog_log().back() as this case's records.
    zwin::reset_automation();
    zwin::set_message_box_echo(false);
    wchar_t buf[512] = L"zernaQZ46X86X.px_";
    OPENFILENAMEW o = ofn(buf, 512, OFN_HIDEREADONLY | c.flags);
    zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win_folder + c.first));
    // other.px_ is used only when the first answer is declined; otherwise it stays queued until
    // the next case clears it.
    zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win_folder + L"other.px_"));
    for (int answer : c.box_answers) zwin::queue_message_box_answer(answer);
    ASSERT_TRUE(c.save ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o));
    EXPECT_EQ(std::wstring(buf), win_folder + c.result);
    if (!c.asked) {
      EXPECT_TRUE(zwin::message_box_log().empty());
      continue;
    }
    ASSERT_EQ(zwin::message_box_log().size(), 1u);
    const zwin::MessageBoxRecord& box = zwin::message_box_log()[0];
    // The question names the file as it was answered, without the folder part.
    EXPECT_EQ(box.text, c.first + L" already exists.\nDo you want to replace it?");
    EXPECT_EQ(box.caption, L"Confirm Save As");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    // The first path counts as refused only when the user did not agree to replace it, so the
    // result moved on to other.px_.
    const std::vector<std::wstring> refused =
        c.result == c.first ? std::vector<std::wstring>{} : std::vector<std::wstring>{win_folder + c.first};
    EXPECT_EQ(zwin::file_dialog_log().back().refused, refused);
  }
}

TEST_F(FileDialogTest, CancelNoAnswerAndASmallBufferFail) {
  // Eight wide characters cannot hold the folder path plus a name and its terminator.
  wchar_t buf[8] = L"";
  OPENFILENAMEW o = ofn(buf, 8, OFN_HIDEREADONLY);
  zwin::queue_file_dialog(zwin::FileDialogAnswer::cancelled());
  EXPECT_FALSE(GetSaveFileNameW(&o));
  EXPECT_FALSE(GetSaveFileNameW(&o)) << "nothing queued: the user cancels";
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win_folder + L"long-file-name.px_"));
  // Unlike a cancel, an answer that does not fit sets FNERR_BUFFERTOOSMALL.
  EXPECT_FALSE(GetSaveFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // A zeroed struct has lStructSize 0, which is rejected with CDERR_STRUCTSIZE.
  OPENFILENAMEW bad{};
  EXPECT_FALSE(GetOpenFileNameW(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  // Four calls were made above, but only three records are logged.
  EXPECT_EQ(zwin::file_dialog_log().size(), 3u);
}

}  // namespace
