// The plot's output as a user's processes see it: the exit status and the one-line message of a
// plot whose printer data is not whole, a plot killed while it writes, and two plots at once into
// one folder or one output. Whatever happens, the output holds the file that was there before or a
// whole plot, never part of one, and no partial file is left under its name.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plothost_test_support.h"

namespace plothost_test {
namespace {

// A plothost process: its status once it ended, and what it wrote.
struct Process_Run {
  int status = 0;  // as waitpid reports it
  std::string out;
  std::string err;

  bool exited_with(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

std::string text_of(const fs::path& file) {
  const std::vector<uint8_t> bytes = read_bytes(file);
  return std::string(bytes.begin(), bytes.end());
}

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override { plugin_ = copy_test_plugin(folder_.path()); }
  fs::path file(const std::string& name) const { return folder_.path() / name; }

  // Starts plothost with the test's own copy of the plug-in and `args` in the test's folder, its
  // standard output and error going to <tag>.out and <tag>.err there (or the error to
  // `error_pipe`). `file_size_limit` > 0 limits the size of every file it writes, as a full disk
  // does.
  pid_t start(const std::vector<std::string>& args, const std::string& tag, long file_size_limit = 0,
              int error_pipe = -1) const {
    std::vector<std::string> argv_text = {ZERNA_TEST_PLOTHOST, "--plugin", plugin_.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = file(tag + ".out").string(), err = file(tag + ".err").string();
    const std::string folder = folder_.path().string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err_fd = error_pipe >= 0 ? error_pipe : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out_fd, STDOUT_FILENO);
      ::dup2(err_fd, STDERR_FILENO);
      if (file_size_limit > 0) {
        const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails as on a full disk
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }
  Process_Run finish(pid_t pid, const std::string& tag) const {
    Process_Run run;
    ::waitpid(pid, &run.status, 0);
    run.out = text_of(file(tag + ".out"));
    run.err = text_of(file(tag + ".err"));
    return run;
  }
  Process_Run plothost(const std::vector<std::string>& args, long file_size_limit = 0) const {
    return finish(start(args, "run", file_size_limit), "run");
  }

  // A configuration "<name>.cfg" plotting a 40 x 30 mm sheet into `output`.
  void configure(const std::string& name, const std::string& output, const std::string& port = "FILE:",
                 int copies = 1) const {
    write_text(file(name + ".cfg"), "zerna-plotter-config 1\nmodel = QZ46X86X-44\nmedia_source = P0\n"
                                    "media_size = User-Small\nmedia_width = 40\nmedia_height = 30\n"
                                    "res_color_mem = 360 x 360 dpi, Colour (256)\ncopies = " +
                                        std::to_string(copies) + "\nport = " + port + "\noutput = " + output + "\n");
  }
  // A drawing "<name>.drawing" of `pages` pages, its shapes placed by `seed`.
  void draw(const std::string& name, int pages, int seed) const {
    std::string text = "zerna-drawing 1\n";
    for (int p = 0; p < pages; ++p) {
      const int x = 2 + (seed * 7 + p * 3) % 20, y = 2 + (seed * 5 + p) % 15;
      text += "page\ncolor 0x" + std::string(seed % 2 ? "1E64C8" : "C81E1E") + "\npolytriangle " + std::to_string(x) +
              " " + std::to_string(y) + " " + std::to_string(x + 15) + " " + std::to_string(y) + " " +
              std::to_string(x) + " " + std::to_string(y + 10) + " " + std::to_string(x + 15) + " " +
              std::to_string(y + 10) + "\nimage " + std::to_string(x + 2) + " 20 pattern rings 8 8 transparent\n";
    }
    write_text(file(name + ".drawing"), text);
  }

  Temp_Folder folder_;
  fs::path plugin_;
};

// A plot whose printer data did not get out whole ends with one line on standard error and exit
// status 1, and the output keeps the bytes it had.
TEST_F(OutputTest, APlotThatIsNotWholeFailsWithOneLine) {
  configure("p", "plot.prn");
  draw("d", 2, 1);
  struct Case {
    const char* name;
    const char* module_fault;  // ZERNA_OUTPUT_FAULT, or null
    long file_size_limit;      // > 0: a disk that is full past this size
    const char* message;
  };
  const char* const kBroken = "plothost: the printer data does not decode (at byte ";
  // Each fault at each entry point is in plothost_error_tests; these are the ones a user met.
  const Case cases[] = {
      {"short write of InitJob", "InitJob=short", 0, kBroken},
      {"short write of the fifth band", "BandOut#5=short", 0, kBroken},
      {"DestroyJob fails", "DestroyJob=-15", 0, kBroken},
      {"the disk is full", nullptr, 4096, "plothost: the printer data did not reach "},
  };
  write_text(file("plot.prn"), "previous plot");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.module_fault) ::setenv("ZERNA_OUTPUT_FAULT", c.module_fault, 1);
    const Process_Run run = plothost({"plot", "--config", "p.cfg", "d.drawing"}, c.file_size_limit);
    ::unsetenv("ZERNA_OUTPUT_FAULT");
    EXPECT_TRUE(run.exited_with(1)) << run.status << " " << run.err;
    const std::size_t last_line = run.err.rfind('\n', run.err.size() - 2);
    const std::string message = run.err.substr(last_line == std::string::npos ? 0 : last_line + 1);
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << run.err;
    EXPECT_NE(message.find("plot.prn is left as it was\n"), std::string::npos) << message;
    EXPECT_EQ(text_of(file("plot.prn")), "previous plot");
    EXPECT_TRUE(temporary_files_of(file("plot.prn")).empty()) << "no partial file stays";
    EXPECT_EQ(run.out, "") << "no summary of a failed plot";
  }
  EXPECT_TRUE(plothost({"plot", "--config", "p.cfg", "d.drawing"}).exited_with(0));
  EXPECT_NO_THROW(printer_stream::parse(read_bytes(file("plot.prn"))));
}

// Killed while it writes (after the first half of its first page's bands), a plot leaves the
// previous output; an interrupt, a termination, a hang-up or a quit also removes its temporary file;
// a kill cannot, and the next plot removes it (its process has ended). A file at the documented
// name "<output>.partial" is never opened.
TEST_F(OutputTest, APlotKilledWhileItWritesLeavesThePreviousOutput) {
  configure("p", "plot.prn");
  draw("d", 40, 2);
  write_text(file("plot.prn.partial"), "not the plot's: never opened");
  const rlimit no_core = {0, 0};  // a quit would dump one
  ::setrlimit(RLIMIT_CORE, &no_core);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal_number));
    write_text(file("plot.prn"), "previous plot");
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = start({"plot", "--config", "p.cfg", "d.drawing"}, "killed", 0, pipe_fds[1]);
    ::close(pipe_fds[1]);
    // The progress lines tell where the plot is: half of the first page's bands are written.
    std::string seen;
    char buffer[256];
    ssize_t got;
    while (seen.find("  page 50%\n") == std::string::npos && (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
      seen.append(buffer, static_cast<std::size_t>(got));
    }
    ASSERT_EQ(temporary_files_of(file("plot.prn")).size(), 1u) << "the plot is writing";
    ::kill(pid, signal_number);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(pipe_fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "ended by the signal: " << status;
    EXPECT_EQ(text_of(file("plot.prn")), "previous plot");
    EXPECT_EQ(temporary_files_of(file("plot.prn")).size(), signal_number == SIGKILL ? 1u : 0u);
  }
  EXPECT_TRUE(plothost({"plot", "--config", "p.cfg", "d.drawing"}).exited_with(0));
  EXPECT_EQ(printer_stream::parse(read_bytes(file("plot.prn"))).jobs.size(), 40u);
  EXPECT_TRUE(temporary_files_of(file("plot.prn")).empty()) << "the killed plot's file is removed";
  EXPECT_EQ(text_of(file("plot.prn.partial")), "not the plot's: never opened");
}

// Two plots at once, twenty times over: each one either finished and its output is the same plot
// made alone, or failed with a message and left its output as it was. Under the sanitizers, where a
// plothost process takes seconds, three times.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 3;
#else
constexpr int kRounds = 20;
#endif

class TwoPlotsTest : public OutputTest {
 protected:
  // Plots a.cfg with a.drawing and b.cfg with b.drawing, alone (the references) and then both at
  // once, kRounds times.
  void run_pairs(const std::string& output_a, const std::string& output_b) {
    std::map<std::string, std::string> alone;  // drawing -> its output made alone
    for (const std::string name : {"a", "b"}) {
      ASSERT_TRUE(plothost({"plot", "--config", name + ".cfg", name + ".drawing"}).exited_with(0));
      alone[name] = text_of(file(name == "a" ? output_a : output_b));
    }
    ASSERT_NE(alone["a"], alone["b"]) << "the two plots can be told apart";
    int finished = 0, failed = 0;
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round + 1));
      write_text(file(output_a), "previous");
      write_text(file(output_b), "previous");
      const pid_t a = start({"plot", "--config", "a.cfg", "a.drawing"}, "a");
      const pid_t b = start({"plot", "--config", "b.cfg", "b.drawing"}, "b");
      const Process_Run runs[2] = {finish(a, "a"), finish(b, "b")};
      std::vector<std::string> allowed = {"previous"};  // what each output may hold now
      std::vector<std::string> allowed_b = {"previous"};
      for (int i = 0; i < 2; ++i) {
        const Process_Run& run = runs[i];
        if (run.exited_with(0)) {
          ++finished;
          (i == 0 || output_a == output_b ? allowed : allowed_b).push_back(alone[i == 0 ? "a" : "b"]);
        } else {
          ++failed;
          EXPECT_TRUE(run.exited_with(1)) << run.status;
          EXPECT_NE(run.err.find("plothost: "), std::string::npos) << "a message: " << run.err;
        }
      }
      const std::string now_a = text_of(file(output_a));
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), now_a), allowed.end())
          << "the output holds something else: " << now_a.size() << " bytes";
      if (output_a != output_b) {
        const std::string now_b = text_of(file(output_b));
        EXPECT_NE(std::find(allowed_b.begin(), allowed_b.end(), now_b), allowed_b.end())
            << "the second output holds something else: " << now_b.size() << " bytes";
      }
      EXPECT_TRUE(temporary_files_of(file(output_a)).empty())
          << "first plot: status " << runs[0].status << ", " << runs[0].err << "second plot: status " << runs[1].status
          << ", " << runs[1].err;
    }
    EXPECT_GT(finished, 0);
    RecordProperty("finished", finished);
    RecordProperty("failed", failed);
  }
};

TEST_F(TwoPlotsTest, IntoOneFolderWithCopiesOnThePrinterPort) {
  configure("a", "a.prn", "USB001:", 2);
  configure("b", "b.prn", "USB001:", 2);
  draw("a", 3, 3);
  draw("b", 3, 4);
  run_pairs("a.prn", "b.prn");
}

TEST_F(TwoPlotsTest, IntoOneOutputFile) {
  configure("a", "same.prn");
  configure("b", "same.prn");
  draw("a", 3, 5);
  draw("b", 3, 6);
  run_pairs("same.prn", "same.prn");
}

}  // namespace
}  // namespace plothost_test
