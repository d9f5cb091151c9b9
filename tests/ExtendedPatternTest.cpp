// The second syntax's patterns: what each form compiles to and which texts it refuses,
// and nibble-masked searches against a literal scan of every offset with each kernel,
// in the shared sweep and streamed in windows.
#include "scan/MultiPatternSearch.h"
#include "scan/Pattern.h"
#include "scan/StreamPatternSearch.h"
#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"
#include "tests/support/ReferencePatternSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The pattern as "value/care" pairs, for readable comparisons.
std::string Spell(const CPattern& pattern) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (size_t k = 0; k < pattern.Length(); ++k) {
        const unsigned char care = pattern.Care(k);
        if (k)
            text += ' ';
        text += (care & 0xF0) ? DIGITS[pattern.bytes[k] >> 4] : '?';
        text += (care & 0x0F) ? DIGITS[pattern.bytes[k] & 0xF] : '?';
    }
    return text;
}

TEST(ExtendedPatternTest, FormsCompileToTheirBytes) {
    const struct {
        const char* text;
        const char* mask;
        const char* bytes; // nullptr: refused
    } CASES[] = {
        {"4D 5A ?? 00", "", "4D 5A ?? 00"},
        {"4d5a??00", "", "4D 5A ?? 00"},
        {"", "", ""},
        {"   ", "", ""},
        {"4? ?F", "", "4? ?F"},
        {"4??F", "", "4? ?F"},
        {"48 8B ? ? 05", "", "48 8B ?? ?? 05"},
        {"?", "", "??"},
        {"? 4D", "", "?? 4D"},
        {"4D ?", "", "4D ??"},
        {"\\x48\\x8B\\x05\\x00", "", "48 8B 05 00"},
        {"\\x48\\x8B\\x05\\x00", "xx??", "48 8B ?? ??"},
        {"\\x48\\X8b", "xx", "48 8B"},
        {"48 8B 05 00", "x?x?", "48 ?? 05 ??"},
        {"4? 8B", "x?", "4? ??"},
        {"  \\x48 \\x8B", "", "48 8B"},
        // Refused: the first syntax's faults, and the new forms' own.
        {"4", "", nullptr},
        {"4 D", "", nullptr},
        {"4G", "", nullptr},
        {"4D\t5A", "", nullptr},
        {"?4D", "", nullptr},
        {"\\x4", "", nullptr},
        {"\\x4G", "", nullptr},
        {"\\x48 8B", "", nullptr},
        {"48 \\x8B", "", nullptr},
        {"\\x48\\x8B", "x", nullptr},
        {"\\x48\\x8B", "xxx", nullptr},
        {"\\x48\\x8B", "x.", nullptr},
    };
    for (const auto& c : CASES) {
        const CResult<CPattern, CPatternFailure> compiled = CompileExtendedPattern(c.text, c.mask);
        ASSERT_EQ(bool(compiled), c.bytes != nullptr) << c.text << " mask " << c.mask;
        if (c.bytes) {
            EXPECT_EQ(Spell(*compiled), c.bytes) << c.text << " mask " << c.mask;
        }
    }
}

TEST(ExtendedPatternTest, RefusalsSayWhatIsWrongAndWhere) {
    const struct {
        const char* text;
        const char* mask;
        PatternError code;
        size_t position;
    } CASES[] = {
        {"4D 5", "", PatternError::LoneDigit, 3},
        {"4D 5G", "", PatternError::NotHex, 3},
        {"\\x48\\x4", "", PatternError::LoneDigit, 4},
        {"\\x48 8B", "", PatternError::NotHex, 5},
        {"\\x48\\x8B", "x", PatternError::BadMask, 1},
        {"\\x48\\x8B", "x.", PatternError::BadMask, 1},
    };
    for (const auto& c : CASES) {
        const CResult<CPattern, CPatternFailure> compiled = CompileExtendedPattern(c.text, c.mask);
        ASSERT_FALSE(compiled) << c.text;
        EXPECT_EQ(compiled.Error().code, c.code) << c.text;
        EXPECT_EQ(compiled.Error().position, c.position) << c.text;
    }
}

// A text that both syntaxes accept means the same bytes in both, and one that the
// first refuses is refused or means something new.
TEST(ExtendedPatternTest, TextsOfTheFirstSyntaxKeepTheirBytes) {
    std::mt19937_64 random(31);
    const char ALPHABET[] = "0123456789abcdefABCDEF? G\t";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const size_t length = random() % 12;
        for (size_t k = 0; k < length; ++k)
            text += ALPHABET[random() % (sizeof ALPHABET - 1)];
        const CResult<CPattern, CPatternFailure> compiled = CompilePattern(text);
        if (!compiled)
            continue;
        const CPattern& first = *compiled;
        const CResult<CPattern, CPatternFailure> extended = CompileExtendedPattern(text, "");
        ASSERT_TRUE(extended) << text;
        const CPattern& second = *extended;
        EXPECT_EQ(first.bytes, second.bytes) << text;
        EXPECT_EQ(first.mask, second.mask) << text;
        EXPECT_TRUE(second.nibbles.empty()) << text;
    }
}

// Patterns cut from the image, a share of their bytes made nibbles or wildcards, some
// with no whole byte left at all.
CPattern RandomNibblePattern(std::mt19937_64& random, const std::vector<unsigned char>& image,
                             uint64_t& at) {
    const uint64_t n = 1 + random() % std::min<uint64_t>(image.size(), 16);
    at = random() % (image.size() - n + 1);
    const bool noWholeByte = random() % 4 == 0;
    std::string text;
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    for (uint64_t k = 0; k < n; ++k) {
        const unsigned char b =
            random() % 5 == 0 ? static_cast<unsigned char>(random()) : image[at + k];
        const unsigned kind = random() % (noWholeByte ? 3 : 4);
        text += kind == 0 || kind == 3 ? DIGITS[b >> 4] : '?';
        text += kind == 1 || kind == 3 ? DIGITS[b & 0xF] : '?';
        text += ' ';
    }
    const CResult<CPattern, CPatternFailure> pattern = CompileExtendedPattern(text, "");
    EXPECT_TRUE(pattern) << text;
    return pattern ? *pattern : CPattern();
}

std::vector<unsigned char> RandomImage(std::mt19937_64& random, size_t size) {
    std::vector<unsigned char> image(size);
    const unsigned symbols = random() % 3 == 0 ? 256u : 2u + random() % 6;
    for (unsigned char& b : image)
        b = static_cast<unsigned char>(0x40 + (random() % symbols) * 7);
    return image;
}

class ExtendedPatternKernelTest : public testing::TestWithParam<ScanKernel> {
protected:
    void SetUp() override {
        if (!ForceScanKernel(GetParam()))
            GTEST_SKIP() << "kernel not available here";
    }
    void TearDown() override { ForceScanKernel(ScanKernel::Auto); }
};

TEST_P(ExtendedPatternKernelTest, NibbleSearchesAgreeWithLiteralScan) {
    std::mt19937_64 random(4000 + static_cast<int>(GetParam()));
    for (int round = 0; round < 1500; ++round) {
        const std::vector<unsigned char> image = RandomImage(random, 1 + random() % 400);
        CByteHistogram histogram;
        histogram.Sample(image.data(), image.size(), false);
        for (int q = 0; q < 6; ++q) {
            uint64_t at = 0;
            const CPattern pattern = RandomNibblePattern(random, image, at);
            const uint64_t start = random() % 3 == 0 ? ~uint64_t{0} : random() % image.size();
            const bool forward = random() % 2 == 0;
            uint64_t want = 0, got = 0;
            const bool expected =
                ReferenceFindPattern(image.data(), image.size(), pattern, start, forward, want);
            const bool found = CPatternScanner(pattern, histogram)
                                   .Find(image.data(), image.size(), start, forward, got);
            ASSERT_EQ(found, expected) << Spell(pattern) << " start " << start;
            if (expected) {
                ASSERT_EQ(got, want) << Spell(pattern) << " start " << start;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ExtendedPatternKernelTest,
                         testing::Values(ScanKernel::Scalar, ScanKernel::Sse2, ScanKernel::Avx2,
                                         ScanKernel::Avx512));

// Many nibble queries at once, through the shared sweep's every path and through
// windows far smaller than the image.
TEST(ExtendedPatternTest, ManyNibbleQueriesAgreeWithLiteralScan) {
    std::vector<CMultiPatternSearch::Options> settings(3);
    settings[0].maxKeyRate = 1.0;
    settings[0].minKeyedQueries = 0;
    settings[0].blockSize = 8;
    settings[1].minKeyedQueries = 1000;
    settings[1].minFilteredQueries = 0;
    settings[1].blockSize = 8;
    settings[2].minKeyedQueries = 1000;
    settings[2].minFilteredQueries = 1000;
    settings[2].parallel = false;
    for (CMultiPatternSearch::Options& options : settings)
        options.minSweptQueries = 0;
    std::mt19937_64 random(4100);
    for (int round = 0; round < 200; ++round) {
        const std::vector<unsigned char> image = RandomImage(random, 16 + random() % 3000);
        struct CQuery {
            CPattern pattern;
            uint64_t start;
            bool forward;
        };
        std::vector<CQuery> queries;
        for (int q = 0; q < 20; ++q) {
            uint64_t at = 0;
            CPattern pattern = RandomNibblePattern(random, image, at);
            queries.push_back({std::move(pattern), random() % image.size(), random() % 2 == 0});
        }
        auto check = [&](auto& search, const char* how) {
            for (size_t i = 0; i < queries.size(); ++i) {
                uint64_t want = 0;
                const bool expected =
                    ReferenceFindPattern(image.data(), image.size(), queries[i].pattern,
                                         queries[i].start, queries[i].forward, want);
                ASSERT_EQ(search.IsFound(i), expected) << how << " " << Spell(queries[i].pattern);
                if (expected) {
                    ASSERT_EQ(search.GetOffset(i), want) << how << " " << Spell(queries[i].pattern);
                }
            }
        };
        for (const CMultiPatternSearch::Options& options : settings) {
            CMultiPatternSearch search(image.data(), image.size(), options);
            for (const CQuery& query : queries)
                search.Add(query.pattern, query.start, query.forward);
            search.Run();
            check(search, "sweep");
        }
        CStreamPatternSearch::Options options;
        options.windowSize = 1 + round % 97;
        options.wholeReadMax = 0;
        CStreamPatternSearch stream(
            image.size(),
            [&](uint64_t offset, unsigned char* buffer, size_t n) {
                std::copy_n(image.begin() + static_cast<ptrdiff_t>(offset), n, buffer);
            },
            options);
        for (const CQuery& query : queries)
            stream.Add(query.pattern, query.start, query.forward);
        stream.Run();
        check(stream, "stream");
    }
}

} // namespace
