#include "signature/LinkageNames.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// Little-endian reads that stay inside the file.
uint64_t Read(const CSignatureFile& file, uint64_t offset, unsigned size, bool& ok) {
    if (offset > file.size || size > file.size - offset) {
        ok = false;
        return 0;
    }
    uint64_t value = 0;
    for (unsigned k = 0; k < size; ++k)
        value |= uint64_t{file.data[offset + k]} << (8 * k);
    return value;
}

const CImageSection* SectionNamed(const CExecutableImage& image, std::string_view name) {
    for (const CImageSection& section : image.Sections())
        if (section.name == name && section.fileSize > 0)
            return &section;
    return nullptr;
}

constexpr uint32_t R_X86_64_JUMP_SLOT = 7;
constexpr uint32_t R_386_JMP_SLOT = 7;
constexpr size_t LONGEST_NAME = 1024;

} // namespace

CLinkageNames::CLinkageNames(const CSignatureFile& file) {
    const CExecutableImage* image = file.image;
    if (!image || image->Format() != ImageFormat::Elf || !image->IsMapped())
        return;
    const bool is64 = image->Is64();
    const CImageSection* relocations = SectionNamed(*image, is64 ? ".rela.plt" : ".rel.plt");
    const CImageSection* symbols = SectionNamed(*image, ".dynsym");
    const CImageSection* names = SectionNamed(*image, ".dynstr");
    if (!relocations || !symbols || !names)
        return;
    const unsigned entry = is64 ? 24 : 8;
    const unsigned symbolSize = is64 ? 24 : 16;
    bool ok = true;
    for (uint64_t at = 0; at + entry <= relocations->fileSize && ok; at += entry) {
        const uint64_t base = relocations->fileOffset + at;
        const uint64_t slot = Read(file, base, is64 ? 8 : 4, ok);
        const uint64_t info = Read(file, base + (is64 ? 8 : 4), is64 ? 8 : 4, ok);
        const uint64_t type = is64 ? (info & 0xFFFFFFFF) : (info & 0xFF);
        const uint64_t index = is64 ? (info >> 32) : (info >> 8);
        if (!ok || type != (is64 ? R_X86_64_JUMP_SLOT : R_386_JMP_SLOT) ||
            index >= symbols->fileSize / symbolSize)
            continue;
        const uint64_t name = Read(file, symbols->fileOffset + index * symbolSize, 4, ok);
        if (!ok || name >= names->fileSize)
            continue;
        const uint64_t from = names->fileOffset + name;
        const uint64_t most = std::min<uint64_t>(names->fileSize - name, LONGEST_NAME);
        const char* text = reinterpret_cast<const char*>(file.data + from);
        const size_t length = strnlen(text, static_cast<size_t>(most));
        if (length == 0 || length == most)
            continue;
        m_bySlot.emplace(slot, std::string(text, length)); // an address, as a VA is
    }
}

const std::string* CLinkageNames::SlotName(uint64_t va) const {
    auto found = m_bySlot.find(va);
    return found == m_bySlot.end() ? nullptr : &found->second;
}

const std::string* CLinkageNames::StubName(const CSignatureFile& file, uint64_t offset) const {
    if (m_bySlot.empty() || offset > file.size || file.size - offset < 16)
        return nullptr;
    const unsigned char* code = file.data + offset;
    uint64_t at = 0;
    static const unsigned char ENDBR64[] = {0xF3, 0x0F, 0x1E, 0xFA};
    if (std::memcmp(code, ENDBR64, sizeof ENDBR64) == 0)
        at += sizeof ENDBR64;
    if (code[at] == 0xF2) // bnd
        ++at;
    if (code[at] != 0xFF || code[at + 1] != 0x25)
        return nullptr;
    const int32_t displacement =
        static_cast<int32_t>(uint32_t{code[at + 2]} | uint32_t{code[at + 3]} << 8 |
                             uint32_t{code[at + 4]} << 16 | uint32_t{code[at + 5]} << 24);
    const std::optional<uint64_t> va = file.image->OffsetToVa(offset + at + 6);
    if (!va)
        return nullptr;
    // A 64-bit stub's operand is rip-relative; a 32-bit one's an absolute address (or
    // relative to the GOT in a position-independent build, which no slot matches).
    return SlotName(file.image->Is64() ? *va + static_cast<int64_t>(displacement)
                                       : static_cast<uint32_t>(displacement));
}
