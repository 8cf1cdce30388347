// The one way to a soil value: from a texture class of the table or from
// typed parameters by name, with every derived field computed here. The
// parameter dialogues, scenario files, the web page and Python all build
// their soil through it; calculators take the result as a const value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/named_inputs.hpp"
#include "core/schema.hpp"
#include "soil/soil.hpp"

namespace quillo {

// A soil as named parameters. Lengths in cm, conductivities in cm/d.
struct SoilParameters {
  std::int32_t texture_class = 0;  // 1 to 34: the class's parameters; 0: the typed ones below
  double thr = 0;                  // residual water content, cm3/cm3
  double ths = 0;                  // saturated water content, cm3/cm3
  double alpha = 0;                // 1/cm (unimodal)
  double n = 0;                    // - (unimodal)
  double expo = 0;                 // Mualem tortuosity exponent, -
  double ks = 0;                   // saturated conductivity, cm/d
  bool near_saturation = false;    // the near-saturation modification (in force for n < 1.2)
  bool bimodal = false;            // Durner's two pore systems instead of alpha and n
  double w1 = 0, alpha1 = 0, n1 = 0, w2 = 0, alpha2 = 0, n2 = 0;
  bool film_flow = false;          // film-flow conductivity (bimodal soils only)
  double film = 0, pfilm = 1;
};

// The soil of these parameters. A texture class takes the class's six
// parameters and the plain unimodal functions; the other fields are ignored.
Soil make_soil(const SoilParameters& parameters);

// The `soil.*` inputs of a scenario as parameters (names of soil_schema()).
SoilParameters soil_parameters(const core::NamedInputs& inputs);

// The soil of a scenario, or why there is none (a class outside 1 to 34,
// missing parameters): the message for the run's ending.
std::variant<Soil, std::string> soil_from_inputs(const core::NamedInputs& inputs);

// The soil's parameters described as a calculator's inputs, under the name "soil".
const core::CalculatorSchema& soil_schema();

}  // namespace quillo
