#pragma once

#include "image/ExecutableImage.h"
#include "signature/InstructionDecoder.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Which fields of an instruction become wildcards. Relative targets, rip-relative
// displacements, addresses inside the image and relocated bytes always do.
enum class WildcardLevel {
    Tight,    // only those
    Balanced, // also the displacements of memory operands
    Loose,    // also immediates
};

std::optional<WildcardLevel> ParseWildcardLevel(std::string_view text);

// The bytes from a start in a file, instruction by instruction, with the bytes that
// change when code moves marked as wildcards.
struct CCodeTemplate {
    uint64_t start = 0;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> mask; // 1 where the byte must equal, 0 for a wildcard
    std::vector<unsigned> ends;      // byte count at the end of each instruction
    std::vector<unsigned> mnemonics; // of each instruction; 0 for data
};

// Reads instructions from start until the next would pass maxLength bytes or the end of
// the file. Without a decoder, every byte stands alone and only relocations are
// wildcarded.
CCodeTemplate BuildCodeTemplate(const unsigned char* data, uint64_t size, uint64_t start,
                                uint64_t maxLength, const CInstructionDecoder* decoder,
                                const CExecutableImage& image, WildcardLevel level);
