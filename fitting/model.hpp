// The curves a fit adjusts: van Genuchten's retention with m = 1 - 1/n and
// Mualem's conductivity, or Durner's two pore systems, each evaluated by the
// soil model itself (make_soil, then vangen at a suction), so that a fitted
// soil gives the fitted curve in every calculator.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "soil/soil.hpp"
#include "soil/soil_factory.hpp"
#include "soil/vangen.hpp"

namespace quillo::fitting {

enum class Model { van_genuchten, durner };

// "vg" and "durner", as --model takes them and the JSON names them.
std::string_view model_key(Model model);
std::optional<Model> model_from_key(std::string_view key);
// "van Genuchten/Mualem (m = 1 - 1/n)", "Durner bimodal (m_i = 1 - 1/n_i)".
std::string_view model_title(Model model);

// Every parameter of either model, by the names of the soil block
// (soil_schema()); w2 = 1 - w1 is not a parameter of its own.
enum class Parameter : std::size_t { thr, ths, alpha, n, w1, alpha1, n1, alpha2, n2, ks, expo };
inline constexpr std::size_t kParameterCount = 11;

std::string_view parameter_name(Parameter p);
std::string_view parameter_unit(Parameter p);
std::optional<Parameter> parameter_from_name(std::string_view name);

// Values of all parameters, indexed by Parameter; those a model does not use
// are ignored.
using Values = std::array<double, kParameterCount>;

inline double& at(Values& values, Parameter p) { return values[static_cast<std::size_t>(p)]; }
inline double at(const Values& values, Parameter p) { return values[static_cast<std::size_t>(p)]; }

// The parameters of a model in the order they are shown: the retention
// curve's, then Ks and the Mualem exponent.
std::span<const Parameter> retention_parameters(Model model);
inline constexpr std::array<Parameter, 2> kConductivityParameters = {Parameter::ks, Parameter::expo};
bool uses(Model model, Parameter p);

// Mualem's exponent where no conductivity was measured and none is given.
inline constexpr double kDefaultExpo = 0.5;  // exact

// The soil block of these values: typed parameters, no near-saturation
// modification, no film flow; a bimodal soil with w2 = 1 - w1.
SoilParameters soil_parameters(Model model, const Values& values);

// The soil itself, as every calculator builds it from the block.
Soil soil_of(Model model, const Values& values);

// Whether a value lies within the parameter's physical bounds (thr and ths
// within 0 to 1, alpha and Ks above 0, n above 1, w1 within 0 to 1, the
// exponent any finite value); thr < ths is checked with both.
bool within_bounds(Parameter p, double value);
// The bounds as text for messages: "0 to 1", "above 0", ...
std::string_view bounds_text(Parameter p);

}  // namespace quillo::fitting
