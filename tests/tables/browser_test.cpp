// The run's page in a real browser: headless Chromium loads index.html, its
// DOM holds every pass, and screenshots at laptop and phone widths are not blank.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "tables/directory_sink.hpp"
#include "tables_support.hpp"

namespace quillo::tables {
namespace {

using namespace test_support;

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = find_program("chromium");
    if (chromium_.empty()) GTEST_SKIP() << "chromium not found (Debian package chromium)";
    DirectorySink sink(pages_.path());
    write_sample_run(sink);
  }

  std::string chromium(const std::string& what) {
    return chromium_command(chromium_, profiles_.emplace_back().path(), what, pages_.path() / "index.html");
  }

  std::string chromium_;
  TempDir pages_;
  std::deque<TempDir> profiles_;
};

TEST_F(Browser, LoadsThePage) {
  const CommandResult dom = run_command(chromium("--dump-dom"));
  ASSERT_EQ(dom.status, 0) << dom.output;
  EXPECT_NE(dom.output.find("<h1>Quillo: tables of the run</h1>"), std::string::npos) << dom.output;
  EXPECT_EQ(count(dom.output, "<section>"), 5u);
  EXPECT_EQ(count(dom.output, "<svg "), 5u);
  EXPECT_NE(dom.output.find("5 passes."), std::string::npos);
}

TEST_F(Browser, ScreenshotsAreNotBlank) {
  const struct {
    std::uint32_t width;
    std::uint32_t height;
  } windows[] = {{1280, 900}, {390, 844}};
  for (const auto& window : windows) {
    const auto shot = pages_.path() / ("shot-" + std::to_string(window.width) + ".png");
    const CommandResult run = run_command(chromium("--screenshot=" + shell_quoted(shot.string()) + " --window-size=" +
                                                   std::to_string(window.width) + "," + std::to_string(window.height)));
    ASSERT_EQ(run.status, 0) << run.output;
    const Image image = decode_png(read_file(shot));
    EXPECT_EQ(image.width, window.width);
    EXPECT_EQ(image.height, window.height);
#if QUILLO_HAVE_ZLIB
    ASSERT_EQ(image.error, "");
    // Text, grid lines and coloured curves: far more than a blank or error page's few colours.
    EXPECT_GT(image.colours, 50u) << window.width;
#else
    GTEST_SKIP() << image.error;
#endif
  }
}

}  // namespace
}  // namespace quillo::tables
