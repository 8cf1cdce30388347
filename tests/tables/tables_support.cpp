#include "tables_support.hpp"


#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/wait.h>

namespace quillo::tables::test_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillo-tables-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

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
  std::sort(names.begin(), names.end());
  return names;
}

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
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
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
    const double fraction = t == 5 ? nan : (t == 9 ? inf : 1 - std::exp(-0.3 * t));
    days.row({double(t), double(3 + t % 4), 0.4 - 0.01 * t, fraction});
  }
  // Left open: the next pass closes it.

  std::vector<Column> columns = {{"x", "m"}};
  std::vector<double> lateral;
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
  sink.finish();
}

}  // namespace quillo::tables::test_support
