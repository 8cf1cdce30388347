// The soil that the parameter dialogues build and every soil-water calculator
// reads: the van Genuchten/Mualem parameters, Durner's bimodal parameters
// with film flow, and the mode flags that choose between the functions. The
// program holds one for the whole run; it starts at zero. The soil model
// (this folder) stands on the console engine and below every calculator.
#pragma once

#include <cstdint>

#include "soil/soils.hpp"

namespace quillo {

struct Soil {
  double alpha_n = 0;  // alpha^n, cm^-n
  double thr = 0;      // residual water content, cm3/cm3
  double ths = 0;      // saturated water content, cm3/cm3
  double alpha = 0;    // van Genuchten alpha, 1/cm
  double n = 0;        // van Genuchten n
  double m = 0;        // 1 - 1/n
  double expo = 0;     // Mualem tortuosity exponent tau
  double hcrit = 0;    // suction below which the soil counts as saturated, cm
  double conds = 0;    // saturated conductivity Ks (or the matching-point scale), cm/d
  double inv_n = 0;    // 1/n
  double inv_m = 0;    // 1/m
  double gn1 = 0;      // n of pore system 1 (bimodal)
  double gn2 = 0;      // n of pore system 2 (bimodal)
  double w1 = 0;       // weight of pore system 1
  double w2 = 0;       // weight of pore system 2
  double m1 = 0;       // 1 - 1/gn1
  double m2 = 0;       // 1 - 1/gn2
  double alpha1 = 0;   // alpha of pore system 1, 1/cm
  double alpha2 = 0;   // alpha of pore system 2, 1/cm
  double film = 0;     // weight of the film-flow conductivity (0: none)
  double pfilm = 0;    // exponent of the film-flow conductivity
  std::int32_t schaap = 0;    // near-saturation modification: 0 off, 1 asked for, 2 in force
  std::int32_t bimodal = 0;   // 0: van Genuchten; other values: Durner's two pore systems
  std::int32_t filmflow = 0;  // 1 when film flow was asked for
};

// Suction below which both parameter dialogues let the soil count as
// saturated (hcrit), cm.
inline constexpr double saturated_suction = double(0.01f);

// m, 1/m, 1/n and alpha^n from alpha and n; whoever changes alpha or n calls
// this before the next evaluation.
void derive_van_genuchten(Soil& soil);

// A texture class of the table as the soil: its six parameters with the
// derived fields, saturation below 0.01 cm suction, and the plain unimodal
// functions (no near-saturation modification, no bimodal curve, no film
// flow). Film-flow and bimodal parameters keep their values.
void take_texture_class(Soil& soil, const SoilRow& row);

}  // namespace quillo
