#pragma once

// The confidence that repair reports is a measured probability: the share of places that
// were right, on the tuning half of the repair corpus, among those whose score fell in the
// same band (bench/calibrate-confidence.sh derives the table in ConfidenceCalibration.cpp
// from a corpus's entries). A place's score is its likeness, weighed by the way that found
// it; its confidence is the band's share, estimated from below where the band holds few
// places. Candidates that evidence contradicted, and candidates in another program, are
// counted apart: their share is what it is, whatever their score.
enum class ConfidenceKind { Place, Contradicted, AnotherProgram };

double CalibratedConfidence(double score, ConfidenceKind kind = ConfidenceKind::Place);

// The lowest score whose place has at least that confidence; above the top band's
// confidence, the top band's lowest score.
double ScoreForConfidence(double confidence);

// The threshold: places scoring below DEFAULT_MIN_SCORE are not taken, and a place scoring
// DEFAULT_MIN_SCORE has confidence DEFAULT_MIN_CONFIDENCE, which places below it never reach.
constexpr double DEFAULT_MIN_SCORE = 0.76;
constexpr double DEFAULT_MIN_CONFIDENCE = 0.981;
