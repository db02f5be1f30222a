// SPDX-License-Identifier: MIT
// How the bands of a match look and read in the desktop program: the tints of the Closest Match
// cells, their swatches and legend, and scores as text. In one place, so that the list, its
// tooltips and menus, the counts line and the preview agree.
#pragma once

#include "matching/match_band.h"

#include <QColor>
#include <QIcon>
#include <QString>

/// The tint of a row's Closest Match cell in `band`: translucent, so that it reads over the
/// light and the dark palettes alike with the palette's own text colour.
QColor BandTint(tallowick::MatchBand band);

/// A small square of the band's tint, for menus and legends.
QIcon BandSwatch(tallowick::MatchBand band);

/// What the band means, for tooltips and the legend, with the doubtful threshold in force.
QString BandDescription(tallowick::MatchBand band, double doubtfulBelow);

/// A score in full, the same text the command line writes: for tooltips.
QString ScoreString(float score);

/// A score for a column or a menu: three decimals at most ("1.269"), in the user's digits.
QString ShortScoreString(float score);

/// The legend of the tints, as rich text.
QString BandLegend(double doubtfulBelow);
