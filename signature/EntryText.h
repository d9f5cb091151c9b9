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

// Definition entries (CR LF line ends), or why none could be written (English).
using CEntryText = CResult<std::string, std::string>;

// Whether a name can stand as an entry's name inside expressions.
bool IsUsableEntryName(const std::string& name);

// The definition entries that find the signature's address (or, with follow, its
// target) in the file and in rebuilt versions of it.
CEntryText MakeEntries(const CSignature& signature, const CSignatureFile& file,
                       std::optional<CodeArch> arch, const CEntryRequest& request);
