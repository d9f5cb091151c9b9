#pragma once

#include "signature/SignatureFile.h"

#include <cstdint>
#include <map>
#include <string>

// The names of the functions that an ELF build calls through its procedure linkage table:
// each jump slot relocation (.rela.plt, or .rel.plt of a 32-bit build) names the symbol
// (from .dynsym and .dynstr) whose address the loader writes into its slot. A library's
// calls of its own exported functions and of other libraries' go through such stubs, alike
// but for the slot; the name tells them apart as a PE import's name does. Empty for
// other files, and where the tables are missing or malformed.
class CLinkageNames {
public:
    explicit CLinkageNames(const CSignatureFile& file);

    // The name of the symbol whose address the slot at the virtual address holds; null when
    // no jump slot relocation is there.
    const std::string* SlotName(uint64_t va) const;
    // The name of the function the stub at the file offset jumps to (jmp [rip+slot], after
    // an endbr64 and a bnd prefix if any); null when the code there is no such stub.
    const std::string* StubName(const CSignatureFile& file, uint64_t offset) const;

private:
    std::map<uint64_t, std::string> m_bySlot;
};
