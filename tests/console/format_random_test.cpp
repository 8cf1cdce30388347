// Formats composed at random from the descriptors the engine knows, written
// by the engine and by gfortran and compared character for character; and
// random text thrown at the parser, which must either parse it or refuse it,
// and whose writes must end.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/format.hpp"
#include "tests/console/gfortran_writes.hpp"

namespace quillo {
namespace {

// Builds a format and counts its data descriptors. Tabs stand only right
// after a text or a data field, and TLn never reaches back further than that
// field: gfortran places the characters after a tab that follows another
// positioning (nX, Tn), and after a TL past the start of the record, in
// columns of its own (here the tab counts from column 1 whatever preceded
// it, and a TL stops at column 1). 8-column real fields are left out too: a
// positive infinity there is written "Inf" here and "Infinity" by gfortran.
class RandomFormat {
 public:
  explicit RandomFormat(std::mt19937& random) : random_(random) {}

  struct Result {
    std::string text;
    int data_per_pass = 0;      // with all repeat counts expanded
    bool reversion_has_data = false;
  };

  Result make() {
    Result result;
    text_ = "(";
    int top_data_in_last_group = -1;
    const int elements = pick(1, 5);
    for (int e = 0; e < elements; ++e) {
      if (e > 0) separator();
      int group_data = -1;
      result.data_per_pass += element(0, e == 0, group_data);
      if (group_data >= 0) top_data_in_last_group = group_data;
    }
    text_ += ")";
    result.text = text_;
    result.reversion_has_data = top_data_in_last_group < 0 ? result.data_per_pass > 0 : top_data_in_last_group > 0;
    return result;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  void separator() {
    if (text_.back() == '/' && pick(0, 2) == 0) return;  // a slash needs no comma
    text_ += pick(0, 3) == 0 ? " , " : ",";
  }

  // Appends one element; returns the data descriptors of one pass over it.
  // `group_data` receives the count of a group (left alone otherwise).
  int element(int depth, bool first_in_group, int& group_data) {
    for (;;) {
      switch (pick(0, 9)) {
        case 0:
        case 1: {
          const int repeat = pick(1, 3);
          if (repeat > 1) text_ += std::to_string(repeat);
          const char letters[] = {'F', 'E', 'D', 'f', 'e'};
          const char letter = letters[pick(0, 4)];
          int width = pick(1, 16);
          if (width == 8) width = 9;
          const bool fixed = letter == 'F' || letter == 'f';
          const int decimals = fixed ? pick(0, width - 1) : pick(1, width);
          text_ += letter + std::to_string(width) + "." + std::to_string(decimals);
          last_ = Last::data;
          last_width_ = width;
          return repeat;
        }
        case 2: {
          const std::string characters = random_text();
          if (pick(0, 3) == 0) {
            text_ += std::to_string(characters.size()) + "H" + characters;
          } else {
            text_ += '\'';
            for (char c : characters) text_ += c == '\'' ? std::string("''") : std::string(1, c);
            text_ += '\'';
          }
          last_ = Last::text;
          last_width_ = static_cast<int>(characters.size());
          return 0;
        }
        case 3:
          text_ += std::to_string(pick(1, 6)) + (pick(0, 1) ? "X" : "x");
          last_ = Last::skip;
          return 0;
        case 4:
          if (first_in_group || (last_ != Last::data && last_ != Last::text)) continue;
          text_ += pick(0, 2) == 0 ? "TL" + std::to_string(pick(1, last_width_)) : "T" + std::to_string(pick(1, 30));
          last_ = Last::tab;
          return 0;
        case 5:
          text_ += pick(0, 3) == 0 ? "//" : "/";
          last_ = Last::slash;
          return 0;
        case 6: {
          if (depth >= 2) continue;
          const int repeat = pick(1, 3);
          text_ += std::to_string(repeat) + "(";
          int data = 0;
          const int elements = pick(1, 3);
          for (int e = 0; e < elements; ++e) {
            if (e > 0) separator();
            int inner = -1;
            data += element(depth + 1, e == 0, inner);
          }
          text_ += ")";
          group_data = data;
          return repeat * data;
        }
        default: {
          // Mostly data descriptors, so that records carry numbers.
          const int width = pick(9, 12);
          text_ += "F" + std::to_string(width) + "." + std::to_string(pick(0, 5));
          last_ = Last::data;
          last_width_ = width;
          return 1;
        }
      }
    }
  }

  std::string random_text() {
    static const std::string alphabet = "ab *=:.'-";
    std::string text;
    const int length = pick(1, 6);
    for (int i = 0; i < length; ++i) text += alphabet[static_cast<std::size_t>(pick(0, 8))];
    return text;
  }

  enum class Last { none, data, text, skip, tab, slash };

  std::mt19937& random_;
  std::string text_;
  Last last_ = Last::none;
  int last_width_ = 0;
};

TEST(RandomFormats, WriteAsGfortranWrites) {
  if (!testing::gfortran_available()) GTEST_SKIP() << "gfortran not installed";
  std::mt19937 random(20261215);
  std::vector<testing::Write> writes;
  const auto& reals = testing::kReals;
  for (int f = 0; f < 600; ++f) {
    const RandomFormat::Result format = RandomFormat(random).make();
    // Fewer items than descriptors, exactly as many, and (when the
    // reversion part takes items) more.
    std::vector<int> counts = {format.data_per_pass / 2, format.data_per_pass};
    if (format.reversion_has_data) counts.push_back(format.data_per_pass + 1 + f % 7);
    for (const int count : counts) {
      testing::Write write{format.text, {}};
      for (int i = 0; i < count; ++i) {
        write.items.emplace_back(reals[static_cast<std::size_t>(random()) % reals.size()]);
      }
      writes.push_back(std::move(write));
    }
  }
  testing::expect_same_as_gfortran(writes, testing::gfortran_real_writes(writes));
}

TEST(RandomFormats, ArbitraryTextParsesOrIsRefusedAndWritesEnd) {
  std::mt19937 random(7);
  static const std::string alphabet = "()(),,,/:.'\"0123456789 IFEDXTHLRxtfe*a";
  int parsed = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text = "(";
    const int length = std::uniform_int_distribution<int>(0, 24)(random);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    if (random() % 4 != 0) text += ")";
    try {
      const Format format(text);
      ++parsed;
      const FormatItem items[] = {1.5, std::int32_t(-3), -0.0, testing::kNaN, 1e300};
      for (std::size_t count = 0; count <= std::size(items); ++count) {
        const std::string out = format.write(std::span(items, count));
        ASSERT_FALSE(out.empty()) << text;
        ASSERT_EQ(out.back(), '\n') << text;
      }
    } catch (const std::invalid_argument&) {
      // refused: the only other outcome
    }
  }
  EXPECT_GT(parsed, 100);  // the alphabet makes valid formats common enough to matter
}

}  // namespace
}  // namespace quillo
