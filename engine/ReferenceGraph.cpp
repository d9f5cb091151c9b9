// Reference graph: which entry's value needs which other entry's value, recorded
// before anything of the target is read, with every loop of references refused.
#include "engine/internal/SearchRun.h"
#include "expr/ExpressionText.h"

#include <bit>
#include <vector>

namespace {

// Records the references of one run into its matrix.
class CGraphBuilder {
public:
    explicit CGraphBuilder(CSearchRun& run) : m_run(run), m_matrix(run.matrix) {}

    CPhaseResult AddDependency(int from, int to);

private:
    bool AddDependencyFast(int from, int to);
    CPhaseResult AddDependencyTraced(int from, int to, std::vector<uint8_t>& done);

    CSearchRun& m_run;
    CReferenceMatrix& m_matrix;
    // Users-closure of the entry whose references are being recorded.
    int m_closureOf = -1;
    std::vector<uint64_t> m_closure;
    std::vector<int> m_closureList;
};

// Records that from needs to, and extends that to every entry that already needs
// from, directly or through recorded references. The recorded effect, and the
// entry named when the new reference closes a loop, are those of propagating the
// reference recursively along the used-by rows in index order; that recursion can
// revisit entries exponentially often, so it is only replayed when a loop is certain.
CPhaseResult CGraphBuilder::AddDependency(int from, int to) {
    if (AddDependencyFast(from, to))
        return {};
    std::vector<uint8_t> done(m_run.entries.size(), 0);
    m_closureOf = -1;
    return AddDependencyTraced(from, to, done);
}

bool CGraphBuilder::AddDependencyFast(int from, int to) {
    const size_t words = m_matrix.usedBy.WordsPerRow();
    if (m_closureOf != from) {
        // Every entry that needs from through recorded references, from included.
        m_closure.assign(words, 0);
        m_closureList.clear();
        m_closure[static_cast<size_t>(from) >> 6] |= uint64_t{1} << (from & 63);
        m_closureList.push_back(from);
        for (size_t next = 0; next < m_closureList.size(); ++next) {
            const uint64_t* users = m_matrix.usedBy.Row(m_closureList[next]);
            for (size_t w = 0; w < words; ++w) {
                uint64_t fresh = users[w] & ~m_closure[w];
                m_closure[w] |= fresh;
                for (; fresh != 0; fresh &= fresh - 1)
                    m_closureList.push_back(static_cast<int>(w * 64 + std::countr_zero(fresh)));
            }
        }
        m_closureOf = from;
    }

    // A loop exists when to is itself among them, or when to already needs one of them.
    if ((m_closure[static_cast<size_t>(to) >> 6] >> (to & 63)) & 1)
        return false;
    const uint64_t* needsOfTo = m_matrix.dependsOn.Row(to);
    for (size_t w = 0; w < words; ++w) {
        if (needsOfTo[w] & m_closure[w])
            return false;
    }

    // No loop: the closure cannot change, since only the used-by row of to grows.
    for (int x : m_closureList)
        m_matrix.dependsOn.Set(x, to);
    uint64_t* usersOfTo = m_matrix.usedBy.Row(to);
    for (size_t w = 0; w < words; ++w)
        usersOfTo[w] |= m_closure[w];
    return true;
}

// The recursive propagation itself. An entry whose propagation already completed
// within this call is not entered again: its second visit would repeat the same
// passing test and set the same flags.
CPhaseResult CGraphBuilder::AddDependencyTraced(int from, int to, std::vector<uint8_t>& done) {
    if (m_matrix.usedBy.Test(from, to))
        return SearchFailure(SearchError::ReferenceLoop, m_run.entries[from].GetName());
    m_matrix.Set(from, to);
    const int count = m_matrix.usedBy.Size();
    for (int k = 0; k < count; ++k) {
        if (!m_matrix.usedBy.Test(from, k) || done[static_cast<size_t>(k)])
            continue;
        if (CPhaseResult added = AddDependencyTraced(k, to, done); !added)
            return added;
    }
    done[static_cast<size_t>(from)] = 1;
    return {};
}

} // namespace

CPhaseResult BuildReferenceGraph(CSearchRun& run) {
    const int count = static_cast<int>(run.entries.size());
    run.matrix.Resize(count);
    run.names.Build(run.entries.data(), count);
    CGraphBuilder builder(run);

    std::string name;
    for (int i = 0; i < count; ++i) {
        const CValueEntry& entry = run.entries[i];
        if (entry.GetType() == EntryType::PATTERN)
            continue;
        const std::string& text = entry.GetText();
        int64_t pos = 0;
        for (;;) {
            name.clear();
            int64_t next = ScanName(text, pos, name, run.syntax >= 2);
            if (next < 0)
                break;
            // The second syntax's calls name a function, not an entry.
            if (run.syntax >= 2 && IsCallAfterName(text, next)) {
                pos = next;
                continue;
            }
            int j = run.names.Find(name);
            if (j < 0) {
                CSearchFailure failure{SearchError::NameNotFound, name};
                failure.subject = entry.GetName();
                return Failure(std::move(failure));
            }
            if (run.entries[j].GetType() != EntryType::PATTERN) {
                if (CPhaseResult added = builder.AddDependency(i, j); !added)
                    return added;
            }
            pos = next;
        }
    }
    return {};
}
