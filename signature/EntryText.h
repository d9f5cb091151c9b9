#pragma once

#include "platform/Result.h"
#include "signature/SignatureMaker.h"

#include <optional>
#include <string>

struct CEntryRequest {
    std::string name;
    // The value is the target of the instruction at the address: a branch or call
    // target, or the operand of a rip-relative instruction.
    bool follow = false;
    // The RVA or the VA of the place (with follow, of the target) rather than its file
    // offset, read through the file's own headers so that it follows the next build's
    // layout.
    bool rva = false;
    bool va = false;
    // The definition language written: 1, today's, or 2 (SYNTAX=2): SECTION= on the
    // pattern, and rel8(), rel32(), rva() and va() in place of the entries that read the
    // relative field and the headers.
    int syntax = 1;
};

enum class EntryError {
    FollowThroughReference,  // --follow, but the pattern finds a call to the address
    FollowNeedsCode,         // --follow on bytes taken as data
    NoRelativeField,         // the instruction at address has no branch or rip-relative field
    RvaNeedsImage,           // an RVA asked of a file that is neither PE nor ELF
    VaNeedsImage,            // a VA asked of a file that is neither PE nor ELF
    InstructionNotInSection, // the instruction at address (with follow) lies in no section
    NotInSection,            // address lies in no section
    TargetNotInSection,      // the instruction's target, targetRva, lies in no section
    BigEndianHeaders,        // the value needs the headers of a big-endian file, which a definition
                             // reads little-endian
};

// Why no entries could be written, with the facts a front end renders it from.
struct CEntryFailure {
    EntryError error = EntryError::NotInSection;
    uint64_t address = 0;   // the instruction or place
    uint64_t target = 0;    // FollowThroughReference: the address asked for
    uint64_t targetRva = 0; // TargetNotInSection
};

// Definition entries (CR LF line ends), or why none could be written.
using CEntryText = CResult<std::string, CEntryFailure>;

// Whether a name can stand as an entry's name inside expressions.
bool IsUsableEntryName(const std::string& name);

// The definition entries that find the signature's address (or, with follow, its
// target) in the file and in rebuilt versions of it.
CEntryText MakeEntries(const CSignature& signature, const CSignatureFile& file,
                       std::optional<CodeArch> arch, const CEntryRequest& request);

// The value those entries are made to give, computed here from the file's headers and
// the instruction rather than by the entries' own arithmetic; none when there is none.
std::optional<uint64_t> EntryValue(const CSignature& signature, const CSignatureFile& file,
                                   std::optional<CodeArch> arch, const CEntryRequest& request);
