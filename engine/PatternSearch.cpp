// Pattern search: gives every PATTERN entry the offset at which its bytes occur.
#include "digest/MD5.h"
#include "engine/internal/SearchRun.h"
#include "platform/InputLimits.h"
#include "platform/ProcessorCount.h"
#include "scan/Pattern.h"
#include "scan/StreamPatternSearch.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this size the digest is not worth a thread of its own.
constexpr uint64_t DIGEST_THREAD_MIN = 4u << 20;

// What the search found for one PATTERN entry: the first of its patterns (VALUE, then
// each FALLBACK) that matched, where, and the match after it.
struct CAnswer {
    bool found = false;
    uint64_t offset = 0;
    std::optional<uint64_t> next;
    int foundBy = 0; // 0 for VALUE, k for the k-th FALLBACK
};

// One PATTERN entry to search: its patterns in the order they are tried, and the range
// of the target searched (the whole target, or a section of it).
struct CEntryPatterns {
    int entry = 0;
    std::vector<CPattern> patterns;
    uint64_t lo = 0;
    uint64_t size = 0;
    bool whole = true;
    std::vector<size_t> queries; // in the search of its range
};

// An entry that cannot be searched: a pattern that does not compile, or a section that
// the target does not have.
struct CBadEntry {
    int entry = 0;
    CSearchFailure failure;
};

// A run that keeps going: every pattern found takes its offset unless it is withheld;
// the bad ones and those not found are left unresolved, in entry order, so that the
// first of them is the failure reported.
CPhaseResult KeepFoundPatterns(CSearchRun& run, const std::vector<CEntryPatterns>& owners,
                               const std::vector<CAnswer>& answers,
                               const std::vector<CBadEntry>& bad) {
    size_t k = 0, b = 0;
    while (k < owners.size() || b < bad.size()) {
        if (b < bad.size() && (k == owners.size() || bad[b].entry < owners[k].entry)) {
            static_cast<void>(LeaveUnresolved(run, bad[b].entry, bad[b].failure));
            ++b;
            continue;
        }
        const int i = owners[k].entry;
        if (!answers[k].found)
            static_cast<void>(
                LeaveUnresolved(run, i, {SearchError::PatternNotFound, run.entries[i].GetName()}));
        else if (!IsLeftUnresolved(run, i))
            run.entries[i].SetValue(answers[k].offset, answers[k].foundBy);
        ++k;
    }
    if (run.firstFailure)
        return Failure(*run.firstFailure);
    return {};
}

// Where the VALUE patterns of the entries (indices into owners) come nearest, in one pass.
std::vector<std::optional<CNearestCandidate>>
PlaceMissing(const CSearchRun& run, const std::vector<CEntryPatterns>& owners,
             const std::vector<size_t>& missing) {
    std::vector<CNearestQuery> queries;
    for (const size_t k : missing) {
        const CEntryPatterns& owner = owners[k];
        const CValueEntry& entry = run.entries[owner.entry];
        CNearestQuery query{&owner.patterns.front(), entry.GetStart(), entry.IsForward()};
        if (!owner.whole) {
            query.lo = owner.lo;
            query.size = owner.size;
        }
        queries.push_back(query);
    }
    const CTargetReader& target = run.target;
    return FindNearestCandidates(queries, target.Size(),
                                 [&target](uint64_t offset, unsigned char* buffer, size_t size) {
                                     target.Read(offset, buffer, size);
                                 });
}

// A checking run: what each PATTERN entry's search found, and which entries repeat an
// earlier entry's name, in entry order.
void ReportFindings(CSearchRun& run, const std::vector<CEntryPatterns>& owners,
                    const std::vector<CAnswer>& answers, const std::vector<CBadEntry>& bad) {
    size_t k = 0, b = 0;
    for (int i = 0; i < static_cast<int>(run.entries.size()); ++i) {
        const CValueEntry& entry = run.entries[i];
        const bool searched = k < owners.size() && owners[k].entry == i;
        const bool refused = b < bad.size() && bad[b].entry == i;
        CPatternFinding finding;
        finding.entry = i;
        if (const int first = run.names.Find(entry.GetName()); first != i) {
            finding.state = PatternState::Shadowed;
            finding.shadowedBy = first;
        } else if (entry.GetType() != EntryType::PATTERN) {
            continue;
        } else if (refused && bad[b].failure.code == SearchError::SectionNotFound) {
            finding.state = PatternState::NoSection;
        } else if (!searched) {
            finding.state = PatternState::Bad;
        } else if (answers[k].found) {
            finding.state = PatternState::Found;
            finding.offset = answers[k].offset;
            finding.next = answers[k].next;
            finding.foundBy = answers[k].foundBy;
        }
        if (searched)
            ++k;
        if (refused)
            ++b;
        run.findings->push_back(std::move(finding));
    }
    // Where each pattern not found comes nearest, all in one pass; the first so many.
    std::vector<size_t> missing;
    for (size_t j = 0; j < owners.size() && missing.size() < MAX_NEAREST_QUERIES; ++j) {
        if (!answers[j].found)
            missing.push_back(j);
    }
    if (missing.empty())
        return;
    std::vector<std::optional<CNearestCandidate>> nearest = PlaceMissing(run, owners, missing);
    size_t m = 0;
    for (CPatternFinding& finding : *run.findings) {
        if (m < missing.size() && finding.entry == owners[missing[m]].entry) {
            if (finding.state == PatternState::NotFound)
                finding.nearest = std::move(nearest[m]);
            ++m;
        }
    }
}

// The entry's patterns, compiled in the file's syntax; false when one does not compile.
bool CompileEntryPatterns(const CSearchRun& run, const CValueEntry& entry,
                          std::vector<CPattern>& patterns) {
    if (run.syntax < 2) {
        CResult<CPattern, CPatternFailure> compiled = CompilePattern(entry.GetText());
        if (!compiled)
            return false;
        patterns.push_back(std::move(*compiled));
        return true;
    }
    CResult<CPattern, CPatternFailure> pattern =
        CompileExtendedPattern(entry.GetText(), entry.GetMask());
    if (!pattern)
        return false;
    patterns.push_back(std::move(*pattern));
    for (const std::string& fallback : entry.GetFallbacks()) {
        CResult<CPattern, CPatternFailure> other = CompileExtendedPattern(fallback, {});
        if (!other)
            return false;
        patterns.push_back(std::move(*other));
    }
    return true;
}

// The first section of that name, as the file's bytes hold it; empty when none.
std::optional<std::pair<uint64_t, uint64_t>> SectionRange(CSearchRun& run,
                                                          const std::string& name) {
    const uint64_t size = run.target.Size();
    for (const CImageSection& section : TargetImage(run).Sections()) {
        if (section.name != name || section.peHeaders)
            continue;
        const uint64_t lo = std::min(section.fileOffset, size);
        return std::make_pair(lo, std::min(section.fileSize, size - lo));
    }
    return std::nullopt;
}

// The answers of one search to its entries' queries: the first pattern found, in order.
void TakeAnswers(const CStreamPatternSearch& search, const std::vector<CEntryPatterns>& owners,
                 bool whole, uint64_t lo, uint64_t size, std::vector<CAnswer>& answers) {
    for (size_t k = 0; k < owners.size(); ++k) {
        const CEntryPatterns& owner = owners[k];
        if (owner.whole != whole || (!whole && (owner.lo != lo || owner.size != size)))
            continue;
        for (size_t p = 0; p < owner.queries.size(); ++p) {
            const size_t q = owner.queries[p];
            if (!search.IsFound(q))
                continue;
            answers[k].found = true;
            answers[k].offset = lo + search.GetOffset(q);
            if (search.GetMatchCount(q) > 1)
                answers[k].next = lo + search.GetOffset(q, 1);
            answers[k].foundBy = static_cast<int>(p);
            break;
        }
    }
}

// The first matches, as many as wanted, of one pattern over the range [lo, lo + size)
// of the target in its direction from start (counted from lo), none of them crossing an
// unreadable range; as offsets in the target. A forward match that crosses one is
// followed by none before that range's end that does not cross it too, nor a backward
// one after the point the pattern's length before the range: the search goes on there.
std::vector<uint64_t> ReadableMatches(const CTargetReader& target, const CPattern& pattern,
                                      uint64_t lo, uint64_t size, uint64_t start, bool forward,
                                      unsigned wanted) {
    const uint64_t length = pattern.Length();
    std::vector<uint64_t> found;
    while (found.size() < wanted) {
        CStreamPatternSearch search(
            size,
            [&target, lo](uint64_t offset, unsigned char* buffer, size_t n) {
                target.Read(lo + offset, buffer, n);
            },
            {});
        search.Add(pattern, start, forward);
        search.Run();
        if (!search.IsFound(0))
            break;
        const uint64_t at = search.GetOffset(0);
        if (forward) {
            if (const std::optional<CByteRange> last = target.LastUnreadableIn(lo + at, length)) {
                start = last->offset + last->size - lo;
                if (start >= size)
                    break;
                continue;
            }
            found.push_back(lo + at);
            if (at + 1 >= size)
                break;
            start = at + 1;
        } else {
            if (const std::optional<CByteRange> first = target.FirstUnreadableIn(lo + at, length)) {
                if (first->offset < lo + length)
                    break;
                start = first->offset - lo - length;
                continue;
            }
            found.push_back(lo + at);
            if (at == 0)
                break;
            start = at - 1;
        }
    }
    return found;
}

// In a target with unreadable ranges (a process's module): an entry whose match, or the
// match after it, crosses one is answered again by its patterns in order, each from its
// start, past those ranges.
void AnswerPastUnreadable(const CSearchRun& run, const std::vector<CEntryPatterns>& owners,
                          unsigned wanted, std::vector<CAnswer>& answers) {
    const CTargetReader& target = run.target;
    if (!target.HasUnreadable())
        return;
    for (size_t k = 0; k < owners.size(); ++k) {
        const CEntryPatterns& owner = owners[k];
        CAnswer& answer = answers[k];
        if (!answer.found)
            continue;
        const uint64_t length = owner.patterns[static_cast<size_t>(answer.foundBy)].Length();
        if (target.IsReadable(answer.offset, length) &&
            (!answer.next || target.IsReadable(*answer.next, length)))
            continue;
        const CValueEntry& entry = run.entries[owner.entry];
        answer = CAnswer();
        for (size_t p = 0; p < owner.patterns.size(); ++p) {
            const std::vector<uint64_t> found =
                ReadableMatches(target, owner.patterns[p], owner.lo, owner.size, entry.GetStart(),
                                entry.IsForward(), wanted);
            if (found.empty())
                continue;
            answer.found = true;
            answer.offset = found.front();
            if (found.size() > 1)
                answer.next = found[1];
            answer.foundBy = static_cast<int>(p);
            break;
        }
    }
}

} // namespace

CPhaseResult FindPatterns(CSearchRun& run) {
    // Texts are compiled in entry order up to the first bad one: what follows it is
    // never searched, and the first failure in entry order is the one reported. A run
    // that keeps going compiles and searches every text that is not bad.
    const int count = static_cast<int>(run.entries.size());
    const CTargetReader& target = run.target;
    std::vector<CEntryPatterns> owners;
    std::vector<CBadEntry> bad;
    for (int i = 0; i < count; ++i) {
        const CValueEntry& entry = run.entries[i];
        if (entry.GetType() != EntryType::PATTERN)
            continue;
        CEntryPatterns owner;
        owner.entry = i;
        owner.size = target.Size();
        std::optional<CSearchFailure> failure;
        if (!CompileEntryPatterns(run, entry, owner.patterns)) {
            failure = CSearchFailure{SearchError::BadPattern, entry.GetName()};
        } else if (!entry.GetSection().empty()) {
            if (const auto range = SectionRange(run, entry.GetSection())) {
                owner.whole = false;
                owner.lo = range->first;
                owner.size = range->second;
            } else {
                failure = CSearchFailure{SearchError::SectionNotFound, entry.GetName()};
                failure->subject = entry.GetSection();
            }
        }
        if (failure) {
            bad.push_back({i, std::move(*failure)});
            if (!run.keepGoing)
                break;
            continue;
        }
        owners.push_back(std::move(owner));
    }

    // The digest does not depend on the entries: when it will be wanted and the target
    // is large, a second thread reads and digests it while the patterns are searched,
    // where the process has a second processor. Both read the target by offset, so
    // neither waits for the other; what the one reads first, the other finds in the
    // system's cache. Else the digest takes the bytes the ascending pass reads: on one
    // processor nothing would overlap a read of its own.
    const bool digestWanted = !run.md5 && (run.digestWanted || TemplateWantsDigest(run.format));
    std::string digestText;
    std::exception_ptr digestFailure;
    std::jthread digest;
    if (digestWanted && target.Size() >= DIGEST_THREAD_MIN && UsableProcessorCount() > 1) {
        try {
            digest = std::jthread([&target, &digestText, &digestFailure] {
                try {
                    digestText = DigestTarget(target);
                } catch (...) {
                    digestFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the search's reads feed the digest.
        }
    }
    std::optional<MD5> shared;
    if (digestWanted && !digest.joinable())
        shared.emplace();

    // A checking run asks for the match after the first too: it makes a value doubtful.
    const unsigned matches = run.findings ? 2 : 1;
    std::vector<CAnswer> answers(owners.size());
    CStreamPatternSearch::Options options;
    // Else the second core is taken: the digest, the longer of the two, keeps it.
    options.parallel = !digest.joinable();
    if (digest.joinable())
        options.readAhead = CStreamPatternSearch::ReadAhead::Never;
    CStreamPatternSearch::Options wholeOptions = options;
    if (shared)
        wholeOptions.everyByte = [&shared](const unsigned char* bytes, size_t count) {
            shared->update(bytes, count);
        };
    CStreamPatternSearch search(
        target.Size(),
        [&target](uint64_t offset, unsigned char* buffer, size_t size) {
            target.Read(offset, buffer, size);
        },
        wholeOptions);
    for (CEntryPatterns& owner : owners) {
        if (!owner.whole)
            continue;
        const CValueEntry& entry = run.entries[owner.entry];
        for (const CPattern& pattern : owner.patterns)
            owner.queries.push_back(
                search.Add(pattern, entry.GetStart(), entry.IsForward(), matches));
    }
    search.Run();
    TakeAnswers(search, owners, true, 0, target.Size(), answers);
    if (shared) {
        shared->finalize();
        run.md5.emplace(shared->hex_digest().get());
    }

    // Each section's entries in one search of its bytes alone, START counting from the
    // section's start.
    for (size_t k = 0; k < owners.size(); ++k) {
        if (owners[k].whole || !owners[k].queries.empty())
            continue;
        const uint64_t lo = owners[k].lo, size = owners[k].size;
        CStreamPatternSearch section(
            size,
            [&target, lo](uint64_t offset, unsigned char* buffer, size_t n) {
                target.Read(lo + offset, buffer, n);
            },
            options);
        for (size_t j = k; j < owners.size(); ++j) {
            CEntryPatterns& owner = owners[j];
            if (owner.whole || owner.lo != lo || owner.size != size)
                continue;
            const CValueEntry& entry = run.entries[owner.entry];
            for (const CPattern& pattern : owner.patterns)
                owner.queries.push_back(
                    section.Add(pattern, entry.GetStart(), entry.IsForward(), matches));
        }
        section.Run();
        TakeAnswers(section, owners, false, lo, size, answers);
    }

    AnswerPastUnreadable(run, owners, matches, answers);

    if (digest.joinable()) {
        digest.join();
        if (digestFailure)
            std::rethrow_exception(digestFailure);
        run.md5.emplace(std::move(digestText));
    }

    if (run.findings)
        ReportFindings(run, owners, answers, bad);
    if (run.keepGoing)
        return KeepFoundPatterns(run, owners, answers, bad);
    for (size_t k = 0; k < owners.size(); ++k) {
        CValueEntry& entry = run.entries[owners[k].entry];
        if (!answers[k].found) {
            CSearchFailure failure{SearchError::PatternNotFound, entry.GetName()};
            if (run.nearestWanted)
                failure.nearest = std::move(PlaceMissing(run, owners, {k}).front());
            return Failure(std::move(failure));
        }
        entry.SetValue(answers[k].offset, answers[k].foundBy);
    }
    if (!bad.empty())
        return Failure(bad.front().failure);
    return {};
}
