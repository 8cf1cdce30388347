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

#if QUILLO_HAVE_ZLIB
#include <zlib.h>
#endif

namespace quillo::tables {
namespace {

using namespace test_support;

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t colours = 0;  // distinct colours, counted up to 4096
  std::string error;
};

std::uint32_t big_endian(const std::string& data, std::size_t at) {
  return (std::uint32_t(std::uint8_t(data[at])) << 24) | (std::uint32_t(std::uint8_t(data[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(data[at + 2])) << 8) | std::uint32_t(std::uint8_t(data[at + 3]));
}

#if QUILLO_HAVE_ZLIB
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}
#endif

// A PNG of 8-bit RGB or RGBA, as the browser writes its screenshots: its size
// and how many colours it shows.
Image decode_png(const std::string& data) {
  Image image;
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
    if (at + 12 + length > data.size()) break;
    if (type == "IHDR") {
      image.width = big_endian(data, at + 8);
      image.height = big_endian(data, at + 12);
      depth = std::uint8_t(data[at + 16]);
      colour_type = std::uint8_t(data[at + 17]);
    } else if (type == "IDAT") {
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
  std::vector<unsigned char> raw((stride + 1) * image.height);
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
      size != raw.size()) {
    image.error = "image data does not inflate to its size";
    return image;
  }
  std::vector<unsigned char> previous(stride, 0);
  std::vector<unsigned char> line(stride);
  std::set<std::uint32_t> colours;
  for (std::size_t y = 0; y < image.height; ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    const unsigned char* in = &raw[y * (stride + 1) + 1];
    for (std::size_t i = 0; i < stride; ++i) {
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
      line[i] = static_cast<unsigned char>(in[i] + predictor);
    }
    for (std::size_t x = 0; x < image.width && colours.size() < 4096; ++x) {
      const unsigned char* p = &line[x * channels];
      colours.insert((std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]);
    }
    previous.swap(line);
  }
  image.colours = colours.size();
#else
  (void)depth;
  (void)colour_type;
  image.error = "built without zlib: colours not counted";
#endif
  return image;
}

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = find_program("chromium");
    if (chromium_.empty()) GTEST_SKIP() << "chromium not found (Debian package chromium)";
    DirectorySink sink(pages_.path());
    write_sample_run(sink);
  }

  // A fresh profile per run, and nothing that would reach the network.
  std::string chromium(const std::string& what) {
    const TempDir& profile = profiles_.emplace_back();
    return "timeout 120 " + shell_quoted(chromium_) +
           " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking"
           " --disable-component-update --disable-sync --hide-scrollbars --user-data-dir=" +
           shell_quoted(profile.path().string()) + " " + what + " " + shell_quoted("file://" + (pages_.path() / "index.html").string());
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
