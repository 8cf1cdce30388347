// Non-steady drainage from named inputs: each ending of the time loop, its
// rows and its end values as the dialogue shows them for the same answers,
// and the dialogue's refusals as refused runs with the dialogue's words.
#include "drainage/nonsteady_drainage.hpp"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/recording.hpp"
#include "tests/support/transcript.hpp"

namespace quillo {
namespace {

// One line of inputs with the ending and message expected of it. Both named() and answers() are
// built from the same Mound, so the run on named inputs and the scripted dialogue start from the
// same numbers.
struct Mound {
  const char* what;
  int texture_class;
  double ks, radius, spacing, drain_depth, above_stratum, h0, shape, qi;
  core::Ending ending;
  const char* message;
};

core::NamedInputs named(const Mound& m) {
  core::NamedInputs in;
  in.set("soil.texture_class", m.texture_class);
  in.set("ks", m.ks);
  in.set("drain_radius", m.radius);
  in.set("spacing", m.spacing);
  in.set("drain_depth", m.drain_depth);
  in.set("above_stratum", m.above_stratum);
  in.set("initial_height", m.h0);
  in.set("shape", m.shape);
  in.set("infiltration", m.qi);
  return in;
}

// The dialogue's answers: the texture class, then the drainage sub-menu.
std::string answers(const Mound& m) {
  // With 17 significant digits a double survives being printed and read back, so the dialogue
  // computes with exactly the values that named() passes on and the results can be compared
  // without a tolerance.
  std::ostringstream out;
  out.precision(17);
  out << "report.txt\n1\n2\n" << m.texture_class << "\n0\n4\n2\n"
      << m.ks << "\n" << m.radius << "\n" << m.spacing << " " << m.drain_depth << "\n" << m.above_stratum << "\n"
      << m.h0 << " " << m.shape << "\n";
  // The infiltration is answered only for an initial height above 0 and up to the drain depth,
  // since the dialogue refuses the others before it asks. With a drain depth of 1.2, a height of
  // 1.2 still sends it and 1.3 does not; an answer too many would be taken by the next question.
  if (m.h0 > 0 && m.h0 <= m.drain_depth) out << m.qi << "\n";
  out << "6\n";
  return out.str();
}

// The numbers after a label on the last console line that holds it.
std::vector<double> numbers_after(const std::string& console, const std::string& label) {
  // The label is printed once for each row, so the search runs from the end to get the last one. A
  // label that is absent gives an empty vector, which the callers' size checks or at() turn into a
  // failure.
  const std::size_t at = console.rfind(label);
  std::vector<double> values;
  if (at == std::string::npos) return values;
  std::istringstream line(console.substr(at + label.size(), console.find('\n', at) - at - label.size()));
  for (std::string word; line >> word;) values.push_back(std::stod(word));
  return values;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  // The search resumes one character after each hit, not after the whole part, so overlapping
  // matches would count separately.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(NonsteadyDrainageCore, EndingsRowsAndEndValuesAreTheDialogues) {
  const Mound cases[] = {
      {"falls below 1 mm", 3, 0.5, 0.05, 20, 1.2, 2, 0.8, 0.78, 0, core::Ending::completed, ""},
      {"settles on the infiltration", 5, 1.0, 0.05, 30, 1.0, 5, 0.8, 0.78, 0.001, core::Ending::stopped,
       "water table settled"},
      {"rises and settles", 5, 1.0, 0.05, 30, 1.0, 5, 0.8, 0.78, 0.019, core::Ending::stopped, "water table settled"},
      {"neither turns nor falls in 100 years", 3, 0.5, 0.05, 20, 1.2, 2, 0.8, 0.78, 0.002, core::Ending::stopped,
       "no steady end reached, computation stopped"},
      {"mean water table at the surface", 3, 0.5, 0.05, 20, 1.2, 2, 1.2, 1, 0, core::Ending::stopped,
       "no steady end reached, computation stopped"},
  };
  for (const Mound& m : cases) {
    SCOPED_TRACE(m.what);
    // The dialogue's transcript supplies the expected numbers; the table holds only the ending and
    // the message. A failed ASSERT leaves the whole test, so the later cases are then not run.
    const testing::RunResult dialogue = testing::run_quillo(answers(m));
    ASSERT_EQ(dialogue.status, 0) << dialogue.console;
    core::Recording run;
    nonsteady_drainage::run(named(m), run);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.ending, m.ending);
    EXPECT_EQ(run.message, m.message);
    if (!run.message.empty()) {
      EXPECT_NE(dialogue.console.find("  " + run.message), std::string::npos);
    }

    const std::vector<double> end = numbers_after(dialogue.console, " Time(d), discharge (m) ");
    ASSERT_EQ(end.size(), 2u);
    // Compared exactly: the recorded value has to equal the double read back from the printed
    // text, so a change of rounding on one side alone fails here.
    EXPECT_EQ(run.value("end_time"), end[0]);
    EXPECT_EQ(run.value("discharge"), end[1]);
    // The message is a char pointer; wrapping it in a string makes == compare the text and not the
    // addresses.
    if (m.ending == core::Ending::stopped && std::string(m.message) == "water table settled") {
      EXPECT_EQ(run.value("settled_height"), numbers_after(dialogue.console, " water table settled, HS(m) ").at(0));
    } else {
      // A result that the run did not set reads as NaN, which equals nothing, itself included,
      // hence isnan.
      EXPECT_TRUE(std::isnan(run.value("settled_height")));
    }

    ASSERT_EQ(run.tables.size(), 1u);
    const auto& rows = run.tables[0].rows;
    EXPECT_EQ(int(rows.size()), count_of(dialogue.console, " t(d), HS(m), discharge(m) "));
    // A run may end without a row, and back() on an empty vector is undefined.
    if (!rows.empty()) {
      const std::vector<double> last = numbers_after(dialogue.console, " t(d), HS(m), discharge(m) ");
      EXPECT_EQ(rows.back(), last);
    }
  }
}

TEST(NonsteadyDrainageCore, RefusesWhatTheDialogueRefuses) {
  // Heights of 0 and -0.3 lie on and below the lower limit; 1.3 lies above the drain depth of 1.2.
  const Mound cases[] = {
      {"no water table above the drains", 3, 0.5, 0.05, 20, 1.2, 2, 0, 0.78, 0, core::Ending::refused,
       "Soil above drain is unsaturated, model applied here not valid"},
      {"a negative height", 3, 0.5, 0.05, 20, 1.2, 2, -0.3, 0.78, 0, core::Ending::refused,
       "Soil above drain is unsaturated, model applied here not valid"},
      {"water table above the surface", 3, 0.5, 0.05, 20, 1.2, 2, 1.3, 0.78, 0, core::Ending::refused,
       "Water table above ground surface, not included"},
  };
  for (const Mound& m : cases) {
    SCOPED_TRACE(m.what);
    core::Recording run;
    nonsteady_drainage::run(named(m), run);
    EXPECT_EQ(run.ending, m.ending);
    EXPECT_EQ(run.message, m.message);
    // A refusal has to come before anything is recorded, so that no partial output is left beside
    // the message.
    EXPECT_TRUE(run.results.empty());
    EXPECT_TRUE(run.tables.empty());
    // The dialogue says the same (one blank more at the start of a console
    // line); above the surface it asks again, and the answers end there.
    const testing::RunResult dialogue = testing::run_quillo(answers(m));
    EXPECT_NE(dialogue.console.find("  " + run.message), std::string::npos) << dialogue.console;
  }
}

}  // namespace
}  // namespace quillo
