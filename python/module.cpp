// The extension module quillo._quillo: the catalog's calculators, their
// descriptions and runs for the Python package (python/quillo/), which
// wraps what is returned here in its Result and DataFrames. Runs compute
// without the interpreter's lock.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/describe.hpp"
#include "catalog/names.hpp"
#include "python/runs.hpp"
#include "python/scenario_from_python.hpp"

namespace py = pybind11;

namespace quillo::python {
namespace {

unsigned jobs_of(long jobs) {
  if (jobs < 0) throw py::value_error("jobs must be 0 (every core) or more, not " + std::to_string(jobs));
  return static_cast<unsigned>(std::min<long>(jobs, 4096));
}

// A table's name in a run: its `what`, and "-2", "-3", ... for the same
// table met again, as the table files of `quillo run` are named.
std::string table_key(const std::string& what, std::vector<std::string>& used) {
  std::string key = what.empty() ? "table" : what;
  const std::string stem = key;
  for (int k = 2; std::find(used.begin(), used.end(), key) != used.end(); ++k) key = stem + "-" + std::to_string(k);
  used.push_back(key);
  return key;
}

// One run for the package: (calculator, {result: value}, [(table, title,
// [headings], rows as a 2-D array)], ending, message, [notices]).
py::tuple run_tuple(const std::string& calculator, const core::Recording& recording) {
  py::dict values;
  for (const auto& [spec, value] : recording.results) values[py::str(spec->name)] = value;
  py::list tables;
  std::vector<std::string> used;
  for (const core::RecordedTable& table : recording.tables) {
    const std::size_t width = table.spec->columns.size();
    py::list headings;
    for (const tables::Column& column : table.spec->columns) headings.append(tables::heading(column));
    py::array_t<double> rows({table.rows.size(), width});
    auto cells = rows.mutable_unchecked<2>();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      for (std::size_t c = 0; c < width; ++c) {
        cells(static_cast<py::ssize_t>(r), static_cast<py::ssize_t>(c)) =
            c < table.rows[r].size() ? table.rows[r][c] : std::numeric_limits<double>::quiet_NaN();
      }
    }
    tables.append(py::make_tuple(table_key(table.spec->what, used), table.spec->title, headings, rows));
  }
  py::list notices;
  for (const std::string& notice : recording.notices) notices.append(notice);
  const std::string ending = recording.ended ? std::string(core::ending_name(recording.ending)) : std::string();
  return py::make_tuple(calculator, values, tables, ending, recording.message, notices);
}

// Text cells as (codes, distinct texts): the package makes the column with
// one take, rather than a Python string per row.
py::tuple coded(const std::vector<std::string>& cells) {
  std::map<std::string, std::uint32_t, std::less<>> codes;
  py::list texts;
  py::array_t<std::uint32_t> at(static_cast<py::ssize_t>(cells.size()));
  auto out = at.mutable_unchecked<1>();
  for (std::size_t k = 0; k < cells.size(); ++k) {
    auto it = codes.find(cells[k]);
    if (it == codes.end()) {
      it = codes.emplace(cells[k], static_cast<std::uint32_t>(codes.size())).first;
      texts.append(cells[k]);
    }
    out(static_cast<py::ssize_t>(k)) = it->second;
  }
  return py::make_tuple(at, texts);
}

py::array_t<double> array_of(const std::vector<double>& values) {
  py::array_t<double> out(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), out.mutable_data());
  return out;
}

py::str describe_json(const std::optional<std::string>& name) {
  if (!name) return catalog::describe_list_json();
  if (const core::CalculatorSchema* schema = catalog::describable(*name)) return catalog::describe_json(*schema);
  std::vector<std::string> names{"soil"};
  for (const core::Calculator* c : catalog::calculators()) names.push_back(c->schema().name);
  throw py::value_error("unknown calculator '" + *name + "'" + catalog::did_you_mean(*name, names) +
                        "; quillo.calculators() lists them");
}

py::list calculator_names() {
  py::list names;
  for (const core::Calculator* c : catalog::calculators()) names.append(c->schema().name);
  return names;
}

catalog::Scenario single_run(const py::handle& scenario, const std::string& what = "") {
  catalog::Scenario checked = python::checked(scenario, what);
  if (checked.runs != 1) {
    std::string swept;
    for (const catalog::Sweep& s : checked.sweeps) swept += (swept.empty() ? "" : ", ") + s.name;
    throw py::value_error(what + "this scenario sweeps " + swept + " (" + std::to_string(checked.runs) +
                          " runs): quillo.run makes one run; quillo.sweep makes them all");
  }
  return checked;
}

py::tuple run(const py::handle& scenario) {
  const catalog::Scenario checked = single_run(scenario);
  std::optional<core::Recording> recording;
  {
    py::gil_scoped_release unlocked;
    recording = record_run(checked, 0);
  }
  return run_tuple(checked.calculator->schema().name, *recording);
}

py::list run_many(const py::iterable& scenarios, long jobs) {
  std::vector<catalog::Scenario> checked;
  std::size_t k = 0;
  for (const py::handle scenario : scenarios) {
    checked.push_back(single_run(scenario, "scenario " + std::to_string(++k) + ": "));
  }
  const unsigned threads = jobs_of(jobs);
  std::vector<core::Recording> recordings;
  {
    py::gil_scoped_release unlocked;
    recordings = record_runs(checked, threads);
  }
  py::list out;
  for (std::size_t r = 0; r < checked.size(); ++r) {
    out.append(run_tuple(checked[r].calculator->schema().name, recordings[r]));
  }
  return out;
}

std::uint64_t runs(const py::handle& scenario) { return python::checked(scenario).runs; }

// Runs first to last - 1 of a scenario as the columns of results.csv:
// (scenario, calculator, [headings], [column], endings, messages), a number
// column an array, a text column and the endings and messages coded.
py::tuple sweep(const py::handle& scenario, std::uint64_t first, std::optional<std::uint64_t> last, long jobs) {
  const catalog::Scenario checked = python::checked(scenario);
  const SweepLayout layout(*checked.calculator);
  const unsigned threads = jobs_of(jobs);
  SweepColumns columns;
  {
    py::gil_scoped_release unlocked;
    columns = sweep_columns(checked, layout, first, last.value_or(checked.runs), threads);
  }
  py::list values;
  for (std::size_t c = 0; c < layout.headings.size(); ++c) {
    if (layout.text[c]) {
      values.append(coded(columns.texts[c]));
    } else {
      values.append(array_of(columns.numbers[c]));
    }
  }
  return py::make_tuple(checked.name, checked.calculator->schema().name, layout.headings, values,
                        coded(columns.endings), coded(columns.messages));
}

}  // namespace
}  // namespace quillo::python

PYBIND11_MODULE(_quillo, m) {
  namespace qp = quillo::python;
  m.doc() = "The compute engine of the quillo package; use the functions of quillo itself.";
  m.def("calculators", &qp::calculator_names, "The names of the calculators, in the catalog's order.");
  m.def("describe_json", &qp::describe_json, py::arg("name") = py::none(),
        "The JSON of `quillo describe [NAME] --json`; ValueError for an unknown name.");
  m.def("run", &qp::run, py::arg("scenario"), "One run of a scenario dict, as a tuple for quillo.Result.");
  m.def("run_many", &qp::run_many, py::arg("scenarios"), py::arg("jobs") = 1,
        "One run of each scenario dict on `jobs` threads (0: every core), in order.");
  m.def("runs", &qp::runs, py::arg("scenario"), "The number of runs of a scenario's sweeps.");
  m.def("sweep", &qp::sweep, py::arg("scenario"), py::arg("first") = 0, py::arg("last") = py::none(),
        py::arg("jobs") = 1, "Runs first to last - 1 of a scenario as the columns of results.csv.");
}
