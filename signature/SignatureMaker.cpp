#include "signature/SignatureMaker.h"

#include "image/SectionName.h"
#include "signature/CallIndex.h"
#include "signature/MatchNarrowing.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

// How far before the address other starts are tried.
constexpr unsigned MAX_BACK_INSTRUCTIONS = 4;
constexpr uint64_t MAX_BACK_BYTES = 64;
// The least a prefix must hold to say where the code is in the other build.
constexpr size_t MIN_ANCHOR_FIXED = 6;
// How many calls and jumps to the address are tried.
constexpr size_t MAX_REFERENCES = 16;

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

// The first length bytes of a template with the trailing wildcards dropped.
CPattern PrefixPattern(const CCodeTemplate& code, size_t length) {
    while (length > 0 && !code.mask[length - 1])
        --length;
    CPattern pattern;
    pattern.bytes.assign(code.bytes.begin(), code.bytes.begin() + length);
    pattern.mask.assign(code.mask.begin(), code.mask.begin() + length);
    for (size_t k = 0; k < length; ++k) {
        if (!pattern.mask[k])
            pattern.bytes[k] = 0;
    }
    return pattern;
}

// Whether the whole template surely matches in more than one place.
bool MatchesMoreThanOnce(const CSignatureFile& file, const CCodeTemplate& code) {
    CMatchNarrowing narrowing(file);
    const uint64_t count = narrowing.Narrow(code.bytes, code.mask, code.bytes.size());
    return count != CMatchNarrowing::UNKNOWN && count > 1;
}

class CMaker {
public:
    CMaker(const CSignatureFile& file, const CMakeOptions& options)
        : m_file(file), m_options(options) {
        if (options.arch)
            m_decoder.emplace(*options.arch);
    }

    CCodeTemplate Template(const CSignatureFile& file, uint64_t start) const {
        CCodeTemplate code =
            BuildCodeTemplate(file.data, file.size, start, m_options.maxLength,
                              m_decoder ? &*m_decoder : nullptr, *file.image, m_options.level);
        if (m_options.exact)
            std::fill(code.mask.begin(), code.mask.end(), 1);
        return code;
    }

    // The start in the other build of the longest prefix of the code that matches there
    // exactly once. The prefix must reach past the instruction at the address and hold
    // a few fixed bytes, or a chance match of a few bytes could stand for it.
    std::optional<uint64_t> FindInOther(const CCodeTemplate& code, uint64_t reach) const {
        const CSignatureFile& other = *m_options.also;
        CMatchNarrowing narrowing(other);
        std::optional<uint64_t> found;
        CPattern longest;
        for (unsigned end : code.ends) {
            CPattern pattern = PrefixPattern(code, end);
            if (pattern.Length() == 0)
                continue;
            if (end <= reach ||
                static_cast<size_t>(std::count(pattern.mask.begin(), pattern.mask.end(), 1)) <
                    MIN_ANCHOR_FIXED) {
                // Still narrowed, so that the set is right when the prefix qualifies.
                if (narrowing.Narrow(code.bytes, code.mask, end) == 0)
                    break;
                continue;
            }
            const uint64_t count = narrowing.Narrow(code.bytes, code.mask, end);
            if (count == 0)
                break;
            if (count == 1) {
                // Only the longest such prefix needs the scanner's word.
                found = narrowing.Candidates().front();
                longest = std::move(pattern);
                continue;
            }
            uint64_t at = 0;
            if (count == CMatchNarrowing::UNKNOWN) {
                if (!FindPattern(other.data, other.size, pattern, 0, true, at))
                    break;
                if (IsUniqueAt(other, pattern, at)) {
                    found = at;
                    longest = std::move(pattern);
                }
            }
        }
        if (found && !IsUniqueAt(other, longest, *found))
            return std::nullopt;
        return found;
    }

    // Keeps the bytes both builds share at instructions of the same length, up to the
    // first instruction that differs in length.
    static void Merge(CCodeTemplate& code, const CCodeTemplate& other) {
        size_t aligned = 0;
        while (aligned < code.ends.size() && aligned < other.ends.size() &&
               code.ends[aligned] == other.ends[aligned])
            ++aligned;
        const unsigned length = aligned ? code.ends[aligned - 1] : 0;
        code.ends.resize(aligned);
        code.mnemonics.resize(aligned);
        code.bytes.resize(length);
        code.mask.resize(length);
        for (unsigned k = 0; k < length; ++k) {
            if (!other.mask[k] || other.bytes[k] != code.bytes[k])
                code.mask[k] = 0;
        }
    }

    CMakeResult TryStart(uint64_t start, uint64_t address) const {
        CMakeResult result;
        CCodeTemplate code = Template(m_file, start);
        std::optional<uint64_t> otherStart;
        if (m_options.also) {
            otherStart = FindInOther(code, address - start);
            if (!otherStart) {
                result.error = MakeError::NotInOtherBuild;
                result.detail =
                    "the code at " + Hex(start) + " has no counterpart in the other build";
                return result;
            }
            Merge(code, Template(*m_options.also, *otherStart));
        }
        // Every prefix matches wherever the whole stretch does: when that is more than
        // once, no prefix is unique.
        const bool hopeless =
            !code.ends.empty() && (MatchesMoreThanOnce(m_file, code) ||
                                   (m_options.also && MatchesMoreThanOnce(*m_options.also, code)));
        if (hopeless)
            code.ends.clear();
        CMatchNarrowing here(m_file);
        std::optional<CMatchNarrowing> there;
        if (m_options.also)
            there.emplace(*m_options.also);
        for (size_t i = 0; i < code.ends.size(); ++i) {
            const unsigned end = code.ends[i];
            CPattern pattern = PrefixPattern(code, end);
            if (pattern.Length() == 0)
                continue;
            const uint64_t count = here.Narrow(code.bytes, code.mask, end);
            if (count != CMatchNarrowing::UNKNOWN && count > 1)
                continue;
            if (there) {
                const uint64_t otherCount = there->Narrow(code.bytes, code.mask, end);
                if (otherCount != CMatchNarrowing::UNKNOWN && otherCount > 1)
                    continue;
            }
            if (!IsUniqueAt(m_file, pattern, start))
                continue;
            if (otherStart && !IsUniqueAt(*m_options.also, pattern, *otherStart))
                continue;
            result.signature.pattern = std::move(pattern);
            result.signature.start = start;
            result.signature.address = address;
            result.signature.otherStart = otherStart;
            result.signature.instructions = static_cast<unsigned>(i + 1);
            result.signature.level = m_options.level;
            return result;
        }
        result.error = MakeError::NotUnique;
        result.detail = "no pattern of at most " + std::to_string(m_options.maxLength) +
                        " bytes from " + Hex(start) + " matches only there";
        if (m_options.also)
            result.detail += " in both builds";
        return result;
    }

    // Starts before the address, the nearest first. Decoding from any byte soon falls
    // into step with the true instruction boundaries, so the boundaries that most
    // decodings from earlier bytes pass through on their way to the address are taken;
    // a start inside another instruction would keep bytes that move.
    std::vector<uint64_t> StartsBefore(uint64_t address) const {
        if (!m_decoder)
            return {};
        uint64_t lowest = address - std::min(MAX_BACK_BYTES, address);
        if (m_file.image->IsMapped()) {
            const CImageSection* code = m_file.image->MappingAtOffset(address);
            if (!code)
                return {};
            lowest = std::max(lowest, code->fileOffset);
        }
        std::vector<unsigned> votes(address - lowest, 0);
        std::vector<uint64_t> boundaries;
        for (uint64_t from = lowest; from < address; ++from) {
            boundaries.clear();
            uint64_t at = from;
            while (at < address) {
                boundaries.push_back(at);
                at += m_decoder->Decode(m_file.data + at, static_cast<size_t>(m_file.size - at))
                          .length;
            }
            if (at != address)
                continue;
            for (uint64_t boundary : boundaries)
                ++votes[boundary - lowest];
        }
        const unsigned most = votes.empty() ? 0 : *std::max_element(votes.begin(), votes.end());
        std::vector<uint64_t> starts;
        for (uint64_t at = address; at > lowest && starts.size() < MAX_BACK_INSTRUCTIONS;) {
            --at;
            if (votes[at - lowest] > 0 && 2 * votes[at - lowest] >= most)
                starts.push_back(at);
        }
        return starts;
    }

private:
    const CSignatureFile& m_file;
    const CMakeOptions& m_options;
    std::optional<CInstructionDecoder> m_decoder;
};

std::vector<uint64_t> ReferencesTo(const CSignatureFile& file, uint64_t address) {
    if (file.calls)
        return file.calls->CallsTo(address, MAX_REFERENCES);
    return ScanCallsTo(file.data, file.size, *file.image, address, MAX_REFERENCES);
}

CMakeResult MakeFrom(const CMaker& maker, uint64_t address) {
    CMakeResult result = maker.TryStart(address, address);
    if (result)
        return result;
    // Earlier starts, and the shortest pattern among them.
    for (uint64_t start : maker.StartsBefore(address)) {
        CMakeResult earlier = maker.TryStart(start, address);
        if (earlier &&
            (!result || earlier.signature.pattern.Length() < result.signature.pattern.Length()))
            result = std::move(earlier);
    }
    return result;
}

} // namespace

std::optional<CodeArch> ArchOfImage(const CExecutableImage& image) {
    switch (image.Machine()) {
    case ImageMachine::X86:
        return CodeArch::X86;
    case ImageMachine::X86_64:
        return CodeArch::X64;
    case ImageMachine::Unknown:
        break;
    }
    return std::nullopt;
}

CMakeResult MakeSignature(const CSignatureFile& file, uint64_t address,
                          const CMakeOptions& options) {
    CMakeResult result;
    if (address >= file.size) {
        result.error = MakeError::OutsideFile;
        result.detail = "address " + Hex(address) + " lies outside the file";
        return result;
    }
    if (options.arch && file.image->IsMapped() && !file.image->IsCodeOffset(address)) {
        const CImageSection* section = file.image->SectionAtOffset(address);
        result.error = MakeError::NotCode;
        result.detail = "address " + Hex(address) + " lies in " +
                        (section ? "section " + PrintableSectionName(section->name)
                                 : std::string("no section")) +
                        ", which holds no code";
        return result;
    }
    CMaker maker(file, options);
    result = MakeFrom(maker, address);
    if (result || !options.arch)
        return result;
    // Fewer wildcards: displacements and immediates move less often than code does.
    if (options.level != WildcardLevel::Tight && !options.exact) {
        CMakeOptions tight = options;
        tight.level = WildcardLevel::Tight;
        CMakeResult tighter = MakeFrom(CMaker(file, tight), address);
        if (tighter)
            return tighter;
    }
    for (uint64_t reference : ReferencesTo(file, address)) {
        CMakeResult through = MakeFrom(maker, reference);
        if (through && (!result.signature.throughReference ||
                        through.signature.pattern.Length() < result.signature.pattern.Length())) {
            result = std::move(through);
            result.signature.throughReference = true;
            result.signature.target = address;
        }
    }
    if (result || options.exact)
        return result;
    // The last resort: the bytes as they are, moving ones too. Unique today, but the
    // next build will need a new pattern.
    CMakeOptions exact = options;
    exact.exact = true;
    CMakeResult kept = MakeFrom(CMaker(file, exact), address);
    if (kept) {
        kept.signature.keepsMovingBytes = true;
        return kept;
    }
    return result;
}
