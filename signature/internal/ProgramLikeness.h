#pragma once

#include "signature/internal/RepairContext.h"

#include <cstddef>
#include <string>

// How much of the old build's code the new build holds unchanged: the functions sampled
// from the old build (called ones, with code of their own: unique there, enough fixed
// bytes) and how many of them are found again. Two builds of one program share much of
// their code even a major update apart; unrelated programs share only what their
// compiler adds to every program (start-up code, library templates).
struct CProgramLikeness {
    size_t sampled = 0;
    size_t found = 0;
    bool decided = false; // enough samples, measured within the work budget

    // Fewer functions than this tell too little: nothing is decided.
    static constexpr size_t LEAST_SAMPLES = 8;
    // A build of the same program keeps more of the functions than this, unchanged.
    static constexpr double LEAST_SHARED = 0.2;

    double Shared() const { return sampled ? static_cast<double>(found) / sampled : 0; }
    bool Unrelated() const { return decided && Shared() < LEAST_SHARED; }
    // Why entries are not repaired in an unrelated build, English.
    std::string Reason() const;
};

// Measures on the builds of the context (code only: nothing is decided for data), on a
// work budget of its own as large as an entry's.
CProgramLikeness MeasureProgramLikeness(const CRepairContext& context);
