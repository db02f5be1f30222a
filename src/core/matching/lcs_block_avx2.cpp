// SPDX-License-Identifier: MIT
// Built with -mavx2 -mpopcnt. Holds nothing but kernels, so that no inline function of a
// shared header is compiled here with instructions other files must not see.
#include "matching/lcs_block.h"

#include <immintrin.h>

namespace tallowick::detail {

namespace {

constexpr std::size_t kLanesPerRegister = 4;

// Four lanes of a block: the rows and, as 64-bit numbers, the candidates' lengths.
struct Quarter {
    __m256i rows;
    __m256i lengths;
};

// One byte of each of four candidates (bytes 4 * Q to 4 * Q + 3 of `stepBytes`). Lanes past
// their candidate's end gather nothing and so keep their row.
template <int Q>
inline void Step(Quarter& quarter, __m128i stepBytes, __m256i step, const std::uint64_t* masks) {
    const __m128i index = _mm_cvtepu8_epi32(_mm_srli_si128(stepBytes, 4 * Q));
    const __m256i active = _mm256_cmpgt_epi64(quarter.lengths, step);
    const __m256i gathered = _mm256_mask_i32gather_epi64(
        _mm256_setzero_si256(), reinterpret_cast<const long long*>(masks), index, active, 8);
    const __m256i matches = _mm256_and_si256(quarter.rows, gathered);
    quarter.rows = _mm256_or_si256(_mm256_add_epi64(quarter.rows, matches),
                                   _mm256_andnot_si256(matches, quarter.rows));
}

inline Quarter Start(const std::uint32_t* lengths) {
    return {_mm256_set1_epi64x(-1),
            _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lengths)))};
}

inline void Finish(const Quarter& quarter, std::uint64_t patternBits, std::uint32_t* lcs) {
    alignas(32) std::uint64_t rows[kLanesPerRegister];
    _mm256_store_si256(reinterpret_cast<__m256i*>(rows), quarter.rows);
    for (std::size_t k = 0; k < kLanesPerRegister; ++k) {
        lcs[k] = static_cast<std::uint32_t>(_mm_popcnt_u64(~rows[k] & patternBits));
    }
}

} // namespace

void BlockLcsAvx2(const PatternView& pattern, const std::uint8_t* bytes,
                  const std::uint32_t* lengths, std::size_t steps, std::uint32_t* lcs) {
    const std::uint64_t* masks = pattern.masks;
    const std::size_t patternLength = pattern.length;
    Quarter q0 = Start(lengths);
    Quarter q1 = Start(lengths + 4);
    Quarter q2 = Start(lengths + 8);
    Quarter q3 = Start(lengths + 12);
    for (std::size_t t = 0; t < steps; ++t) {
        const __m128i stepBytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + t * kBlockLanes));
        const __m256i step = _mm256_set1_epi64x(static_cast<long long>(t));
        Step<0>(q0, stepBytes, step, masks);
        Step<1>(q1, stepBytes, step, masks);
        Step<2>(q2, stepBytes, step, masks);
        Step<3>(q3, stepBytes, step, masks);
    }
    const std::uint64_t patternBits =
        patternLength >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << patternLength) - 1;
    Finish(q0, patternBits, lcs);
    Finish(q1, patternBits, lcs + 4);
    Finish(q2, patternBits, lcs + 8);
    Finish(q3, patternBits, lcs + 12);
}

namespace {

// The shortest and the longest of the kCountLanes lengths.
struct LengthRange {
    std::uint32_t shortest;
    std::uint32_t longest;
};

LengthRange RangeOf(const std::uint32_t* lengths) {
    __m256i shortest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lengths));
    __m256i longest = shortest;
    for (std::size_t lane = 8; lane < kCountLanes; lane += 8) {
        const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lengths + lane));
        shortest = _mm256_min_epu32(shortest, eight);
        longest = _mm256_max_epu32(longest, eight);
    }
    __m128i least =
        _mm_min_epu32(_mm256_castsi256_si128(shortest), _mm256_extracti128_si256(shortest, 1));
    __m128i most =
        _mm_max_epu32(_mm256_castsi256_si128(longest), _mm256_extracti128_si256(longest, 1));
    least = _mm_min_epu32(least, _mm_srli_si128(least, 8));
    most = _mm_max_epu32(most, _mm_srli_si128(most, 8));
    least = _mm_min_epu32(least, _mm_srli_si128(least, 4));
    most = _mm_max_epu32(most, _mm_srli_si128(most, 4));
    return {static_cast<std::uint32_t>(_mm_cvtsi128_si32(least)),
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(most))};
}

// The least bound with which a lane of `n` bytes passes the test proper, B (m + n) >= gate (m n)
// in double precision, capped at 256. The left side is exact, so that is T, the ceiling of the
// right side divided by m + n. The rounded quotient is T when that is whole, else it lies above
// T - 1 (by more than half a unit there) and at most T; only a quotient that underflows, for a
// gate near the smallest double (a podium not yet full), falls to T - 1 = 0, which the check
// after puts right.
std::uint32_t LeastPassing(double gate, double m, double n) {
    const double needed = gate * (m * n);
    const double sum = m + n;
    if (sum == 0.0) {
        return 0; // 0 >= 0
    }
    double least = __builtin_ceil(needed / sum);
    if (least * sum < needed) {
        least += 1.0;
    }
    return least < 256.0 ? static_cast<std::uint32_t>(least) : 256;
}

// The lanes whose bound is at least `least`, bit k for lane k.
std::uint64_t AtLeast(__m256i low, __m256i high, std::uint8_t least) {
    const __m256i bar = _mm256_set1_epi8(static_cast<char>(least));
    const auto lanes = [&](__m256i bounds) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(bounds, bar), bounds))));
    };
    return lanes(low) | lanes(high) << 32;
}

} // namespace

// A class takes one load, one minimum and one addition for each half of the 64 lanes. The
// bounds are below 256 (they cannot pass the sum of the name's counts), so bytes hold them
// exactly. The least passing bound T(n) never falls as n grows: gate m n / (m + n) grows by a
// relative m / (n (m + n + 1)) from n to n + 1, far more than the rounding of gate (m n) for
// lengths below 2^25. So a lane passes when its bound reaches T of the longest lane and fails
// when it is below T of the shortest; only the lanes in between, in a block of near lengths most
// often none, take the test proper, with the same double operations as the portable one, four
// lanes a register.
std::uint64_t BlockCountTestAvx2(const CountGate& gate, const std::uint8_t* laneCounts,
                                 const std::uint32_t* lengths) {
    __m256i low = _mm256_setzero_si256();
    __m256i high = _mm256_setzero_si256();
    for (std::size_t i = 0; i < gate.classCount; ++i) {
        const std::uint8_t* row = laneCounts + gate.classes[i] * kCountLanes;
        const __m256i count = _mm256_set1_epi8(static_cast<char>(gate.counts[i]));
        low = _mm256_add_epi8(
            low, _mm256_min_epu8(count, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row))));
        high = _mm256_add_epi8(
            high,
            _mm256_min_epu8(count, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32))));
    }
    const auto m = static_cast<double>(gate.length);
    const LengthRange range = RangeOf(lengths);
    const std::uint32_t passNone = LeastPassing(gate.gate, m, range.shortest);
    if (passNone > 255) {
        return 0;
    }
    const std::uint32_t passAll = LeastPassing(gate.gate, m, range.longest);
    std::uint64_t passing =
        passAll > 255 ? 0 : AtLeast(low, high, static_cast<std::uint8_t>(passAll));
    std::uint64_t unsure = AtLeast(low, high, static_cast<std::uint8_t>(passNone)) & ~passing;
    if (unsure == 0) {
        return passing;
    }
    alignas(32) std::uint8_t bounds[kCountLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bounds), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(bounds + 32), high);
    const __m256d mm = _mm256_set1_pd(m);
    const __m256d threshold = _mm256_set1_pd(gate.gate);
    while (unsure != 0) {
        const auto first = static_cast<std::size_t>(__builtin_ctzll(unsure)) & ~std::size_t{3};
        int four = 0;
        __builtin_memcpy(&four, bounds + first, sizeof four);
        const __m256d n =
            _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lengths + first)));
        const __m256d reached = _mm256_mul_pd(
            _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four))), _mm256_add_pd(mm, n));
        passing |= static_cast<std::uint64_t>(_mm256_movemask_pd(_mm256_cmp_pd(
                       reached, _mm256_mul_pd(threshold, _mm256_mul_pd(mm, n)), _CMP_GE_OQ)))
                   << first;
        unsure &= ~(std::uint64_t{15} << first);
    }
    return passing;
}

namespace {

// Four rounds of interleaving, of bytes, then of pairs, fours and eights of bytes, turn sixteen
// rows of sixteen bytes into sixteen columns; column t ends in register BitReversed(t).
constexpr std::size_t BitReversed(std::size_t t) {
    return ((t & 1) << 3) | ((t & 2) << 1) | ((t & 4) >> 1) | ((t & 8) >> 3);
}

template <int Round> __m128i Low(__m128i a, __m128i b) {
    if constexpr (Round == 0) {
        return _mm_unpacklo_epi8(a, b);
    } else if constexpr (Round == 1) {
        return _mm_unpacklo_epi16(a, b);
    } else if constexpr (Round == 2) {
        return _mm_unpacklo_epi32(a, b);
    } else {
        return _mm_unpacklo_epi64(a, b);
    }
}

template <int Round> __m128i High(__m128i a, __m128i b) {
    if constexpr (Round == 0) {
        return _mm_unpackhi_epi8(a, b);
    } else if constexpr (Round == 1) {
        return _mm_unpackhi_epi16(a, b);
    } else if constexpr (Round == 2) {
        return _mm_unpackhi_epi32(a, b);
    } else {
        return _mm_unpackhi_epi64(a, b);
    }
}

template <int Round>
void Interleave(const __m128i (&in)[kBlockLanes], __m128i (&out)[kBlockLanes]) {
    for (std::size_t i = 0; i < kBlockLanes / 2; ++i) {
        out[i] = Low<Round>(in[2 * i], in[2 * i + 1]);
        out[i + kBlockLanes / 2] = High<Round>(in[2 * i], in[2 * i + 1]);
    }
}

} // namespace

// Sixteen steps of all lanes at a time: a load from each name, and the transposition.
void TransposeNamesAvx2(const std::uint8_t* const* names, std::size_t steps, std::uint8_t* into) {
    for (std::size_t first = 0; first < steps; first += kBlockLanes) {
        __m128i rows[kBlockLanes];
        for (std::size_t lane = 0; lane < kBlockLanes; ++lane) {
            rows[lane] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(names[lane] + first));
        }
        __m128i columns[kBlockLanes];
        Interleave<0>(rows, columns);
        Interleave<1>(columns, rows);
        Interleave<2>(rows, columns);
        Interleave<3>(columns, rows);
        for (std::size_t t = 0; t < kBlockLanes; ++t) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(into + (first + t) * kBlockLanes),
                             rows[BitReversed(t)]);
        }
    }
}

} // namespace tallowick::detail
