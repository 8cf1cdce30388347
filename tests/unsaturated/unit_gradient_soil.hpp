// A session on in-memory streams with a texture-class soil, for the tests of
// the drainage and infiltration operations.
#pragma once

#include <cmath>
#include <sstream>

#include "console/dialogue.hpp"
#include "console/session.hpp"

namespace quillo::testing {

struct TextureRow {
  float thr, ths, alpha, n, expo, conds;
};

// Rows of the texture-class table used by the tests.
inline constexpr TextureRow kSlu{0.0f, 0.4138f, 0.08165f, 1.17695f, -3.919f, 109.516f};   // 5
inline constexpr TextureRow kLs2{0.1406f, 0.4148f, 0.04052f, 1.32416f, -2.067f, 38.43f};  // 11
inline constexpr TextureRow kUu{0.0f, 0.403f, 0.0142f, 1.21344f, -0.561f, 33.787f};      // 18
inline constexpr TextureRow kFs{0.0f, 0.4095f, 0.15041f, 1.33576f, -0.328f, 285.093f};   // 32

struct SoilSession {
  explicit SoilSession(const TextureRow& row, const std::string& input = "")
      : in(input), io(in, console, diagnostics), s(io) {
    Par& p = s.par;
    p.thr = row.thr;
    p.ths = row.ths;
    p.alpha = row.alpha;
    p.n = row.n;
    p.expo = row.expo;
    p.conds = row.conds;
    p.hcrit = double(0.01f);
    p.m = 1 - 1 / p.n;
    p.inv_m = 1 / p.m;
    p.inv_n = 1 / p.n;
    p.alpha_n = std::pow(p.alpha, p.n);
  }

  std::istringstream in;
  std::ostringstream console;
  std::ostringstream diagnostics;
  Dialogue io;
  Session s;
};

}  // namespace quillo::testing
