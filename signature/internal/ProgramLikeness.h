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
//
// A build recompiled with a structure changed (other displacements, other registers
// everywhere) shares little code byte for byte, but it still refers to its own messages:
// the strings that the sampled functions' code refers to, found in the other build, tell
// one program from another too, and only where the code cannot.
struct CProgramLikeness {
    CCodeShare oldInNew;
    CCodeShare newInOld;
    CCodeShare stringsOldInNew; // the strings the sampled code of one build refers to
    CCodeShare stringsNewInOld;
    bool measured = false; // code, measured within the work budget

    // Fewer functions sampled from a build than this tell nothing either way.
    static constexpr size_t LEAST_SAMPLES = 8;
    // Builds of one program share at least this one way or the other.
    static constexpr double LEAST_SHARED = 0.25;
    // Builds of one program refer to most of the same strings (an update changes a few
    // messages); unrelated programs share only a runtime's or a template library's.
    static constexpr double LEAST_SHARED_STRINGS = 0.6;
    // And at least this many of them: a template library puts a few dozen of its own
    // messages into every program that uses it, which may be most of a small program's.
    static constexpr size_t LEAST_STRINGS_FOUND = 24;
    // Shorter strings ("%s", "true") are in every program.
    static constexpr size_t LEAST_STRING_BYTES = 8;

    // Unrelated: too few functions found either way that has enough of them sampled, and
    // too few strings either way that has enough of them.
    bool Unrelated() const;
};

// Measures on the builds of the context (code only: nothing is decided for data), on a
// work budget of its own as large as an entry's.
CProgramLikeness MeasureProgramLikeness(const CRepairContext& context);
