// Furrow irrigation from named inputs: the pressure head, the warnings and
// the refusals as the dialogue shows them for the same soil and answers. A
// head above zero is no result: the pass is refused as the deficit is.
#include "drainage/furrow_infiltration.hpp"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/recording.hpp"
#include "tests/support/transcript.hpp"

namespace quillo {
namespace {

// Typed soils: one with K(60 cm) / Ks = exp(-1.2), so that alpha* = 0.02
// 1/cm, Ks = 50 cm/d; and a silty clay of Ks = 0.48 cm/d.
struct TypedSoil {
  // The soils below are initialised by position, so the order of these members matters.
  double thr, ths, alpha, n, expo, ks;
};
constexpr TypedSoil kGardnerSoil{0.05, 0.40, 0.00808586770350226, 2, 0.5, 50};
constexpr TypedSoil kSiltyClay{0.070, 0.36, 0.005, 1.09, 0.5, 0.48};

// One row feeds both the core, through named(), and the dialogue, through answers(). A texture
// class other than 0 makes both ignore the typed soil, which such rows leave as {}.
struct Furrow {
  const char* what;
  int texture_class;  // 0: the soil below
  TypedSoil typed;
  double spacing, source, et, root_depth;
  core::Ending ending;
  // Empty when the pass completes.
  const char* message;
  std::vector<std::string> notices;
};

core::NamedInputs named(const Furrow& f) {
  core::NamedInputs in;
  // A soil is given either by its class or by its six parameters, never by both.
  if (f.texture_class != 0) {
    in.set("soil.texture_class", f.texture_class);
  } else {
    in.set("soil.thr", f.typed.thr);
    in.set("soil.ths", f.typed.ths);
    in.set("soil.alpha", f.typed.alpha);
    in.set("soil.n", f.typed.n);
    in.set("soil.expo", f.typed.expo);
    in.set("soil.ks", f.typed.ks);
  }
  in.set("spacing", f.spacing);
  in.set("source", f.source);
  in.set("et", f.et);
  in.set("root_depth", f.root_depth);
  return in;
}

std::string answers(const Furrow& f) {
  std::ostringstream out;
  // The default six digits would turn the alpha 0.00808586770350226 into 0.00808587, and the
  // dialogue would then calculate for another soil than the core.
  out.precision(17);
  out << "report.txt\n";
  if (f.texture_class != 0) {
    out << "1\n2\n" << f.texture_class << "\n0\n";
  } else {
    const TypedSoil& t = f.typed;
    out << "1\n1\n0\n0\n0\n" << t.thr << " " << t.ths << "\n" << t.alpha << " " << t.n << "\n" << t.expo << "\n"
        << t.ks << "\n1\n0\n";
  }
  // The furrow answers follow the soil in the order of the inputs in named(): spacing, source,
  // evapotranspiration, root depth.
  out << "4\n3\n" << f.spacing << "\n" << f.source << "\n" << f.et << "\n" << f.root_depth << "\n-1\n6\n";
  return out.str();
}

// Each row runs through both the dialogue and the core. Ending, message and notices are checked
// against the row, the head against the dialogue's console.
TEST(FurrowCore, HeadWarningsAndRefusalsAreTheDialogues) {
  const Furrow cases[] = {
      {"the worked case", 0, kGardnerSoil, 100, 10, 0.5, 50, core::Ending::completed, "", {}},
      {"evapotranspiration beyond the irrigation", 0, kGardnerSoil, 100, 10, 1, 50, core::Ending::refused,
       "Irrigation does not meet evapotranspiration demand", {}},
      {"a silt", 18, {}, 100, 10, 0.3, 40, core::Ending::completed, "", {}},
      {"both warnings", 18, {}, 200, 40, -0.1, 30, core::Ending::completed, "",
       {"method not valid for alpha*L>10", "evapotranspiration cannot be <0 !"}},
      {"a large source on a silty clay", 0, kSiltyClay, 75, 70, 0.5, 40, core::Ending::refused,
       "Midpoint saturated: the source exceeds what the soil can take in", {}},
      {"furrows at no distance", 18, {}, 0, 10, 0.3, 40, core::Ending::refused,
       "Midpoint saturated: the source exceeds what the soil can take in", {}},
  };
  for (const Furrow& f : cases) {
    SCOPED_TRACE(f.what);
    const testing::RunResult dialogue = testing::run_quillo(answers(f));
    ASSERT_EQ(dialogue.status, 0) << dialogue.console;
    core::Recording run;
    furrow_irrigation::run(named(f), run);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.ending, f.ending);
    EXPECT_EQ(run.message, f.message);
    EXPECT_EQ(run.notices, f.notices);
    // Texts on the console stand behind two blanks, one that begins the line and one of their own,
    // hence the prefix.
    for (const std::string& notice : run.notices) EXPECT_NE(dialogue.console.find("  " + notice), std::string::npos);
    const std::string label = "pressure head at midpoint between furrows: ";
    const std::size_t at = dialogue.console.find(label);
    if (f.ending == core::Ending::completed) {
      ASSERT_NE(at, std::string::npos);
      // stod skips the blanks after the label and ignores what follows the number. The heads must
      // agree exactly, without a tolerance.
      EXPECT_EQ(run.value("midpoint_head"), std::stod(dialogue.console.substr(at + label.size())));
    } else {
      // A refused pass must not show a head anywhere: the label is missing from the console, the
      // message takes its place, and the recording gives NaN for the result.
      EXPECT_EQ(at, std::string::npos);
      EXPECT_NE(dialogue.console.find("  " + run.message), std::string::npos);
      EXPECT_TRUE(std::isnan(run.value("midpoint_head")));
    }
  }
}

// The head follows as ln(A G) / alpha*. With G about 0.30272 for these values, ln(0.02 * 0.30272)
// / 0.02 is about -255.35 cm.
TEST(FurrowCore, WorkedCaseOfGardnersSoil) {
  // alpha* = 0.02, Q = 100 cm2/d over 100 cm: frac = 0.5, A = 0.02.
  core::Recording run;
  // The empty ending, message and notices are placeholders: named() reads only the soil and the
  // four furrow inputs.
  furrow_irrigation::run(named({"", 0, kGardnerSoil, 100, 10, 0.5, 50, {}, "", {}}), run);
  EXPECT_NEAR(run.value("gardner_alpha"), 0.02, 1e-12);
  EXPECT_DOUBLE_EQ(run.value("et_fraction"), 0.5);
  EXPECT_NEAR(run.value("midpoint_head"), -255.35, 0.005);
}

// Negative answers end the pass while the inputs are still being taken, unlike a spacing of 0,
// which is refused only as a saturated midpoint.
TEST(FurrowCore, ExitAnswersAreRefused) {
  struct Case {
    double spacing, source;
    const char* message;
    // The spacing is checked before the source: a bad spacing leaves nothing published, a bad
    // source leaves the spacing. The texture class is set as well but does not count here.
    std::size_t inputs;  // published before the refusal
  };
  const Case cases[] = {
      {-1, 10, "spacing: a negative spacing leaves the calculator", 0},
      {100, -1, "source: a negative source strength leaves the calculator", 1},
  };
  for (const Case& c : cases) {
    core::Recording run;
    furrow_irrigation::run(named({"", 18, {}, c.spacing, c.source, 0.3, 40, {}, "", {}}), run);
    EXPECT_EQ(run.ending, core::Ending::refused);
    EXPECT_EQ(run.message, c.message);
    EXPECT_EQ(run.inputs.size(), c.inputs);
    EXPECT_TRUE(run.results.empty());
  }
}

}  // namespace
}  // namespace quillo
