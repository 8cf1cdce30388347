// A soil column under steady flow in which only the mobile part of the pore
// water moves: the data that the step-input and the pulse-input breakthrough
// curves share, and the dialogue that reads them.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/dialogue.hpp"
#include "soil/soil.hpp"

namespace quillo {

struct SoilColumn {
  double dispersivity = 0;  // cm
  double diffusion = 0;     // cm2/d, in free water
  double area = 0;          // cm2
  double flow = 0;          // cm3/d through the column
  double theta_im = 0;      // immobile water content
  double theta_m = 0;       // mobile water content, ths - theta_im
  double velocity = 0;      // pore-water velocity of the mobile water, cm/d
  double deff = 0;          // effective dispersion coefficient, cm2/d
  double retardation = 0;
  double length = 0;        // cm
};

// Mobile water content, pore-water velocity and effective dispersion from
// the typed data and the saturated water content: diffusion with a
// Millington-Quirk type tortuosity factor plus mechanical dispersion.
void mobilise(SoilColumn& c, double ths);

// The prompts in which the two breakthrough dialogues differ.
struct ColumnPrompts {
  std::string_view diffusion;
  std::string_view flow;
  std::string_view immobile;
};

// Reads dispersivity, diffusion coefficient, area, flow, immobile water
// content, retardation and length, and mobilises the column with the soil's
// saturated water content. False when the dispersivity is negative (the exit
// answer); then nothing after it is read.
bool read_column(Dialogue& io, const Soil& soil, const ColumnPrompts& prompts, SoilColumn& c);

// The column's typed data as the inputs of the pass, and what mobilise()
// derived from them as its results.
void record_column(Dialogue& io, const SoilColumn& c);

// The texts of a time-span dialogue, and whether a start time of 0 exits too.
struct SpanPrompts {
  std::string_view intro;
  std::string_view start;
  std::string_view end;
  std::string_view heading;
  bool zero_start_exits;
};

// Reads the start and end of a time span and writes the column heading.
// False on an exit answer: a negative start (or zero, where it exits), or an
// end of zero or less. A span read in full is recorded as inputs of the pass.
bool read_span(Dialogue& io, const SpanPrompts& prompts, double& t0, double& t1);

// Time of row j (1 to 26) of a span: 25 equal steps from t0 to t1, both ends
// included; t1 may lie before t0.
double span_time(std::int32_t j, double t0, double t1);

}  // namespace quillo
