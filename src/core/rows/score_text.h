// SPDX-License-Identifier: MIT
// A score as text, the same wherever it is written, so that what a list shows reads back as the
// number it was. On its own, so that the desktop program can show scores without the writers.
#pragma once

#include <string>

namespace tallowick {

/// A stored score for people and files alike: the shortest decimal text that reads back as the
/// same single-precision number ("2", "1.625", "1.7142857").
std::string ScoreText(float score);

} // namespace tallowick
