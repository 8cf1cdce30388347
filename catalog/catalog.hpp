// Every calculator that computes, by name, as the scenario runs, `quillo
// describe`, the web page and Python see them: the soil dialogues first,
// then the sub-menus in menu order. The recharge notice computes nothing and
// is not among them.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/calculator.hpp"

namespace quillo::catalog {

std::span<const core::Calculator* const> calculators();

// The calculator of a name, or nullptr.
const core::Calculator* find(std::string_view name);

}  // namespace quillo::catalog
