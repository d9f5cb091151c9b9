#pragma once

#include "platform/Result.h"
#include "scan/Pattern.h"
#include "signature/CodeTemplate.h"
#include "signature/InstructionDecoder.h"
#include "signature/SignatureFile.h"
#include "signature/WorkBudget.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CMakeOptions {
    std::optional<CodeArch> arch; // none: the bytes are data, not decoded
    WildcardLevel level = WildcardLevel::Balanced;
    uint64_t maxLength = 64;
    // The shortest pattern wanted, in bytes: shorter prefixes are not taken even when
    // unique.
    uint64_t minLength = 0;
    // Other builds the pattern must also find exactly once, each.
    std::vector<const CSignatureFile*> also;
    // No wildcards at all, to measure what the wildcards cost.
    bool exact = false;
    // The work the pattern may cost; none: a budget of its own, by the files' sizes.
    CWorkBudget* budget = nullptr;
};

enum class MakeError {
    OutsideFile,     // the address is not inside the file
    NotCode,         // the address lies in bytes the image does not map executable
    NotUnique,       // no pattern within the length limit matches only there
    NotInOtherBuild, // the code at the address has no counterpart in the other build
    WorkLimit,       // the bytes repeat so much that the work budget ran out first
};

// A pattern that matches once in the file at start, from where address is reached.
struct CSignature {
    CPattern pattern;
    uint64_t start = 0;
    uint64_t address = 0;
    std::vector<uint64_t> otherStarts; // the match in each other build
    unsigned instructions = 0;
    // The code at the address matches elsewhere too (as the stubs of an import table
    // do), so the pattern finds a call or jump to it instead: address is that
    // instruction, and target the address asked for.
    bool throughReference = false;
    uint64_t target = 0;
    // The wildcards it has: fewer than asked for when those made no pattern unique.
    WildcardLevel level = WildcardLevel::Balanced;
    // Only the bytes that move when code is rebuilt made it unique.
    bool keepsMovingBytes = false;
};

// What went wrong, with the facts a front end renders it from.
struct CMakeFailure {
    MakeError error = MakeError::NotUnique;
    uint64_t address = 0;   // the address asked for
    uint64_t start = 0;     // NotUnique, NotInOtherBuild: where the patterns started
    uint64_t maxLength = 0; // NotUnique: the longest pattern tried
    size_t others = 0;      // NotUnique, NotInOtherBuild: how many other builds
    bool repeats = false;   // NotUnique: the whole stretch from start occurs elsewhere too
    // NotCode: the printable name of the section holding the address; none: no section.
    std::optional<std::string> section;
};

using CMakeResult = CResult<CSignature, CMakeFailure>;

// The decoder mode of an image's machine; none for a machine other than x86.
std::optional<CodeArch> ArchOfImage(const CExecutableImage& image);

// Makes the shortest pattern, grown instruction by instruction from address, that
// matches there and nowhere else; when none does within the length limit, also from up
// to a few instructions before it, and then at the calls and jumps to the address.
CMakeResult MakeSignature(const CSignatureFile& file, uint64_t address,
                          const CMakeOptions& options);
