#include "console/format.hpp"

namespace quillo {

// Placeholder until the format engine lands: parses nothing, writes nothing.
struct Format::Program {};

Format::Format(std::string_view) : program_(std::make_unique<Program>()) {}
Format::~Format() = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(Format&&) noexcept = default;

std::string Format::write(std::span<const FormatItem>) const { return "\n"; }

}  // namespace quillo
