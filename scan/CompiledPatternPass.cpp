// The compiled pass: all patterns of a search in one Hyperscan database, the target
// streamed through it. Hyperscan reports where a match ends; every pattern has a fixed
// length, so that gives where it starts.
#include "scan/internal/CompiledPatternPass.h"

#if defined(WIB2_HAVE_HYPERSCAN)

#include <hs/hs.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// A compiled database and the expressions it was compiled from, by id.
struct CDatabase {
    hs_database_t* database = nullptr;
    std::vector<std::string> expressions;

    CDatabase() = default;
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;
    ~CDatabase() { hs_free_database(database); }
};

struct CScratchDeleter {
    void operator()(hs_scratch_t* scratch) const { hs_free_scratch(scratch); }
};
struct CStreamDeleter {
    void operator()(hs_stream_t* stream) const { hs_close_stream(stream, nullptr, nullptr, nullptr); }
};

// The last database compiled is kept: a later search that asks for no other patterns
// (the second pass of a check, the next target of a batch) takes it as it is.
std::mutex g_lastLock;
std::shared_ptr<const CDatabase> g_last;

// "\xHH" for a fixed byte, "." (any byte, with DOTALL) for a wildcard.
std::string Expression(const CPattern& pattern) {
    static const char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(pattern.Length() * 4);
    for (size_t k = 0; k < pattern.Length(); ++k) {
        if (!pattern.mask[k]) {
            text += '.';
            continue;
        }
        text += "\\x";
        text += HEX[pattern.bytes[k] >> 4];
        text += HEX[pattern.bytes[k] & 15];
    }
    return text;
}

// A database holding every expression; ids[i] is the id of expressions[i] in it.
std::shared_ptr<const CDatabase> DatabaseFor(const std::vector<std::string>& expressions,
                                             std::vector<unsigned>& ids) {
    std::lock_guard<std::mutex> lock(g_lastLock);
    if (g_last) {
        std::unordered_map<std::string_view, unsigned> known;
        for (size_t id = 0; id < g_last->expressions.size(); ++id)
            known.emplace(g_last->expressions[id], static_cast<unsigned>(id));
        ids.clear();
        for (const std::string& expression : expressions) {
            const auto it = known.find(expression);
            if (it == known.end())
                break;
            ids.push_back(it->second);
        }
        if (ids.size() == expressions.size())
            return g_last;
    }
    auto compiled = std::make_shared<CDatabase>();
    compiled->expressions = expressions;
    std::vector<const char*> texts;
    std::vector<unsigned> flags(expressions.size(), HS_FLAG_DOTALL);
    ids.clear();
    for (size_t id = 0; id < expressions.size(); ++id) {
        texts.push_back(expressions[id].c_str());
        ids.push_back(static_cast<unsigned>(id));
    }
    hs_compile_error_t* error = nullptr;
    if (hs_compile_multi(texts.data(), flags.data(), ids.data(),
                         static_cast<unsigned>(texts.size()), HS_MODE_STREAM, nullptr,
                         &compiled->database, &error) != HS_SUCCESS) {
        hs_free_compile_error(error);
        return nullptr;
    }
    g_last = compiled;
    return compiled;
}

// A query's state through the two passes.
struct CState {
    uint64_t n = 0;
    uint64_t first = 0;
    bool forward = true;
    bool done = false;
    bool found = false;
    uint64_t offset = 0;
    // The lowest (forward) or highest (backward) match of the current stretch.
    bool hit = false;
    uint64_t hitAt = 0;
    // Backward: the highest offset still to be examined, and the stretch the ascending
    // pass has examined already, with the highest match it saw there.
    uint64_t top = 0;
    bool skip = false;
    uint64_t skipLo = 0;
    uint64_t skipHi = 0;
    bool seen = false;
    uint64_t best = 0;
};

struct CMatchContext {
    std::vector<CState>* states;
    const std::vector<std::vector<uint32_t>>* queriesOfId;
    uint64_t origin; // where the stream began in the target
    bool ascending;
};

int OnMatch(unsigned id, unsigned long long, unsigned long long to, unsigned, void* context) {
    const CMatchContext& c = *static_cast<const CMatchContext*>(context);
    for (uint32_t q : (*c.queriesOfId)[id]) {
        CState& state = (*c.states)[q];
        if (state.done)
            continue;
        const uint64_t at = c.origin + to - state.n;
        if (c.ascending) {
            if (state.forward) {
                if (at >= state.first && (!state.hit || at < state.hitAt)) {
                    state.hit = true;
                    state.hitAt = at;
                }
            } else if (at <= state.first && (!state.seen || at > state.best)) {
                state.seen = true;
                state.best = at;
            }
        } else if (at <= state.top && (!state.skip || at > state.skipHi) &&
                   (!state.hit || at > state.hitAt)) {
            state.hit = true;
            state.hitAt = at;
        }
    }
    return 0;
}

void Answer(CState& state, bool found, uint64_t offset) {
    state.done = true;
    state.found = found;
    state.offset = found ? offset : 0;
}

class CCompiledPass {
public:
    CCompiledPass(std::vector<CState>& states, uint64_t size,
                  const CStreamPatternSearch::ReadFunction& read, uint64_t chunk, uint64_t longest)
        : m_states(states), m_size(size), m_read(read), m_chunk(chunk),
          m_buffer(new unsigned char[chunk + longest - 1]), m_overlap(longest - 1) {}

    bool Prepare(const std::vector<std::string>& expressions,
                 const std::vector<uint32_t>& expressionOfQuery);
    bool Ascend();
    bool Descend();

private:
    bool Scan(uint64_t origin, const unsigned char* data, uint64_t length, bool ascending);

    std::vector<CState>& m_states;
    uint64_t m_size;
    const CStreamPatternSearch::ReadFunction& m_read;
    uint64_t m_chunk;
    std::unique_ptr<unsigned char[]> m_buffer;
    uint64_t m_overlap;
    std::shared_ptr<const CDatabase> m_database;
    std::unique_ptr<hs_scratch_t, CScratchDeleter> m_scratch;
    std::unique_ptr<hs_stream_t, CStreamDeleter> m_stream;
    std::vector<std::vector<uint32_t>> m_queriesOfId;
};

bool CCompiledPass::Prepare(const std::vector<std::string>& expressions,
                            const std::vector<uint32_t>& expressionOfQuery) {
    std::vector<unsigned> ids;
    m_database = DatabaseFor(expressions, ids);
    if (!m_database)
        return false;
    hs_scratch_t* scratch = nullptr;
    if (hs_alloc_scratch(m_database->database, &scratch) != HS_SUCCESS)
        return false;
    m_scratch.reset(scratch);
    hs_stream_t* stream = nullptr;
    if (hs_open_stream(m_database->database, 0, &stream) != HS_SUCCESS)
        return false;
    m_stream.reset(stream);
    m_queriesOfId.assign(m_database->expressions.size(), {});
    for (size_t q = 0; q < expressionOfQuery.size(); ++q)
        m_queriesOfId[ids[expressionOfQuery[q]]].push_back(static_cast<uint32_t>(q));
    return true;
}

bool CCompiledPass::Scan(uint64_t origin, const unsigned char* data, uint64_t length,
                         bool ascending) {
    CMatchContext context{&m_states, &m_queriesOfId, origin, ascending};
    return hs_scan_stream(m_stream.get(), reinterpret_cast<const char*>(data),
                          static_cast<unsigned>(length), 0, m_scratch.get(), OnMatch,
                          &context) == HS_SUCCESS;
}

// One stream from the lowest forward start up, a chunk at a time, until every forward
// query has its match. Everything that ends inside the chunks read is reported by the
// end of the chunk, so answers are taken chunk by chunk.
bool CCompiledPass::Ascend() {
    uint64_t origin = m_size;
    size_t open = 0;
    for (const CState& state : m_states) {
        if (!state.done && state.forward) {
            origin = std::min(origin, state.first);
            ++open;
        }
    }
    uint64_t end = origin; // every match ending at or before this has been seen
    while (open > 0 && end < m_size) {
        const uint64_t length = std::min(m_chunk, m_size - end);
        m_read(end, m_buffer.get(), static_cast<size_t>(length));
        if (!Scan(origin, m_buffer.get(), length, true))
            return false;
        end += length;
        for (CState& state : m_states) {
            if (!state.done && state.forward && state.hit) {
                Answer(state, true, state.hitAt);
                --open;
            }
        }
    }
    for (CState& state : m_states) {
        if (state.done)
            continue;
        if (state.forward) {
            Answer(state, false, 0);
            continue;
        }
        // What the stream examined of a backward query's offsets: origin up to the last
        // whose match would have ended by the end.
        state.top = state.first;
        state.hit = false;
        if (state.first < origin || end < origin + state.n)
            continue;
        const uint64_t examined = end - state.n; // the highest offset examined
        if (state.first <= examined) {
            if (state.seen)
                Answer(state, true, state.best);
            else if (origin == 0)
                Answer(state, false, 0);
            else
                state.top = origin - 1;
        } else {
            state.skip = true;
            state.skipLo = origin;
            state.skipHi = examined;
        }
    }
    return true;
}

// The backward queries still open, window by window from the highest offset needed
// down: a window holds the chunk at its base and the overlap after it, so that every
// match starting in the chunk lies in it whole.
bool CCompiledPass::Descend() {
    uint64_t top = 0;
    bool any = false;
    for (const CState& state : m_states) {
        if (!state.done) {
            top = std::max(top, state.top);
            any = true;
        }
    }
    for (uint64_t index = top / m_chunk + 1; any && index-- > 0;) {
        const uint64_t base = index * m_chunk;
        bool wanted = false;
        for (CState& state : m_states) {
            if (!state.done && state.top >= base) {
                state.hit = false;
                wanted = true;
            }
        }
        if (!wanted)
            continue;
        const uint64_t length = std::min(m_chunk + m_overlap, m_size - base);
        m_read(base, m_buffer.get(), static_cast<size_t>(length));
        if (hs_reset_stream(m_stream.get(), 0, nullptr, nullptr, nullptr) != HS_SUCCESS ||
            !Scan(base, m_buffer.get(), length, false))
            return false;
        any = false;
        for (CState& state : m_states) {
            if (state.done)
                continue;
            if (state.top >= base) {
                if (state.hit) {
                    Answer(state, true, state.hitAt);
                    continue;
                }
                if (state.skip && base <= state.skipHi + 1) {
                    // Everything above the ascending pass's stretch is examined now.
                    state.skip = false;
                    if (state.seen) {
                        Answer(state, true, state.best);
                        continue;
                    }
                    if (state.skipLo == 0) {
                        Answer(state, false, 0);
                        continue;
                    }
                    state.top = state.skipLo - 1;
                } else if (base == 0) {
                    Answer(state, false, 0);
                    continue;
                }
            }
            any = true;
        }
    }
    for (CState& state : m_states) {
        if (!state.done)
            Answer(state, false, 0);
    }
    return true;
}

} // namespace

bool IsCompiledPassAvailable() {
    static const bool available = hs_valid_platform() == HS_SUCCESS;
    return available;
}

bool RunCompiledPass(std::vector<CCompiledQuery>& queries, uint64_t size,
                     const CStreamPatternSearch::ReadFunction& read, uint64_t chunk) {
    if (!IsCompiledPassAvailable() || queries.empty())
        return false;
    // Equal patterns share one expression.
    std::vector<std::string> expressions;
    std::vector<uint32_t> expressionOfQuery;
    std::unordered_map<std::string, uint32_t> known;
    std::vector<CState> states(queries.size());
    uint64_t longest = 1;
    for (size_t q = 0; q < queries.size(); ++q) {
        const CCompiledQuery& query = queries[q];
        std::string expression = Expression(*query.pattern);
        const auto [it, added] =
            known.emplace(std::move(expression), static_cast<uint32_t>(expressions.size()));
        if (added)
            expressions.push_back(it->first);
        expressionOfQuery.push_back(it->second);
        states[q].n = query.pattern->Length();
        states[q].first = query.first;
        states[q].forward = query.forward;
        longest = std::max(longest, states[q].n);
    }
    CCompiledPass pass(states, size, read, std::max<uint64_t>(chunk, 1), longest);
    if (!pass.Prepare(expressions, expressionOfQuery) || !pass.Ascend() || !pass.Descend())
        return false;
    for (size_t q = 0; q < queries.size(); ++q) {
        queries[q].found = states[q].found;
        queries[q].offset = states[q].offset;
    }
    return true;
}

#else

bool IsCompiledPassAvailable() {
    return false;
}

bool RunCompiledPass(std::vector<CCompiledQuery>&, uint64_t, const CStreamPatternSearch::ReadFunction&,
                     uint64_t) {
    return false;
}

#endif
