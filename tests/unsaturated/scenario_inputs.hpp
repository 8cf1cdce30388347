// Named inputs of a scenario for the tests of the calculators' runs: a soil
// of the texture-class table or a bimodal soil, and the calculator's inputs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/named_inputs.hpp"

namespace quillo::testing {

// The inputs with the soil of a texture class (1 to 34).
inline core::NamedInputs texture_class_inputs(std::int32_t texture_class) {
  core::NamedInputs in;
  in.set("soil.texture_class", texture_class);
  return in;
}

// The inputs with a bimodal soil, which has no inverse of its retention curve.
inline core::NamedInputs bimodal_inputs() {
  core::NamedInputs in;
  const std::pair<const char*, double> soil[] = {{"thr", 0.05}, {"ths", 0.45}, {"bimodal", 1}, {"w1", 0.6},
                                                 {"alpha1", 0.05}, {"n1", 1.8}, {"w2", 0.4}, {"alpha2", 0.001},
                                                 {"n2", 1.3}, {"expo", 0.5}, {"ks", 50}};
  for (const auto& [name, value] : soil) in.set(std::string("soil.") + name, value);
  return in;
}

// The inputs `in` with the values given.
inline core::NamedInputs with(core::NamedInputs in, std::initializer_list<std::pair<const char*, double>> values) {
  for (const auto& [name, value] : values) in.set(name, value);
  return in;
}

inline core::NamedInputs with_list(core::NamedInputs in, const char* name, std::vector<double> values) {
  in.set(name, std::move(values));
  return in;
}

}  // namespace quillo::testing
