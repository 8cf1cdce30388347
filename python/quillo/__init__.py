"""Quillo's calculators from Python: soil water, groundwater, drainage and
solute transport.

A scenario is a dict with the keys of one scenario of a TOML scenario file
(``quillo run``): ``"calculator"``, the calculator's inputs by name, and for
calculators that take a soil, ``"soil"``, a dict with a ``texture_class`` or
typed parameters. ``tomllib.load`` of a scenario file gives such a dict.

    >>> import quillo
    >>> r = quillo.run({"calculator": "drain-spacing", "tile": 1, "width": 0.1,
    ...                 "filter": 0.05, "head": 0.5, "discharge": 0.007,
    ...                 "case": 1, "ks": 0.8, "close_to_base": 0, "above_base": 4.0})
    >>> r.ending, sorted(r.values)[:2]

Functions: calculators(), describe(name), run(scenario), run_many(scenarios,
jobs), sweep(scenario, jobs), runs(scenario); quillo.dask.sweep(scenario,
client) spreads a sweep over a Dask cluster.
"""

import json
import os

import numpy

from . import _quillo

try:
    import pandas
except ImportError:  # the module works without pandas: tables are dicts of arrays
    pandas = None

__all__ = ["Result", "calculators", "describe", "run", "run_many", "runs", "sweep"]


def _frame(columns):
    """A DataFrame of the named columns (a dict, in order), or the dict itself without pandas."""
    if pandas is None:
        return columns
    return pandas.DataFrame(columns, copy=False)


class Result:
    """One run of a calculator.

    Attributes:
        calculator: the calculator's name.
        values: the single results by name (see describe(calculator)), as floats.
        tables: each table by name ("days", "profile", ...): a pandas DataFrame
            whose columns are named with their units as in the CSV files of
            ``quillo run`` ("t (d)"); a dict of numpy arrays when pandas is
            missing.
        ending: "completed", "refused" (an input refused; message says why),
            "stopped" (the computation ended early) or "no convergence".
        message: the calculator's message for the ending; empty when none.
        notices: the messages the calculator gave between rows.

    Results hold only plain values, arrays and DataFrames, so they pickle and
    cross process and machine boundaries.
    """

    def __init__(self, calculator, values, tables, ending, message, notices=()):
        self.calculator = calculator
        self.values = dict(values)
        self.tables = dict(tables)
        self.ending = ending
        self.message = message
        self.notices = list(notices)

    @classmethod
    def _of(cls, raw):
        """A Result from the tuple the extension returns."""
        calculator, values, tables, ending, message, notices = raw
        named = {}
        for key, _title, headings, rows in tables:
            named[key] = _frame({heading: rows[:, k] for k, heading in enumerate(headings)})
        return cls(calculator, values, named, ending, message, notices)

    def __repr__(self):
        tables = ", ".join(f"{name} ({len(next(iter(t.values()), ())) if isinstance(t, dict) else len(t)} rows)"
                           for name, t in self.tables.items())
        text = f"<quillo.Result {self.calculator}: {self.ending}"
        if self.message:
            text += f" ({self.message})"
        return text + f"; {len(self.values)} values; tables: {tables or 'none'}>"



def _soil_file(scenario):
    """The scenario with a soil named by a file read in: "soil" may be the path
    of a TOML file holding a [soil] table, such as the soil.toml that
    ``quillo fit --out`` writes. Any other scenario is returned as it is."""
    if not isinstance(scenario, dict) or not isinstance(scenario.get("soil"), (str, os.PathLike)):
        return scenario
    import tomllib
    path = os.fspath(scenario["soil"])
    try:
        with open(path, "rb") as file:
            document = tomllib.load(file)
    except (OSError, tomllib.TOMLDecodeError) as error:
        raise ValueError(f"soil: cannot read the soil file {path}: {error}") from None
    soil = document.get("soil")
    if not isinstance(soil, dict):
        raise ValueError(f"soil: the soil file {path} has no [soil] table")
    return {**scenario, "soil": soil}


def calculators():
    """The names of the calculators, in the order of the program's menus.

    Each name is what a scenario's "calculator" takes; describe(name) tells
    what that calculator takes and gives.
    """
    return list(_quillo.calculators())


def describe(name=None):
    """What a calculator takes and gives, as a dict.

    The same as ``quillo describe NAME --json``: its inputs (name, unit,
    meaning, kind, default, valid range, the case they belong to), its single
    results and its tables with their columns. describe("soil") gives the
    soil's parameters; describe() lists every calculator with a summary.
    An unknown name raises ValueError with the nearest names.
    """
    return json.loads(_quillo.describe_json(name))


def runs(scenario):
    """The number of runs a scenario makes: the product of its sweeps' lengths.

    Raises ValueError as run() does for a scenario with faults.
    """
    return _quillo.runs(_soil_file(scenario))


def run(scenario):
    """Run one scenario and return its Result.

    scenario: a dict with the keys of one scenario of a TOML scenario file:
        "calculator": the calculator's name (calculators() lists them),
        its inputs by name, as numbers (whole numbers for choices and counts;
        True/False for a yes/no choice); a list for an input of kind "list";
        "soil", for a calculator that takes a soil: a dict with
        "texture_class" (1 to 34), or the typed parameters thr, ths, alpha, n,
        expo, ks (or bimodal = 1 with w1, alpha1, n1, w2, alpha2, n2); or the
        path of a TOML file with a [soil] table (the soil.toml of quillo fit).
        describe(calculator) and describe("soil") list every input with its
        unit, default and valid range; inputs with a default may be left out.

    Returns a Result (.values, .tables, .ending, .message).

    A value the calculator refuses (out of its valid range) is not an
    exception: the Result's ending is "refused" and its message says why.
    An unknown calculator or input name, a missing input, a value of the
    wrong type (text, not-a-number, a fraction for a whole number) raise
    ValueError naming it, with the same message as ``quillo run`` gives
    for a scenario file. A list for a number input is a sweep: use sweep().
    """
    return Result._of(_quillo.run(_soil_file(scenario)))


def run_many(scenarios, jobs=1):
    """Run each scenario of a list (one run each, see run()) on `jobs` threads.

    Returns the Results in the order of the scenarios, whatever the number of
    threads. jobs=0 takes every core of the machine. The calculators compute
    without Python's interpreter lock, so the threads run in parallel. Every
    scenario is checked before any runs: a fault raises ValueError naming the
    scenario by its place in the list ("scenario 3: ...").
    """
    return [Result._of(raw) for raw in _quillo.run_many([_soil_file(s) for s in scenarios], jobs)]


def _columns(raw, first):
    """The columns of a sweep's rows from first + 1 on, from the extension's tuple."""
    name, calculator, headings, values, endings, messages = raw
    count = len(endings[0])

    def text(codes_and_texts):
        codes, texts = codes_and_texts
        return numpy.array(texts, dtype=object)[codes] if len(texts) else numpy.empty(0, dtype=object)

    numbers = numpy.arange(first + 1, first + count + 1, dtype=numpy.int64)
    columns = {"run": numbers, "scenario": numpy.full(count, name, dtype=object), "index": numbers.copy(),
               "calculator": numpy.full(count, calculator, dtype=object)}
    for heading, value in zip(headings, values):
        columns[heading] = text(value) if isinstance(value, tuple) else value
    columns["ending"] = text(endings)
    columns["message"] = text(messages)
    return columns


def _sweep_part(scenario, first, last, jobs=1):
    """Runs first + 1 to last of a sweep (rows as in sweep()); what a Dask task computes."""
    return _frame(_columns(_quillo.sweep(_soil_file(scenario), first, last, jobs), first))


def sweep(scenario, jobs=1):
    """Run every run of a scenario's sweeps and return a DataFrame, a row per run.

    scenario: a dict as for run(); a list given for a number or whole-number
    input sweeps it, and the runs are the combinations of all sweeps, the
    last swept input (in the order describe(calculator) lists the inputs,
    then the soil's) varying fastest, as ``quillo run`` makes them.

    The DataFrame has the columns and values of the results.csv that
    ``quillo run`` writes for this scenario: run, scenario (the dict's "name",
    or "scenario"), index (from 1), calculator, every input and, for a
    calculator with a soil, the soil's parameters, every single result
    (headings with units: "ks (m/d)"), ending and message. A value a run
    does not have is NaN; an input of kind list is the text of its values.
    Tables are left out (run() gives them).

    jobs: threads (0: every core); the rows are the same whatever the number.
    Raises ValueError as run() does. Without pandas: a dict of numpy arrays.
    """
    return _sweep_part(scenario, 0, None, jobs)
