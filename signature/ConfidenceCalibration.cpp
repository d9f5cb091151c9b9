#include "signature/ConfidenceCalibration.h"

#include <cstddef>
#include <iterator>

namespace {

struct CConfidenceBand {
    double fromScore;
    double confidence;
};

// Written by bench/calibrate-confidence.sh from the tuning half; re-derive, never edit.
// PLACE_BANDS: each band from its score up to the next one's.
constexpr CConfidenceBand PLACE_BANDS[] = {
    {0, 0.038},     // 2 of 14 right
    {0.4, 0.038},   // 1 of 6 right
    {0.5, 0.165},   // 13 of 52 right
    {0.6, 0.372},   // 11 of 20 right
    {0.7, 0.651},   // 18 of 22 right
    {0.76, 0.978},  // 44 of 44 right (pooled: 205 of 206)
    {0.85, 0.978},  // 27 of 27 right (pooled: 205 of 206)
    {0.9, 0.978},   // 54 of 54 right (pooled: 205 of 206)
    {0.95, 0.978},  // 80 of 81 right (pooled: 205 of 206)
    {0.995, 0.999}, // 2847 of 2847 right
};
constexpr double CONTRADICTED = 0.257;    // 11 of 28 right
constexpr double ANOTHER_PROGRAM = 0.616; // 69 of 99 right

} // namespace

double CalibratedConfidence(double score, ConfidenceKind kind) {
    double confidence = 0;
    for (const CConfidenceBand& band : PLACE_BANDS) {
        if (score >= band.fromScore)
            confidence = band.confidence;
    }
    if (kind == ConfidenceKind::Contradicted && confidence > CONTRADICTED)
        return CONTRADICTED;
    if (kind == ConfidenceKind::AnotherProgram && confidence > ANOTHER_PROGRAM)
        return ANOTHER_PROGRAM;
    return confidence;
}

double ScoreForConfidence(double confidence) {
    for (const CConfidenceBand& band : PLACE_BANDS) {
        if (band.confidence >= confidence)
            return band.fromScore;
    }
    return 1.5;
}
