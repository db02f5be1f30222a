// SPDX-License-Identifier: MIT
#include "matching/lcs_block.h"
#include "matching/prepared_lcs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick::detail {
namespace {

// Up to sixteen names laid out the way the index keeps a block: byte t of every lane together.
// Bytes past a name's end hold `padding`, which must not count.
struct LaidOutBlock {
    std::array<std::string, kBlockLanes> names;
    std::array<std::uint32_t, kBlockLanes> lengths{};
    std::size_t lanes = 0;
    std::size_t steps = 0;
    std::vector<std::uint8_t> bytes;

    void LayOut(std::uint8_t padding) {
        steps = 0;
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            lengths[lane] = static_cast<std::uint32_t>(names[lane].size());
            steps = std::max(steps, names[lane].size());
        }
        bytes.assign(steps * kBlockLanes, padding);
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            for (std::size_t t = 0; t < names[lane].size(); ++t) {
                bytes[t * kBlockLanes + lane] = static_cast<std::uint8_t>(names[lane][t]);
            }
        }
    }
};

class BlockLcsTest : public testing::TestWithParam<LcsKernel> {
protected:
    void SetUp() override {
        if (!IsKernelSupported(GetParam())) {
            GTEST_SKIP() << "this processor cannot run the " << KernelName(GetParam()) << " kernel";
        }
    }
};

// Random texts over a run of consecutive byte values, a new run for every round.
class RandomTexts {
public:
    explicit RandomTexts(unsigned seed) : m_random(seed) {}

    int Uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    std::mt19937& Engine() { return m_random; }

    /// Picks `size` consecutive byte values, from a random first one, for the texts to come.
    void ChooseAlphabet(int size) {
        m_alphabet = size;
        m_firstByte = Uniform(0, 255 - size);
    }
    int FirstByte() const { return m_firstByte; }

    std::string Text(int length) {
        std::string text(static_cast<std::size_t>(length), 'a');
        for (char& c : text) {
            c = static_cast<char>(m_firstByte + Uniform(0, m_alphabet - 1));
        }
        return text;
    }

private:
    std::mt19937 m_random;
    int m_alphabet = 1;
    int m_firstByte = 0;
};

// Random blocks against random patterns of 1 to 64 bytes: unused lanes, lanes of length 0,
// lanes longer than the pattern, and full 64-byte patterns all occur. The patterns' alphabets
// range from two bytes to 64 distinct ones, high bytes included, so that every way a kernel
// may hold the masks is taken.
TEST_P(BlockLcsTest, AgreesWithThePreparedScorer) {
    const BlockLcsFunction blockLcs = BlockLcsFor(GetParam());
    RandomTexts random(3);
    PreparedLcs prepared;
    for (int round = 0; round < 3000; ++round) {
        random.ChooseAlphabet(std::array{2, 12, 24, 50, 64}[round % 5]);
        std::string pattern = random.Text(round % 7 == 0 ? 64 : random.Uniform(1, 64));
        if (round % 10 == 4) {
            // Sixty-four distinct bytes: as many classes as a name of one word can have.
            pattern.resize(64);
            for (std::size_t j = 0; j < 64; ++j) {
                pattern[j] = static_cast<char>(random.FirstByte() + static_cast<int>(j));
            }
            std::shuffle(pattern.begin(), pattern.end(), random.Engine());
        }
        prepared.Prepare(pattern);
        LaidOutBlock block;
        block.lanes = static_cast<std::size_t>(random.Uniform(1, kBlockLanes));
        for (std::size_t lane = 0; lane < block.lanes; ++lane) {
            block.names[lane] =
                random.Uniform(0, 4) == 0 ? pattern : random.Text(random.Uniform(0, 90));
        }
        block.LayOut(static_cast<std::uint8_t>(random.FirstByte()));
        std::array<std::uint32_t, kBlockLanes> lcs{};
        blockLcs(ViewOf(prepared), block.bytes.data(), block.lengths.data(), block.steps,
                 lcs.data());
        for (std::size_t lane = 0; lane < block.lanes; ++lane) {
            ASSERT_EQ(lcs[lane], prepared.LcsLength(block.names[lane]))
                << "round " << round << ", lane " << lane;
        }
    }
}

// Names of two to four mask words, for the kernels that take them.
TEST_P(BlockLcsTest, WideKernelAgreesWithThePreparedScorer) {
    const WideBlockLcsFunction wideBlockLcs = WideBlockLcsFor(GetParam());
    RandomTexts random(4);
    PreparedLcs prepared;
    for (int round = 0; round < 2000; ++round) {
        // Up to 64 distinct bytes the masks are found by class, beyond that by byte value.
        random.ChooseAlphabet(std::array{3, 12, 24, 50, 100}[round % 5]);
        // Whole words now and then: the carry out of a full word must reach the next.
        const std::string pattern =
            random.Text(round % 7 == 0 ? 64 * random.Uniform(2, 4) : random.Uniform(65, 256));
        prepared.Prepare(pattern);
        LaidOutBlock block;
        block.lanes = static_cast<std::size_t>(random.Uniform(1, kBlockLanes));
        for (std::size_t lane = 0; lane < block.lanes; ++lane) {
            block.names[lane] =
                random.Uniform(0, 3) == 0 ? pattern : random.Text(random.Uniform(0, 300));
        }
        block.LayOut(static_cast<std::uint8_t>(random.FirstByte()));
        std::array<std::uint32_t, kBlockLanes> lcs{};
        wideBlockLcs(ViewOf(prepared), block.bytes.data(), block.lengths.data(), block.steps,
                     lcs.data());
        for (std::size_t lane = 0; lane < block.lanes; ++lane) {
            ASSERT_EQ(lcs[lane], prepared.LcsLength(block.names[lane]))
                << "round " << round << ", lane " << lane;
        }
    }
}

// The count test against its definition: the sum of the smaller counts, class by class, tested
// in double precision. Lane counts reach 255 (saturated), the name's counts sum to as much as
// 255 bytes or to nothing, lengths reach past 255 and some blocks hold lengths as close as the
// index's do (a narrow band, ascending), unused lanes hold nothing, and some gates sit exactly on a
// lane's bound, which passes.
TEST_P(BlockLcsTest, CountTestAgreesWithItsDefinition) {
    const BlockCountTestFunction countTest = BlockCountTestFor(GetParam());
    std::mt19937 random(5);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 3000; ++round) {
        const int largest = std::array{3, 15, 40, 255}[round % 4];
        // An empty name (no classes, length 0), which a ROM name of tags alone gives.
        const bool emptyName = round % 50 == 0;
        std::vector<std::uint8_t> classes;
        std::vector<std::uint8_t> counts;
        int total = 0;
        for (std::size_t c = 0; c < kCountClasses; ++c) {
            const int count =
                emptyName ? 0 : std::min(uniform(0, 3) == 0 ? uniform(1, largest) : 0, 254 - total);
            if (count > 0) {
                classes.push_back(static_cast<std::uint8_t>(c));
                counts.push_back(static_cast<std::uint8_t>(count));
                total += count;
            }
        }
        const auto used =
            static_cast<std::size_t>(round % 5 == 0 ? uniform(1, kCountLanes) : kCountLanes);
        std::vector<std::uint8_t> laneCounts(kCountClasses * kCountLanes);
        for (std::size_t c = 0; c < kCountClasses; ++c) {
            for (std::size_t lane = 0; lane < used; ++lane) {
                laneCounts[c * kCountLanes + lane] =
                    static_cast<std::uint8_t>(uniform(0, 2) == 0 ? uniform(0, largest) : 0);
            }
        }
        std::array<std::uint32_t, kCountLanes> lengths{};
        std::array<std::uint32_t, kCountLanes> bounds{};
        const bool banded = round % 2 == 0;
        std::uint32_t length = static_cast<std::uint32_t>(uniform(1, 250));
        for (std::size_t lane = 0; lane < used; ++lane) {
            length += banded && uniform(0, 7) == 0 ? 1U : 0U;
            lengths[lane] = banded ? length : static_cast<std::uint32_t>(uniform(0, 300));
            for (std::size_t i = 0; i < classes.size(); ++i) {
                bounds[lane] += std::min(counts[i], laneCounts[classes[i] * kCountLanes + lane]);
            }
        }
        const auto m = static_cast<std::uint32_t>(emptyName ? 0 : std::max(total, 1));
        const std::size_t onTheEdge = static_cast<std::size_t>(round) % used;
        const double gate = round % 3 == 0 && lengths[onTheEdge] != 0 && m != 0
                                ? static_cast<double>(bounds[onTheEdge]) *
                                      (m + lengths[onTheEdge]) /
                                      (static_cast<double>(m) * lengths[onTheEdge])
                                : uniform(0, 2100) / 1000.0;
        std::uint64_t expected = 0;
        for (std::size_t lane = 0; lane < kCountLanes; ++lane) {
            const double n = lengths[lane];
            expected |= static_cast<std::uint64_t>(static_cast<double>(bounds[lane]) * (m + n) >=
                                                   gate * (m * n))
                        << lane;
        }
        const CountGate countGate{classes.data(), counts.data(), classes.size(), m, gate};
        ASSERT_EQ(countTest(countGate, laneCounts.data(), lengths.data()), expected)
            << "round " << round;
    }
}

// Gates a few units in the last place either side of the one at which a bound B just passes
// for a name of m bytes and lanes of n: where gate (m n), rounded, lands a hair above B (m + n),
// B fails, however close the quotient of the two comes to B. For B = 0 these are the smallest
// doubles, a podium's gate before it is full, whose quotients underflow.
TEST_P(BlockLcsTest, CountTestHoldsGatesWithinRoundingOfABound) {
    const BlockCountTestFunction countTest = BlockCountTestFor(GetParam());
    const std::array<std::uint8_t, 1> classes{7};
    std::vector<std::uint8_t> laneCounts(kCountClasses * kCountLanes);
    std::array<std::uint32_t, kCountLanes> lengths{};
    for (std::uint32_t m = 1; m <= 60; ++m) {
        for (std::uint32_t n = 1; n <= 60; ++n) {
            for (const std::uint32_t bound : {std::min(m, n), (std::min(m, n) + 1) / 2, 1U, 0U}) {
                const std::array<std::uint8_t, 1> counts{static_cast<std::uint8_t>(m)};
                std::fill_n(laneCounts.begin() + classes[0] * kCountLanes, kCountLanes,
                            static_cast<std::uint8_t>(bound));
                lengths.fill(n);
                double gate = static_cast<double>(bound) * (m + n) / (static_cast<double>(m) * n);
                gate = std::nextafter(std::nextafter(gate, 0.0), 0.0);
                for (int step = 0; step < 5; ++step, gate = std::nextafter(gate, 3.0)) {
                    const bool passes =
                        static_cast<double>(bound) * (m + n) >= gate * (static_cast<double>(m) * n);
                    const CountGate countGate{classes.data(), counts.data(), 1, m, gate};
                    ASSERT_EQ(countTest(countGate, laneCounts.data(), lengths.data()),
                              passes ? ~std::uint64_t{0} : 0)
                        << "m " << m << ", n " << n << ", bound " << bound << ", step " << step;
                }
            }
        }
    }
}

// Names laid out as a block: byte t of lane k at t * 16 + k, for every step up to the next
// multiple of sixteen, bytes past a name's end included.
TEST_P(BlockLcsTest, TransposingLaysNamesOutAsABlock) {
    const TransposeNamesFunction transposeNames = TransposeNamesFor(GetParam());
    std::mt19937 random(6);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t steps = random() % 100;
        const std::size_t rounded = (steps + kBlockLanes - 1) / kBlockLanes * kBlockLanes;
        std::vector<std::uint8_t> store(kBlockLanes * 200);
        for (std::uint8_t& byte : store) {
            byte = static_cast<std::uint8_t>(random());
        }
        std::array<const std::uint8_t*, kBlockLanes> names{};
        for (const std::uint8_t*& name : names) {
            name = store.data() + random() % (store.size() - rounded);
        }
        std::vector<std::uint8_t> into(rounded * kBlockLanes);
        transposeNames(names.data(), steps, into.data());
        for (std::size_t t = 0; t < rounded; ++t) {
            for (std::size_t lane = 0; lane < kBlockLanes; ++lane) {
                ASSERT_EQ(into[t * kBlockLanes + lane], names[lane][t])
                    << "round " << round << ", step " << t << ", lane " << lane;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, BlockLcsTest,
                         testing::Values(LcsKernel::Portable, LcsKernel::Avx2, LcsKernel::Avx512),
                         [](const testing::TestParamInfo<LcsKernel>& param) {
                             return std::string(KernelName(param.param));
                         });

} // namespace
} // namespace tallowick::detail
