// quillo fit on the command line: its statuses and messages for bad input,
// --fix, the JSON, the files of --out, and the fitted soil going through a
// scenario into the hydraulic-functions calculator unchanged.
#include "program/fit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/scenario.hpp"
#include "core/recording.hpp"
#include "fitting/report.hpp"
#include "tables/number_text.hpp"
#include "tests/support/transcript.hpp"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_quillo_with;

// Ends in a slash, so a file name can be appended directly.
const std::string kData = QUILLO_SOURCE_DIR "/tests/fitting/data/";

// A fresh directory for the files of one test.
fs::path scratch() {
  // mkdtemp overwrites the six X's in place with a unique ending, so the pattern must be a
  // writable string, and the path returned is the changed one. The caller removes the directory.
  std::string pattern = (fs::temp_directory_path() / "quillo-fit-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The stream is a temporary that is closed at the end of its statement, so the file is complete
// before its path is handed on. Binary mode keeps the line ends as given.
std::string write(const fs::path& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name, std::ios::binary) << text;
  return (dir / name).string();
}

// The cases cover the reading of the file, the count of data against parameters, the options and
// the output directory; each must end with status 2.
TEST(FitCommand, BadInputEndsWithAMessageAndStatusTwo) {
  const fs::path dir = scratch();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Well-formed but too short: three values cannot determine the four free parameters of the vg
  // model. The cases about options reuse it.
  const std::string few = write(dir, "few.csv", "h (cm),theta\n10,0.4\n100,0.3\n1000,0.2\n");
  const std::vector<Case> cases = {
      {{"fit", (dir / "missing.csv").string()}, "quillo fit: cannot read " + (dir / "missing.csv").string() + ": No such file"},
      {{"fit", write(dir, "nohead.csv", "theta,K\n0.3,1\n")}, "nohead.csv:1:1: the header names no suction column"},
      {{"fit", write(dir, "notheta.csv", "h (cm),K (cm/d)\n1,1\n")}, "notheta.csv:1:1: the header names no water-content column"},
      {{"fit", write(dir, "cell.csv", "h (cm),theta\n1,0.4\n10,O.3\n")}, "cell.csv:3:4: 'O.3' is not a number (water content)"},
      {{"fit", write(dir, "wet.csv", "h (cm),theta\n1,0.4\n10,1.02\n")}, "wet.csv:3:4: water content 1.02 is outside 0 to 1"},
      {{"fit", few}, "few.csv: 3 measured values for 4 free parameters"},
      {{"fit", few, "--model", "durner", "--fix", "thr=0"}, "3 measured values for 6 free parameters"},
      {{"fit", few, "--fix", "w1=0.5"}, "--fix w1: not a parameter of the vg model"},
      {{"fit", few, "--fix", "n=1"}, "--fix n=1: n must be above 1"},
      {{"fit", few, "--fix", "beta=1"}, "quillo: option --fix takes NAME=VALUE"},
      {{"fit", few, "--fix", "thr=low"}, "quillo: option --fix thr: 'low' is not a number"},
      {{"fit", few, "--model", "brooks"}, "quillo: option --model takes vg or durner, not 'brooks'"},
      {{"fit", few, "--weights", "-1"}, "quillo: option --weights takes balanced, unit or a weight above 0"},
      {{"fit", few, "--fast"}, "quillo: unknown option of fit '--fast'"},
      {{"fit"}, "quillo: fit needs a file of measurements"},
      {{"fit", few, few}, "quillo: fit takes one file"},
      {{"fit", kData + "silt_hpa.csv", "--out", write(dir, "plain-file", "")}, "quillo fit: cannot create"},
  };
  for (const Case& c : cases) {
    // Names the case in a failure by its last argument, since the cases share one loop.
    SCOPED_TRACE(c.args.back());
    const testing::RunResult run = run_quillo_with(c.args, "");
    EXPECT_EQ(run.status, 2);
    // Only part of the diagnostics is matched, because the paths in them contain the random name
    // of the scratch directory.
    EXPECT_NE(run.diagnostics.find(c.message), std::string::npos) << run.diagnostics;
  }
  fs::remove_all(dir);
}

// A fixed parameter keeps its given value, has null for its error and interval, and is not counted
// in k.
TEST(FitCommand, JsonCarriesTheResultAndFixedParametersStay) {
  const testing::RunResult run = run_quillo_with({"fit", kData + "silt_hpa.csv", "--fix", "thr=0", "--json"}, "");
  EXPECT_EQ(run.status, 0) << run.diagnostics;
  // The fragments stop where digits may vary: 0.40 and 0.99 match whatever digits follow. The
  // comma after 16 and after 3 pins those two counts exactly.
  for (const std::string part : {"\"model\": \"vg\"", "\"converged\": true",
                                 "\"thr\": {\"value\": 0, \"stderr\": null, \"ci95\": null, \"fixed\": true",
                                 "\"ths\": {\"value\": 0.40", "\"ssq\": ", "\"rmse\": ", "\"r2\": 0.99", "\"aic\": -", "\"n\": 16,",
                                 "\"k\": 3,", "suction in hPa converted to cm"}) {
    EXPECT_NE(run.console.find(part), std::string::npos) << part << "\n" << run.console;
  }
  // The text report states the model, the formulas and the parameters.
  const testing::RunResult text = run_quillo_with({"fit", kData + "clay_loam_pf.csv"}, "");
  EXPECT_EQ(text.status, 0);
  // This file gives suction as pF, the base-10 logarithm of the suction in cm, and water content
  // in percent, so the report must mention both conversions.
  for (const std::string part : {"Model: van Genuchten/Mualem (m = 1 - 1/n)", "suction given as pF", "water content in % converted",
                                 "AIC = n ln(SSQ/n) + 2k:", "Correlations:", "Residuals (observed - fitted):"}) {
    EXPECT_NE(text.console.find(part), std::string::npos) << part;
  }
}

// Status 1 sets this ending apart from bad input, which gives 2: the warning goes to the error
// stream, while the report with the best parameters so far still goes to the output.
TEST(FitCommand, AFitThatDoesNotConvergeShowsItsBestPointWithStatusOne) {
  FitCommand command;
  command.file = kData + "loamy_sand_k.csv";
  // Two evaluations from a single start are too few to converge, which forces this ending whatever
  // the data allow. The input stream stays empty because the command names a file.
  command.options.max_evaluations = 2;
  command.options.starts = 1;
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(run_fit(command, in, out, err), 1);
  EXPECT_NE(err.str().find("the fit did not converge (the step limit was reached"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("NOT converged"), std::string::npos);
  EXPECT_NE(out.str().find("alpha (1/cm)"), std::string::npos);
}

TEST(FitCommand, StandardInputAndTheSameDataInOtherUnitsGiveTheSameFit) {
  // The loamy sand's heads from cm to hPa (x 0.980665) and m: the same fit.
  const std::string cm = read_file(kData + "loamy_sand_k.csv");
  FitCommand command;
  // The name '-' makes run_fit read from the stream it is given, so both runs differ only in the
  // text of that stream.
  command.file = "-";
  command.json = true;
  std::istringstream in(cm);
  std::ostringstream out, err;
  ASSERT_EQ(run_fit(command, in, out, err), 0) << err.str();
  // The header carries the units, so the reader must convert back by itself. Heads and
  // conductivities are both divided by 100: a row of 100 cm and 250 cm/d becomes 1 m and 2.5 m/d,
  // while the water content is copied as text.
  std::string metres = "h (m),theta,K (m/d)\n";
  std::istringstream rows(cm);
  std::string line;
  // Drops the header in cm, which the new header replaces.
  std::getline(rows, line);
  while (std::getline(rows, line)) {
    std::istringstream cells(line);
    std::string h, theta, k;
    std::getline(cells, h, ',');
    std::getline(cells, theta, ',');
    std::getline(cells, k, ',');
    metres += tables::shortest(std::stod(h) / 100) + "," + theta + "," + tables::shortest(std::stod(k) / 100) + "\n";
  }
  std::istringstream in_m(metres);
  std::ostringstream out_m;
  ASSERT_EQ(run_fit(command, in_m, out_m, err), 0) << err.str();
  // The search includes the opening of the parameter's object, so 'n' finds the shape parameter
  // and not the count of values, which is a bare number under the same key. stod then stops at the
  // comma after the value. The name must be present in the JSON.
  const auto value_of = [](const std::string& json, const std::string& name) {
    const std::size_t at = json.find("\"" + name + "\": {\"value\": ");
    return std::stod(json.substr(json.find(": ", json.find("value", at)) + 2));
  };
  for (const std::string name : {"thr", "ths", "alpha", "n", "ks", "expo"}) {
    // The tolerance is relative, 4e-6 for a value of 0.4, because converting the units can change
    // the last bits of the data and so the path of the fit.
    EXPECT_NEAR(value_of(out_m.str(), name), value_of(out.str(), name), 1e-5 * std::fabs(value_of(out.str(), name))) << name;
  }
}

// Follows the fitted soil through every step as text: the fit writes curve.csv and soil.toml, a
// scenario takes the heads of the one and the soil of the other, and the calculator must return
// the curve's own numbers.
TEST(FitCommand, TheSoilOfOutGivesTheFittedCurveInTheCalculator) {
  for (const std::string model : {"vg", "durner"}) {
    SCOPED_TRACE(model);
    const fs::path dir = scratch();
    const std::string data = kData + (model == "vg" ? "loamy_sand_k.csv" : "bimodal_k.csv");
    const testing::RunResult run = run_quillo_with({"fit", data, "--model", model, "--out", (dir / "out").string()}, "");
    ASSERT_EQ(run.status, 0) << run.diagnostics;
    for (const char* name : {"report.txt", "fit.json", "parameters.csv", "correlation.csv", "residuals.csv", "curve.csv",
                             "retention.svg", "conductivity.svg", "soil.toml"}) {
      EXPECT_TRUE(fs::exists(dir / "out" / name)) << name;
    }
    // The report file holds the same bytes as the console showed.
    EXPECT_EQ(read_file((dir / "out" / "report.txt").string()), run.console);
    EXPECT_NE(read_file((dir / "out" / "retention.svg").string()).find("<svg"), std::string::npos);

    // The curve's suctions as pressure heads, into a scenario with the soil pasted in.
    std::vector<double> heads;
    std::vector<double> thetas;
    std::vector<double> ks;
    {
      std::istringstream curve(read_file((dir / "out" / "curve.csv").string()));
      std::string line;
      std::getline(curve, line);
      // Checked because the slicing below relies on this order of columns.
      EXPECT_EQ(line, "h (cm),theta (cm3/cm3),K (cm/d)");
      while (std::getline(curve, line)) {
        const std::size_t a = line.find(',');
        const std::size_t b = line.find(',', a + 1);
        // The curve gives suctions, which are positive; the calculator takes pressure heads, so
        // 100 cm of suction becomes -100.
        heads.push_back(-std::stod(line.substr(0, a)));
        thetas.push_back(std::stod(line.substr(a + 1, b - a - 1)));
        ks.push_back(std::stod(line.substr(b + 1)));
      }
    }
    // Guards the comparison at the end, which would pass without checking anything if the curve
    // had no rows.
    ASSERT_GT(heads.size(), 60u);
    std::string scenario = "calculator = \"hydraulic-functions-of-pressure-head\"\nhead_table = 0\nheads = [";
    // The heads must survive the way through text unchanged, since they are compared for equality
    // afterwards.
    for (std::size_t i = 0; i < heads.size(); ++i) scenario += (i ? ", " : "") + tables::shortest(heads[i]);
    // The soil comes last because in TOML a key written after a table header belongs to that
    // table; the scenario's own keys have to stand before any such header.
    scenario += "]\n" + read_file((dir / "out" / "soil.toml").string());
    std::vector<catalog::Problem> problems;
    // Faults in the scenario are collected in problems, so the list must be empty before the
    // scenarios are used.
    const std::vector<catalog::Scenario> scenarios = catalog::read_scenarios(write(dir, "scenario.toml", scenario), problems);
    ASSERT_TRUE(problems.empty()) << problems.front().message;
    ASSERT_EQ(scenarios.size(), 1u);
    core::Recording rec;
    scenarios[0].calculator->run(scenarios[0].inputs(0), rec);
    // A run that stopped early would leave a partial table, so the ending is checked before the
    // rows, and the message of the run is shown if it differs.
    ASSERT_EQ(rec.ending, core::Ending::completed) << rec.message;
    const auto& points = rec.tables.at(0).rows;
    ASSERT_EQ(points.size(), heads.size());
    for (std::size_t i = 0; i < heads.size(); ++i) {
      // Exact equality, not a tolerance: columns 0, 1 and 5 of the calculator's table hold the
      // head, the water content and the conductivity. A digit lost in writing either file, or a
      // formula evaluated differently in the fit and the calculator, would show here.
      EXPECT_EQ(points[i][0], heads[i]);
      EXPECT_EQ(points[i][1], thetas[i]) << heads[i];  // the very double of the fit's curve
      EXPECT_EQ(points[i][5], ks[i]) << heads[i];
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace quillo
