/*
 * Draws line or dot charts and colour maps as SVG text, 720 units wide. Both drawings work in the
 * same order: collect the data range, build the axes, size the margins and height from tick
 * labels, legend rows and notes, then write the elements. The sizes must be settled first because
 * Writer only appends and the opening tag already carries the height. AxisScale gives positions
 * from 0 to 1 along an axis, and Frame turns them into picture coordinates. Elements written later
 * cover earlier ones, so the order of the drawing calls matters.
 */
#include "tables/svg_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "tables/number_text.hpp"

namespace quillo::tables {
namespace {

constexpr double kWidth = 720;
constexpr double kPlotHeight = 300;
constexpr double kCharWidth = 7;     // a generous estimate of one character at 12 px
constexpr double kLineHeight = 16;   // notes under the chart
constexpr std::size_t kMarkedPoints = 40;  // series this short also get a dot per point

// Series i takes colour i % 8 and dash (i / 8) % 4: series 0 to 7 are solid, series 8 has the
// first colour again with dashes 6 3, and the pairs repeat from series 32.
constexpr std::array<std::string_view, 8> kSeriesColours = {
    "#0072b2", "#d55e00", "#009e73", "#cc79a7", "#e69f00", "#56b4e9", "#000000", "#999933"};
constexpr std::array<std::string_view, 4> kDashes = {"", "6 3", "2 2", "8 3 2 3"};

// Dark blue through green to yellow: readable in grey and by most colour-blind readers.
constexpr std::array<std::array<int, 3>, 9> kMapAnchors = {{{0x44, 0x01, 0x54},
                                                             {0x47, 0x2d, 0x7b},
                                                             {0x3b, 0x52, 0x8b},
                                                             {0x2c, 0x72, 0x8e},
                                                             {0x21, 0x91, 0x8c},
                                                             {0x28, 0xae, 0x80},
                                                             {0x5e, 0xc9, 0x62},
                                                             {0xad, 0xdc, 0x30},
                                                             {0xfd, 0xe7, 0x25}}};

// A log axis takes the logarithm of the value, so zero and negative values have no place on it and
// count as gaps, like NaN.
bool drawable(double v, Scale scale) { return std::isfinite(v) && (scale == Scale::linear || v > 0); }

// Positions a little outside the axis are allowed (a bound rounded inward);
// anything further is held at the frame.
double clamp_at(double at) { return std::isfinite(at) ? std::clamp(at, -0.02, 1.02) : 0; }

// Collects the picture in one string. Call open first and close last, then take, which moves the
// text out and so ends the Writer's use. Text from a plot must go through esc, or a method that
// calls it, because raw adds its argument unchanged.
class Writer {
 public:
  void raw(std::string_view text) { out_ += text; }
  // Coordinates must be finite: append_fixed would write nan or inf, which SVG does not accept as
  // a number.
  void num(double v) { append_fixed(out_, v, 2); }
  void esc(std::string_view text) { append_escaped(out_, text); }

  // The title goes in twice, as the title element that names the picture for assistive software
  // and as the visible heading. The white rectangle comes before all other shapes so that it lies
  // behind them.
  void open(double height, std::string_view title) {
    raw("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
    num(kWidth);
    raw("\" height=\"");
    num(height);
    raw("\" viewBox=\"0 0 ");
    num(kWidth);
    raw(" ");
    num(height);
    raw("\" font-family=\"sans-serif\" font-size=\"12\" role=\"img\">\n<title>");
    esc(title);
    raw("</title>\n<rect x=\"0\" y=\"0\" width=\"");
    num(kWidth);
    raw("\" height=\"");
    num(height);
    raw("\" fill=\"#ffffff\"/>\n");
    text(kWidth / 2, 24, "middle", title, " font-size=\"15\" font-weight=\"bold\"");
  }
  void close() { raw("</svg>\n"); }

  // The opening tag of a text at (x, y); extra holds further attributes.
  void open_text(double x, double y, std::string_view anchor, std::string_view extra = {}) {
    raw("<text x=\"");
    num(x);
    raw("\" y=\"");
    num(y);
    raw("\" text-anchor=\"");
    raw(anchor);
    raw("\"");
    raw(extra);
    raw(">");
  }

  void text(double x, double y, std::string_view anchor, std::string_view content, std::string_view extra = {}) {
    open_text(x, y, anchor, extra);
    esc(content);
    raw("</text>\n");
  }

  // The exponent is a raised, smaller tspan inside the same text element, so the anchor aligns the
  // base and exponent together.
  void tick_label(double x, double y, std::string_view anchor, const Tick& tick) {
    open_text(x, y, anchor);
    esc(tick.label);
    if (!tick.superscript.empty()) {
      raw("<tspan dy=\"-5\" font-size=\"9\">");
      esc(tick.superscript);
      raw("</tspan>");
    }
    raw("</text>\n");
  }

  void line(double x1, double y1, double x2, double y2, std::string_view stroke) {
    raw("<line x1=\"");
    num(x1);
    raw("\" y1=\"");
    num(y1);
    raw("\" x2=\"");
    num(x2);
    raw("\" y2=\"");
    num(y2);
    raw("\" stroke=\"");
    raw(stroke);
    raw("\"/>\n");
  }

  void rect(double x, double y, double w, double h, std::string_view fill, std::string_view extra = {}) {
    raw("<rect x=\"");
    num(x);
    raw("\" y=\"");
    num(y);
    raw("\" width=\"");
    num(w);
    raw("\" height=\"");
    num(h);
    raw("\" fill=\"");
    raw(fill);
    raw("\"");
    raw(extra);
    raw("/>\n");
  }

  void dot(double x, double y, std::string_view fill) {
    raw("<circle cx=\"");
    num(x);
    raw("\" cy=\"");
    num(y);
    raw("\" r=\"2.5\" fill=\"");
    raw(fill);
    raw("\"/>\n");
  }

  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// The rectangle of the plot inside the picture.
struct Frame {
  double left;
  double right;
  double top;
  double bottom;

  // With left 64 and right 696, a value halfway along the axis lands at 380.
  [[nodiscard]] double x(const AxisScale& axis, double v) const {
    return left + clamp_at(axis.at(v)) * (right - left);
  }
  // Measured up from the bottom, because y grows downward in SVG.
  [[nodiscard]] double y(const AxisScale& axis, double v) const {
    return bottom - clamp_at(axis.at(v)) * (bottom - top);
  }
};

// The superscript counts at full character width though it is drawn smaller, so the estimate errs
// on the wide side: 10 with exponent -12 counts as 35 units.
double label_width(const Tick& tick) { return double(tick.label.size() + tick.superscript.size()) * kCharWidth; }

// Left margin wide enough for the widest y tick label and the rotated axis label.
double left_margin(const AxisScale& y_axis) {
  double widest = 0;
  for (const Tick& tick : y_axis.ticks) widest = std::max(widest, label_width(tick));
  // Labels end 9 units left of the frame, so the widest starts at x 35 or further right, clear of
  // the axis label centred on x 16. A label of 28 units gives a margin of 72.
  return std::max(64.0, 34 + widest + 10);
}

// Grid lines, ticks and labels of both axes, the frame and the axis labels.
// Grid lines only under curves: over a colour map they would hide it.
enum class Grid { lines, none };

// Ticks already hold their position from 0 to 1, so they are placed directly and not through
// Frame. A tick without a label is a minor one: a shorter mark, no grid line and no text. The line
// chart calls this before its curves so that the grid lies beneath them.
void draw_axes(Writer& w, const Frame& f, const AxisScale& xa, const AxisScale& ya, std::string_view x_label,
               std::string_view y_label, Grid grid) {
  const bool lines = grid == Grid::lines;
  for (const Tick& tick : xa.ticks) {
    const double x = f.left + tick.at * (f.right - f.left);
    if (lines && !tick.label.empty()) w.line(x, f.top, x, f.bottom, "#e6e6e6");
    w.line(x, f.bottom, x, f.bottom + (tick.label.empty() ? 3 : 6), "#555555");
    if (!tick.label.empty()) w.tick_label(x, f.bottom + 20, "middle", tick);
  }
  for (const Tick& tick : ya.ticks) {
    const double y = f.bottom - tick.at * (f.bottom - f.top);
    if (lines && !tick.label.empty()) w.line(f.left, y, f.right, y, "#e6e6e6");
    w.line(f.left - (tick.label.empty() ? 3 : 6), y, f.left, y, "#555555");
    if (!tick.label.empty()) w.tick_label(f.left - 9, y + 4, "end", tick);
  }
  // The fill must stay none, as this rectangle is drawn over the grid lines or the map's cells.
  w.rect(f.left, f.top, f.right - f.left, f.bottom - f.top, "none", " stroke=\"#888888\"");
  w.text((f.left + f.right) / 2, f.bottom + 40, "middle", x_label);
  w.raw("<text transform=\"translate(16 ");
  w.num((f.top + f.bottom) / 2);
  w.raw(") rotate(-90)\" text-anchor=\"middle\">");
  w.esc(y_label);
  w.raw("</text>\n");
}

// Notes are not wrapped: each takes one line of kLineHeight. Both charts reserve that much per
// note in their height, so a change of spacing here must be made there too.
void draw_notes(Writer& w, double first_line, const std::vector<std::string>& notes) {
  double y = first_line;
  for (const std::string& note : notes) {
    w.text(12, y, "start", note, " fill=\"#444444\" font-size=\"11\"");
    y += kLineHeight;
  }
}

// A piece of a series between points left out: a line, or a dot when alone.
void draw_piece(Writer& w, const std::vector<Point>& piece, std::string_view colour, std::string_view dash) {
  // A polyline with a single point would show nothing.
  if (piece.size() == 1) {
    w.dot(piece[0].x, piece[0].y, colour);
    return;
  }
  if (piece.empty()) return;
  w.raw("<polyline fill=\"none\" stroke=\"");
  w.raw(colour);
  w.raw("\" stroke-width=\"1.5\"");
  if (!dash.empty()) {
    w.raw(" stroke-dasharray=\"");
    w.raw(dash);
    w.raw("\"");
  }
  w.raw(" points=\"");
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (i > 0) w.raw(" ");
    w.num(piece[i].x);
    w.raw(",");
    w.num(piece[i].y);
  }
  w.raw("\"/>\n");
}

// Legend entries from left to right, wrapping at the right edge; returns the rows used.
int legend_rows(const std::vector<Series>& series, double left, double right) {
  int rows = series.empty() ? 0 : 1;
  double x = left;
  for (const Series& s : series) {
    const double width = 40 + double(s.name.size()) * kCharWidth;
    // The first test keeps an entry wider than the whole line on its own row instead of leaving an
    // empty row before it. Between 64 and 696, names of 20 characters take 180 units each, so
    // three fit and the fourth wraps.
    if (x > left && x + width > right) {
      ++rows;
      x = left;
    }
    x += width;
  }
  return rows;
}

// Wraps by the same rule as legend_rows, whose count has already fixed the top of the frame; if
// the two differed, entries would run into the plot. The row step of 18 must likewise match the
// one in line_chart_svg.
void draw_legend(Writer& w, const std::vector<Series>& series, bool joined, double left, double right, double top) {
  double x = left;
  double y = top;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const double width = 40 + double(series[i].name.size()) * kCharWidth;
    if (x > left && x + width > right) {
      x = left;
      y += 18;
    }
    const std::string_view colour = kSeriesColours[i % kSeriesColours.size()];
    const std::string_view dash = kDashes[(i / kSeriesColours.size()) % kDashes.size()];
    if (joined) {
      draw_piece(w, {{x, y - 4}, {x + 24, y - 4}}, colour, dash);
    } else {
      w.dot(x + 12, y - 4, colour);
    }
    w.text(x + 30, y, "start", series[i].name);
    x += width;
  }
}

}  // namespace

// Goes through the points twice, first to fix the axes and then to draw, because no position is
// known until the ranges are complete.
std::string line_chart_svg(const LinePlot& plot) {
  // The axes cover the given ranges (where the scale can show them) and every drawn point.
  Range xr;
  Range yr;
  // A given range is a starting extent, not a limit: points outside it still widen the axis.
  // Testing the minimum is enough for a log scale, since the maximum is at least as large. A range
  // starting at 0 is dropped there as a whole.
  if (!plot.x_range.empty() && drawable(plot.x_range.min, plot.x_scale)) xr = plot.x_range;
  if (!plot.y_range.empty() && drawable(plot.y_range.min, plot.y_scale)) yr = plot.y_range;
  std::size_t drawn = 0;
  for (const Series& s : plot.series) {
    for (const Point& p : s.points) {
      // Both coordinates must be drawable, so a point with a NaN y does not stretch the x axis
      // either.
      if (!drawable(p.x, plot.x_scale) || !drawable(p.y, plot.y_scale)) continue;
      xr.add(p.x);
      yr.add(p.y);
      ++drawn;
    }
  }
  // Ranges still empty here give the axis 0 to 1 when linear and 1 to 10 when logarithmic.
  const AxisScale xa = make_scale(plot.x_scale, xr, 8);
  const AxisScale ya = make_scale(plot.y_scale, yr, 6);
  std::vector<std::string> notes = plot.notes;
  if (drawn == 0) notes.push_back("No points to draw.");

  // Each size depends on the one before: the y labels set the left edge, which decides how the
  // legend wraps, and its rows set the top. One legend row puts the frame from 70 to 370, and the
  // height without notes is 432.
  const double left = left_margin(ya);
  const double right = kWidth - 24;
  const int rows = legend_rows(plot.series, left, right);
  const Frame f{left, right, 44 + rows * 18.0 + 8, 44 + rows * 18.0 + 8 + kPlotHeight};
  const double height = f.bottom + 62 + double(notes.size()) * kLineHeight;

  Writer w;
  w.open(height, plot.title);
  draw_legend(w, plot.series, plot.joined, left, right, 48);
  draw_axes(w, f, xa, ya, plot.x_label, plot.y_label, Grid::lines);
  for (std::size_t i = 0; i < plot.series.size(); ++i) {
    const Series& s = plot.series[i];
    const std::string_view colour = kSeriesColours[i % kSeriesColours.size()];
    const std::string_view dash = kDashes[(i / kSeriesColours.size()) % kDashes.size()];
    // A short series gets a dot at every point; a long one only where a point
    // stands alone. Points not joined are dots only.
    const auto shown = static_cast<std::size_t>(std::count_if(s.points.begin(), s.points.end(), [&](const Point& p) {
      return drawable(p.x, plot.x_scale) && drawable(p.y, plot.y_scale);
    }));
    // Only drawable points are counted: a joined series with 40 of them is marked, one with 41 is
    // not.
    const bool marked = !plot.joined || shown <= kMarkedPoints;
    std::vector<Point> piece;
    std::vector<Point> dots;
    auto end_piece = [&] {
      // A lone point of a marked series is skipped because it gets its dot below; in an unmarked
      // series draw_piece turns it into one.
      if (plot.joined && (piece.size() > 1 || !marked)) draw_piece(w, piece, colour, dash);
      piece.clear();
    };
    for (const Point& p : s.points) {
      if (!drawable(p.x, plot.x_scale) || !drawable(p.y, plot.y_scale)) {
        // A gap breaks the curve: y values 1, 2, NaN, 4, 5 give two lines, with nothing joining 2
        // to 4.
        end_piece();
        continue;
      }
      piece.push_back({f.x(xa, p.x), f.y(ya, p.y)});
      if (marked) dots.push_back(piece.back());
    }
    // The last piece has no gap after it to end it; without this call the end of the curve would
    // be missing.
    end_piece();
    for (const Point& p : dots) w.dot(p.x, p.y, colour);
  }
  draw_notes(w, f.bottom + 62, notes);
  w.close();
  return w.take();
}

// Interpolates each of red, green and blue between the two nearest anchors. Position 0.5 falls
// exactly on the fifth anchor, #21918c; 0.0625 lies midway between the first two and gives
// #461768.
std::string map_colour(double at) {
  // NaN would pass through the clamp and make the conversion to an index undefined; every
  // non-finite position takes the lowest colour.
  if (!std::isfinite(at)) at = 0;
  at = std::clamp(at, 0.0, 1.0);
  const double scaled = at * double(kMapAnchors.size() - 1);
  // Position 1 gives 8, held at 7 with t = 1, so that i + 1 stays inside the anchors.
  const auto i = std::min(static_cast<std::size_t>(scaled), kMapAnchors.size() - 2);
  const double t = scaled - double(i);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string colour = "#";
  for (int c = 0; c < 3; ++c) {
    const double v = kMapAnchors[i][c] + t * (kMapAnchors[i + 1][c] - kMapAnchors[i][c]);
    const int byte = std::clamp(static_cast<int>(std::lround(v)), 0, 255);
    colour += kHex[byte / 16];
    colour += kHex[byte % 16];
  }
  return colour;
}

namespace {

// The three vectors run in parallel: low[k] and high[k] are the edges around the coordinate at
// index[k]. The original index is kept because dropped coordinates must not shift the look-up of
// values.
struct Cells {
  std::vector<std::size_t> index;  // the grid lines with a finite coordinate
  std::vector<double> low;         // cell edges around each
  std::vector<double> high;
  Range range;
};

// Cell edges halfway between neighbouring grid coordinates, half a spacing
// beyond the ends; a single coordinate gets a cell one unit wide.
Cells cells_along(const std::vector<double>& coordinates) {
  Cells c;
  for (std::size_t i = 0; i < coordinates.size(); ++i) {
    if (std::isfinite(coordinates[i])) c.index.push_back(i);
  }
  const std::size_t n = c.index.size();
  for (std::size_t k = 0; k < n; ++k) {
    const double v = coordinates[c.index[k]];
    // The end cells mirror the spacing to their only neighbour. Coordinates 0, 10, 30 give the
    // cells -5 to 5, 5 to 20 and 20 to 40.
    const double before = k > 0 ? coordinates[c.index[k - 1]] : (n > 1 ? v - (coordinates[c.index[1]] - v) : v - 1);
    const double after = k + 1 < n ? coordinates[c.index[k + 1]] : (n > 1 ? v + (v - before) : v + 1);
    // Halving before adding keeps the midpoint of two very large coordinates from overflowing.
    double a = v / 2 + before / 2;
    double b = v / 2 + after / 2;
    // Repeated coordinates can leave a cell without width, which would not show.
    if (a == b) {
      a = v - 0.5;
      b = v + 0.5;
    }
    // Descending coordinates give the edges in reverse; a rectangle needs a width that is not
    // negative.
    c.low.push_back(std::min(a, b));
    c.high.push_back(std::max(a, b));
    c.range.add(c.low.back());
    c.range.add(c.high.back());
  }
  return c;
}

}  // namespace

// Cells come from the finite grid coordinates, colours from the position of each value on its own
// scale, which may be logarithmic while both axes stay linear.
std::string colour_map_svg(const MapPlot& plot) {
  const Cells xs = cells_along(plot.x);
  const Cells ys = cells_along(plot.y);
  const std::size_t ny = plot.y.size();
  auto value_at = [&](std::size_t i, std::size_t j) {
    // Values are stored with y running fastest: with four y coordinates, the value at x index 2
    // and y index 1 is number 9.
    const std::size_t k = i * ny + j;
    // A list shorter than the grid reads as NaN past its end, and those cells stay undrawn.
    return k < plot.values.size() ? plot.values[k] : std::nan("");
  };
  Range vr;
  if (!plot.value_range.empty() && drawable(plot.value_range.min, plot.value_scale)) vr = plot.value_range;
  for (const std::size_t i : xs.index) {
    for (const std::size_t j : ys.index) {
      const double v = value_at(i, j);
      if (drawable(v, plot.value_scale)) vr.add(v);
    }
  }
  // The axes are built from the cell edges, not the coordinates, so that the outer cells fit
  // inside the frame.
  const AxisScale xa = linear_scale(xs.range, 8);
  const AxisScale ya = linear_scale(ys.range, 6);
  const AxisScale va = make_scale(plot.value_scale, vr, 6);
  std::vector<std::string> notes = plot.notes;
  if (vr.empty()) notes.push_back("No values to draw.");

  double widest = 0;
  for (const Tick& tick : va.ticks) widest = std::max(widest, label_width(tick));
  const double left = left_margin(ya);
  // Leaves room for the colour bar and its labels, which start 41 units right of the frame. With
  // labels 35 wide the frame ends at 621 and the labels at 697.
  const double right = kWidth - 40 - widest - 24;
  const Frame f{left, right, 52, 52 + kPlotHeight};
  const double height = f.bottom + 62 + double(notes.size()) * kLineHeight;

  Writer w;
  w.open(height, plot.title);
  // Without smoothing of edges, neighbouring cells meet with no pale seams between them.
  w.raw("<g shape-rendering=\"crispEdges\">\n");
  for (std::size_t a = 0; a < xs.index.size(); ++a) {
    for (std::size_t b = 0; b < ys.index.size(); ++b) {
      const double v = value_at(xs.index[a], ys.index[b]);
      // The white background shows through, which sets a missing value apart from a low one.
      if (!drawable(v, plot.value_scale)) continue;
      const double x0 = f.x(xa, xs.low[a]);
      const double x1 = f.x(xa, xs.high[a]);
      // The upper edge in y is the top of the rectangle, because y grows downward.
      const double y0 = f.y(ya, ys.high[b]);
      const double y1 = f.y(ya, ys.low[b]);
      w.rect(x0, y0, x1 - x0, y1 - y0, map_colour(va.at(v)));
    }
  }
  w.raw("</g>\n");
  // Drawn after the cells, which would otherwise cover the frame line.
  draw_axes(w, f, xa, ya, plot.x_label, plot.y_label, Grid::none);

  // The colour scale: a bar of stacked bands with the value ticks beside it.
  const double bar = right + 18;
  constexpr int kBands = 50;
  const double band = (f.bottom - f.top) / kBands;
  w.raw("<g shape-rendering=\"crispEdges\">\n");
  for (int k = 0; k < kBands; ++k) {
    // Each band takes the colour at its middle, from 0.01 at the bottom to 0.99 at the top. Cells
    // are coloured by the same position along the value axis, so the ticks match them on a log
    // scale too.
    w.rect(bar, f.bottom - (k + 1) * band, 14, band, map_colour((k + 0.5) / kBands));
  }
  w.raw("</g>\n");
  w.rect(bar, f.top, 14, f.bottom - f.top, "none", " stroke=\"#888888\"");
  for (const Tick& tick : va.ticks) {
    const double y = f.bottom - tick.at * (f.bottom - f.top);
    w.line(bar + 14, y, bar + (tick.label.empty() ? 17 : 20), y, "#555555");
    if (!tick.label.empty()) w.tick_label(bar + 23, y + 4, "start", tick);
  }
  w.text(kWidth - 8, f.top - 12, "end", plot.value_label);
  draw_notes(w, f.bottom + 62, notes);
  w.close();
  return w.take();
}

}  // namespace quillo::tables
