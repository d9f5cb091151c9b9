// wib2-bench-inputs: makes the benchmark's inputs from a corpus file: the pattern
// queries, the definitions, the yara rules, and the output the big definition must give.
//
//   wib2-bench-inputs CORPUS DIR MD5HEX
#include "bench/BenchInputs.h"
#include "platform/File.h"
#include "platform/HexText.h"
#include "scan/Pattern.h"
#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"

#include <cstdio>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int CUT_PATTERNS = 200;
constexpr int ABSENT_PATTERNS = 20;
constexpr int CHAIN_TRIPLES = 208; // OFFSET, REFERENCE and VALUE entries each
constexpr int GRAPH_ENTRIES = 1024;
constexpr int EARLIER_DIRECT = 120; // direct references per entry, as many as a line holds
constexpr int BATCH_FILES = 2000;
constexpr int MANY_ENTRIES = 1000;

// A pattern text with about a quarter of the inner bytes turned into "??". The ends
// stay fixed, as yara asks of its hex strings.
std::string PatternText(const std::vector<unsigned char>& bytes, std::mt19937_64& random) {
    std::string text;
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (k)
            text += ' ';
        const bool wild = k > 0 && k + 1 < bytes.size() && random() % 4 == 0;
        text += wild ? "??" : HexDigits(bytes[k], 2);
    }
    return text;
}

struct CCut {
    uint64_t offset;
    std::string text;
};

std::string Section(const std::string& name, const std::string& type, const std::string& value) {
    return "[" + name + "]\r\nTYPE=" + type + "\r\nVALUE=" + value + "\r\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: wib2-bench-inputs CORPUS DIR MD5HEX\n");
        return 64;
    }
    const std::string dir = argv[2];
    const std::string md5 = argv[3];
    std::string corpus;
    if (!ReadWholeFile(argv[1], corpus)) {
        std::fprintf(stderr, "cannot read the corpus\n");
        return 1;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(corpus.data());
    const uint64_t size = corpus.size();
    if (size < (1 << 20)) {
        std::fprintf(stderr, "the corpus is too small\n");
        return 1;
    }
    CByteHistogram histogram;
    histogram.Sample(data, size, false);
    std::mt19937_64 random(20240601);

    // The query set: cut patterns and absent ones, random starts and directions.
    std::vector<CBenchQuery> queries;
    std::vector<CCut> cuts;
    for (int i = 0; i < CUT_PATTERNS; ++i) {
        const uint64_t n = 8 + random() % 25;
        const uint64_t offset = random() % (size - n + 1);
        const std::vector<unsigned char> bytes(data + offset, data + offset + n);
        cuts.push_back(CCut{offset, PatternText(bytes, random)});
        queries.push_back(CBenchQuery{true, random() % size, random() % 2 == 0, cuts.back().text});
    }
    for (int i = 0; i < ABSENT_PATTERNS;) {
        const uint64_t n = 8 + random() % 25;
        std::vector<unsigned char> bytes(n);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(random());
        const std::string text = PatternText(bytes, random);
        const CPattern pattern = CompilePattern(text).Value();
        uint64_t offset;
        if (CPatternScanner(pattern, histogram).Find(data, size, 0, true, offset))
            continue;
        queries.push_back(CBenchQuery{false, random() % size, random() % 2 == 0, text});
        ++i;
    }
    bool ok = WriteBenchQueries(dir + "/queries.txt", queries);

    std::string rules;
    for (size_t i = 0; i < queries.size(); ++i)
        rules += "rule q" + std::to_string(i) + " { strings: $a = { " + queries[i].text +
                 " } condition: $a }\n";
    ok = WriteWholeFile(dir + "/rules.yar", rules) && ok;

    // The 1024-entry definition: every cut pattern forward and backward, from starts
    // that keep the cut place in reach, then OFFSET, REFERENCE and VALUE chains over
    // them; a placeholder for each entry, and the digest several times.
    std::string definition = "[SETTING]\r\nENDIAN=LITTLE\r\n";
    std::string format, expected;
    std::vector<uint64_t> patternValues;
    for (int i = 0; i < CUT_PATTERNS; ++i) {
        const CCut& cut = cuts[static_cast<size_t>(i)];
        const CPattern pattern = CompilePattern(cut.text).Value();
        const CPatternScanner scanner(pattern, histogram);
        for (int direction = 0; direction < 2; ++direction) {
            const bool forward = direction == 0;
            const uint64_t start =
                forward ? random() % (cut.offset + 1) : cut.offset + random() % (size - cut.offset);
            const std::string name = "p" + std::to_string(patternValues.size());
            definition += Section(name, "PATTERN", cut.text) + "START=0x" + HexDigits(start) +
                          "\r\n" + (forward ? "" : "FORWARD=NO\r\n");
            uint64_t offset = 0;
            scanner.Find(data, size, start, forward, offset);
            patternValues.push_back(offset);
            format += name + "=(" + name + ":I64X)\r\n";
            expected += name + "=" + HexDigits(offset) + "\r\n";
        }
    }
    uint64_t chain = 0;
    for (int k = 0; k < CHAIN_TRIPLES; ++k) {
        const std::string o = "o" + std::to_string(k), r = "r" + std::to_string(k),
                          v = "v" + std::to_string(k);
        const uint64_t at = patternValues[static_cast<size_t>(k)] + 2;
        uint64_t word = 0;
        for (int b = 3; b >= 0; --b)
            word = word << 8 | data[at + static_cast<uint64_t>(b)];
        chain = k == 0 ? word : (word ^ chain);
        definition += Section(o, "OFFSET", "p" + std::to_string(k) + " + 2");
        definition += Section(r, "REFERENCE", o) + "LENGTH=4\r\n";
        definition += Section(v, "VALUE", k == 0 ? r : r + " ^ v" + std::to_string(k - 1));
        for (const auto& [name, value] : {std::pair{o, at}, {r, word}, {v, chain}}) {
            format += name + "=(" + name + ":I64X)\r\n";
            expected += name + "=" + HexDigits(value) + "\r\n";
        }
        if (k % 64 == 63) {
            format += "md5=(#md5:s)\r\n";
            expected += "md5=" + md5 + "\r\n";
        }
    }
    format += "size=(#size:I64u)\r\n";
    expected += "size=" + std::to_string(size) + "\r\n";
    definition += "[FORMAT]\r\n" + format + ".\r\n";
    ok = WriteWholeFile(dir + "/def1024.wib", definition) && ok;
    ok = WriteWholeFile(dir + "/def1024.expected", expected) && ok;

    // Reference graphs: a chain that runs against entry order, and entries that each
    // need all earlier ones (the last EARLIER_DIRECT of them directly).
    std::string reverse, earlier, reverseFormat, earlierFormat;
    for (int k = 0; k < GRAPH_ENTRIES; ++k) {
        const std::string r = "r" + std::to_string(k), e = "e" + std::to_string(k);
        reverse +=
            Section(r, "VALUE", k + 1 < GRAPH_ENTRIES ? "r" + std::to_string(k + 1) + " + 1" : "5");
        std::string sum = k == 0 ? "1" : "";
        for (int j = k - 1; j >= 0 && j >= k - EARLIER_DIRECT; --j)
            sum += (j == k - 1 ? "e" : "+e") + std::to_string(j);
        earlier += Section(e, "VALUE", sum);
        reverseFormat += "(" + r + ":I64u)\r\n";
        earlierFormat += "(" + e + ":I64X)\r\n";
    }
    ok = WriteWholeFile(dir + "/chain1024.wib",
                        reverse + "[FORMAT]\r\n" + reverseFormat + ".\r\n") &&
         ok;
    ok = WriteWholeFile(dir + "/earlier1024.wib",
                        earlier + "[FORMAT]\r\n" + earlierFormat + ".\r\n") &&
         ok;

    // End to end: one absent pattern; the 220 queries as a definition for --check; a
    // pattern cut from the first MiB (for a sparse 4 GiB file that begins with the
    // corpus's first MiB); a 1 KiB target; and 2,000 files of 1 to 200 KiB for a batch.
    const CBenchQuery& absent = queries[CUT_PATTERNS];
    ok = WriteWholeFile(dir + "/absent1.wib",
                        Section("A", "PATTERN", absent.text) + "[FORMAT]\r\n(A:X)\r\n.\r\n") &&
         ok;
    std::string check;
    for (size_t i = 0; i < queries.size(); ++i)
        check += Section("q" + std::to_string(i), "PATTERN", queries[i].text) + "START=0x" +
                 HexDigits(queries[i].start) + "\r\n" +
                 (queries[i].forward ? "" : "FORWARD=NO\r\n");
    ok = WriteWholeFile(dir + "/check220.wib", check) && ok;
    // The 200 cut patterns, each in a random direction from a start that keeps its cut
    // place in reach, so that a plain run finds them all; once printed alone, once with
    // the digest.
    std::string found, foundFormat;
    for (int i = 0; i < CUT_PATTERNS; ++i) {
        const CCut& cut = cuts[static_cast<size_t>(i)];
        const bool forward = random() % 2 == 0;
        const uint64_t start =
            forward ? random() % (cut.offset + 1) : cut.offset + random() % (size - cut.offset);
        const std::string name = "f" + std::to_string(i);
        found += Section(name, "PATTERN", cut.text) + "START=0x" + HexDigits(start) + "\r\n" +
                 (forward ? "" : "FORWARD=NO\r\n");
        foundFormat += name + "=(" + name + ":I64X)\r\n";
    }
    ok =
        WriteWholeFile(dir + "/found200.wib", found + "[FORMAT]\r\n" + foundFormat + ".\r\n") && ok;
    ok = WriteWholeFile(dir + "/found200md5.wib",
                        found + "[FORMAT]\r\n" + foundFormat + "md5=(#md5:s)\r\n.\r\n") &&
         ok;
    const std::vector<unsigned char> early(data + 700000, data + 700024);
    ok = WriteWholeFile(dir + "/firstmib.wib", Section("A", "PATTERN", PatternText(early, random)) +
                                                   "[FORMAT]\r\n(A:X) (#size:I64u)\r\n.\r\n") &&
         ok;
    ok = WriteWholeFile(dir + "/small.bin",
                        std::string(reinterpret_cast<const char*>(data) + 4096, 1024)) &&
         ok;
    const std::vector<unsigned char> smallHead(data + 4096 + 100, data + 4096 + 116);
    ok =
        WriteWholeFile(dir + "/small.wib", Section("A", "PATTERN", PatternText(smallHead, random)) +
                                               "[FORMAT]\r\n(A:X) (#md5:)\r\n.\r\n") &&
        ok;
    ok = WriteWholeFile(dir + "/batch.wib", "[FORMAT]\r\n(#size:I64u) (#md5:)\r\n.\r\n") && ok;
    std::string batchList;
    const std::string batchDir = dir + "/batch";
    mkdir(batchDir.c_str(), 0755);
    for (int i = 0; i < BATCH_FILES; ++i) {
        const uint64_t n = 1024 + random() % (200 * 1024 - 1024 + 1);
        const uint64_t offset = random() % (size - n);
        const std::string path = batchDir + "/f" + std::to_string(i) + ".bin";
        ok = WriteWholeFile(path, std::string(reinterpret_cast<const char*>(data) + offset, n)) &&
             ok;
        batchList += path + "\n";
    }
    ok = WriteWholeFile(dir + "/batch.txt", batchList) && ok;

    // Many entries: 1,000 patterns cut from the corpus as above, each found from a start
    // that keeps it in reach; the first 10 and 100 of them too, to show how the cost
    // grows with their number. A generator of their own leaves the inputs above as
    // they were.
    std::mt19937_64 many(20270103);
    std::string entries, entriesFormat;
    for (int i = 1; i <= MANY_ENTRIES; ++i) {
        const uint64_t n = 8 + many() % 25;
        const uint64_t offset = many() % (size - n + 1);
        const std::string text =
            PatternText(std::vector<unsigned char>(data + offset, data + offset + n), many);
        const bool forward = many() % 2 == 0;
        const uint64_t start = forward ? many() % (offset + 1) : offset + many() % (size - offset);
        const std::string name = "m" + std::to_string(i);
        entries += Section(name, "PATTERN", text) + "START=0x" + HexDigits(start) + "\r\n" +
                   (forward ? "" : "FORWARD=NO\r\n");
        entriesFormat += name + "=(" + name + ":I64X)\r\n";
        if (i == 10 || i == 100 || i == MANY_ENTRIES)
            ok = WriteWholeFile(dir + "/entries" + std::to_string(i) + ".wib",
                                entries + "[FORMAT]\r\n" + entriesFormat + ".\r\n") &&
                 ok;
    }

    if (!ok) {
        std::fprintf(stderr, "cannot write the inputs into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
