// SPDX-License-Identifier: MIT
// The block kernels, which work out the LCS of up to 16 candidates with one name at once: what
// they take, and the choice of one for this processor. Only the index and the search use them; a
// caller picks a kernel through lcs_kernel.h.
#pragma once

#include "matching/lcs_kernel.h"

#include <cstddef>
#include <cstdint>

// No header with inline functions is included here: the kernels' files are built with wider
// instruction sets, and an inline function compiled there could be the copy the linker keeps.
namespace tallowick {
class PreparedLcs;
} // namespace tallowick

namespace tallowick::detail {

/// Candidates scored together, one per lane.
inline constexpr std::size_t kBlockLanes = 16;

/// A prepared name as the block kernels read it (see PreparedLcs).
struct PatternView {
    const std::uint64_t* masks = nullptr;      ///< `words` words for each of the 256 byte values
    std::size_t words = 0;                     ///< 1 for up to 64 bytes
    std::size_t length = 0;                    ///< bytes of the name
    const std::uint8_t* byteClasses = nullptr; ///< 256 classes, 0 for bytes not in the name
    const std::uint64_t* classMasks = nullptr; ///< 64 masks by class for each word in turn
    std::size_t classCount = 0; ///< classes, class 0 included, up to 64; 0 when not classed
};

/// Computes, for every lane of a block of candidates, the length of the longest common
/// subsequence of the candidate and a prepared name of one mask word (1 to 64 bytes).
///   bytes:   the block's candidates lane by lane: byte t of lane k at bytes[t * 16 + k]
///   lengths: kBlockLanes byte lengths; unused lanes have length 0 (their bytes are ignored)
///   steps:   the largest of `lengths`
///   lcs:     receives kBlockLanes lengths
/// The kernels differ only in the instructions they use; their results are identical.
using BlockLcsFunction = void (*)(const PatternView& pattern, const std::uint8_t* bytes,
                                  const std::uint32_t* lengths, std::size_t steps,
                                  std::uint32_t* lcs);

/// As BlockLcsFunction, for a name of 2 to kMaxWideWords mask words.
using WideBlockLcsFunction = BlockLcsFunction;

/// The most mask words a wide kernel takes: names of up to 256 bytes, which covers every file
/// name a file system gives.
inline constexpr std::size_t kMaxWideWords = 4;

void BlockLcsPortable(const PatternView& pattern, const std::uint8_t* bytes,
                      const std::uint32_t* lengths, std::size_t steps, std::uint32_t* lcs);
void WideBlockLcsPortable(const PatternView& pattern, const std::uint8_t* bytes,
                          const std::uint32_t* lengths, std::size_t steps, std::uint32_t* lcs);

#if defined(__x86_64__)
// Built with their own instruction-set options: call only when IsKernelSupported says so.
void BlockLcsAvx2(const PatternView& pattern, const std::uint8_t* bytes,
                  const std::uint32_t* lengths, std::size_t steps, std::uint32_t* lcs);
void BlockLcsAvx512(const PatternView& pattern, const std::uint8_t* bytes,
                    const std::uint32_t* lengths, std::size_t steps, std::uint32_t* lcs);
void WideBlockLcsAvx512(const PatternView& pattern, const std::uint8_t* bytes,
                        const std::uint32_t* lengths, std::size_t steps, std::uint32_t* lcs);
#endif

/// Classes of byte values that a name's bytes are counted by for the bound on its LCS.
inline constexpr std::size_t kCountClasses = 64;

/// A name's byte counts as the count test reads them, and what a candidate's LCS with the name
/// must reach to score at least a floor: L (length + n) >= gate * (length * n) for a candidate
/// of n bytes, in double precision.
struct CountGate {
    const std::uint8_t* classes = nullptr; ///< the classes the name has bytes of
    const std::uint8_t* counts = nullptr;  ///< the name's count of each; their sum below 256
    std::size_t classCount = 0;
    std::uint32_t length = 0;
    double gate = 0.0;
};

/// Candidates whose byte counts are tested together: a block of the index.
inline constexpr std::size_t kCountLanes = 64;

/// The lanes of a block whose count bound, the sum over the classes of the smaller of the name's
/// and the lane's count, passes the gate: bit k set for lane k. Lanes past the block's used ones
/// may be set; the caller masks them off.
///   laneCounts: kCountLanes counts for each of the kCountClasses classes in turn, each
///               saturated at 255, zero in unused lanes
///   lengths:    kCountLanes lengths, 0 in unused lanes
/// The kernels differ only in the instructions they use; their results are identical.
using BlockCountTestFunction = std::uint64_t (*)(const CountGate& gate,
                                                 const std::uint8_t* laneCounts,
                                                 const std::uint32_t* lengths);

std::uint64_t BlockCountTestPortable(const CountGate& gate, const std::uint8_t* laneCounts,
                                     const std::uint32_t* lengths);
#if defined(__x86_64__)
std::uint64_t BlockCountTestAvx2(const CountGate& gate, const std::uint8_t* laneCounts,
                                 const std::uint32_t* lengths);
#endif

/// The count test kernel for `kernel` (Auto resolved first; AVX-512 takes AVX2's).
BlockCountTestFunction BlockCountTestFor(LcsKernel kernel);

/// Lays names out as a block, byte t of lane k at into[t * kBlockLanes + k], for steps 0 to
/// `steps` - 1 rounded up to a multiple of kBlockLanes (`into` holds that many steps). Lane k
/// reads names[k], which must have that many bytes readable; bytes past a name's end land in its
/// lane too, where kernels do not count them.
using TransposeNamesFunction = void (*)(const std::uint8_t* const* names, std::size_t steps,
                                        std::uint8_t* into);

void TransposeNamesPortable(const std::uint8_t* const* names, std::size_t steps,
                            std::uint8_t* into);
#if defined(__x86_64__)
void TransposeNamesAvx2(const std::uint8_t* const* names, std::size_t steps, std::uint8_t* into);
void TransposeNamesAvx512(const std::uint8_t* const* names, std::size_t steps, std::uint8_t* into);
#endif

/// The transposing kernel for `kernel` (Auto resolved first).
TransposeNamesFunction TransposeNamesFor(LcsKernel kernel);

/// The block kernel for `kernel` (Auto resolved first). `kernel` must be supported here.
BlockLcsFunction BlockLcsFor(LcsKernel kernel);

/// The wide block kernel for `kernel` (the portable one serves AVX2 as well).
WideBlockLcsFunction WideBlockLcsFor(LcsKernel kernel);

/// The view of `prepared` that the kernels take; valid while `prepared` is unchanged.
PatternView ViewOf(const PreparedLcs& prepared);

} // namespace tallowick::detail
