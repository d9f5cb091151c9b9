// The pattern compiler and the pattern searches against a plain scan at every offset:
// one pattern on its own (FindPattern), and up to 16 at once, as the engine's pattern
// phase runs them and through the shared table with settings small enough for short
// images and few patterns to reach it. Input: a mode byte, the parameters of the mode, then the
// pattern texts ("|" between them) up to the first NUL byte and the target image after it.
#include "FuzzSupport.h"

#include "engine/SearchError.h"
#include "engine/internal/SearchRun.h"
#include "scan/MultiPatternSearch.h"
#include "scan/NearestCandidate.h"
#include "scan/Pattern.h"
#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"
#include "tests/support/ReferencePatternSearch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Pairs of hex digits or "??", single spaces skipped between pairs.
bool CompilePlainly(std::string_view text, CPattern& pattern) {
    pattern = CPattern();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            return false;
        const char a = text[i], b = text[i + 1];
        i += 2;
        if (a == '?' && b == '?') {
            pattern.bytes.push_back(0);
            pattern.mask.push_back(0);
        } else if (IsHexDigit(a) && IsHexDigit(b)) {
            pattern.bytes.push_back(
                static_cast<unsigned char>(HexDigitValue(a) << 4 | HexDigitValue(b)));
            pattern.mask.push_back(1);
        } else {
            return false;
        }
    }
    return true;
}

// An exact-size copy of the image, so that a read past its end is caught.
std::unique_ptr<unsigned char[]> CopyImage(std::string_view bytes) {
    std::unique_ptr<unsigned char[]> image(new unsigned char[bytes.size()]);
    if (!bytes.empty())
        std::memcpy(image.get(), bytes.data(), bytes.size());
    return image;
}

// The nearest candidate of the pattern: bytes and marks as the image holds them, in the
// search range, more than half the fixed bytes matching and never more than the best place
// there; a pattern found whose fixed bytes all stand in distinct pairs has one matching whole.
void CheckNearest(const CPattern& pattern, uint64_t start, bool forward, const unsigned char* image,
                  uint64_t size, bool found) {
    const CNearestQuery query{&pattern, start, forward};
    const std::optional<CNearestCandidate> nearest =
        FindNearestCandidates(std::span(&query, 1), size,
                              [image](uint64_t offset, unsigned char* buffer, size_t count) {
                                  std::memcpy(buffer, image + offset, count);
                              })
            .front();
    const size_t n = pattern.Length();
    // Whether every fixed byte is whole and in a pair of fixed bytes that occurs once in
    // the pattern: then a place that holds every pair holds the whole pattern.
    bool paired = n >= 2;
    uint32_t fixed = 0;
    std::vector<unsigned> pairs;
    for (size_t k = 0; k < n; ++k) {
        const unsigned char care = pattern.Care(k);
        fixed += care != 0;
        const bool left = k > 0 && pattern.Care(k - 1) == 0xFF;
        const bool right = k + 1 < n && pattern.Care(k + 1) == 0xFF;
        if (care != 0 && (care != 0xFF || (!left && !right)))
            paired = false;
        if (care == 0xFF && right)
            pairs.push_back(pattern.bytes[k] | pattern.bytes[k + 1] << 8);
    }
    std::sort(pairs.begin(), pairs.end());
    paired =
        paired && !pairs.empty() && std::adjacent_find(pairs.begin(), pairs.end()) == pairs.end();
    if (found && paired) {
        FUZZ_CHECK(nearest && nearest->matched == fixed);
    }
    if (!nearest)
        return;
    FUZZ_CHECK(n <= size && nearest->offset <= size - n);
    const uint64_t first = std::min(start, size - n);
    FUZZ_CHECK(forward ? nearest->offset >= first : nearest->offset <= first);
    FUZZ_CHECK(nearest->fixed == fixed && nearest->matched * 2 > fixed);
    FUZZ_CHECK(nearest->bytes.size() == n && nearest->differs.size() == n);
    uint32_t matched = 0, best = 0;
    for (size_t k = 0; k < n; ++k) {
        FUZZ_CHECK(nearest->bytes[k] == image[nearest->offset + k]);
        const unsigned char care = pattern.Care(k);
        const bool same = (image[nearest->offset + k] & care) == (pattern.bytes[k] & care);
        FUZZ_CHECK(nearest->differs[k] == (care != 0 && !same));
        matched += care != 0 && same;
    }
    FUZZ_CHECK(matched == nearest->matched);
    for (uint64_t p = forward ? first : 0; p <= (forward ? size - n : first); ++p) {
        uint32_t here = 0;
        for (size_t k = 0; k < n; ++k) {
            const unsigned char care = pattern.Care(k);
            here += care != 0 && (image[p + k] & care) == (pattern.bytes[k] & care);
        }
        best = std::max(best, here);
    }
    FUZZ_CHECK(nearest->matched <= best);
}

void SplitTexts(std::string_view rest, std::string_view& texts, std::string_view& image) {
    const size_t nul = rest.find('\0');
    texts = rest.substr(0, nul);
    image = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
}

// Mode bits: 0 backward, 1 any START rather than a small one. Parameters: eight bytes
// of START.
void SearchOne(uint8_t mode, const uint8_t* data, size_t size) {
    if (size < 8)
        return;
    const bool forward = (mode & 1) == 0;
    uint64_t start = 0;
    std::memcpy(&start, data, sizeof start);
    if ((mode & 2) == 0)
        start %= 64;
    std::string_view text, imageText;
    SplitTexts(AsText(data + 8, size - 8), text, imageText);

    CPattern plain;
    const CResult<CPattern, CPatternFailure> compiled = CompilePattern(text);
    FUZZ_CHECK(static_cast<bool>(compiled) == CompilePlainly(text, plain));

    // The second syntax: what the first compiles means the same bytes, and whatever
    // it compiles (nibbles included) is found where a plain scan finds it.
    const CResult<CPattern, CPatternFailure> extendedCompiled = CompileExtendedPattern(text, {});
    FUZZ_CHECK(!compiled || extendedCompiled);
    const CPattern extended = extendedCompiled ? *extendedCompiled : CPattern();
    if (compiled)
        FUZZ_CHECK(extended.bytes == plain.bytes && extended.mask == plain.mask &&
                   extended.nibbles.empty());
    if (extendedCompiled && !compiled) {
        const auto image = CopyImage(imageText);
        uint64_t offset = ~uint64_t{0}, expected = ~uint64_t{0};
        const bool found =
            FindPattern(image.get(), imageText.size(), extended, start, forward, offset);
        FUZZ_CHECK(found == ReferenceFindPattern(image.get(), imageText.size(), extended, start,
                                                 forward, expected));
        if (found)
            FUZZ_CHECK(offset == expected);
    }
    if (!compiled)
        return;
    const CPattern& pattern = *compiled;
    FUZZ_CHECK(pattern.bytes == plain.bytes && pattern.mask == plain.mask);

    const auto image = CopyImage(imageText);
    uint64_t offset = ~uint64_t{0}, expected = ~uint64_t{0};
    const bool found = FindPattern(image.get(), imageText.size(), pattern, start, forward, offset);
    FUZZ_CHECK(found == ReferenceFindPattern(image.get(), imageText.size(), plain, start, forward,
                                             expected));
    if (found)
        FUZZ_CHECK(offset == expected);
    CheckNearest(pattern, start, forward, image.get(), imageText.size(), found);
}

struct CQuery {
    std::string text;
    uint64_t start = 0;
    bool forward = true;
    bool compiled = false;
    CPattern pattern;
    bool found = false;
    uint64_t offset = 0;
};

// Parameters: the number of patterns less one (mod 16), the table settings, then three
// bytes per pattern: flags (bit 0 backward, bit 1 START counted down from the largest
// value) and a 16-bit START.
void SearchMany(const uint8_t* data, size_t size) {
    if (size < 2)
        return;
    const size_t count = 1 + data[0] % 16;
    const uint8_t settings = data[1];
    if (size < 2 + 3 * count)
        return;
    std::string_view texts, imageText;
    SplitTexts(AsText(data + 2 + 3 * count, size - 2 - 3 * count), texts, imageText);
    const auto image = CopyImage(imageText);
    const uint64_t imageSize = imageText.size();

    std::vector<CQuery> queries(count);
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* p = data + 2 + 3 * k;
        CQuery& q = queries[k];
        const size_t bar = texts.find('|');
        q.text = texts.substr(0, bar);
        texts = bar == std::string_view::npos ? std::string_view() : texts.substr(bar + 1);
        q.forward = (p[0] & 1) == 0;
        q.start = static_cast<uint64_t>(p[1] | p[2] << 8);
        if (p[0] & 2)
            q.start = ~uint64_t{0} - q.start;
        q.compiled = CompilePlainly(q.text, q.pattern);
        if (q.compiled)
            q.found = ReferenceFindPattern(image.get(), imageSize, q.pattern, q.start, q.forward,
                                           q.offset);
    }

    // The shared table, with settings that let few queries and common bytes reach it.
    CMultiPatternSearch::Options options;
    options.minSweptQueries = 0;
    options.minKeyedQueries = settings & 3;
    if (settings & 4)
        options.maxKeyRate = 1.0;
    if (settings & 8)
        options.candidateAllowance = settings >> 6;
    options.blockSize = 8u << ((settings >> 4) & 3);
    CMultiPatternSearch search(image.get(), imageSize, options);
    std::vector<size_t> added(count, 0);
    for (size_t k = 0; k < count; ++k) {
        if (queries[k].compiled)
            added[k] = search.Add(queries[k].pattern, queries[k].start, queries[k].forward);
    }
    search.Run();
    for (size_t k = 0; k < count; ++k) {
        if (!queries[k].compiled)
            continue;
        FUZZ_CHECK(search.IsFound(added[k]) == queries[k].found);
        if (queries[k].found)
            FUZZ_CHECK(search.GetOffset(added[k]) == queries[k].offset);
    }

    // The engine's pattern phase: entries in order, the first failure reported.
    std::vector<CValueEntry> entries(count);
    for (size_t k = 0; k < count; ++k) {
        CValueEntry& entry = entries[k];
        entry.SetProperty(EntryProperty::NAME, "P" + std::to_string(k));
        entry.SetProperty(EntryProperty::TYPE, "PATTERN");
        entry.SetProperty(EntryProperty::VALUE, queries[k].text);
        entry.SetProperty(EntryProperty::START, std::to_string(queries[k].start));
        entry.SetProperty(EntryProperty::FORWARD, queries[k].forward ? "YES" : "NO");
    }
    CSearchRun run;
    run.entries = entries;
    run.target = CTargetReader(image.get(), imageSize);
    const CPhaseResult found = FindPatterns(run);
    size_t failed = count;
    std::string error;
    for (size_t k = 0; k < count && failed == count; ++k) {
        if (!queries[k].compiled || !queries[k].found) {
            failed = k;
            error.assign(SearchErrorMessage(queries[k].compiled ? SearchError::PatternNotFound
                                                                : SearchError::BadPattern,
                                            Language::Japanese));
            error += "P" + std::to_string(k);
        }
    }
    FUZZ_CHECK(static_cast<bool>(found) == (failed == count));
    FUZZ_CHECK(found || found.Error().Text(Language::Japanese) == error);
    for (size_t k = 0; k < failed; ++k) {
        FUZZ_CHECK(entries[k].IsResolved());
        FUZZ_CHECK(entries[k].GetValue() == queries[k].offset);
    }
}

} // namespace

// Mode byte: bits 0-1 the scan kernel (automatic, AVX2, SSE2, scalar), bit 2 many
// patterns rather than one, the bits above it for the mode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const ScanKernel KERNELS[] = {ScanKernel::Auto, ScanKernel::Avx2, ScanKernel::Sse2,
                                         ScanKernel::Scalar};
    if (!ForceScanKernel(KERNELS[data[0] & 3]))
        ForceScanKernel(ScanKernel::Auto);
    if (data[0] & 4)
        SearchMany(data + 1, size - 1);
    else
        SearchOne(static_cast<uint8_t>(data[0] >> 3), data + 1, size - 1);
    return 0;
}
