#include "signature/DataReferences.h"

#include <algorithm>

std::optional<uint64_t> ReferencedOffset(const CSignatureFile& file,
                                         const CDecodedInstruction& instruction, uint64_t offset) {
    const CExecutableImage& image = *file.image;
    if (!image.IsMapped())
        return std::nullopt;
    for (const CInstructionField& field : instruction.fields) {
        std::optional<uint64_t> va;
        if (field.kind == FieldKind::RipDisplacement) {
            std::optional<uint64_t> here = image.OffsetToVa(offset);
            // The displacement counts from the instruction's end: at address 0x1000, with length 7
            // and displacement 0x20, the operand names 0x1027.
            if (here)
                va = *here + instruction.length + field.value;
        } else if (field.size >= 4 && field.kind != FieldKind::RelativeTarget) {
            const uint64_t value = image.Is64() ? field.value : field.value & 0xFFFFFFFF;
            if (image.IsImageVa(value))
                va = value;
        }
        if (!va)
            continue;
        CAddressResult at = image.VaToOffset(*va);
        // A target inside code does not end the search; the next field is tried, so the first
        // field that points at data decides.
        if (at && !image.IsCodeOffset(at->offset))
            return at->offset;
    }
    return std::nullopt;
}

void CDataReferenceIndex::Build() const {
    if (!m_file.image->IsMapped())
        return;
    CInstructionDecoder decoder(m_arch);
    for (const CImageSection& mapping : m_file.image->Mappings()) {
        if (!mapping.executable)
            continue;
        const uint64_t end = std::min(m_file.size, mapping.fileOffset + mapping.fileSize);
        for (uint64_t at = mapping.fileOffset; at < end;) {
            CDecodedInstruction instruction =
                decoder.Decode(m_file.data + at, static_cast<size_t>(end - at));
            if (instruction.decoded && !instruction.fields.empty()) {
                if (std::optional<uint64_t> target = ReferencedOffset(m_file, instruction, at))
                    m_byTarget.emplace_back(*target, at);
            }
            // Bytes that do not decode are stepped over too, by the length the decoder reports, so
            // the sweep goes on behind them.
            at += instruction.length;
        }
    }
    std::sort(m_byTarget.begin(), m_byTarget.end());
}

std::vector<uint64_t> CDataReferenceIndex::Targets() const {
    std::call_once(m_built, [this] { Build(); });
    std::vector<uint64_t> targets;
    for (const auto& [target, instruction] : m_byTarget) {
        if (targets.empty() || targets.back() != target)
            targets.push_back(target);
    }
    return targets;
}

std::vector<uint64_t> CDataReferenceIndex::ReferencesTo(uint64_t target, size_t limit) const {
    std::call_once(m_built, [this] { Build(); });
    auto first =
        std::lower_bound(m_byTarget.begin(), m_byTarget.end(), std::make_pair(target, uint64_t{0}));
    std::vector<uint64_t> references;
    for (auto it = first; it != m_byTarget.end() && it->first == target; ++it) {
        // With limit 4, four references are returned but a fifth empties the result, so a caller
        // never takes a cut-off list for a complete one.
        if (references.size() == limit)
            return {};
        references.push_back(it->second);
    }
    return references;
}
