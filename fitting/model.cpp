#include "fitting/model.hpp"

#include <cmath>

namespace quillo::fitting {
namespace {

constexpr std::array<std::string_view, kParameterCount> kNames = {"thr", "ths", "alpha",  "n",  "w1",  "alpha1",
                                                                  "n1",  "alpha2", "n2", "ks", "expo"};
constexpr std::array<std::string_view, kParameterCount> kUnits = {"cm3/cm3", "cm3/cm3", "1/cm", "-", "-", "1/cm",
                                                                  "-",       "1/cm",    "-",    "cm/d", "-"};
constexpr std::array<Parameter, 4> kUnimodal = {Parameter::thr, Parameter::ths, Parameter::alpha, Parameter::n};
constexpr std::array<Parameter, 7> kBimodal = {Parameter::thr,    Parameter::ths,    Parameter::w1, Parameter::alpha1,
                                               Parameter::n1,     Parameter::alpha2, Parameter::n2};

}  // namespace

std::string_view model_key(Model model) { return model == Model::van_genuchten ? "vg" : "durner"; }

std::optional<Model> model_from_key(std::string_view key) {
  if (key == "vg") return Model::van_genuchten;
  if (key == "durner") return Model::durner;
  return std::nullopt;
}

std::string_view model_title(Model model) {
  return model == Model::van_genuchten ? "van Genuchten/Mualem (m = 1 - 1/n)"
                                       : "Durner bimodal van Genuchten/Mualem (m_i = 1 - 1/n_i, w2 = 1 - w1)";
}

std::string_view parameter_name(Parameter p) { return kNames[static_cast<std::size_t>(p)]; }
std::string_view parameter_unit(Parameter p) { return kUnits[static_cast<std::size_t>(p)]; }

std::optional<Parameter> parameter_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    if (kNames[i] == name) return static_cast<Parameter>(i);
  }
  return std::nullopt;
}

std::span<const Parameter> retention_parameters(Model model) {
  if (model == Model::van_genuchten) return kUnimodal;
  return kBimodal;
}

bool uses(Model model, Parameter p) {
  if (p == Parameter::ks || p == Parameter::expo) return true;
  for (const Parameter q : retention_parameters(model)) {
    if (q == p) return true;
  }
  return false;
}

SoilParameters soil_parameters(Model model, const Values& v) {
  SoilParameters p;
  p.thr = at(v, Parameter::thr);
  p.ths = at(v, Parameter::ths);
  p.ks = at(v, Parameter::ks);
  p.expo = at(v, Parameter::expo);
  if (model == Model::van_genuchten) {
    p.alpha = at(v, Parameter::alpha);
    p.n = at(v, Parameter::n);
  } else {
    p.bimodal = 1;
    p.w1 = at(v, Parameter::w1);
    p.w2 = 1 - p.w1;
    p.alpha1 = at(v, Parameter::alpha1);
    p.n1 = at(v, Parameter::n1);
    p.alpha2 = at(v, Parameter::alpha2);
    p.n2 = at(v, Parameter::n2);
  }
  return p;
}

Soil soil_of(Model model, const Values& values) { return make_soil(soil_parameters(model, values)); }

bool within_bounds(Parameter p, double value) {
  if (!std::isfinite(value)) return false;
  switch (p) {
    case Parameter::thr:
    case Parameter::ths:
    case Parameter::w1: return value >= 0 && value <= 1;
    case Parameter::alpha:
    case Parameter::alpha1:
    case Parameter::alpha2:
    case Parameter::ks: return value > 0;
    case Parameter::n:
    case Parameter::n1:
    case Parameter::n2: return value > 1;
    case Parameter::expo: return true;
  }
  return false;
}

std::string_view bounds_text(Parameter p) {
  switch (p) {
    case Parameter::thr:
    case Parameter::ths:
    case Parameter::w1: return "0 to 1";
    case Parameter::alpha:
    case Parameter::alpha1:
    case Parameter::alpha2:
    case Parameter::ks: return "above 0";
    case Parameter::n:
    case Parameter::n1:
    case Parameter::n2: return "above 1";
    case Parameter::expo: return "any finite value";
  }
  return "";
}

}  // namespace quillo::fitting
