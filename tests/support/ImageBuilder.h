/*
 * Assembles PE and ELF images in memory as byte strings. BuildPe and BuildElf put each header
 * field at its offset through PutLittleEndian, which grows the string with zeros, so fields they
 * do not set read as zero. The section and segment structs fill table entries only: their values
 * are not checked against the file size, and no contents are written for them. Both builders then
 * cut or pad the string to fileSize, and BuildElf may append section data after that.
 */
#pragma once

// Small PE and ELF files built by hand, for tests and fuzz seeds: headers that tell the
// truth or lie in one chosen way.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Writes the low size bytes of value, lowest first, and drops the rest: 0x5A4D with size 2 becomes
// 4D 5A. The string grows when the field ends past it and never shrinks. Size must not exceed 8,
// as a shift by 64 bits or more is undefined.
inline void PutLittleEndian(std::string& bytes, size_t at, uint64_t value, unsigned size) {
    if (bytes.size() < at + size)
        bytes.resize(at + size, '\0');
    for (unsigned i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

struct CPeSection {
    std::string name; // the first 8 bytes are used
    uint32_t virtualSize, rva, rawSize, rawOffset, flags;
};

// Code that can be executed and read; PE_DATA is initialized data that can be read and written.
constexpr uint32_t PE_CODE = 0x60000020;
constexpr uint32_t PE_DATA = 0xC0000040;

// A PE file with the sections given, the base relocation directory at relocRva, and
// the file size given; sectionCount overrides the header's count. SizeOfHeaders 0x200.
inline std::string BuildPe(bool is64, const std::vector<CPeSection>& sections, size_t fileSize,
                           uint32_t relocRva = 0, uint32_t relocSize = 0, int sectionCount = -1,
                           uint64_t imageBase = 0) {
    std::string pe;
    PutLittleEndian(pe, 0, 0x5A4D, 2);
    // The field at 0x3C gives the offset of the PE signature, here right behind the 64-byte DOS
    // header.
    PutLittleEndian(pe, 0x3C, 0x40, 4);
    PutLittleEndian(pe, 0x40, 0x4550, 4);
    PutLittleEndian(pe, 0x44, is64 ? 0x8664 : 0x14C, 2);
    // Only the header's number changes with sectionCount; the loop below still writes every
    // section given. Zero is a usable override, since just negative values mean the real count.
    PutLittleEndian(pe, 0x46, sectionCount >= 0 ? sectionCount : sections.size(), 2);
    // Fixed fields plus 16 directories of 8 bytes: 112 + 128 = 240 for 64-bit, 96 + 128 = 224 for
    // 32-bit. The section table therefore starts at 0x148 or 0x138.
    const uint32_t optionalSize = is64 ? 240 : 224;
    PutLittleEndian(pe, 0x54, optionalSize, 2);
    const size_t optional = 0x58;
    PutLittleEndian(pe, optional, is64 ? 0x20B : 0x10B, 2);
    // The image base is 8 bytes at offset 24 in the 64-bit layout and 4 bytes at 28 in the 32-bit
    // one. An imageBase of 0 selects the default, so a base of zero cannot be asked for.
    if (is64)
        PutLittleEndian(pe, optional + 24, imageBase ? imageBase : 0x140000000, 8);
    else
        PutLittleEndian(pe, optional + 28, imageBase ? imageBase : 0x400000, 4);
    PutLittleEndian(pe, optional + 56, 0x10000, 4); // SizeOfImage
    PutLittleEndian(pe, optional + 60, 0x200, 4);   // SizeOfHeaders
    const size_t directories = optional + (is64 ? 112 : 96);
    // The number of directories sits just before the first of them; base relocation is entry 5.
    PutLittleEndian(pe, directories - 4, 16, 4);
    PutLittleEndian(pe, directories + 5 * 8, relocRva, 4);
    PutLittleEndian(pe, directories + 5 * 8 + 4, relocSize, 4);
    size_t at = optional + optionalSize;
    for (const CPeSection& s : sections) {
        // The entry must exist in full before the name is copied through a raw pointer. Shorter
        // names end up padded with zeros, while one of 8 characters has no terminator.
        pe.resize(std::max(pe.size(), at + 40), '\0');
        std::copy_n(s.name.begin(), std::min<size_t>(8, s.name.size()), &pe[at]);
        PutLittleEndian(pe, at + 8, s.virtualSize, 4);
        PutLittleEndian(pe, at + 12, s.rva, 4);
        PutLittleEndian(pe, at + 16, s.rawSize, 4);
        PutLittleEndian(pe, at + 20, s.rawOffset, 4);
        PutLittleEndian(pe, at + 36, s.flags, 4);
        at += 40;
    }
    // A fileSize smaller than the headers cuts them off, which yields a truncated image.
    pe.resize(fileSize, '\0');
    return pe;
}

struct CElfSegment {
    uint32_t flags;
    uint64_t offset, vaddr, fileSize, memSize;
};

struct CElfSection {
    std::string name;
    uint32_t type; // 1 PROGBITS, 8 NOBITS
    uint64_t flags, addr, offset, size;
};

constexpr uint64_t ELF_ALLOC_CODE = 6; // SHF_ALLOC | SHF_EXECINSTR
constexpr uint64_t ELF_ALLOC_DATA = 3; // SHF_ALLOC | SHF_WRITE

// An ELF file with the loadable segments given and, when sections are given, section
// headers and their name table placed after fileSize. segmentCount overrides the
// header's count.
inline std::string BuildElf(bool is64, const std::vector<CElfSegment>& segments, size_t fileSize,
                            unsigned phentsize = 0, int segmentCount = -1,
                            const std::vector<CElfSection>& sections = {}) {
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // ELF would become part of it.
    std::string elf = std::string("\x7F"
                                  "ELF",
                                  4);
    PutLittleEndian(elf, 4, is64 ? 2 : 1, 1);
    PutLittleEndian(elf, 5, 1, 1);
    PutLittleEndian(elf, 6, 1, 1);
    PutLittleEndian(elf, 16, 2, 2); // ET_EXEC
    PutLittleEndian(elf, 18, is64 ? 62 : 3, 2);
    const size_t phoff = is64 ? 64 : 52;
    const unsigned size = is64 ? 56 : 32;
    // The overrides for count and phentsize alter the header alone: all segments are still
    // written, at the true entry size.
    const unsigned count = segmentCount >= 0 ? segmentCount : segments.size();
    if (is64) {
        PutLittleEndian(elf, 32, phoff, 8);
        PutLittleEndian(elf, 54, phentsize ? phentsize : size, 2);
        PutLittleEndian(elf, 56, count, 2);
    } else {
        PutLittleEndian(elf, 28, phoff, 4);
        PutLittleEndian(elf, 42, phentsize ? phentsize : size, 2);
        PutLittleEndian(elf, 44, count, 2);
    }
    size_t at = phoff;
    for (const CElfSegment& s : segments) {
        PutLittleEndian(elf, at, 1, 4); // PT_LOAD
        // The flags come second in a 64-bit entry but next to last in a 32-bit one. The physical
        // address, at 24 or 12, stays zero.
        if (is64) {
            PutLittleEndian(elf, at + 4, s.flags, 4);
            PutLittleEndian(elf, at + 8, s.offset, 8);
            PutLittleEndian(elf, at + 16, s.vaddr, 8);
            PutLittleEndian(elf, at + 32, s.fileSize, 8);
            PutLittleEndian(elf, at + 40, s.memSize, 8);
            PutLittleEndian(elf, at + 48, 0x1000, 8);
        } else {
            PutLittleEndian(elf, at + 4, s.offset, 4);
            PutLittleEndian(elf, at + 8, s.vaddr, 4);
            PutLittleEndian(elf, at + 16, s.fileSize, 4);
            PutLittleEndian(elf, at + 20, s.memSize, 4);
            PutLittleEndian(elf, at + 24, s.flags, 4);
            PutLittleEndian(elf, at + 28, 0x1000, 4);
        }
        at += size;
    }
    elf.resize(fileSize, '\0');
    if (sections.empty())
        return elf;
    // The name table, then the headers: a null section, the sections, the name table.
    std::string names(1, '\0');
    std::vector<size_t> nameAt;
    for (const CElfSection& s : sections) {
        nameAt.push_back(names.size());
        names += s.name + '\0';
    }
    const size_t namesName = names.size();
    names += std::string(".shstrtab") + '\0';
    const size_t namesOffset = elf.size();
    elf += names;
    // Rounds up to a multiple of 8, so 0x1011 becomes 0x1018 and 0x1018 stays.
    const size_t shoff = (elf.size() + 7) & ~size_t{7};
    const unsigned shsize = is64 ? 64 : 40;
    std::vector<CElfSection> all = {CElfSection{"", 0, 0, 0, 0, 0}};
    all.insert(all.end(), sections.begin(), sections.end());
    all.push_back(CElfSection{"", 3, 0, 0, namesOffset, names.size()}); // SHT_STRTAB
    // Entries for the null section in front and the name table behind make nameAt[i] belong to
    // all[i].
    nameAt.insert(nameAt.begin(), 0);
    nameAt.push_back(namesName);
    for (size_t i = 0; i < all.size(); ++i) {
        const size_t h = shoff + i * shsize;
        const CElfSection& s = all[i];
        PutLittleEndian(elf, h, nameAt[i], 4);
        PutLittleEndian(elf, h + 4, s.type, 4);
        // These four fields are as wide as an address, so they start at 8, 16, 24 and 32 in a
        // 64-bit header, and at 8, 12, 16 and 20 in a 32-bit one.
        const unsigned word = is64 ? 8 : 4;
        PutLittleEndian(elf, h + 8, s.flags, word);
        PutLittleEndian(elf, h + 8 + word, s.addr, word);
        PutLittleEndian(elf, h + 8 + 2 * word, s.offset, word);
        PutLittleEndian(elf, h + 8 + 3 * word, s.size, word);
    }
    // The loop stops at the size field, so the last header needs its remaining bytes added.
    elf.resize(shoff + all.size() * shsize, '\0');
    if (is64) {
        PutLittleEndian(elf, 40, shoff, 8);
        PutLittleEndian(elf, 58, shsize, 2);
        PutLittleEndian(elf, 60, all.size(), 2);
        // Index of the name table, the last header: one section given makes three headers and
        // index 2.
        PutLittleEndian(elf, 62, all.size() - 1, 2);
    } else {
        PutLittleEndian(elf, 32, shoff, 4);
        PutLittleEndian(elf, 46, shsize, 2);
        PutLittleEndian(elf, 48, all.size(), 2);
        PutLittleEndian(elf, 50, all.size() - 1, 2);
    }
    return elf;
}
