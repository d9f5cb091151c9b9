#pragma once

#include "signature/InstructionDecoder.h"
#include "signature/SignatureFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A PATTERN entry of a definition that works on the old build.
struct CRepairRequest {
    std::string name;
    std::string patternText; // its VALUE
    uint64_t start = 0;
    bool forward = true;
    uint64_t oldOffset = 0; // its value on the old build
};

enum class RepairStatus { Kept, Repaired, NotRepaired };

// How the corresponding place in the new build was found, cheapest first.
enum class RepairMethod {
    None,
    Unchanged,  // the old pattern, still unique
    Shortened,  // a part of the old pattern
    Shifted,    // the old code from a nearby instruction
    Wildcarded, // the old code with every operand a wildcard
    DataAnchor, // code that uses the same string or table
    CallTarget, // the calls to it, or the functions it calls
    Alignment,  // the instructions around it, aligned
};

const char* RepairStatusName(RepairStatus status);
const char* RepairMethodName(RepairMethod method);

struct CRepairResult {
    std::string name;
    RepairStatus status = RepairStatus::NotRepaired;
    RepairMethod method = RepairMethod::None;
    double confidence = 0; // 0 to 1
    uint64_t oldOffset = 0;
    std::optional<uint64_t> newOffset; // kept or repaired
    std::optional<uint64_t> candidate; // the best place found, even when not repaired
    std::string pattern;               // the VALUE for the new build (the old one if none)
    bool uniqueInBoth = false;         // the pattern matches once in each build
    std::string detail;                // why it was not repaired, English
};

struct CRepairOptions {
    double minConfidence = 0.76;
    std::optional<CodeArch> arch; // none: the bytes are data, not decoded
};

// Finds, for each entry, the place in the new build that corresponds to its place in
// the old one, and a pattern that finds it there.
std::vector<CRepairResult> RepairPatterns(const CSignatureFile& oldFile,
                                          const CSignatureFile& newFile,
                                          const std::vector<CRepairRequest>& requests,
                                          const CRepairOptions& options);
