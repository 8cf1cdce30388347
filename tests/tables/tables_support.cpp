/*
 * Gives tests file access, child processes, a PNG colour counter and a fixed run written into a
 * Sink. Programs start in two ways: through the shell with their output captured, or directly with
 * posix_spawn, where wait4 supplies the processor time. Most failures come back in the result, as
 * status -1, an empty string or an error text, while a program that cannot be spawned throws. The
 * command builders only return text, which the caller passes on to a shell.
 */
#include "tables_support.hpp"


#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <set>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <cerrno>

#if QUILLO_HAVE_ZLIB
#include <zlib.h>
#endif

namespace quillo::tables::test_support {

// Binary mode keeps every byte as stored. A file that cannot be opened gives the same empty string
// as an empty file.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::vector<std::string> file_names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // The directory iterator promises no order, so sorting is what makes the list comparable between
  // runs.
  std::sort(names.begin(), names.end());
  return names;
}

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". `what` must not be empty,
// because the search advances by its length.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const auto candidate = std::filesystem::path(dir) / name;
    // With the error code overload, a PATH entry that is missing or unreadable counts as no match
    // instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

CommandResult run_command(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> chunk{};
  std::size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.output.append(chunk.data(), n);
  const int status = ::pclose(pipe);
  // A shell ended by a signal gives -1, the same as a pipe that could not be opened.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

MeasuredRun run_measured(const std::vector<std::string>& args, const std::filesystem::path& input,
                         const std::filesystem::path& dir, const std::string& gnu_time) {
  const std::string err_path = (dir / "stderr.txt").string();
  const std::string rss_path = (dir / "peak-rss.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added. Changing directory last lets relative input and
  // stderr paths resolve from the caller's directory. GNU time opens rss_path after the change, so
  // `dir` must be absolute when it is used.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // The peak memory of a process started from this one would include this
  // one's (the child shares its memory until it starts the program), so GNU
  // time, a small process, starts it and measures it.
  std::vector<std::string> words;
  // GNU time's %M is the peak resident size in kilobytes, and -o sends it to a file of its own, so
  // it does not mix with the program's diagnostics.
  if (!gnu_time.empty()) words = {gnu_time, "-f", "%M", "-o", rss_path};
  words.push_back(QUILLO_EXE);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of `words`, so `words` must not change between here and the
  // spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The child gets an empty environment, so its behaviour cannot depend on variables set where the
  // tests run.
  char* envp[] = {nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
  // Released before the result is checked, so the throw below does not leak them.
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " QUILLO_EXE);
  int status = 0;
  struct rusage usage {};
  // A signal can interrupt the wait, which is then repeated. The usage covers the child and the
  // descendants it waited for, hence the program as well when GNU time started it.
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  MeasuredRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.cpu_seconds = double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec) +
                    (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e6;
  run.diagnostics = read_file(err_path);
  if (!gnu_time.empty()) run.peak_rss_kb = std::atol(read_file(rss_path).c_str());
  return run;
}

std::string chromium_command(const std::string& chromium, const std::filesystem::path& profile,
                             const std::string& what, const std::filesystem::path& page) {
  return "timeout 120 " + shell_quoted(chromium) +
         " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking"
         " --disable-component-update --disable-sync --hide-scrollbars --user-data-dir=" +
         shell_quoted(profile.string()) + " " + what + " " + shell_quoted("file://" + page.string());
}

namespace {

// Each byte passes through uint8_t because a signed char of 0xFF would otherwise widen to
// 0xFFFFFFFF. The caller makes sure that four bytes exist at `at`.
std::uint32_t big_endian(const std::string& data, std::size_t at) {
  return (std::uint32_t(std::uint8_t(data[at])) << 24) | (std::uint32_t(std::uint8_t(data[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(data[at + 2])) << 8) | std::uint32_t(std::uint8_t(data[at + 3]));
}

#if QUILLO_HAVE_ZLIB
// Returns the neighbour closest to a + b - c, ties going to a, then b. For a=10, b=20, c=12 the
// estimate is 18, the distances are 8, 2 and 6, and b is chosen.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}
#endif

}  // namespace

Image decode_png(const std::string& data) {
  Image image;
  // 33 bytes are the 8-byte signature plus a whole IHDR chunk: 4 for length, 4 for type, 13 of
  // data and 4 of CRC.
  if (data.size() < 33 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    image.error = "not a PNG";
    return image;
  }
  std::string compressed;
  int colour_type = -1;
  int depth = 0;
  for (std::size_t at = 8; at + 12 <= data.size();) {
    const std::uint32_t length = big_endian(data, at);
    const std::string type = data.substr(at + 4, 4);
    // The 12 bytes are length, type and CRC, the last of which is not checked. A chunk that runs
    // past the end stops the scan, and what was read before it is kept.
    if (at + 12 + length > data.size()) break;
    if (type == "IHDR") {
      image.width = big_endian(data, at + 8);
      image.height = big_endian(data, at + 12);
      depth = std::uint8_t(data[at + 16]);
      colour_type = std::uint8_t(data[at + 17]);
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so they are joined before
      // inflating.
      compressed += data.substr(at + 8, length);
    }
    at += 12 + length;
  }
#if QUILLO_HAVE_ZLIB
  if (depth != 8 || (colour_type != 2 && colour_type != 6)) {
    image.error = "not 8-bit RGB(A)";
    return image;
  }
  const std::size_t channels = colour_type == 6 ? 4 : 3;
  const std::size_t stride = image.width * channels;
  // Each line is preceded by its filter byte: 10 by 2 pixels of RGB have a stride of 30 and need
  // 62 bytes.
  std::vector<unsigned char> raw((stride + 1) * image.height);
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
      size != raw.size()) {
    image.error = "image data does not inflate to its size";
    return image;
  }
  // The line above the first one counts as zeros for the filters.
  std::vector<unsigned char> previous(stride, 0);
  std::vector<unsigned char> line(stride);
  std::set<std::uint32_t> colours;
  for (std::size_t y = 0; y < image.height; ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    const unsigned char* in = &raw[y * (stride + 1) + 1];
    for (std::size_t i = 0; i < stride; ++i) {
      // a is the byte one pixel to the left, already decoded in this pass, b the one above and c
      // the one above left.
      const int a = i >= channels ? line[i - channels] : 0;
      const int b = previous[i];
      const int c = i >= channels ? previous[i - channels] : 0;
      int predictor = 0;
      switch (filter) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: predictor = paeth(a, b, c); break;
        default: predictor = 0;
      }
      // The cast wraps modulo 256, as the filters require: 250 + 10 gives 4.
      line[i] = static_cast<unsigned char>(in[i] + predictor);
    }
    // Alpha is left out of the key, so pixels differing only in opacity count as one colour.
    for (std::size_t x = 0; x < image.width && colours.size() < 4096; ++x) {
      const unsigned char* p = &line[x * channels];
      colours.insert((std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]);
    }
    // The swap saves a copy. The old bytes now in `line` do no harm, as each is overwritten before
    // it is read.
    previous.swap(line);
  }
  image.colours = colours.size();
#else
  (void)depth;
  (void)colour_type;
  // Width and height are already set here, so the size is usable although an error is reported.
  image.error = "built without zlib: colours not counted";
#endif
  return image;
}

namespace {

// A retention curve and conductivity of the van Genuchten-Mualem form, only
// to give the charts data of realistic shape.
struct Curve {
  double theta;
  double k;
};
Curve soil(double suction) {
  const double n = 1.5;
  const double m = 1 - 1 / n;
  // At suction 0, se is 1, giving theta 0.43 and k 30. At suction 50, se is 2^(-1/3), giving theta
  // about 0.352 and k about 1.14.
  const double se = std::pow(1 + std::pow(0.02 * suction, n), -m);
  const double k = 30 * std::sqrt(se) * std::pow(1 - std::pow(1 - std::pow(se, 1 / m), m), 2);
  return {0.05 + 0.38 * se, k};
}

}  // namespace

void write_sample_run(Sink& sink) {
  static const TableSpec kFunctions{
      .what = "functions",
      .title = "Hydraulic functions of pressure head",
      .columns = {{"h", "cm"}, {"theta", "cm3/cm3"}, {"K", "cm/d"}},
      .charts = {LineChart{.what = "retention",
                           .title = "Retention curve",
                           .x = {.column = 0, .scale = Scale::log, .negated = true},
                           .series = {1},
                           .x_label = "suction -h (cm)"},
                 LineChart{.what = "conductivity",
                           .title = "Hydraulic conductivity",
                           .x = {.column = 0, .scale = Scale::log, .negated = true},
                           .series = {2},
                           .y_scale = Scale::log,
                           .x_label = "suction -h (cm)"}}};
  sink.begin_pass("Hydraulic functions of pressure head");
  sink.input("top", -1, "cm");
  sink.input("bottom", -15001, "cm");
  Table functions = sink.open(kFunctions);
  for (int j = 0; j <= 10; ++j) {
    // h runs from -1 to -15001, matching the two inputs above, and never reaches 0, which a log
    // axis could not place.
    const double h = -1 - j * 1500.0;
    const Curve c = soil(-h);
    functions.row({h, c.theta, c.k});
  }
  sink.end_pass();

  static const TableSpec kDays{
      .what = "days",
      .title = "Internal drainage over time",
      .columns = {{"t", "d"}, {"iterations", ""}, {"theta mean", "cm3/cm3"}, {"Q/Qinf", "-"}},
      .charts = {LineChart{.x = {.column = 0}, .series = {3}}}};
  sink.begin_pass("Internal drainage");
  sink.input("groundwater depth", 150, "cm");
  sink.input("maximum drainage time", 12, "d");
  sink.result("equilibrium storage", 41.25, "cm");
  sink.result("drainable porosity", 0.137, "cm3/cm3");
  Table days = sink.open(kDays);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int t = 1; t <= 12; ++t) {
    // The NaN on day 5 and the infinity on day 9 fall in column 3, the one the chart draws, so
    // both the table and the line meet them.
    const double fraction = t == 5 ? nan : (t == 9 ? inf : 1 - std::exp(-0.3 * t));
    days.row({double(t), double(3 + t % 4), 0.4 - 0.01 * t, fraction});
  }
  // Left open: the next pass closes it.

  std::vector<Column> columns = {{"x", "m"}};
  std::vector<double> lateral;
  // lateral[k] is the y of column k + 1, so both lists must grow together.
  for (int k = 0; k < 8; ++k) {
    columns.push_back({"c at y=" + std::to_string(k) + " m", "kg/m3"});
    lateral.push_back(k);
  }
  const TableSpec plume{.what = "plume",
                        .title = "Solute plume 40 days after injection",
                        .columns = columns,
                        .charts = {ColourMap{.y_values = lateral, .y = {"y", "m"}, .value = {"c", "kg/m3"}}}};
  sink.begin_pass("Solute plume");
  sink.input("time since injection", 40, "d");
  sink.result("piston flow distance", 12.5, "m");
  Table grid = sink.open(plume);
  const double xp = 12.5;
  for (int j = 1; j <= 30; ++j) {
    // x goes from 0 to 36.25 m in steps of 1.25 m. Row 11 lies at 12.5 m, where the column for y=0
    // peaks at 0.8.
    const double x = (j - 1) * (5 * xp) / 50;
    std::vector<double> row = {x};
    for (int k = 0; k < 8; ++k) {
      row.push_back(0.8 * std::exp(-(x - xp) * (x - xp) / (4 * 2 * xp) - k * k / (4 * 0.2 * xp)));
    }
    grid.row(row);
  }
  grid.close();
  sink.end_pass();

  sink.begin_pass("Steady-state drain spacing");
  sink.input("drain depth", 1.2, "m");
  sink.result("drain spacing", 24.615384615384617, "m");
  sink.end_pass();

  static const TableSpec kInfiltration{
      .what = "infiltration",
      .title = "Cumulative infiltration, ponded",
      .columns = {{"t", "min"}, {"I Haverkamp", "cm"}, {"I Philip", "cm"}},
      .charts = {LineChart{.x = {.column = 0}, .series = {1, 2}}}};
  sink.begin_pass("Ponded infiltration");
  Table infiltration = sink.open(kInfiltration);
  for (int j = 1; j <= 20; ++j) {
    const double t = 2.0 * j;
    infiltration.row({t, 0.9 * std::sqrt(t) + 0.01 * t, 0.9 * std::sqrt(t) + 0.012 * t});
  }
  // Called while the infiltration table and its pass are still open, unlike the passes above that
  // end with end_pass().
  sink.finish();
}

}  // namespace quillo::tables::test_support
