// Reads from a person at a terminal (an interactive line source): an
// unreadable answer is shown on the console and the same read is asked
// again with its items as they were; the end of input and the recovering
// reads behave as they do for piped answers.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/dialogue.hpp"

namespace quillo {
namespace {

// Lines as a terminal delivers them, marked interactive or not.
class Typed final : public LineSource {
 public:
  Typed(std::vector<std::string> lines, bool interactive) : lines_(std::move(lines)), interactive_(interactive) {}
  bool next_line(std::string& line) override {
    if (next_ == lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  bool interactive() const override { return interactive_; }
  std::size_t taken() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  bool interactive_;
};

struct Outcome {
  int status = 0;  // 2 when the read ended the run
  std::int32_t count = 0;
  double depth = 0.0;
  std::string console;
  std::string diagnostics;
};

// One read of an integer and a real that hold 7 and 8.5 before it.
Outcome read_pair(Typed& typed) {
  std::ostringstream console, diagnostics;
  Dialogue dialogue(typed, console, diagnostics);
  Outcome out{0, 7, 8.5, {}, {}};
  try {
    dialogue.read("count and depth", out.count, out.depth);
  } catch (const RunEnd& end) {
    out.status = end.status;
  }
  out.console = console.str();
  out.diagnostics = diagnostics.str();
  return out;
}

TEST(InteractiveRead, UnreadableAnswerIsAskedAgainWithTheItemsAsBefore) {
  const std::string again = "; type it again\n";
  struct Case {
    std::vector<std::string> lines;
    std::int32_t count;
    double depth;
    std::string console;
    const char* what;
  };
  const std::vector<Case> cases = {
      {{"3 2.5"}, 3, 2.5, "", "a good answer"},
      {{"x", "3 2.5"}, 3, 2.5, "quillo: read of count and depth failed: 'x' is not an integer" + again,
       "a slip in the first value"},
      // The failed attempt had stored 4 into count; the null value of the
      // next attempt keeps the 7 from before the read, not that 4.
      {{"4 deep", ", 2.5"}, 7, 2.5,
       "quillo: read of count and depth failed: 'deep' is not a real number" + again, "a slip in the second value"},
      {{"4 deep", "5 /"}, 5, 8.5,
       "quillo: read of count and depth failed: 'deep' is not a real number" + again, "a slash after a slip"},
      {{"2.0", "1e", "3 2.5"}, 3, 2.5,
       "quillo: read of count and depth failed: '2.0' is not an integer" + again +
           "quillo: read of count and depth failed: '1e' is not an integer" + again,
       "two slips"},
      {{"4 deep", "2*"}, 7, 8.5,
       "quillo: read of count and depth failed: 'deep' is not a real number" + again,
       "two null values after a slip keep both old values"},
  };
  for (const Case& c : cases) {
    Typed typed(c.lines, true);
    const Outcome out = read_pair(typed);
    EXPECT_EQ(out.status, 0) << c.what;
    EXPECT_EQ(out.count, c.count) << c.what;
    EXPECT_EQ(out.depth, c.depth) << c.what;
    EXPECT_EQ(out.console, c.console) << c.what;
    EXPECT_EQ(out.diagnostics, "") << c.what;
  }
}

TEST(InteractiveRead, EndOfInputStillEndsTheRun) {
  for (const std::vector<std::string>& lines : {std::vector<std::string>{}, {"x"}, {"3"}}) {
    Typed typed(lines, true);
    const Outcome out = read_pair(typed);
    EXPECT_EQ(out.status, 2) << lines.size();
    EXPECT_EQ(out.diagnostics, "quillo: read of count and depth failed: end of input\n") << lines.size();
  }
}

// From a file or a pipe the first unreadable answer ends the run, as always.
TEST(InteractiveRead, PipedAnswersEndTheRunAtTheFirstSlip) {
  Typed typed({"x", "3 2.5"}, false);
  const Outcome out = read_pair(typed);
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.console, "");
  EXPECT_EQ(out.diagnostics, "quillo: read of count and depth failed: 'x' is not an integer\n");
  EXPECT_EQ(typed.taken(), 1u);
}

// The reads with their own recovery report the slip to their calculator.
TEST(InteractiveRead, RecoveringReadsKeepTheirOwnRecovery) {
  Typed typed({"x", "3"}, true);
  std::ostringstream console, diagnostics;
  Dialogue dialogue(typed, console, diagnostics);
  double thickness = 1.0;
  EXPECT_FALSE(dialogue.try_read("thickness", thickness));
  EXPECT_TRUE(dialogue.try_read("thickness", thickness));
  EXPECT_EQ(thickness, 3.0);
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(diagnostics.str(), "");
}

}  // namespace
}  // namespace quillo
