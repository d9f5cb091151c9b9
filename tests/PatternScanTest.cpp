// The fast pattern searches against a literal scan of every offset: single patterns with
// each scan kernel, many queries in one sweep with settings that force every path, the
// error order of the pattern phase, and loading a target that shrinks while mapped.
#include "digest/MD5.h"
#include "engine/internal/SearchRun.h"
#include "platform/File.h"
#include "platform/LargeBuffer.h"
#include "scan/MultiPatternSearch.h"
#include "scan/NearestCandidate.h"
#include "scan/Pattern.h"
#include "scan/StreamPatternSearch.h"
#include "scan/TargetWindows.h"
#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"
#include "scan/internal/SharedFilter.h"
#include "tests/support/ReferencePatternSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t FAR_OFFSET = std::numeric_limits<uint64_t>::max();

struct CQuery {
    CPattern pattern;
    uint64_t start;
    bool forward;
};

// Random images and queries that hit the corners: few symbols (so that patterns recur),
// patterns cut next to both ends, all wildcards, empty, as long as the image and longer,
// starts beyond the end.
class CRandomCases {
public:
    explicit CRandomCases(uint64_t seed) : m_random(seed) {}

    std::vector<unsigned char> Image(size_t maxSize) {
        const size_t size = Below(maxSize + 1);
        const unsigned symbols = Below(3) == 0 ? 256u : 1u + Below(4);
        std::vector<unsigned char> image(size);
        for (unsigned char& b : image)
            b = static_cast<unsigned char>(0x41 + Below(symbols));
        return image;
    }

    CQuery Query(const std::vector<unsigned char>& image) {
        CQuery query;
        const uint64_t size = image.size();
        const unsigned kind = Below(10);
        uint64_t n = kind == 0 ? 0 : kind == 1 ? size : kind == 2 ? size + 1 : 1 + Below(12);
        if (kind > 2 && Below(6) == 0)
            n = 1 + Below(40);
        const unsigned wildRate = Below(4) == 0 ? 1 : 4; // 1: every byte a wildcard
        const bool cut = n <= size && Below(5) != 0;
        uint64_t at = 0;
        if (cut && size > n)
            at = Below(4) == 0 ? (Below(2) ? 0 : size - n) : Below(size - n + 1);
        for (uint64_t k = 0; k < n; ++k) {
            const bool wild = Below(wildRate) == 0;
            const unsigned char b =
                cut ? image[at + k] : static_cast<unsigned char>(0x41 + Below(4));
            query.pattern.bytes.push_back(wild ? 0 : b);
            query.pattern.mask.push_back(wild ? 0 : 1);
        }
        const unsigned where = Below(8);
        query.start = where == 0   ? FAR_OFFSET
                      : where == 1 ? size + Below(5)
                      : where == 2 ? at
                                   : Below(size + 1);
        query.forward = Below(2) == 0;
        return query;
    }

    unsigned Below(uint64_t bound) { return static_cast<unsigned>(m_random() % bound); }

private:
    std::mt19937_64 m_random;
};

std::string Describe(const std::vector<unsigned char>& image, const CQuery& query) {
    std::string text = "size " + std::to_string(image.size()) + " start " +
                       std::to_string(query.start) + (query.forward ? " forward" : " backward") +
                       " pattern";
    for (size_t k = 0; k < query.pattern.Length(); ++k)
        text += query.pattern.mask[k] ? " " + std::to_string(query.pattern.bytes[k]) : " ??";
    return text;
}

// The sample counts every byte of its slices exactly: an image sampled whole, of a length
// that is no multiple of four, and one sampled in slices, each holding one byte value.
TEST(PatternScanTest, ByteHistogramCountsEveryByteOfItsSlices) {
    std::vector<unsigned char> image(4099);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i % 7 == 0 ? 0x90 : i % 3);
    CByteHistogram whole;
    whole.Sample(image.data(), image.size(), true);
    std::array<double, 256> counts{};
    for (const unsigned char b : image)
        ++counts[b];
    for (unsigned v = 0; v < 256; ++v) {
        const double expected = (counts[v] != 0 ? counts[v] : 0.5) / 4099.0;
        EXPECT_DOUBLE_EQ(whole.ByteRate(static_cast<unsigned char>(v)), expected) << v;
    }

    const std::vector<unsigned char> padding(1 << 20, 0xCC);
    CByteHistogram sliced;
    sliced.Sample(padding.data(), padding.size(), false, CByteHistogram::SMALL_BUDGET);
    EXPECT_DOUBLE_EQ(sliced.ByteRate(0xCC), 1.0);
    EXPECT_DOUBLE_EQ(sliced.ByteRate(0x00),
                     0.5 / static_cast<double>(CByteHistogram::SMALL_BUDGET));
}

// Every kernel this processor has, forced in turn; back to automatic afterwards.
class PatternScanKernelTest : public testing::TestWithParam<ScanKernel> {
protected:
    void SetUp() override {
        if (!ForceScanKernel(GetParam()))
            GTEST_SKIP() << "kernel not available here";
    }
    void TearDown() override { ForceScanKernel(ScanKernel::Auto); }
};

TEST_P(PatternScanKernelTest, SingleSearchesAgreeWithLiteralScan) {
    CRandomCases cases(1000 + static_cast<int>(GetParam()));
    for (int round = 0; round < 1500; ++round) {
        const std::vector<unsigned char> image = cases.Image(round % 10 == 0 ? 3000 : 200);
        // Anchors chosen from the image itself, and from an unrelated one.
        CByteHistogram own, other;
        own.Sample(image.data(), image.size(), false);
        const std::vector<unsigned char> stranger = cases.Image(300);
        other.Sample(stranger.data(), stranger.size(), false, 64);
        for (int q = 0; q < 8; ++q) {
            const CQuery query = cases.Query(image);
            uint64_t want = 0, got = 0, loose = 0;
            const bool expected = ReferenceFindPattern(image.data(), image.size(), query.pattern,
                                                       query.start, query.forward, want);
            const CByteHistogram& histogram = q % 2 ? own : other;
            const bool found =
                CPatternScanner(query.pattern, histogram)
                    .Find(image.data(), image.size(), query.start, query.forward, got);
            ASSERT_EQ(found, expected) << Describe(image, query);
            if (expected) {
                ASSERT_EQ(got, want) << Describe(image, query);
            }
            const bool plain = FindPattern(image.data(), image.size(), query.pattern, query.start,
                                           query.forward, loose);
            ASSERT_EQ(plain, expected) << Describe(image, query);
            if (expected) {
                ASSERT_EQ(loose, want) << Describe(image, query);
            }
        }
    }
}

// Settings that send queries down every path of the shared sweep: the hashed table for
// all that can use it (with tiny blocks, so that matches straddle them), own scans
// only, the shared filter for all without keys (tiny blocks again), and queries pushed
// out of the table after a few candidates.
TEST_P(PatternScanKernelTest, SharedSweepAgreesWithLiteralScan) {
    std::vector<CMultiPatternSearch::Options> settings(6);
    settings[0].maxKeyRate = 1.0;
    settings[0].minKeyedQueries = 0;
    settings[0].blockSize = 8;
    settings[1].maxKeyRate = 1.0;
    settings[1].minKeyedQueries = 0;
    settings[1].blockSize = 64;
    settings[1].candidateAllowance = 2;
    settings[1].candidateFactor = 0;
    settings[2].minKeyedQueries = 1000;
    settings[2].minFilteredQueries = 1000;
    settings[2].parallel = false;
    settings[3].maxKeyRate = 1.0;
    settings[3].minKeyedQueries = 0;
    settings[3].parallel = false;
    settings[4].minKeyedQueries = 1000;
    settings[4].minFilteredQueries = 0;
    settings[4].maxRunRate = 1.0;
    settings[4].blockSize = 8;
    settings[5].minKeyedQueries = 1000;
    settings[5].minFilteredQueries = 0;
    settings[5].maxRunRate = 1.0;
    settings[5].blockSize = 100;
    settings[5].parallel = false;

    for (CMultiPatternSearch::Options& options : settings)
        options.minSweptQueries = 0;
    CScanStats seen;
    CRandomCases cases(2000 + static_cast<int>(GetParam()));
    for (int round = 0; round < 400; ++round) {
        const std::vector<unsigned char> image = cases.Image(round % 8 == 0 ? 5000 : 400);
        std::vector<CQuery> queries;
        for (int q = 0; q < 24; ++q)
            queries.push_back(cases.Query(image));
        for (const CMultiPatternSearch::Options& options : settings) {
            CMultiPatternSearch search(image.data(), image.size(), options);
            for (const CQuery& query : queries)
                search.Add(query.pattern, query.start, query.forward);
            search.Run();
            seen.Add(search.GetStats());
            for (size_t i = 0; i < queries.size(); ++i) {
                uint64_t want = 0;
                const bool expected =
                    ReferenceFindPattern(image.data(), image.size(), queries[i].pattern,
                                         queries[i].start, queries[i].forward, want);
                ASSERT_EQ(search.IsFound(i), expected) << Describe(image, queries[i]);
                if (expected) {
                    ASSERT_EQ(search.GetOffset(i), want) << Describe(image, queries[i]);
                }
            }
        }
    }
    // Every path was taken.
    EXPECT_GT(seen.keyed, 1000u);
    EXPECT_GT(seen.scanned, 1000u);
    EXPECT_GT(seen.filtered, 1000u);
    EXPECT_GT(seen.leftTable, 20u);
}

// The hashed table's scans (the vector one steps 32 or 64 bytes at a time, the plain one
// 16) find a key at every phase of their steps, at the edges of the blocks and near the
// image's end, for keys at a stride of 4 (patterns of 6 and 9 bytes) and of 8 (10 bytes
// and more); a pattern whose runs are too short for keys scans on its own.
TEST_P(PatternScanKernelTest, TableFindsKeysAtEveryPhase) {
    std::mt19937_64 random(5000 + static_cast<int>(GetParam()));
    std::vector<unsigned char> image(4096 + 61);
    for (unsigned char& b : image)
        b = static_cast<unsigned char>(random());
    CMultiPatternSearch::Options options;
    options.minSweptQueries = 0;
    options.minKeyedQueries = 0;
    options.maxKeyRate = 1.0;
    options.blockSize = 256;
    struct Case {
        size_t length;
        size_t wildcard; // the offset of a wildcard byte, or the length for none
        bool keyed;
    };
    const Case cases[] = {{6, 6, true},  {9, 9, true},   {10, 10, true},
                          {16, 5, true}, {24, 11, true}, {5, 2, false}};
    for (const Case& c : cases) {
        for (uint64_t phase = 0; phase < 64; ++phase) {
            std::vector<uint64_t> places = {phase, image.size() - c.length - phase % 8};
            for (uint64_t edge = 256; edge + 64 < image.size(); edge += 768) {
                places.push_back(edge - 32 + phase); // across a block's edge
                places.push_back(edge + phase);
            }
            CMultiPatternSearch search(image.data(), image.size(), options);
            std::vector<CQuery> queries;
            for (const uint64_t at : places) {
                CQuery query;
                for (size_t k = 0; k < c.length; ++k) {
                    query.pattern.bytes.push_back(k == c.wildcard ? 0 : image[at + k]);
                    query.pattern.mask.push_back(k == c.wildcard ? 0 : 1);
                }
                for (const bool forward : {true, false}) {
                    query.forward = forward;
                    query.start =
                        forward ? at - std::min<uint64_t>(at, random() % 300) : at + random() % 300;
                    queries.push_back(query);
                    search.Add(query.pattern, query.start, query.forward);
                }
            }
            search.Run();
            SCOPED_TRACE("length " + std::to_string(c.length) + " phase " + std::to_string(phase));
            EXPECT_EQ(search.GetStats().keyed > 0, c.keyed);
            for (size_t i = 0; i < queries.size(); ++i) {
                uint64_t want = 0;
                const bool expected =
                    ReferenceFindPattern(image.data(), image.size(), queries[i].pattern,
                                         queries[i].start, queries[i].forward, want);
                ASSERT_TRUE(expected);
                ASSERT_TRUE(search.IsFound(i)) << Describe(image, queries[i]);
                ASSERT_EQ(search.GetOffset(i), want) << Describe(image, queries[i]);
            }
        }
    }
}

// A pattern whose only run of four fixed bytes is frequent (four zero bytes in an image
// that is mostly zeros) scans on its own rather than through the shared filter, which
// would compare it at every place that run stands; a rare run still goes to the filter.
TEST(PatternScanTest, SharedFilterTakesOnlyRareRuns) {
    std::mt19937_64 random(11);
    std::vector<unsigned char> image(1 << 18);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = i % 16 < 12 ? 0 : static_cast<unsigned char>(random());
    struct Case {
        const char* text;
        size_t filtered; // of the eight queries of this pattern
    };
    const Case cases[] = {
        {"41 5E ?? ?? ?? 66 ?? ?? 00 00 00 00", 0},       // the run is four zeros
        {"00 00 00 00 ?? ?? 00 ?? ?? 00 00 00 00", 0},    // zeros only
        {"?? 00 00 00 ?? 5A C3 E8 11 ?? 00 00 00 00", 8}, // a rare run beside the zeros
    };
    for (const Case& c : cases) {
        CPattern pattern = CompilePattern(c.text).Value();
        // Placed near the image's end, found from either side.
        const uint64_t at = image.size() - 4096 - 12;
        std::copy(pattern.bytes.begin(), pattern.bytes.end(), image.begin() + at);
        for (size_t k = 0; k < pattern.Length(); ++k)
            if (!pattern.mask[k])
                image[at + k] = 0x77;
        CMultiPatternSearch::Options options;
        options.minKeyedQueries = 1000;
        CMultiPatternSearch search(image.data(), image.size(), options);
        for (int q = 0; q < 8; ++q)
            search.Add(pattern, q % 2 == 0 ? 0 : image.size(), q % 2 == 0);
        search.Run();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(search.GetStats().filtered, c.filtered);
        for (size_t q = 0; q < 8; ++q) {
            uint64_t want = 0;
            ASSERT_TRUE(ReferenceFindPattern(image.data(), image.size(), pattern,
                                             q % 2 == 0 ? 0 : image.size(), q % 2 == 0, want));
            ASSERT_TRUE(search.IsFound(q));
            EXPECT_EQ(search.GetOffset(q), want);
        }
        std::fill(image.begin() + at, image.begin() + at + pattern.Length(), 0);
    }
}

// The vector scans of the shared filter pass exactly the positions its lookup passes,
// near both ends of the range and of the image too.
TEST_P(PatternScanKernelTest, SharedFilterPassesWhatItsLookupPasses) {
    std::mt19937_64 random(4000 + static_cast<int>(GetParam()));
    for (int round = 0; round < 300; ++round) {
        constexpr unsigned RUN = CSharedFilter::RUN;
        std::vector<unsigned char> image(RUN + random() % 300);
        // Few symbols from zero on make runs of zeros, in the image and among the runs.
        const unsigned symbols = round % 3 == 0 ? 256 : 2 + round % 6;
        const unsigned lowest = round % 2 == 0 ? 0x30 : 0;
        for (unsigned char& b : image)
            b = static_cast<unsigned char>(lowest + random() % symbols);
        std::vector<uint32_t> runs(1 + random() % 40);
        for (uint32_t& run : runs) {
            run = CSharedFilter::RunAt(image.data() + random() % (image.size() - RUN + 1));
        }
        CSharedFilter filter;
        filter.Build(runs);
        const uint64_t end = image.size();
        const uint64_t from = random() % (end - RUN + 1);
        const uint64_t to = from + random() % (end - RUN + 2 - from);
        std::vector<uint64_t> hits, want;
        filter.Scan(image.data(), from, to, end, hits);
        for (uint64_t x = from; x < to; ++x) {
            if (const unsigned buckets = filter.BucketsAt(image.data() + x); buckets != 0)
                want.push_back(x << CSharedFilter::HIT_SHIFT | buckets);
        }
        ASSERT_EQ(hits, want) << "round " << round;
        // Every run passes where it stands.
        for (size_t r = 0; r < runs.size(); ++r) {
            unsigned char bytes[RUN];
            for (unsigned j = 0; j < RUN; ++j)
                bytes[j] = static_cast<unsigned char>(runs[r] >> (8 * j));
            ASSERT_NE(filter.BucketsAt(bytes) & 1u << filter.BucketOf(r), 0u);
        }
    }
}

std::string KernelName(const testing::TestParamInfo<ScanKernel>& info) {
    static const char* const names[] = {"Auto", "Avx2", "Sse2", "Scalar", "Avx512"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kernels, PatternScanKernelTest,
                         testing::Values(ScanKernel::Avx512, ScanKernel::Avx2, ScanKernel::Sse2,
                                         ScanKernel::Scalar),
                         KernelName);

// With the default settings the table really is used for rare keys over a long image.
TEST(PatternScanTest, SharedSweepKeysRarePatterns) {
    std::mt19937_64 random(7);
    std::vector<unsigned char> image(1 << 20);
    for (unsigned char& b : image)
        b = static_cast<unsigned char>(random());
    CMultiPatternSearch search(image.data(), image.size());
    std::vector<uint64_t> cuts;
    for (int i = 0; i < 60; ++i) {
        const uint64_t at = random() % (image.size() - 24);
        CPattern pattern;
        for (int k = 0; k < 24; ++k) {
            pattern.bytes.push_back(k % 7 == 3 ? 0 : image[at + k]);
            pattern.mask.push_back(k % 7 == 3 ? 0 : 1);
        }
        search.Add(pattern, i % 2 ? at + random() % 5000 : at - std::min<uint64_t>(at, 3000),
                   i % 2 == 0);
        cuts.push_back(at);
    }
    search.Run();
    EXPECT_EQ(search.GetStats().keyed, 60u);
    for (size_t i = 0; i < cuts.size(); ++i) {
        ASSERT_TRUE(search.IsFound(i));
        EXPECT_EQ(search.GetOffset(i), cuts[i]);
    }
}

// --- the pattern phase --------------------------------------------------------------

CValueEntry PatternEntry(const std::string& name, const std::string& text, const std::string& start,
                         bool forward) {
    CValueEntry entry;
    entry.SetProperty(EntryProperty::NAME, name);
    entry.SetProperty(EntryProperty::TYPE, "PATTERN");
    entry.SetProperty(EntryProperty::VALUE, text);
    entry.SetProperty(EntryProperty::START, start);
    if (!forward)
        entry.SetProperty(EntryProperty::FORWARD, "NO");
    return entry;
}

// Both the few-pattern path and the shared sweep: the first failure in entry order is the
// one reported, entries before it keep their values, later ones stay unresolved.
TEST(PatternScanTest, PhaseReportsFirstFailureInEntryOrder) {
    std::vector<unsigned char> image(4096);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i * 7 + i / 251);
    struct Case {
        int count;   // PATTERN entries
        int bad;     // entry with a malformed text, or -1
        int missing; // entry whose pattern occurs nowhere, or -1
    };
    const Case cases[] = {{3, -1, -1},  {3, 1, -1},   {3, -1, 1},  {3, 2, 1},   {3, 0, 2},
                          {20, -1, -1}, {20, 12, -1}, {20, -1, 5}, {20, 15, 9}, {20, 4, 17}};
    for (const Case& c : cases) {
        std::vector<CValueEntry> entries;
        std::vector<uint64_t> offsets;
        for (int i = 0; i < c.count; ++i) {
            const uint64_t at = 100 + static_cast<uint64_t>(i) * 150;
            std::string text;
            for (int k = 0; k < 12; ++k) {
                char pair[4];
                std::snprintf(pair, sizeof pair, "%02X ", image[at + k]);
                text += k == 5 ? "?? " : pair;
            }
            if (i == c.bad)
                text += "4G";
            if (i == c.missing)
                text = "DE AD BE EF 00 11 22 33";
            const bool forward = i % 2 == 0;
            entries.push_back(PatternEntry("P" + std::to_string(i), text,
                                           std::to_string(forward ? at - 50 : at + 50), forward));
            offsets.push_back(at);
            if (i % 3 == 0) { // other entry types are passed over
                CValueEntry value;
                value.SetProperty(EntryProperty::NAME, "V" + std::to_string(i));
                value.SetProperty(EntryProperty::TYPE, "VALUE");
                value.SetProperty(EntryProperty::VALUE, "1");
                entries.push_back(value);
                offsets.push_back(FAR_OFFSET);
            }
        }
        CSearchRun run;
        run.entries = entries;
        run.target = CTargetReader(image.data(), image.size());
        const CPhaseResult result = FindPatterns(run);

        int failing = -1; // the PATTERN entry whose failure is reported
        for (int i = 0; i < c.count && failing < 0; ++i)
            if (i == c.bad || i == c.missing)
                failing = i;
        SCOPED_TRACE("count " + std::to_string(c.count) + " bad " + std::to_string(c.bad) +
                     " missing " + std::to_string(c.missing));
        EXPECT_EQ(static_cast<bool>(result), failing < 0);
        if (failing >= 0) {
            const SearchError code =
                failing == c.bad ? SearchError::BadPattern : SearchError::PatternNotFound;
            EXPECT_EQ(result.Error().Text(Language::Japanese),
                      std::string(SearchErrorMessage(code, Language::Japanese)) + "P" +
                          std::to_string(failing));
        }
        int pattern = 0;
        for (size_t e = 0; e < entries.size(); ++e) {
            if (offsets[e] == FAR_OFFSET) {
                EXPECT_FALSE(entries[e].IsResolved());
                continue;
            }
            const bool before = failing < 0 || pattern < failing;
            EXPECT_EQ(entries[e].IsResolved(), before ? 1 : 0) << "entry P" << pattern;
            if (before) {
                EXPECT_EQ(entries[e].GetValue(), offsets[e]) << "entry P" << pattern;
            }
            ++pattern;
        }
    }
}

// Streamed in windows far smaller than the image, read ahead or not, every query gets the
// answer a search of the whole image gives, and so does a query for the match after it.
TEST(PatternScanTest, StreamedSearchAgreesWithLiteralScan) {
    constexpr CStreamPatternSearch::ReadAhead READ_AHEAD[] = {
        CStreamPatternSearch::ReadAhead::Never, CStreamPatternSearch::ReadAhead::Always,
        CStreamPatternSearch::ReadAhead::WhenSearchIsSlow};
    CRandomCases cases(3100);
    for (int round = 0; round < 600; ++round) {
        const std::vector<unsigned char> image = cases.Image(round % 8 == 0 ? 3000 : 300);
        std::vector<CQuery> queries;
        const int count = round % 5 == 0 ? 20 : 1 + round % 4;
        for (int q = 0; q < count; ++q)
            queries.push_back(cases.Query(image));
        const unsigned matches = 1 + round % 2;
        CStreamPatternSearch::Options options;
        options.windowSize = 1 + round % 97;
        options.wholeReadMax = round % 7 == 0 ? image.size() : 0;
        options.readAhead = READ_AHEAD[round % 3];
        options.readers = 1 + round % 4;
        // Every byte for a digest too, in half of the rounds: it changes no answer.
        std::vector<unsigned char> given;
        if (round % 2 == 0)
            options.everyByte = [&given](const unsigned char* bytes, size_t n) {
                given.insert(given.end(), bytes, bytes + n);
            };
        CStreamPatternSearch search(
            image.size(),
            [&](uint64_t offset, unsigned char* buffer, size_t n) {
                ASSERT_LE(offset + n, image.size());
                std::copy_n(image.begin() + static_cast<ptrdiff_t>(offset), n, buffer);
            },
            options);
        for (const CQuery& query : queries)
            search.Add(query.pattern, query.start, query.forward, matches);
        search.Run();
        if (options.everyByte) {
            ASSERT_EQ(given, image) << "window " << options.windowSize;
        }
        for (size_t i = 0; i < queries.size(); ++i) {
            const CQuery& query = queries[i];
            const std::string where =
                Describe(image, query) + " window " + std::to_string(options.windowSize);
            uint64_t want = 0;
            const bool expected = ReferenceFindPattern(image.data(), image.size(), query.pattern,
                                                       query.start, query.forward, want);
            ASSERT_EQ(search.IsFound(i), expected) << where;
            if (!expected)
                continue;
            ASSERT_EQ(search.GetOffset(i), want) << where;
            // The next match lies strictly beyond the first, in the query's direction.
            const uint64_t last = image.size() - query.pattern.Length();
            uint64_t next = 0;
            const bool expectedNext =
                matches > 1 && (query.forward ? want < last : want > 0) &&
                ReferenceFindPattern(image.data(), image.size(), query.pattern,
                                     query.forward ? want + 1 : want - 1, query.forward, next);
            ASSERT_EQ(search.GetMatchCount(i), expectedNext ? 2u : 1u) << where;
            if (expectedNext) {
                ASSERT_EQ(search.GetOffset(i, 1), next) << where;
            }
        }
    }
}

// Enough queries with rare keys for the windows' tables: backward queries ride along
// the ascending pass and are answered there or below where they joined.
TEST(PatternScanTest, StreamedSearchWithTablesAgreesWithLiteralScan) {
    std::mt19937_64 random(77);
    for (int round = 0; round < 6; ++round) {
        std::vector<unsigned char> image(300000 + round * 1000);
        for (unsigned char& b : image)
            b = static_cast<unsigned char>(random() % (round % 2 ? 256 : 24));
        // Repeats, so that patterns occur more than once.
        std::copy_n(image.begin() + 1000, 20000, image.begin() + 150000);
        std::vector<CQuery> queries;
        for (int q = 0; q < 160; ++q) {
            CQuery query;
            const uint64_t n = 8 + random() % 20;
            const uint64_t at = random() % (image.size() - n);
            for (uint64_t k = 0; k < n; ++k) {
                const bool wild = k > 0 && k + 1 < n && random() % 5 == 0;
                query.pattern.bytes.push_back(wild ? 0 : image[at + k]);
                query.pattern.mask.push_back(wild ? 0 : 1);
            }
            query.start = q % 7 == 0 ? random() % image.size() : q % 2 ? at + random() % 50000 : at;
            if (q % 2 == 0 && random() % 3 == 0)
                query.start = at > 30000 ? at - random() % 30000 : 0;
            query.forward = q % 2 == 0;
            queries.push_back(query);
        }
        CStreamPatternSearch::Options options;
        options.windowSize = 4096 << (round % 3);
        options.wholeReadMax = 0;
        CStreamPatternSearch search(
            image.size(),
            [&](uint64_t offset, unsigned char* buffer, size_t n) {
                std::copy_n(image.begin() + static_cast<ptrdiff_t>(offset), n, buffer);
            },
            options);
        for (const CQuery& query : queries)
            search.Add(query.pattern, query.start, query.forward);
        search.Run();
        for (size_t i = 0; i < queries.size(); ++i) {
            uint64_t want = 0;
            const bool expected =
                ReferenceFindPattern(image.data(), image.size(), queries[i].pattern,
                                     queries[i].start, queries[i].forward, want);
            ASSERT_EQ(search.IsFound(i), expected) << "round " << round << " query " << i;
            if (expected) {
                ASSERT_EQ(search.GetOffset(i), want) << "round " << round << " query " << i;
            }
        }
    }
}

// A window read ahead (or beside the one loaded) is the one loaded next when the guess
// was right, and read anew when it was not; a failure to read ahead counts only for the
// window that is loaded.
TEST(PatternScanTest, WindowsReadAheadKeepTheirBytesAndFailures) {
    std::vector<unsigned char> target(10000);
    for (size_t i = 0; i < target.size(); ++i)
        target[i] = static_cast<unsigned char>(i * 7 + i / 256);
    const uint64_t bad = 6000; // the window there cannot be read
    const CTargetWindows::ReadFunction read = [&](uint64_t offset, unsigned char* buffer,
                                                  size_t n) {
        if (offset == bad)
            throw std::runtime_error("unreadable");
        std::copy_n(target.begin() + static_cast<ptrdiff_t>(offset), n, buffer);
    };
    CTargetWindows windows(target.size(), 1000, 10, read, true);
    // Every buffer starts on a page, however long the windows: the system copies into
    // odd addresses at a third of the speed.
    auto holds = [&](const unsigned char* window, uint64_t base) {
        return reinterpret_cast<uintptr_t>(window) % CLargeBuffer::ALIGNMENT == 0 &&
               std::equal(window, window + windows.Length(base),
                          target.begin() + static_cast<ptrdiff_t>(base));
    };
    EXPECT_TRUE(holds(windows.Load(0), 0));
    windows.ReadAhead(1000); // right
    EXPECT_TRUE(holds(windows.Load(1000), 1000));
    windows.ReadAhead(2000); // wrong
    EXPECT_TRUE(holds(windows.Load(5000), 5000));
    windows.ReadAhead(bad); // fails, never loaded
    EXPECT_TRUE(holds(windows.Load(9000), 9000));
    EXPECT_EQ(windows.Length(9000), 1000u); // the last window has no overlap
    windows.ReadAhead(bad);
    EXPECT_THROW(windows.Load(bad), std::runtime_error);
    EXPECT_TRUE(holds(windows.Load(3000), 3000));

    // Read beside: the guess is read while the window asked for is, for the next load.
    EXPECT_TRUE(holds(windows.LoadBeside(4000, {5000}), 4000));
    EXPECT_TRUE(holds(windows.LoadBeside(5000, {6000}), 5000)); // right: taken, no new guess
    EXPECT_TRUE(holds(windows.LoadBeside(8000, {bad}), 8000));  // fails, never loaded
    EXPECT_TRUE(holds(windows.LoadBeside(2000, {3000}), 2000));
    EXPECT_TRUE(holds(windows.LoadBeside(7000, {8000}), 7000)); // wrong: read here
    windows.LoadBeside(1000, {bad});
    EXPECT_THROW(windows.Load(bad), std::runtime_error);

    // Several reading threads: each window read beside is loaded from the thread that
    // read it, in any order, and its work saw its own bytes there.
    CTargetWindows several(target.size(), 1000, 10, read, true, 3);
    std::array<uint64_t, 3> worked{};
    const CTargetWindows::PrepareWork prepare = [&](unsigned reader, uint64_t next) {
        return [&, reader, next](const unsigned char* window, uint64_t length) {
            EXPECT_EQ(length, several.Length(next));
            worked[reader] = holds(window, next) ? next : 1;
        };
    };
    EXPECT_TRUE(holds(several.LoadBeside(0, {1000, 2000, 3000}, prepare), 0));
    EXPECT_EQ(several.LastReader(), -1);
    EXPECT_TRUE(holds(several.Load(2000), 2000));
    EXPECT_EQ(several.LastReader(), 1);
    EXPECT_EQ(worked[1], 2000u);
    EXPECT_TRUE(holds(several.Load(1000), 1000));
    EXPECT_EQ(several.LastReader(), 0);
    EXPECT_TRUE(holds(several.Load(3000), 3000));
    EXPECT_EQ(worked, (std::array<uint64_t, 3>{1000, 2000, 3000}));
    EXPECT_TRUE(holds(several.LoadBeside(4000, {5000, bad, 7000}), 4000));
    EXPECT_TRUE(holds(several.Load(7000), 7000)); // the failure beside it never counts
    EXPECT_TRUE(holds(several.Load(9000), 9000)); // wrong: read here
    several.LoadBeside(8000, {9000, bad});
    EXPECT_TRUE(holds(several.Load(9000), 9000));
    EXPECT_THROW(several.Load(bad), std::runtime_error);
}

// Every byte once, in order, for the targets of every length around the windows' ends:
// with no query, with a query answered in the first window (the pass reads on without
// searching), with one whose start lies far in (the windows before it are read, not
// searched), and backward. A read that fails ends the search, the bytes given before it
// being the target's first ones.
TEST(PatternScanTest, StreamedSearchGivesEveryByteOnceInOrder) {
    constexpr uint64_t WINDOW = 64;
    std::vector<unsigned char> bytes(WINDOW * 6 + 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + i / 251);
    const CPattern early = CompilePattern("00 25 4A").Value(); // the first three bytes
    for (uint64_t size = 1; size <= bytes.size(); ++size) {
        if (size > 8 && (size + 2) % WINDOW > 4)
            continue; // lengths near a window's end only
        const std::vector<unsigned char> image(bytes.begin(),
                                               bytes.begin() + static_cast<ptrdiff_t>(size));
        for (int kind = 0; kind < 4; ++kind) {
            for (const bool whole : {false, true}) {
                CStreamPatternSearch::Options options;
                options.windowSize = WINDOW;
                options.wholeReadMax = whole ? size : 0;
                options.readAhead = CStreamPatternSearch::ReadAhead::Always;
                std::vector<unsigned char> given;
                options.everyByte = [&given](const unsigned char* at, size_t n) {
                    given.insert(given.end(), at, at + n);
                };
                CStreamPatternSearch search(
                    size,
                    [&](uint64_t offset, unsigned char* buffer, size_t n) {
                        ASSERT_LE(offset + n, size);
                        std::copy_n(image.begin() + static_cast<ptrdiff_t>(offset), n, buffer);
                    },
                    options);
                if (kind == 1)
                    search.Add(early, 0, true);
                if (kind == 2)
                    search.Add(early, size - size / 3, true);
                if (kind == 3)
                    search.Add(early, size - 1, false);
                search.Run();
                ASSERT_EQ(given, image)
                    << "size " << size << " kind " << kind << " whole " << whole;
                if (kind == 1 || kind == 3) {
                    EXPECT_EQ(search.IsFound(0), size >= 3) << size;
                }
            }
        }
    }

    const uint64_t bad = WINDOW * 3;
    CStreamPatternSearch::Options options;
    options.windowSize = WINDOW;
    options.wholeReadMax = 0;
    std::vector<unsigned char> given;
    options.everyByte = [&given](const unsigned char* at, size_t n) {
        given.insert(given.end(), at, at + n);
    };
    CStreamPatternSearch cut(
        bytes.size(),
        [&](uint64_t offset, unsigned char* buffer, size_t n) {
            if (offset + n > bad)
                throw std::runtime_error("the target ends sooner");
            std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(offset), n, buffer);
        },
        options);
    cut.Add(early, 0, true);
    EXPECT_THROW(cut.Run(), std::runtime_error);
    ASSERT_LE(given.size(), bad);
    EXPECT_TRUE(std::equal(given.begin(), given.end(), bytes.begin()));
}

// A forward pattern found early ends the reading: the window after it may have been read
// beside it, none further. A failed read ends the search.
TEST(PatternScanTest, StreamedSearchReadsNoMoreThanItNeeds) {
    std::vector<unsigned char> image(1 << 20, 0x41);
    image[100] = 0x42;
    CStreamPatternSearch::Options options;
    options.windowSize = 4096;
    options.wholeReadMax = 0;
    options.readers = 4;               // even where three windows could be read beside the first
    std::atomic<uint64_t> furthest{0}; // reads run on several threads
    auto read = [&](uint64_t offset, unsigned char* buffer, size_t n) {
        uint64_t seen = furthest.load();
        while (seen < offset + n && !furthest.compare_exchange_weak(seen, offset + n)) {
        }
        if (offset >= 8192)
            throw std::runtime_error("read beyond what was needed");
        std::copy_n(image.begin() + static_cast<ptrdiff_t>(offset), n, buffer);
    };
    CPattern pattern = CompilePattern("41 42").Value();
    CStreamPatternSearch found(image.size(), read, options);
    found.Add(pattern, 0, true);
    found.Run();
    EXPECT_TRUE(found.IsFound(0));
    EXPECT_EQ(found.GetOffset(0), 99u);
    EXPECT_LE(furthest.load(), 8192u + 1); // the second window and its overlap

    CStreamPatternSearch absent(image.size(), read, options);
    pattern = CompilePattern("42 42").Value();
    absent.Add(pattern, 0, true);
    EXPECT_THROW(absent.Run(), std::runtime_error);
}

} // namespace

namespace {

// A text that does not compile says why and at which byte, for the front ends to show.
TEST(CompilePatternTest, FailuresNameTheCodeAndThePlace) {
    const struct {
        const char* text;
        std::optional<PatternError> code;
        size_t position;
        size_t length;
    } cases[] = {
        {"4D 5A ?? 00", std::nullopt, 0, 4},
        {"  4d5a  ", std::nullopt, 0, 2},
        {"", std::nullopt, 0, 0},
        {"4D 5", PatternError::LoneDigit, 3, 0},
        {"4D ?", PatternError::LoneDigit, 3, 0},
        {"4D 5G", PatternError::NotHex, 3, 0},
        {"?4", PatternError::NotHex, 0, 0},
        {"4D 5A ZZ", PatternError::NotHex, 6, 0},
    };
    for (const auto& c : cases) {
        const CResult<CPattern, CPatternFailure> compiled = CompilePattern(c.text);
        ASSERT_EQ(static_cast<bool>(compiled), !c.code) << c.text;
        if (compiled) {
            EXPECT_EQ(compiled->Length(), c.length) << c.text;
            continue;
        }
        EXPECT_EQ(compiled.Error().code, *c.code) << c.text;
        EXPECT_EQ(compiled.Error().position, c.position) << c.text;
    }
}

} // namespace

namespace {

// The target as FindNearestCandidates reads it.
NearestReadFunction ReaderOf(const std::vector<unsigned char>& target) {
    return [&target](uint64_t offset, unsigned char* buffer, size_t count) {
        ASSERT_LE(offset + count, target.size());
        std::copy_n(target.begin() + static_cast<ptrdiff_t>(offset), count, buffer);
    };
}

std::optional<CNearestCandidate> NearestOf(const std::vector<unsigned char>& target,
                                           const std::string& text, uint64_t start = 0,
                                           bool forward = true, uint64_t lo = 0,
                                           uint64_t size = 0) {
    const CPattern pattern = CompilePattern(text).Value();
    const CNearestQuery query{&pattern, start, forward, lo, size};
    return FindNearestCandidates(std::span(&query, 1), target.size(), ReaderOf(target)).front();
}

// The place where most fixed bytes match, the differing ones marked, within the range a
// search of the pattern covers; none where no pair of fixed adjacent bytes occurs.
TEST(NearestCandidateTest, FindsThePlaceWhereMostFixedBytesMatch) {
    std::vector<unsigned char> target(4096, 0x11);
    const unsigned char near[] = {0x48, 0x8B, 0x05, 0x10, 0x20, 0x30, 0x40, 0xC3};
    const unsigned char nearer[] = {0x48, 0x8B, 0x05, 0x10, 0x20, 0x31, 0x40, 0xC3};
    std::copy(std::begin(near), std::end(near), target.begin() + 100);
    std::copy(std::begin(nearer), std::end(nearer), target.begin() + 3000);
    const std::string pattern = "48 8B 05 ?? ?? 31 40 C2";

    const auto best = NearestOf(target, pattern);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->offset, 3000u);
    EXPECT_EQ(best->fixed, 6u);
    EXPECT_EQ(best->matched, 5u);
    EXPECT_EQ(best->bytes, std::vector<unsigned char>(std::begin(nearer), std::end(nearer)));
    EXPECT_EQ(best->differs,
              std::vector<bool>({false, false, false, false, false, false, false, true}));

    // Searched backward from before the nearer place, or in a range without it.
    const auto backward = NearestOf(target, pattern, 2000, false);
    ASSERT_TRUE(backward);
    EXPECT_EQ(backward->offset, 100u);
    EXPECT_EQ(backward->matched, 4u);
    EXPECT_EQ(NearestOf(target, pattern, 0, true, 0, 2000)->offset, 100u);
    EXPECT_EQ(NearestOf(target, pattern, 0, true, 2000)->offset, 3000u);
    EXPECT_EQ(NearestOf(target, pattern, 200, true, 0, 2000), std::nullopt);

    // Among equals the first in the search direction.
    std::copy(std::begin(nearer), std::end(nearer), target.begin() + 3500);
    EXPECT_EQ(NearestOf(target, pattern)->offset, 3000u);
    EXPECT_EQ(NearestOf(target, pattern, ~uint64_t{0}, false)->offset, 3500u);

    // No pair of fixed adjacent bytes, a pair that occurs nowhere, a pattern too long.
    EXPECT_EQ(NearestOf(target, "48 ?? 8B ?? 05"), std::nullopt);
    EXPECT_EQ(NearestOf(target, "EE EE"), std::nullopt);
    EXPECT_EQ(NearestOf(std::vector<unsigned char>(3, 0x48), "48 48 48 48"), std::nullopt);
}

// A pattern cut from random bytes with a few of them changed is placed where it was cut,
// or where as many bytes match, wherever the place falls among the pieces read.
TEST(NearestCandidateTest, PlacesAPatternWithChangedBytes) {
    std::mt19937_64 random(7);
    std::vector<unsigned char> target((4u << 20) + 4096);
    for (unsigned char& b : target)
        b = static_cast<unsigned char>(random());
    const uint64_t places[] = {0, 12345, (4u << 20) - 7, (4u << 20) - 1, target.size() - 16};
    for (const uint64_t place : places) {
        for (int changed = 0; changed <= 5; ++changed) {
            std::string text;
            std::vector<size_t> at;
            for (size_t k = 0; k < 16; ++k) {
                char hex[4];
                unsigned char b = target[place + k];
                if (k % 3 == 1 && static_cast<int>(at.size()) < changed) {
                    b ^= 0x5A;
                    at.push_back(k);
                }
                std::snprintf(hex, sizeof hex, "%02X ", b);
                text += k == 9 ? "?? " : hex;
            }
            const auto best = NearestOf(target, text);
            ASSERT_TRUE(best) << place << " " << changed;
            EXPECT_EQ(best->fixed, 15u);
            EXPECT_GE(best->matched, 15u - at.size()) << place << " " << changed;
            if (best->matched == 15u - at.size()) {
                EXPECT_EQ(best->offset, place) << changed;
            }
        }
    }
}

// Queries searched together, each over a range that begins or ends at its place near
// where one piece read gives way to the next: each is placed as it would be alone.
TEST(NearestCandidateTest, PlacesEveryQueryOfOnePassAtTheEdgesOfItsRange) {
    std::mt19937_64 random(11);
    const uint64_t piece = 4u << 20;
    std::vector<unsigned char> target(2 * piece + 4096);
    for (unsigned char& b : target)
        b = static_cast<unsigned char>(random());
    std::vector<CPattern> patterns;
    std::vector<CNearestQuery> queries;
    std::vector<uint64_t> places;
    for (const uint64_t place : {piece - 16, piece - 1, piece, 2 * piece - 9, 2 * piece + 100}) {
        std::string text;
        for (size_t k = 0; k < 16; ++k) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ",
                          k == 4 ? target[place + k] ^ 0x21 : target[place + k]);
            text += hex;
        }
        patterns.push_back(CompilePattern(text).Value());
        places.push_back(place);
    }
    for (size_t p = 0; p < patterns.size(); ++p) {
        const uint64_t place = places[p];
        queries.push_back({&patterns[p], place, true});        // from the place on
        queries.push_back({&patterns[p], place, false});       // down from the place
        queries.push_back({&patterns[p], 0, true, place, 16}); // the place alone
        queries.push_back({&patterns[p], ~uint64_t{0}, false, place - 5, 21}); // around it
    }
    const auto together = FindNearestCandidates(queries, target.size(), ReaderOf(target));
    for (size_t q = 0; q < queries.size(); ++q) {
        ASSERT_TRUE(together[q]) << q;
        EXPECT_EQ(together[q]->offset, places[q / 4]) << q;
        EXPECT_EQ(together[q]->matched, 15u) << q;
    }
}

} // namespace
