// The reference graph is checked against a literal, unoptimised transcription of the
// recursive propagation it must reproduce: same matrix, same loop report.
#include "engine/internal/SearchRun.h"
#include "expr/ExpressionText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The propagation as designed: no memory of visited entries, recursion along the
// used-by rows in index order.
struct LiteralGraph {
    // A reference, so the vector must outlive the graph and keep its size, which n and the rows
    // are built from.
    const std::vector<CValueEntry>& entries;
    int n;
    std::vector<std::vector<uint8_t>> dependsOn, usedBy;
    std::string errorName;
    std::string missingName;

    explicit LiteralGraph(const std::vector<CValueEntry>& e)
        : entries(e), n(static_cast<int>(e.size())), dependsOn(n, std::vector<uint8_t>(n, 0)),
          usedBy(n, std::vector<uint8_t>(n, 0)) {}

    // Gives the first entry whose name matches without regard to case, or -1; "self" finds "Self".
    int Find(const std::string& name) const {
        for (int j = 0; j < n; ++j) {
            const std::string& other = entries[j].GetName();
            if (other.size() != name.size())
                continue;
            bool same = true;
            for (size_t k = 0; k < name.size() && same; ++k)
                same = toupper(static_cast<unsigned char>(other[k])) ==
                       toupper(static_cast<unsigned char>(name[k]));
            if (same)
                return j;
        }
        return -1;
    }

    // Records that from needs to, then passes to on to everything already known to need from. If
    // to already needs from, the new link would close a loop, and the from of that innermost call
    // is the name reported. The spread goes one way: what to itself needs is not copied to from,
    // so the result depends on the order in which links arrive.
    int AddDependency(int from, int to) {
        if (usedBy[from][to]) {
            errorName = entries[from].GetName();
            return 0;
        }
        dependsOn[from][to] = 1;
        usedBy[to][from] = 1;
        // The row is read while the recursion may be filling it. An entry that uses itself is
        // caught this way: the first call sets usedBy[from][from], the loop finds it, and the
        // second call refuses.
        for (int k = 0; k < n; ++k) {
            if (usedBy[from][k] && !AddDependency(k, to))
                return 0;
        }
        return 1;
    }

    // Takes entries in index order and names in text order, since both decide the matrix and which
    // problem is met first. Gives 0 at the first unknown name or loop, with missingName or
    // errorName set.
    int Build() {
        for (int i = 0; i < n; ++i) {
            if (entries[i].GetType() == EntryType::PATTERN)
                continue;
            int64_t pos = 0;
            for (;;) {
                std::string name;
                int64_t next = ScanName(entries[i].GetText(), pos, name);
                if (next < 0)
                    break;
                int j = Find(name);
                if (j < 0) {
                    missingName = name;
                    return 0;
                }
                // A PATTERN entry must exist to be named, but it takes no part in the graph,
                // neither as user nor as used.
                if (entries[j].GetType() != EntryType::PATTERN && !AddDependency(i, j))
                    return 0;
                pos = next;
            }
        }
        return 1;
    }
};

CValueEntry MakeEntry(const std::string& name, const char* type, const std::string& text) {
    CValueEntry entry;
    entry.SetProperty(EntryProperty::NAME, name);
    entry.SetProperty(EntryProperty::TYPE, type);
    entry.SetProperty(EntryProperty::VALUE, text);
    return entry;
}

std::string ErrorFor(SearchError code, const std::string& detail) {
    return std::string(SearchErrorMessage(code, Language::Japanese)) + detail;
}

// Builds both graphs from the same entries and compares the outcome. On failure the messages must
// match and the matrices are left alone; on success every cell of both relations must agree.
void ExpectSameAsLiteral(std::vector<CValueEntry> entries, const std::string& label) {
    LiteralGraph literal(entries);
    const int expected = literal.Build();

    CSearchRun run;
    run.entries = entries;
    const CPhaseResult built = BuildReferenceGraph(run);
    ASSERT_EQ(static_cast<bool>(built), expected != 0) << label;
    if (!expected) {
        // missingName is filled only for an unknown name, so an empty one means the failure was a
        // loop.
        const std::string text = literal.missingName.empty()
                                     ? ErrorFor(SearchError::ReferenceLoop, literal.errorName)
                                     : ErrorFor(SearchError::NameNotFound, literal.missingName);
        EXPECT_EQ(built.Error().Text(Language::Japanese), text) << label;
        return;
    }
    const CReferenceMatrix& matrix = run.matrix;
    for (int x = 0; x < literal.n; ++x) {
        for (int y = 0; y < literal.n; ++y) {
            ASSERT_EQ(matrix.dependsOn.Test(x, y), literal.dependsOn[x][y] != 0)
                << label << " dependsOn " << x << "," << y;
            ASSERT_EQ(matrix.usedBy.Test(x, y), literal.usedBy[x][y] != 0)
                << label << " usedBy " << x << "," << y;
        }
    }
}

TEST(ReferenceGraph, MatchesLiteralPropagationOnRandomGraphs) {
    // The fixed seed gives the same graphs on every run, so a failing round number can be
    // reproduced.
    std::mt19937 random(20261215);
    for (int round = 0; round < 4000; ++round) {
        // At most 8 entries, because the literal propagation revisits entries and its cost grows
        // steeply with size.
        const int n = 1 + static_cast<int>(random() % 8);
        std::vector<CValueEntry> entries;
        for (int i = 0; i < n; ++i) {
            std::string text;
            const int uses = static_cast<int>(random() % 4);
            for (int u = 0; u < uses; ++u) {
                if (!text.empty())
                    text += random() % 2 ? "+" : " * 2 - ";
                // Mostly nearby entries, in both orders; sometimes itself.
                int j = static_cast<int>(random() % n);
                // The capital E exercises the lookup that ignores case. j is always below n, so
                // these graphs can fail through a loop but not through a missing name.
                text += (random() % 3 ? "e" : "E") + std::to_string(j);
            }
            const char* type = random() % 6 == 0 ? "PATTERN" : (random() % 2 ? "VALUE" : "OFFSET");
            entries.push_back(MakeEntry("e" + std::to_string(i), type, text));
        }
        ExpectSameAsLiteral(std::move(entries), "round " + std::to_string(round));
    }
}

TEST(ReferenceGraph, ReportsTheLoopAsDesigned) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries; // name, VALUE text
        std::string reported;
    };
    // The name reported depends on the order of the links. In the second case X needs U, then V
    // needs X; when U needs V is added, it is passed on to X, which V already needs, so X is
    // reported rather than U.
    const Case cases[] = {
        {{{"A", "B"}, {"B", "A"}}, "B"},
        {{{"X", "U"}, {"V", "X"}, {"U", "V"}}, "X"},
        {{{"A", "B"}, {"B", "C"}, {"C", "A"}}, "C"},
        {{{"Self", "self+1"}}, "Self"},
    };
    for (const Case& c : cases) {
        std::vector<CValueEntry> entries;
        for (const auto& [name, text] : c.entries)
            entries.push_back(MakeEntry(name, "VALUE", text));
        CSearchRun run;
        run.entries = entries;
        const CPhaseResult built = BuildReferenceGraph(run);
        ASSERT_FALSE(built);
        EXPECT_EQ(built.Error().Text(Language::Japanese),
                  ErrorFor(SearchError::ReferenceLoop, c.reported));
        ExpectSameAsLiteral(entries, "loop " + c.reported);
    }
}

// Long chains in both orders and dense fans, where the literal propagation would take
// exponential time; without a loop they must be accepted with the complete relation.
TEST(ReferenceGraph, LargeDefinitionsBuild) {
    // In the chain, each new link from i to i + 1 has to reach all i entries before it. In the
    // dense set an entry uses up to 64 predecessors: d100 names d36 to d99.
    const int n = 1024;
    std::vector<CValueEntry> reverse, dense;
    for (int i = 0; i < n; ++i) {
        reverse.push_back(MakeEntry("r" + std::to_string(i), "VALUE",
                                    i + 1 < n ? "r" + std::to_string(i + 1) : "1"));
        std::string text = "0";
        for (int j = std::max(0, i - 64); j < i; ++j)
            text += "+d" + std::to_string(j);
        dense.push_back(MakeEntry("d" + std::to_string(i), "VALUE", text));
    }
    CSearchRun chain;
    chain.entries = reverse;
    ASSERT_TRUE(BuildReferenceGraph(chain));
    // Entry 0 needs every later entry: the propagation reaches back along the chain.
    for (int j = 1; j < n; ++j)
        EXPECT_TRUE(chain.matrix.dependsOn.Test(0, j)) << j;

    // Only acceptance is checked here: each entry names earlier ones, so no loop can arise.
    CSearchRun fan;
    fan.entries = dense;
    EXPECT_TRUE(BuildReferenceGraph(fan));
}

} // namespace
