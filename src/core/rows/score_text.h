// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tallowick {

/// A stored score for people and files alike: the shortest decimal text that reads back as the
/// same single-precision number ("2", "1.625", "1.7142857").
std::string ScoreText(float score);

} // namespace tallowick
