#pragma once

#include "signature/SignatureFile.h"
#include "signature/internal/RepairContext.h"

#include <cstddef>
#include <string>

// How much code one build holds of another, unchanged: the functions sampled from the
// one (called ones with code of their own: unique there, enough fixed bytes) and how
// many of them the other holds.
struct CCodeShare {
    size_t sampled = 0;
    size_t found = 0;

    double Shared() const { return sampled ? static_cast<double>(found) / sampled : 0; }
};

// Whether two builds are builds of one program. Two builds of one program share much of
// their code even a major update apart, at least one way (a build that grew tenfold
// holds most of the old one, not the other way round); unrelated programs share only
// what their compiler adds to every program (start-up code, library templates).
struct CProgramLikeness {
    CCodeShare oldInNew;
    CCodeShare newInOld;
    bool measured = false; // code, measured within the work budget

    // Fewer functions sampled from a build than this tell nothing either way.
    static constexpr size_t LEAST_SAMPLES = 8;
    // Builds of one program share at least this one way or the other.
    static constexpr double LEAST_SHARED = 0.25;

    // Unrelated: too few functions found either way that has enough of them sampled.
    bool Unrelated() const;
};

// Measures on the builds of the context (code only: nothing is decided for data), on a
// work budget of its own as large as an entry's.
CProgramLikeness MeasureProgramLikeness(const CRepairContext& context);
