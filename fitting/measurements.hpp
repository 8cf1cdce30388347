// Measured points of a soil's retention curve, and of its conductivity when
// measured too, read from CSV text: a header naming the columns with their
// units, then one measurement per row.
//
//   h (cm),theta,K (cm/d)
//   -10,0.391,12.5
//   -100,0.32,
//
// The suction column is named h, head, pressure head, suction or psi (or pF,
// which needs no unit), in cm, hPa, kPa or m, or as pF; pressure heads of
// either sign are taken as suctions. The water content column is theta (or
// θ, water content, wc), in cm3/cm3, m3/m3 or % by volume; the conductivity
// column K (or conductivity, k) in cm/d, mm/d, m/d, cm/h or cm/s. A cell
// left empty (or NA) is a value not measured: the row serves the other
// columns. Other columns are ignored; lines starting with # and blank
// lines are skipped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillo::fitting {

struct Measurement {
  double h = 0;                  // suction, cm (0 or more)
  std::optional<double> theta;   // volumetric water content, cm3/cm3
  std::optional<double> k;       // hydraulic conductivity, cm/d
  std::size_t line = 0;          // the row's line in the text, from 1
};

struct Measurements {
  std::string source;                  // the file's name, as the messages show it
  std::vector<Measurement> rows;
  std::vector<std::string> notes;      // how the columns were read: units converted, signs taken
  std::size_t theta_count = 0;         // rows with a water content
  std::size_t k_count = 0;             // rows with a conductivity
};

// Why the text cannot be fitted, with its place: "FILE:LINE:COLUMN: ..."
// (or "FILE: ..." when the whole file is at fault).
struct InputError {
  std::string message;
};

std::variant<Measurements, InputError> read_measurements(std::string_view text, std::string_view source);

}  // namespace quillo::fitting
