/*
 * Returns the page as separate strings: page_head opens the document, table_piece renders one
 * table with its charts, pass_section wraps those pieces with the pass's values, and page_tail
 * closes what page_head opened. The head must therefore come first and the tail last. No state is
 * kept between calls. Plain text is escaped as it is added, while chart SVG and finished pieces
 * are already markup and go in unchanged.
 */
#include "tables/html_page.hpp"

#include "tables/number_text.hpp"

namespace quillo::tables {
namespace {

// Narrow screens get one column; the charts scale down with their viewBox.
constexpr std::string_view kStyle = R"(body{font-family:system-ui,sans-serif;color:#222;background:#fff;line-height:1.45;max-width:62rem;margin:0 auto;padding:1rem 1.25rem}
h1{font-size:1.5rem;margin:.5rem 0}
h2{font-size:1.2rem;margin:2rem 0 .5rem;padding-bottom:.2rem;border-bottom:1px solid #ccc}
h3{font-size:1rem;margin:1rem 0 .25rem}
.nn{color:#777;margin-right:.5rem;font-variant-numeric:tabular-nums}
.values{display:flex;flex-wrap:wrap;gap:.5rem 2rem;align-items:flex-start}
table{border-collapse:collapse;font-size:.9rem;max-width:100%}
caption{text-align:left;font-weight:600;padding:.2rem 0}
th,td{text-align:left;padding:.15rem .6rem .15rem 0;border-bottom:1px solid #eee;vertical-align:top}
td.v{text-align:right;font-variant-numeric:tabular-nums;overflow-wrap:anywhere}
.files{margin:.25rem 0;font-size:.9rem}
figure{margin:.5rem 0 1.25rem}
figure svg{display:block;width:100%;max-width:720px;height:auto}
figcaption{font-size:.85rem;color:#555}
a{color:#0b5cad}
footer{margin-top:2rem;color:#777;font-size:.85rem}
@media (max-width:40rem){body{padding:.5rem .75rem}.values{display:block}h2{font-size:1.1rem}})";

// The name serves as both target and visible text. Escaping covers markup only, not URL syntax, so
// the name must already work as a relative URL, without characters such as # or ?.
void link(std::string& out, std::string_view file) {
  out += "<a href=\"";
  append_escaped(out, file);
  out += "\">";
  append_escaped(out, file);
  out += "</a>";
}

// An empty list writes nothing, not even the caption, so pass_section can call this for both lists
// without testing each.
void value_table(std::string& out, std::string_view caption, const std::vector<NamedValue>& values) {
  if (values.empty()) return;
  out += "<table><caption>";
  append_escaped(out, caption);
  out += "</caption>\n";
  for (const NamedValue& v : values) {
    out += "<tr><th scope=\"row\">";
    append_escaped(out, v.name);
    out += "</th><td class=\"v\">";
    // Six significant digits by default: 1234567 shows as 1.23457e+06.
    append_rounded(out, v.value);
    out += "</td><td>";
    append_escaped(out, v.unit);
    out += "</td></tr>\n";
  }
  out += "</table>\n";
}

}  // namespace

std::string page_head() {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Quillo: tables of the run</title>\n<style>\n";
  out += kStyle;
  out +=
      "\n</style>\n</head>\n<body>\n<header>\n<h1>Quillo: tables of the run</h1>\n"
      "<p>Every pass of the run in order: the values it was given, its single results, "
      "and the tables it computed, each as a chart and as a CSV file.</p>\n</header>\n";
  return out;
}

std::string table_piece(std::string_view title, std::string_view csv_name, std::uint64_t rows,
                        const std::vector<ChartFile>& charts) {
  std::string out = "<h3>";
  append_escaped(out, title);
  out += "</h3>\n<p class=\"files\">";
  link(out, csv_name);
  out += " (" + count_text(rows) + (rows == 1 ? " row)" : " rows)");
  out += "</p>\n";
  for (const ChartFile& chart : charts) {
    out += "<figure>\n";
    // Inserted without escaping because it is markup; it must be a complete svg element whose own
    // text is already escaped.
    out += chart.svg;
    out += "<figcaption>";
    link(out, chart.name);
    out += "</figcaption>\n</figure>\n";
  }
  return out;
}

std::string pass_section(std::string_view number, std::string_view calculator, const std::vector<NamedValue>& inputs,
                         const std::vector<NamedValue>& results, std::string_view values_csv,
                         const std::vector<std::string>& pieces) {
  std::string out = "<section>\n<h2><span class=\"nn\">";
  append_escaped(out, number);
  out += "</span>";
  append_escaped(out, calculator);
  out += "</h2>\n";
  if (!inputs.empty() || !results.empty()) {
    out += "<div class=\"values\">\n";
    value_table(out, "Inputs", inputs);
    value_table(out, "Results", results);
    out += "</div>\n";
  }
  // An empty name means there is no such CSV; a link with an empty target would lead back to the
  // page itself.
  if (!values_csv.empty()) {
    out += "<p class=\"files\">";
    link(out, values_csv);
    out += "</p>\n";
  }
  // The pieces are finished HTML from table_piece; escaping them here would show their tags as
  // text.
  for (const std::string& piece : pieces) out += piece;
  out += "</section>\n";
  return out;
}

std::string page_tail(int passes) {
  // A negative count is shown as 0, since converting -1 to unsigned would print
  // 18446744073709551615.
  return "<footer>" + count_text(static_cast<std::uint64_t>(passes < 0 ? 0 : passes)) +
         (passes == 1 ? " pass" : " passes") + ".</footer>\n</body>\n</html>\n";
}

}  // namespace quillo::tables
