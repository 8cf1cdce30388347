// The command line: options and their errors, --help and --version, a report
// named on the command line, and the operating system's reason when the
// report cannot be opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "program/command_line.hpp"
#include "tests/support/transcript.hpp"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_quillo;
using testing::run_quillo_with;

// Command lines are tested at two levels. Tables of cases go straight to parse_command_line and
// check the action, the error text and the option values; the later tests start the built program
// and compare its status, console, error stream and report. Where the wording of a whole dialogue
// matters, a run with the report name typed in is the reference for the run with an option. The
// last test needs a user who is refused write access, so it forks a child that gives up root
// before it starts the program.
const std::string banner = "\n     QUILLO\n ================================================\n";
// The first thing on the console when the name is asked for; its length is what the --report test
// cuts off the reference.
const std::string name_prompt = "  Name of output file: \n";

// Lets a test write the arguments as a braced list. The views only borrow their characters, so the
// strings behind them must outlive the call.
CommandLine parse(std::vector<std::string_view> args) { return parse_command_line(args); }

TEST(CommandLineParse, OptionsAndTheirValues) {
  // 241 characters with blanks in the last part, to show that a path is neither cut short nor
  // split.
  const std::string long_path = "runs/" + std::string(200, 'r') + "/report of the first field trial.txt";
  struct Case {
    // An empty optional means that the option was not given.
    std::vector<std::string_view> args;
    CommandAction action;
    std::optional<std::string> report;
    std::optional<std::string> tables;
  };
  const std::vector<Case> cases = {
      {{}, CommandAction::run, {}, {}},
      {{"--report", "r.txt"}, CommandAction::run, "r.txt", {}},
      {{"--report=r.txt"}, CommandAction::run, "r.txt", {}},
      {{"--report", long_path}, CommandAction::run, long_path, {}},
      {{"--report", "name with trailing blanks  "}, CommandAction::run, "name with trailing blanks  ", {}},
      // The value is the next argument, whatever it looks like.
      {{"--report", "--tables"}, CommandAction::run, "--tables", {}},
      {{"--tables", "out"}, CommandAction::run, {}, "out"},
      {{"--tables=out", "--report", "r"}, CommandAction::run, "r", "out"},
      {{"--help"}, CommandAction::help, {}, {}},
      {{"-h"}, CommandAction::help, {}, {}},
      {{"--version"}, CommandAction::version, {}, {}},
      {{"--report", "r", "--version"}, CommandAction::version, {}, {}},
      // --help takes effect where it stands, before a later error.
      {{"--help", "--bogus"}, CommandAction::help, {}, {}},
  };
  for (const Case& c : cases) {
    const CommandLine line = parse(c.args);
    // front() on an empty list is undefined, and the first case has no arguments.
    const std::string shown = c.args.empty() ? "(none)" : std::string(c.args.front());
    EXPECT_EQ(line.action, c.action) << shown << ": " << line.error;
    // For help and version the options are not compared, even when --report came before.
    if (c.action != CommandAction::run) continue;
    EXPECT_EQ(line.options.report_path, c.report) << shown;
    EXPECT_EQ(line.options.tables_dir, c.tables) << shown;
  }
}

TEST(CommandLineParse, ErrorsNameWhatIsWrong) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  // An empty value counts as a missing one in both spellings. A repeated option is an error even
  // when the value is the same, and a longer name such as --reporter does not pass for --report.
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--reporter=r"}, "unknown option '--reporter=r'"},
      {{"answers.txt"}, "unexpected argument 'answers.txt'"},
      {{"--report"}, "option --report needs a file name"},
      {{"--report="}, "option --report needs a file name"},
      {{"--report", ""}, "option --report needs a file name"},
      {{"--tables"}, "option --tables needs a directory"},
      {{"--report", "a", "--report=b"}, "option --report given twice"},
      {{"--tables", "a", "--tables", "a"}, "option --tables given twice"},
      {{"--version", "x"}, ""},  // not an error: --version comes first
  };
  for (const Case& c : cases) {
    const CommandLine line = parse(c.args);
    // An empty error marks a line that must be accepted: parsing ends at --version and does not
    // get to the x.
    if (c.error.empty()) {
      EXPECT_NE(line.action, CommandAction::usage_error) << c.args.front();
      continue;
    }
    EXPECT_EQ(line.action, CommandAction::usage_error) << c.args.front();
    EXPECT_EQ(line.error, c.error) << c.args.front();
  }
}

TEST(CommandLineParse, Subcommands) {
  struct Case {
    std::vector<std::string_view> args;
    CommandAction action;
    std::string error;  // for usage_error
  };
  // The numbers lie just outside the ranges, 0 and 1025 for --jobs, 65536 and -1 for --port. "2x"
  // and "80x" show that the whole text must be a number, not just its beginning.
  const std::vector<Case> cases = {
      {{"describe"}, CommandAction::describe, ""},
      {{"describe", "soil", "--json"}, CommandAction::describe, ""},
      {{"describe", "--help"}, CommandAction::help, ""},
      {{"describe", "a", "b"}, CommandAction::usage_error, "describe takes one name, not 'a' and 'b'"},
      {{"describe", "--jsn"}, CommandAction::usage_error, "unknown option of describe '--jsn'"},
      {{"run", "a.toml"}, CommandAction::batch, ""},
      {{"run"}, CommandAction::usage_error, "run needs at least one scenario file"},
      {{"run", "--out", "d"}, CommandAction::usage_error, "run needs at least one scenario file"},
      {{"run", "a", "--out"}, CommandAction::usage_error, "option --out needs a directory"},
      {{"run", "a", "--out", "d", "--out=e"}, CommandAction::usage_error, "option --out given twice"},
      {{"run", "a", "--jobs", "0"}, CommandAction::usage_error, "option --jobs needs a number of threads from 1 to 1024"},
      {{"run", "a", "--jobs=1025"}, CommandAction::usage_error, "option --jobs needs a number of threads from 1 to 1024"},
      {{"run", "a", "--jobs", "2x"}, CommandAction::usage_error, "option --jobs needs a number of threads from 1 to 1024"},
      {{"run", "a", "--jobs", "-1"}, CommandAction::usage_error, "option --jobs needs a number of threads from 1 to 1024"},
      {{"run", "a", "--jobs", "2", "--jobs", "2"}, CommandAction::usage_error, "option --jobs given twice"},
      {{"run", "a", "--chart"}, CommandAction::usage_error, "unknown option of run '--chart'"},
      {{"run", "a", "-h"}, CommandAction::help, ""},
      {{"serve"}, CommandAction::serve, ""},
      {{"serve", "--port", "65536"}, CommandAction::usage_error,
       "option --port needs a port number from 0 to 65535 (0: any free port)"},
      {{"serve", "--port=-1"}, CommandAction::usage_error,
       "option --port needs a port number from 0 to 65535 (0: any free port)"},
      {{"serve", "--port", "80x"}, CommandAction::usage_error,
       "option --port needs a port number from 0 to 65535 (0: any free port)"},
      {{"serve", "--port", "0", "--port", "1"}, CommandAction::usage_error, "option --port given twice"},
      {{"serve", "--host"}, CommandAction::usage_error, "option --host needs an address"},
      {{"serve", "--host=a", "--host", "b"}, CommandAction::usage_error, "option --host given twice"},
      {{"serve", "here"}, CommandAction::usage_error, "serve takes no argument 'here'"},
      {{"serve", "--hots", "a"}, CommandAction::usage_error, "unknown option of serve '--hots'"},
      // Only a first argument starts a subcommand.
      {{"--report", "r", "run"}, CommandAction::usage_error, "unexpected argument 'run'"},
  };
  for (const Case& c : cases) {
    const CommandLine line = parse(c.args);
    std::string shown;
    // The whole line labels a failure, since many cases share their first word.
    for (const std::string_view a : c.args) shown += std::string(a) + " ";
    EXPECT_EQ(line.action, c.action) << shown << ": " << line.error;
    // The error must also be empty for every accepted line.
    EXPECT_EQ(line.error, c.error) << shown;
  }
  // Options may stand between the files, which keep their order. After "--" everything is a file,
  // so --odd is one in spite of its dashes.
  const CommandLine run = parse({"run", "a.toml", "--jobs=3", "b.csv", "--charts", "--out", "d", "--", "--odd"});
  EXPECT_EQ(run.batch.files, (std::vector<std::string>{"a.toml", "b.csv", "--odd"}));
  EXPECT_EQ(run.batch.jobs, 3u);
  EXPECT_TRUE(run.batch.charts);
  EXPECT_EQ(run.batch.out_dir, "d");
  const CommandLine plain = parse({"run", "a.toml"});
  EXPECT_EQ(plain.batch.out_dir, "quillo-out");
  // Typing --jobs 0 is refused above, so in the options 0 can stand for a count that was not
  // given.
  EXPECT_EQ(plain.batch.jobs, 0u);  // the machine's cores
  EXPECT_FALSE(plain.batch.charts);
  // Only the first "=" divides name and value, so the colons of the IPv6 loopback address stay
  // whole. Port 0 is the lowest one accepted.
  const CommandLine serve = parse({"serve", "--host=::1", "--port", "0"});
  EXPECT_EQ(serve.serve.host, "::1");
  EXPECT_EQ(serve.serve.port, 0);
  const CommandLine served = parse({"serve"});
  EXPECT_EQ(served.serve.host, "127.0.0.1");  // the loopback unless told otherwise
  EXPECT_EQ(served.serve.port, 8080);
  // The option may come before the name as well as after it.
  const CommandLine describe = parse({"describe", "--json", "soil"});
  EXPECT_EQ(describe.describe.name, "soil");
  EXPECT_TRUE(describe.describe.json);
}

TEST(CommandLineProgram, HelpAndVersionEndWithStatusZero) {
  const auto version = run_quillo_with({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  // The pieces are joined by the compiler, so the macro has to be a string literal.
  EXPECT_EQ(version.console, "quillo " QUILLO_PROJECT_VERSION "\n");
  EXPECT_EQ(version.diagnostics, "");
  EXPECT_FALSE(version.report_exists);

  // The input holds a menu answer, so a dialogue started by mistake would have something to read
  // and would show in the checks below.
  const auto help = run_quillo_with({"--help"}, "6\n");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.diagnostics, "");
  EXPECT_TRUE(help.console.starts_with("Usage: quillo [--report FILE] [--tables DIR]\n")) << help.console;
  for (const char* part : {"--report FILE", "--tables DIR", "--help", "--version", "Exit status:", "  0  ",
                           "  2  ", "man quillo", "share/man/man1/quillo.1", "quillo describe [NAME] [--json]",
                           "quillo run FILE... [--out DIR] [--jobs N] [--charts]", "at most 100 runs"}) {
    EXPECT_NE(help.console.find(part), std::string::npos) << part;
  }
  // No dialogue: no name prompt, no menu, no report.
  EXPECT_EQ(help.console.find("Name of output file"), std::string::npos);
  EXPECT_EQ(help.console.find("Solute transport   "), std::string::npos);
  EXPECT_FALSE(help.report_exists);
}

TEST(CommandLineProgram, UsageErrorsGoToTheErrorStreamWithStatusTwo) {
  // The first list spells out its type because the loop has to deduce one; the bare braces after
  // it give nothing to deduce from and are converted to that type.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"--report"}, {"--tables"}, {"answers.txt"}}) {
    // The input would do for a dialogue with a report, so the missing report shows that the error
    // came before any answer was used.
    const auto run = run_quillo_with(args, "report.txt\n6\n");
    EXPECT_EQ(run.status, 2) << args.front();
    EXPECT_EQ(run.console, "") << args.front();
    EXPECT_TRUE(run.diagnostics.starts_with("quillo: ")) << run.diagnostics;
    EXPECT_NE(run.diagnostics.find("Usage: quillo [--report FILE] [--tables DIR]\n"), std::string::npos)
        << run.diagnostics;
    EXPECT_FALSE(run.report_exists) << args.front();
  }
}

// --report FILE: no name prompt and no name read; the answers begin at the
// main menu; the name is taken whole, however long, and nothing else changes.
TEST(CommandLineProgram, ReportOptionNamesTheReportInFullAndReadsNoName) {
  const std::string answers = "1\n2\n11\n0\n2\n1\n-100\n1\n6\n";
  // The reference run, with the name typed as the first answer.
  const auto piped = run_quillo("report.txt\n" + answers);
  ASSERT_EQ(piped.status, 0) << piped.diagnostics;
  // This has to hold before the prompt's length is cut off the console text below.
  ASSERT_TRUE(piped.console.starts_with(name_prompt));

  // 191 characters, within the 255 bytes that common file systems allow for one name.
  const std::string long_name = "the report of the first field trial, " + std::string(150, 'x') + ".txt";
  // The process number keeps test programs running at the same time out of each other's directory.
  const fs::path scratch = fs::temp_directory_path() / ("quillo-report-" + std::to_string(getpid()));
  // The directory must exist beforehand: the program does not make one for a report, as the nodir
  // case further down shows.
  fs::create_directories(scratch / "runs");
  // Once as a bare name, once with its full path.
  for (const std::string& path : {long_name, (scratch / "runs" / long_name).string()}) {
    const auto run = run_quillo_with({"--report", path}, answers, path);
    EXPECT_EQ(run.status, 0) << run.diagnostics;
    EXPECT_EQ(run.diagnostics, "");
    // The console must match the reference from the end of the name prompt on, byte for byte.
    EXPECT_EQ(run.console, piped.console.substr(name_prompt.size()));
    EXPECT_TRUE(run.report_exists);
    EXPECT_EQ(run.report, piped.report);
  }
  fs::remove_all(scratch);

  // An answer meant as a name is a menu answer now: "report.txt" is not an integer.
  const auto misread = run_quillo_with({"--report", "r.txt"}, "report.txt\n6\n", "r.txt");
  EXPECT_EQ(misread.status, 2);
  // The banner is there although the first answer failed, so the report is opened and begun before
  // the menu reads anything.
  EXPECT_EQ(misread.report, banner);
}

// --tables DIR is accepted; a run with it prints and reports what a run
// without it does.
TEST(CommandLineProgram, TablesOptionLeavesTheRunAsItIs) {
  const std::string answers = "report.txt\n1\n2\n11\n0\n2\n1\n101\n-10 -1010\n1\n6\n";
  const auto plain = run_quillo(answers);
  const auto with_tables = run_quillo_with({"--tables", "tables"}, answers);
  // The two runs are compared with each other and not with fixed text, so a change in the dialogue
  // itself does not break this test.
  EXPECT_EQ(with_tables.status, plain.status);
  EXPECT_EQ(with_tables.console, plain.console);
  EXPECT_EQ(with_tables.report, plain.report);
  EXPECT_EQ(with_tables.diagnostics, plain.diagnostics);
}

// The program run as a user without write permission anywhere it is sent,
// even when the test runs as root (root may write into any directory). The
// program runs from a copy in dir: the build tree may sit below a directory
// that such a user cannot enter (a checkout under a private mktemp -d).
struct UnprivilegedRun {
  // Stays at -1 when the child does not end by itself, for instance when a signal kills it.
  int status = -1;
  std::string diagnostics;
};

// Copies the program into dir, then forks a child that connects its streams to files, enters dir,
// gives up root and becomes the program. Relative paths in args and input therefore count from
// dir. The parent waits and returns the exit status with the text of the error stream.
UnprivilegedRun run_unprivileged(const fs::path& dir, const std::vector<std::string>& args,
                                 const std::string& input) {
  const fs::path in = dir / "stdin.txt", err = dir / "stderr.txt", exe = dir / "quillo";
  { std::ofstream(in) << input; }
  // The copy is made anew for every call, and several calls share one directory, so an existing
  // copy must be replaced.
  fs::copy_file(QUILLO_EXE, exe, fs::copy_options::overwrite_existing);
  // The user the child turns into is neither owner nor in the group, so the rights for others are
  // the ones that let it start the copy.
  fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in_fd = open(in.c_str(), O_RDONLY);
    const int null_fd = open("/dev/null", O_WRONLY);
    // Opened while the child still has the rights of the test. Open descriptors outlast the change
    // of user, so the program can write here whatever its own rights. O_TRUNC drops the text of
    // the call before.
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in_fd < 0 || null_fd < 0 || err_fd < 0 || dup2(in_fd, 0) < 0 || dup2(null_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0 || chdir(dir.c_str()) != 0) {
      // _exit leaves without the exit handlers and buffered output that the child inherited from
      // the test program. The statuses 120, 121 and 122 tell the failed step and cannot be taken
      // for the 2 the test expects.
      _exit(120);
    }
    // The group goes first: once the user is no longer root, setgid would be refused. A test not
    // run as root skips this and keeps its own user.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(121);
    // execve takes pointers to non-const characters but does not change them, so the casts are
    // harmless. The strings live in exe and args, and the list must end with a null pointer.
    std::vector<char*> argv = {const_cast<char*>(exe.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // An empty environment passes on no language settings, so the system's messages do not depend
    // on those of the user running the test.
    char* envp[] = {nullptr};
    execve(exe.c_str(), argv.data(), envp);
    // Reached only if execve fails, since on success it does not return.
    _exit(122);
  }
  int status = 0;
  // Once the child has ended, its error file is complete and can be read.
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(err.string())};
}

TEST(ReportOpening, DiagnosticNamesTheOperatingSystemsReason) {
  // Relative paths in the cases are meant from this directory, which the child enters before the
  // program starts.
  const fs::path scratch = fs::temp_directory_path() / ("quillo-open-" + std::to_string(getpid()));
  fs::create_directories(scratch / "ro");
  fs::create_directories(scratch / "adir");
  // Everyone may enter the scratch directory and read the answers; nobody may write into ro.
  fs::permissions(scratch, fs::perms::all);
  // The owner has no write right either, so the refusal also comes when the test runs as an
  // ordinary user who owns the directory.
  fs::permissions(scratch / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  struct Case {
    std::string path;
    std::string reason;
  };
  // Three different reasons from the system: a missing parent directory, a directory where a file
  // is wanted, and no right to create a file.
  const std::vector<Case> cases = {
      {"nodir/r.txt", "No such file or directory"},
      {"adir", "Is a directory"},
      {"ro/r.txt", "Permission denied"},
  };
  for (const Case& c : cases) {
    const std::string expected = "quillo: report: cannot open '" + c.path + "': " + c.reason + "\n";
    // The name is typed as the first answer here and given by --report below; both ways must end
    // in the same message.
    const auto typed = run_unprivileged(scratch, {}, c.path + "\n6\n");
    EXPECT_EQ(typed.status, 2) << c.path;
    EXPECT_EQ(typed.diagnostics, expected);
    // With the option no name is read, so the input begins with the menu answer.
    const auto named = run_unprivileged(scratch, {"--report", c.path}, "6\n");
    EXPECT_EQ(named.status, 2) << c.path;
    EXPECT_EQ(named.diagnostics, expected);
  }
  EXPECT_FALSE(fs::exists(scratch / "ro" / "r.txt"));
  // ro can be removed in spite of its missing write right because it is empty: only the right to
  // change scratch is needed.
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace quillo
