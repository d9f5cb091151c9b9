#include "signature/SignatureMaker.h"

#include "image/SectionName.h"
#include "platform/InputLimits.h"
#include "signature/CallIndex.h"
#include "signature/MatchNarrowing.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

// The least a prefix must hold to say where the code is in the other build.
constexpr size_t MIN_ANCHOR_FIXED = 6;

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
bool MatchesMoreThanOnce(const CSignatureFile& file, const CCodeTemplate& code,
                         CWorkBudget* budget) {
    return CMatchNarrowing(file, budget).MoreThanOnce(code.bytes, code.mask, code.bytes.size());
}

CMakeResult MakeFailure(MakeError error, uint64_t address) {
    CMakeFailure failure;
    failure.error = error;
    failure.address = address;
    return Failure(std::move(failure));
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
    std::optional<uint64_t> FindInOther(const CSignatureFile& other, const CCodeTemplate& code,
                                        uint64_t reach) const {
        CMatchNarrowing narrowing(other, m_options.budget);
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
        CCodeTemplate code = Template(m_file, start);
        const std::vector<const CSignatureFile*>& others = m_options.also;
        std::vector<uint64_t> otherStarts;
        for (const CSignatureFile* other : others) {
            std::optional<uint64_t> otherStart = FindInOther(*other, code, address - start);
            if (!otherStart) {
                CMakeFailure failure;
                failure.error = MakeError::NotInOtherBuild;
                failure.address = address;
                failure.start = start;
                failure.others = others.size();
                return Failure(std::move(failure));
            }
            otherStarts.push_back(*otherStart);
        }
        for (size_t k = 0; k < others.size(); ++k)
            Merge(code, Template(*others[k], otherStarts[k]));
        // Every prefix matches wherever the whole stretch does: when that is more than
        // once, no prefix is unique.
        bool hopeless = !code.ends.empty() && MatchesMoreThanOnce(m_file, code, m_options.budget);
        for (const CSignatureFile* other : others)
            hopeless = hopeless || MatchesMoreThanOnce(*other, code, m_options.budget);
        if (hopeless)
            code.ends.clear();
        CMatchNarrowing here(m_file, m_options.budget);
        std::vector<CMatchNarrowing> there;
        for (const CSignatureFile* other : others)
            there.emplace_back(*other, m_options.budget);
        for (size_t i = 0; i < code.ends.size(); ++i) {
            const unsigned end = code.ends[i];
            CPattern pattern = PrefixPattern(code, end);
            if (pattern.Length() == 0 || pattern.Length() < m_options.minLength)
                continue;
            const uint64_t count = here.Narrow(code.bytes, code.mask, end);
            if (count != CMatchNarrowing::UNKNOWN && count > 1)
                continue;
            bool elsewhere = false;
            for (CMatchNarrowing& narrowing : there) {
                const uint64_t otherCount = narrowing.Narrow(code.bytes, code.mask, end);
                elsewhere = elsewhere || (otherCount != CMatchNarrowing::UNKNOWN && otherCount > 1);
            }
            if (elsewhere || !IsUniqueAt(m_file, pattern, start))
                continue;
            bool uniqueInOthers = true;
            for (size_t k = 0; k < others.size() && uniqueInOthers; ++k)
                uniqueInOthers = IsUniqueAt(*others[k], pattern, otherStarts[k]);
            if (!uniqueInOthers)
                continue;
            CSignature signature;
            signature.pattern = std::move(pattern);
            signature.start = start;
            signature.address = address;
            signature.otherStarts = otherStarts;
            signature.instructions = static_cast<unsigned>(i + 1);
            signature.level = m_options.level;
            return signature;
        }
        CMakeFailure failure;
        failure.error = MakeError::NotUnique;
        failure.address = address;
        failure.start = start;
        failure.maxLength = m_options.maxLength;
        failure.others = others.size();
        failure.repeats = hopeless;
        return Failure(std::move(failure));
    }

    // Starts before the address, the nearest first. Decoding from any byte soon falls
    // into step with the true instruction boundaries, so the boundaries that most
    // decodings from earlier bytes pass through on their way to the address are taken;
    // a start inside another instruction would keep bytes that move.
    std::vector<uint64_t> StartsBefore(uint64_t address) const {
        if (!m_decoder)
            return {};
        uint64_t lowest = address - std::min(MAKE_MAX_BACK_BYTES, address);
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
        for (uint64_t at = address; at > lowest && starts.size() < MAKE_MAX_BACK_INSTRUCTIONS;) {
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
        return file.calls->CallsTo(address, MAKE_MAX_REFERENCES);
    return ScanCallsTo(file.data, file.size, *file.image, address, MAKE_MAX_REFERENCES);
}

CMakeResult MakeFrom(const CMaker& maker, uint64_t address) {
    CMakeResult result = maker.TryStart(address, address);
    if (result)
        return result;
    // Earlier starts, and the shortest pattern among them.
    for (uint64_t start : maker.StartsBefore(address)) {
        CMakeResult earlier = maker.TryStart(start, address);
        if (earlier && (!result || earlier->pattern.Length() < result->pattern.Length()))
            result = std::move(earlier);
    }
    return result;
}

// make's ways in their order, all spending from options.budget.
CMakeResult MakeWithin(const CSignatureFile& file, uint64_t address, const CMakeOptions& options) {
    CMaker maker(file, options);
    CMakeResult result = MakeFrom(maker, address);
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
    bool through = false;
    for (uint64_t reference : ReferencesTo(file, address)) {
        CMakeResult made = MakeFrom(maker, reference);
        if (made && (!through || made->pattern.Length() < result->pattern.Length())) {
            result = std::move(made);
            result->throughReference = true;
            result->target = address;
            through = true;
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
        kept->keepsMovingBytes = true;
        return kept;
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

CMakeResult MakeSignature(const CSignatureFile& file, uint64_t address, const CMakeOptions& asked) {
    if (address >= file.size)
        return MakeFailure(MakeError::OutsideFile, address);
    if (asked.arch && file.image->IsMapped() && !file.image->IsCodeOffset(address)) {
        CMakeFailure failure;
        failure.error = MakeError::NotCode;
        failure.address = address;
        if (const CImageSection* section = file.image->SectionAtOffset(address))
            failure.section = PrintableSectionName(section->name);
        return Failure(std::move(failure));
    }
    // One budget for every way tried below.
    std::optional<CWorkBudget> own;
    CMakeOptions options = asked;
    if (!options.budget) {
        uint64_t total = file.size;
        for (const CSignatureFile* other : asked.also)
            total += other->size;
        own.emplace(CWorkBudget::ForFiles(total));
        options.budget = &*own;
    }
    CMakeResult result = MakeWithin(file, address, options);
    if (!result && options.budget->IsSpent())
        return MakeFailure(MakeError::WorkLimit, address);
    return result;
}
