#pragma once
// The random numbers of noisy sensors and slipping drives: the same seed gives the same
// sequence on every run and every machine, whatever the standard library's distributions do.

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tb::run {

// SplitMix64: one 64-bit word of state, a full period of 2^64, good enough statistics here.
class FaultRandom {
public:
    explicit FaultRandom(std::uint64_t seed = 0) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), from the top 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // Standard normal, by Box-Muller from two uniforms (one value per call, so that each value
    // depends only on the seed and how many came before). The angle uses the exact pi: this is
    // a distribution, not one of the bench's angles.
    double normal() {
        const double u1 = 1.0 - uniform();  // (0, 1]: the logarithm stays finite
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

private:
    std::uint64_t state_;
};

}  // namespace tb::run
