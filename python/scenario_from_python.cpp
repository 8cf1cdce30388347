#include "python/scenario_from_python.hpp"

#include <cmath>
#include <utility>

namespace quillo::python {
namespace {

namespace py = pybind11;
using catalog::Value;

bool is_mapping(const py::handle& object) {
  // Kept for the life of the process: a static py::object would be released
  // after the interpreter has gone.
  static const py::handle mapping = py::object(py::module_::import("collections.abc").attr("Mapping")).release();
  return py::isinstance(object, mapping);
}

// A list, a tuple, a range, a one-dimensional numpy array: a sequence that is
// not text.
bool is_sequence(const py::handle& object) {
  if (py::isinstance<py::str>(object) || py::isinstance<py::bytes>(object) || py::isinstance<py::bytearray>(object)) {
    return false;
  }
  if (py::hasattr(object, "ndim")) return py::cast<long>(object.attr("ndim")) == 1;
  return PySequence_Check(object.ptr()) != 0;
}

std::string type_text(const py::handle& object) {
  if (object.is_none()) return "None";
  return "a Python " + py::cast<std::string>(py::type::handle_of(object).attr("__name__"));
}

Value convert(const py::handle& object, int depth);

catalog::Table convert_table(const py::handle& mapping, int depth) {
  catalog::Table table;
  for (const py::handle item : py::iter(mapping.attr("items")())) {
    const py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
    if (!py::isinstance<py::str>(pair[0])) {
      throw py::value_error("the keys of a scenario are strings, not " + type_text(pair[0]) + " (" +
                            py::cast<std::string>(py::repr(pair[0])) + ")");
    }
    table.push_back({py::cast<std::string>(pair[0]), {}, convert(pair[1], depth + 1)});
  }
  return table;
}

Value convert(const py::handle& object, int depth) {
  // A dict holding itself, or nested beyond any scenario's needs.
  if (depth > 64) throw py::value_error("a scenario nested more than 64 levels deep");
  Value value;
  if (PyBool_Check(object.ptr()) != 0) {
    value.data = object.ptr() == Py_True;
  } else if (py::hasattr(object, "dtype") && py::hasattr(object, "ndim") &&
             py::cast<long>(object.attr("ndim")) == 0) {
    value = convert(object.attr("item")(), depth + 1);  // a numpy scalar or a 0-d array
  } else if (PyLong_Check(object.ptr()) != 0) {
    int overflow = 0;
    const long long whole = PyLong_AsLongLongAndOverflow(object.ptr(), &overflow);
    if (overflow != 0) {
      // Beyond 64 bits: the checks refuse it as beyond the whole numbers a
      // calculator takes, or take it as a number.
      value.data = PyLong_AsDouble(object.ptr());
      if (PyErr_Occurred() != nullptr) {
        PyErr_Clear();
        value.data = overflow > 0 ? HUGE_VAL : -HUGE_VAL;
      }
    } else {
      value.data = std::int64_t{whole};
    }
  } else if (PyFloat_Check(object.ptr()) != 0) {
    value.data = PyFloat_AsDouble(object.ptr());
  } else if (py::isinstance<py::str>(object)) {
    value.data = py::cast<std::string>(object);
  } else if (is_mapping(object)) {
    value.data = convert_table(object, depth);
  } else if (is_sequence(object)) {
    catalog::List list;
    for (const py::handle element : py::iter(object)) list.push_back(convert(element, depth + 1));
    value.data = std::move(list);
  } else {
    value.data = catalog::Other{type_text(object)};
  }
  return value;
}

}  // namespace

catalog::Source source_of(const py::handle& scenario) {
  if (!is_mapping(scenario)) {
    throw py::type_error("a scenario is a dict of inputs (calculator, its inputs, \"soil\"), not " +
                         type_text(scenario));
  }
  catalog::Source source;
  source.file = "scenario";
  source.single = true;
  Value only;
  only.data = convert_table(scenario, 0);
  source.scenarios.push_back(std::move(only));
  return source;
}

catalog::Scenario checked(const py::handle& scenario, const std::string& what) {
  const catalog::Source source = source_of(scenario);
  std::vector<catalog::Problem> problems;
  std::vector<catalog::Scenario> scenarios = catalog::check(source, problems);
  if (!problems.empty() || scenarios.size() != 1) {
    std::string text;
    for (const catalog::Problem& problem : problems) text += (text.empty() ? "" : "\n") + what + problem.message;
    if (text.empty()) text = what + "the scenario was not accepted";
    throw py::value_error(text);
  }
  return std::move(scenarios.front());
}

}  // namespace quillo::python
