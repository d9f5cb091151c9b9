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
    {0, 0.039},     // 2 of 17 right
    {0.4, 0.086},   // 2 of 8 right
    {0.5, 0.169},   // 12 of 46 right
    {0.6, 0.271},   // 8 of 18 right
    {0.7, 0.567},   // 15 of 20 right
    {0.76, 0.981},  // 59 of 59 right (pooled: 245 of 246)
    {0.85, 0.981},  // 41 of 41 right (pooled: 245 of 246)
    {0.9, 0.981},   // 63 of 63 right (pooled: 245 of 246)
    {0.95, 0.981},  // 82 of 83 right (pooled: 245 of 246)
    {0.995, 0.999}, // 2913 of 2913 right
};
constexpr double CONTRADICTED = 0.309;    // 8 of 16 right
constexpr double ANOTHER_PROGRAM = 0.000; // 0 of 0 right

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
    // No band is certain: asking for more than the top band's share (--min-confidence 1,
    // as scripts wrote it when the threshold was a score) takes the top band alone.
    return std::prev(std::end(PLACE_BANDS))->fromScore;
}
