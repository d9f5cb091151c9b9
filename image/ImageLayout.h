#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class ImageFormat { Raw, Pe, Elf };
enum class ImageMachine { Unknown, X86, X86_64 };

// A range of the file mapped to addresses: a PE section (or the PE headers), an ELF
// loadable segment, or an ELF section. Addresses are RVAs, relative to the image base.
struct CImageSection {
    std::string name;
    uint64_t fileOffset = 0;
    uint64_t fileSize = 0; // bytes taken from the file; the rest of the range is zeros
    uint64_t rva = 0;
    uint64_t virtualSize = 0; // never less than fileSize
    bool executable = false;
    bool writable = false;
    unsigned headerIndex = 0; // its place in the file's section or program header table
    // The PE headers: file offset equals RVA, and no section table entry describes them.
    bool peHeaders = false;

    bool HoldsOffset(uint64_t offset) const {
        return offset >= fileOffset && offset - fileOffset < fileSize;
    }
    bool HoldsRva(uint64_t address) const { return address >= rva && address - rva < virtualSize; }
};

// Bytes a loader rewrites when the image is not loaded at its preferred base.
struct CRelocation {
    uint64_t fileOffset = 0;
    uint64_t size = 0;
};

// How the bytes of a file lie. As on disk, every section at the file offset its header
// gives; as a memory dump of the loaded image (mapped), every section at its RVA, so
// that a file offset is an RVA, and the headers' image base may be replaced by the
// one the image was loaded at.
struct CImageReading {
    bool mapped = false;
    std::optional<uint64_t> base;
};

// What the headers say, as the parsers of each format leave it.
struct CImageLayout {
    ImageFormat format = ImageFormat::Raw;
    ImageMachine machine = ImageMachine::Unknown;
    unsigned machineCode = 0; // the header's own machine number
    bool is64 = false;
    bool bigEndian = false; // ELF only: its numbers are stored most significant byte first
    uint64_t imageBase = 0;
    uint64_t imageSize = 0; // addresses RVA 0 to imageSize belong to the image
    // The ranges that map file offsets to addresses, by ascending RVA, disjoint.
    std::vector<CImageSection> mappings;
    // The ranges that name addresses: ELF section headers where the file has them, else
    // the same as mappings. By ascending RVA.
    std::vector<CImageSection> sections;
    std::vector<CRelocation> relocations; // by ascending file offset
};
