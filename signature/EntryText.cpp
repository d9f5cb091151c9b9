#include "signature/EntryText.h"

#include "image/SectionName.h"
#include "platform/HexText.h"
#include "signature/PatternText.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Lines end in CR LF, as in every definition: a lone LF stays inside a line, so entries
// appended to a definition with LF ends would join the line before them.
class CEntryWriter {
public:
    void Comment(const std::string& line) { m_text += "; " + line + "\r\n"; }
    void Entry(const std::string& name, const char* type, const std::string& value,
               unsigned length = 0) {
        m_text += "[" + name + "]\r\nTYPE=" + type + "\r\nVALUE=" + value + "\r\n";
        if (length)
            m_text += "LENGTH=" + std::to_string(length) + "\r\n";
    }
    // One more key of the entry written last.
    void Key(const std::string& key, const std::string& value) {
        m_text += key + "=" + value + "\r\n";
    }
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
};

// The signed value of a REFERENCE entry of size bytes, in unsigned 64-bit arithmetic.
std::string SignExtended(const std::string& name, unsigned size) {
    // For one byte the sign bit is 0x80: 0xF0 becomes 0x70 - 0x80 = -0x10, and 0x10 becomes 0x90 -
    // 0x80 = 0x10. The size must be 1 to 8, or the shift is out of range.
    const std::string sign = Hex(uint64_t{1} << (8 * size - 1));
    return "((" + name + " ^ " + sign + ") - " + sign + ")";
}

std::string Where(const CExecutableImage& image, uint64_t offset) {
    std::string text = "file offset " + Hex(offset);
    const std::optional<uint64_t> rva = image.OffsetToRva(offset);
    const std::optional<uint64_t> va = image.OffsetToVa(offset);
    // An offset outside every mapping, or in a file that maps nothing, is described by what is
    // known of it alone.
    if (rva && va)
        text += ", rva:" + Hex(*rva) + ", va:" + Hex(*va);
    if (const CImageSection* section = image.SectionAtOffset(offset))
        text += ", section " + PrintableSectionName(section->name);
    return text;
}

// The entries that hold where a section or segment starts in the file and in memory,
// read from the file's own headers so that they follow the next build's layout.
struct CDeltaNames {
    std::string offset;  // PointerToRawData / p_offset
    std::string address; // VirtualAddress / p_vaddr
};

class CHeaderEntries {
public:
    CHeaderEntries(CEntryWriter& out, const std::string& name, const CExecutableImage& image)
        : m_out(out), m_name(name), m_image(image) {}

    CDeltaNames Delta(const std::string& role, const CImageSection& mapping) {
        CDeltaNames names{m_name + "_" + role + "Offset", m_name + "_" + role + "Address"};
        const uint64_t i = mapping.headerIndex;
        if (m_image.IsMemoryDump()) {
            // A memory dump holds every section at its RVA, whatever the headers say.
            m_out.Entry(names.offset, "VALUE", "0");
            m_out.Entry(names.address, "VALUE", "0");
            return names;
        }
        if (mapping.peHeaders) {
            // No section table entry: the headers lie at file offset = RVA.
            m_out.Entry(names.offset, "VALUE", "0");
            m_out.Entry(names.address, "VALUE", "0");
            return names;
        }
        if (m_image.Format() == ImageFormat::Pe) {
            const std::string table = Table();
            m_out.Entry(names.offset, "REFERENCE", table + "+" + Hex(40 * i + 20), 4);
            m_out.Entry(names.address, "REFERENCE", table + "+" + Hex(40 * i + 12), 4);
        } else {
            const std::string table = Table();
            const bool is64 = m_image.Is64();
            const uint64_t size = is64 ? 56 : 32;
            const unsigned word = is64 ? 8 : 4;
            m_out.Entry(names.offset, "REFERENCE", table + "+" + Hex(size * i + (is64 ? 8 : 4)),
                        word);
            m_out.Entry(names.address, "REFERENCE", table + "+" + Hex(size * i + (is64 ? 16 : 8)),
                        word);
        }
        return names;
    }

    // The ELF image base as the image reader takes it (ElfImageBase): the first
    // loadable segment's address aligned down to its alignment where that is a power of
    // two. The mask is all ones for an alignment of 0 or of another number.
    std::string ElfBase(const CImageSection& first) {
        const std::string table = Table();
        const bool is64 = m_image.Is64();
        const uint64_t at = (is64 ? 56 : 32) * uint64_t{first.headerIndex};
        const unsigned word = is64 ? 8 : 4;
        const std::string address = m_name + "_BaseAddress", align = m_name + "_BaseAlign";
        const std::string step = m_name + "_BaseStep", mask = m_name + "_BaseMask";
        m_out.Entry(address, "REFERENCE", table + "+" + Hex(at + (is64 ? 16 : 8)), word);
        m_out.Entry(align, "REFERENCE", table + "+" + Hex(at + (is64 ? 48 : 28)), word);
        m_out.Entry(step, "VALUE", align + " - 1");
        m_out.Entry(mask, "VALUE",
                    "~(" + step + " * !(" + align + " & " + step + ") * !!" + align + ")");
        return "(" + address + " & " + mask + ")";
    }

    // The image base that, added to an RVA, gives the VA: the one given for a memory
    // dump (an ELF dump's own, which its headers do not give), else the PE optional
    // header's.
    std::string ImageBase() {
        if (m_image.IsBaseGiven() || m_image.Format() == ImageFormat::Elf)
            return Hex(m_image.ImageBase());
        Table();
        const std::string base = m_name + "_ImageBase";
        m_out.Entry(base, "REFERENCE", m_name + "_PeHeader+" + Hex(m_image.Is64() ? 0x30 : 0x34),
                    m_image.Is64() ? 8 : 4);
        return base;
    }

private:
    // The section table (PE) or program header table (ELF), read once.
    std::string Table() {
        const std::string table = m_name + "_Headers";
        // Delta may run twice, and the base methods run after it, so later calls only return the
        // name and the entries are not defined again.
        if (m_tableWritten)
            return table;
        m_tableWritten = true;
        if (m_image.Format() == ImageFormat::Pe) {
            m_out.Comment("the section table: e_lfanew, then the optional header's size");
            m_out.Entry(m_name + "_PeHeader", "REFERENCE", "0x3C", 4);
            m_out.Entry(m_name + "_OptionalSize", "REFERENCE", m_name + "_PeHeader+0x14", 2);
            // The signature and file header take 0x18 bytes, and the optional header's size
            // varies: a PE header at 0x80 with an optional header of 0xF0 bytes puts the table at
            // 0x188.
            m_out.Entry(table, "VALUE", m_name + "_PeHeader+0x18+" + m_name + "_OptionalSize");
        } else {
            m_out.Comment("the program header table: e_phoff");
            m_out.Entry(table, "REFERENCE", m_image.Is64() ? "0x20" : "0x1C",
                        m_image.Is64() ? 8 : 4);
        }
        return table;
    }

    // These are references, so the writer, the name and the image must outlive this object.
    CEntryWriter& m_out;
    const std::string& m_name;
    const CExecutableImage& m_image;
    bool m_tableWritten = false;
};

// Whether the entries would read the headers of a big-endian file: REFERENCE entries
// read their bytes little-endian, so no definition can follow such headers. A memory
// dump's entries read none.
bool ReadsBigEndianHeaders(const CExecutableImage& image) {
    return image.IsBigEndian() && !image.IsMemoryDump();
}

// The entries that turn the instruction's relative field into the target's file
// offset (or RVA).
std::optional<CEntryFailure> FollowEntries(CEntryWriter& out, const CSignature& signature,
                                           const CSignatureFile& file, CodeArch arch,
                                           const CEntryRequest& request,
                                           const std::string& instruction) {
    const std::string& name = request.name;
    CInstructionDecoder decoder(arch);
    const uint64_t address = signature.address;
    const CDecodedInstruction decoded =
        decoder.Decode(file.data + address, static_cast<size_t>(file.size - address));
    const CInstructionField* field = decoded.RelativeField();
    if (!field)
        return CEntryFailure{EntryError::NoRelativeField, address};
    const std::string disp = name + "_Disp";
    out.Comment("the instruction's " + std::to_string(field->size) + "-byte relative field");
    out.Entry(disp, "REFERENCE", instruction + "+" + Hex(field->offset), field->size);
    const std::string target =
        instruction + "+" + Hex(decoded.length) + "+" + SignExtended(disp, field->size);

    const CExecutableImage& image = *file.image;
    if (!image.IsMapped()) {
        if (request.rva)
            return CEntryFailure{EntryError::RvaNeedsImage, address};
        out.Comment(name + ": the target's file offset");
        out.Entry(name, "VALUE", target);
        return std::nullopt;
    }
    const CImageSection* code = image.MappingAtOffset(address);
    if (!code)
        return CEntryFailure{EntryError::InstructionNotInSection, address};
    const uint64_t targetRva = *image.OffsetToRva(address) + decoded.length + field->value;
    const CImageSection* data = image.MappingAtRva(targetRva);
    if (!data)
        return CEntryFailure{EntryError::TargetNotInSection, address, 0, targetRva};
    const bool inFile = targetRva - data->rva < data->fileSize;
    const bool rva = request.rva || request.va || !inFile;
    if (!rva && data->rva - data->fileOffset == code->rva - code->fileOffset) {
        out.Comment(name + ": the target's file offset (same section delta as the code)");
        out.Entry(name, "VALUE", target);
        return std::nullopt;
    }
    if (ReadsBigEndianHeaders(image))
        return CEntryFailure{EntryError::BigEndianHeaders, address};
    CHeaderEntries headers(out, name, image);
    const CDeltaNames codeDelta = headers.Delta("Code", *code);
    // The target's address: its RVA for PE and for a memory dump, else its VA for ELF.
    const std::string located = target + "-" + codeDelta.offset + "+" + codeDelta.address;
    const bool isRva = image.Format() == ImageFormat::Pe || image.IsMemoryDump();
    if (request.va) {
        out.Comment(name + ": the target's VA");
        out.Entry(name, "VALUE", isRva ? located + "+" + headers.ImageBase() : located);
        return std::nullopt;
    }
    if (rva) {
        std::string value = located;
        if (!isRva)
            value = located + "-" + headers.ElfBase(image.Mappings().front());
        out.Comment(name + ": the target's RVA" +
                    (inFile ? std::string() : " (it has no bytes in the file)"));
        out.Entry(name, "VALUE", value);
        return std::nullopt;
    }
    const CDeltaNames dataDelta = headers.Delta("Target", *data);
    out.Entry(name + "_Address", "VALUE", located);
    out.Comment(name + ": the target's file offset");
    out.Entry(name, "VALUE", name + "_Address-" + dataDelta.address + "+" + dataDelta.offset);
    return std::nullopt;
}

// The entries that turn the place's file offset into its RVA or VA, through the section
// (PE) or segment (ELF) holding it.
std::optional<CEntryFailure> AddressEntries(CEntryWriter& out, const CSignature& signature,
                                            const CExecutableImage& image,
                                            const CEntryRequest& request,
                                            const std::string& place) {
    const std::string& name = request.name;
    if (!image.IsMapped())
        return CEntryFailure{request.va ? EntryError::VaNeedsImage : EntryError::RvaNeedsImage,
                             signature.address};
    const CImageSection* mapping = image.MappingAtOffset(signature.address);
    if (!mapping)
        return CEntryFailure{EntryError::NotInSection, signature.address};
    if (ReadsBigEndianHeaders(image))
        return CEntryFailure{EntryError::BigEndianHeaders, signature.address};
    CHeaderEntries headers(out, name, image);
    const CDeltaNames delta = headers.Delta("Code", *mapping);
    // Its RVA for PE and for a memory dump, else its VA for ELF.
    const std::string located = place + "-" + delta.offset + "+" + delta.address;
    const bool isRva = image.Format() == ImageFormat::Pe || image.IsMemoryDump();
    std::string value = located;
    if (request.va && isRva)
        value = located + "+" + headers.ImageBase();
    else if (!request.va && !isRva)
        value = located + "-" + headers.ElfBase(image.Mappings().front());
    out.Comment(name + ": its " + (request.va ? "VA" : "RVA"));
    out.Entry(name, "VALUE", value);
    return std::nullopt;
}

// The second syntax's SECTION for a pattern at offset: the name of the section that
// holds it, when a definition can give it (the value is trimmed and ends at ";").
std::optional<std::string> SectionKey(const CExecutableImage& image, uint64_t offset) {
    const CImageSection* section = image.SectionAtOffset(offset);
    if (!section || section->name.empty() || section->peHeaders)
        return std::nullopt;
    for (const char c : section->name) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == ';' ||
            static_cast<unsigned char>(c) >= 0x7F)
            return std::nullopt;
    }
    // The first section of that name is the one a search takes.
    for (const CImageSection& other : image.Sections()) {
        if (other.name == section->name)
            return &other == section ? std::optional<std::string>(section->name) : std::nullopt;
    }
    return std::nullopt;
}

// The second syntax's follow: the target through rel8() or rel32(), which convert
// through the headers where the file has them; empty where that form cannot say it (a
// 16-bit field, or a target with no bytes in the file unless its address is wanted).
std::optional<std::string> FollowExpression(const CDecodedInstruction& decoded,
                                            const CInstructionField& field,
                                            const std::string& instruction) {
    if (field.size != 1 && field.size != 4)
        return std::nullopt;
    std::string text = std::string(field.size == 1 ? "rel8(" : "rel32(") + instruction + "+" +
                       Hex(field.offset) + ")";
    // The operand counts from the instruction's end, which may lie past the field.
    const uint64_t after = decoded.length - field.offset - field.size;
    if (after != 0)
        text += "+" + Hex(after);
    return text;
}

std::optional<CEntryFailure> FollowEntriesV2(CEntryWriter& out, const CSignature& signature,
                                             const CSignatureFile& file, CodeArch arch,
                                             const CEntryRequest& request,
                                             const std::string& instruction, bool& written) {
    written = false;
    CInstructionDecoder decoder(arch);
    const uint64_t address = signature.address;
    const CDecodedInstruction decoded =
        decoder.Decode(file.data + address, static_cast<size_t>(file.size - address));
    const CInstructionField* field = decoded.RelativeField();
    if (!field)
        return CEntryFailure{EntryError::NoRelativeField, address};
    const std::optional<std::string> target = FollowExpression(decoded, *field, instruction);
    const CExecutableImage& image = *file.image;
    if (!target || ((request.rva || request.va) && !image.IsMapped()))
        return std::nullopt;
    if (image.IsMapped()) {
        // rel32() gives a file offset: the target must have bytes in the file.
        const std::optional<uint64_t> rva = image.OffsetToRva(address);
        if (!rva || !image.RvaToOffset(*rva + decoded.length + field->value))
            return std::nullopt;
    }
    const std::string& name = request.name;
    const char* wrap = request.rva ? "rva(" : request.va ? "va(" : nullptr;
    out.Comment(name + ": the target's " +
                (request.rva  ? "RVA"
                 : request.va ? "VA"
                              : "file offset"));
    out.Entry(name, "VALUE", wrap ? std::string(wrap) + *target + ")" : *target);
    written = true;
    return std::nullopt;
}

} // namespace

// Names appear inside VALUE expressions beside numbers and operators, so a leading digit or an
// operator character would make them ambiguous. The ranges are spelled out to be independent of
// the locale.
bool IsUsableEntryName(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

CEntryText MakeEntries(const CSignature& signature, const CSignatureFile& file,
                       std::optional<CodeArch> arch, const CEntryRequest& request) {
    CEntryWriter out;
    const std::string& name = request.name;
    const CExecutableImage& image = *file.image;
    const bool follow = request.follow || signature.throughReference;
    if (request.follow && signature.throughReference)
        return Failure(
            CEntryFailure{EntryError::FollowThroughReference, signature.address, signature.target});
    out.Comment(name + ": " +
                Where(image, signature.throughReference ? signature.target : signature.address));
    if (signature.throughReference)
        out.Comment("found through the call or jump at " + Hex(signature.address) +
                    ": its own code gave no pattern");
    if (signature.keepsMovingBytes)
        out.Comment("warning: unique only with addresses that move; remake it for a new build");
    std::string found = "unique in this file";
    if (signature.otherStarts.size() == 1) {
        found += " and in the other build (match at " + Hex(signature.otherStarts[0]) + ")";
    } else if (!signature.otherStarts.empty()) {
        found += " and in each of the " + std::to_string(signature.otherStarts.size()) +
                 " other builds (matches at";
        for (size_t k = 0; k < signature.otherStarts.size(); ++k)
            found += (k ? ", " : " ") + Hex(signature.otherStarts[k]);
        found += ")";
    }
    const char* level = signature.keepsMovingBytes                   ? "none"
                        : signature.level == WildcardLevel::Tight    ? "tight"
                        : signature.level == WildcardLevel::Balanced ? "balanced"
                                                                     : "loose";
    out.Comment(found + "; " + std::to_string(signature.pattern.Length()) + " bytes, " +
                std::to_string(signature.instructions) +
                (signature.instructions == 1 ? " instruction" : " instructions") + "; wildcards " +
                level);

    const bool located = !follow && (request.rva || request.va);
    const std::string instruction = follow || located ? name + "_Insn" : name;
    const std::string pattern = PatternLine(signature.pattern, PatternStyle::Wib);
    const bool second = request.syntax >= 2;
    if (second)
        out.Comment("written in the second syntax: the definition needs SYNTAX=2 in [SETTING]");
    const std::optional<std::string> section =
        second ? SectionKey(image, signature.start) : std::nullopt;
    if (signature.start == signature.address) {
        out.Entry(instruction, "PATTERN", pattern);
    } else {
        out.Entry(name + "_Match", "PATTERN", pattern);
    }
    if (section)
        out.Key("SECTION", *section);
    if (signature.start != signature.address)
        out.Entry(instruction, "VALUE",
                  name + "_Match+" + Hex(signature.address - signature.start));
    if (follow) {
        if (!arch)
            return Failure(CEntryFailure{EntryError::FollowNeedsCode, signature.address});
        bool written = false;
        if (second) {
            if (auto failed =
                    FollowEntriesV2(out, signature, file, *arch, request, instruction, written))
                return Failure(*failed);
        }
        if (!written) {
            if (auto failed = FollowEntries(out, signature, file, *arch, request, instruction))
                return Failure(*failed);
        }
    } else if (located && second && image.IsMapped()) {
        out.Comment(name + ": its " + (request.va ? "VA" : "RVA"));
        out.Entry(name, "VALUE", std::string(request.va ? "va(" : "rva(") + instruction + ")");
    } else if (located) {
        if (auto failed = AddressEntries(out, signature, image, request, instruction))
            return Failure(*failed);
    }
    return out.Take();
}

std::optional<uint64_t> EntryValue(const CSignature& signature, const CSignatureFile& file,
                                   std::optional<CodeArch> arch, const CEntryRequest& request) {
    const CExecutableImage& image = *file.image;
    const bool follow = request.follow || signature.throughReference;
    if (!follow) {
        if (request.va)
            return image.OffsetToVa(signature.address);
        if (request.rva)
            return image.OffsetToRva(signature.address);
        return signature.address;
    }
    if (!arch)
        return std::nullopt;
    const uint64_t address = signature.address;
    const CDecodedInstruction decoded = CInstructionDecoder(*arch).Decode(
        file.data + address, static_cast<size_t>(file.size - address));
    const CInstructionField* field = decoded.RelativeField();
    if (!field)
        return std::nullopt;
    if (!image.IsMapped())
        return address + decoded.length + field->value;
    const std::optional<uint64_t> rva = image.OffsetToRva(address);
    if (!rva)
        return std::nullopt;
    const uint64_t targetRva = *rva + decoded.length + field->value;
    if (request.va)
        return targetRva + image.ImageBase();
    CAddressResult offset = image.RvaToOffset(targetRva);
    if (request.rva || !offset)
        return targetRva;
    return offset->offset;
}
