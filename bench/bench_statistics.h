// What the benchmarks make of repeated timings: the median of a round's times, the geometric
// mean of ratios, and a monotonic clock in seconds.
#pragma once

#include <time.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

inline double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double GeometricMean(const std::vector<double>& values) {
    double logSum = 0;
    for (double v : values)
        logSum += std::log(v);
    return std::exp(logSum / static_cast<double>(values.size()));
}

} // namespace bench
