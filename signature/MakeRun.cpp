#include "signature/MakeRun.h"

#include "definition/Definition.h"
#include "engine/SearchEngine.h"
#include "platform/HexText.h"
#include "platform/InputLimits.h"
#include "platform/ProcessorCount.h"
#include "platform/SameFile.h"
#include "signature/DefinitionRepair.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

namespace {

// Fewer fixed bytes than this may match by chance in another build.
constexpr size_t MIN_FIXED_BYTES = 6;

Failure<CMakeRunFailure> RunFailure(MakeRunError error) {
    CMakeRunFailure failure;
    failure.error = error;
    return Failure(std::move(failure));
}

std::string OneLineForms(const CSignature& signature, PatternStyle style) {
    std::string text;
    const PatternStyle styles[] = {PatternStyle::Hex, PatternStyle::Single, PatternStyle::CString,
                                   PatternStyle::Array};
    const char* labels[] = {"hex:    ", "single: ", "c:      ", "array:  "};
    for (size_t k = 0; k < 4; ++k) {
        if (style != PatternStyle::All && style != styles[k])
            continue;
        text += style == PatternStyle::All ? labels[k] : "";
        text += PatternLine(signature.pattern, styles[k]) + "\n";
    }
    if (signature.address != signature.start)
        text += "; the address is the match + " + Hex(signature.address - signature.start) + "\n";
    return text;
}

// The longest entry name or VALUE text in entries: the definition reader refuses both
// past MAX_NAME_LENGTH.
size_t LongestNameOrValue(std::string_view entries) {
    size_t longest = 0;
    for (size_t at = 0; at < entries.size();) {
        size_t end = entries.find("\r\n", at);
        if (end == std::string_view::npos)
            end = entries.size();
        const std::string_view line = entries.substr(at, end - at);
        if (line.starts_with("[") && line.ends_with("]"))
            longest = std::max(longest, line.size() - 2);
        else if (line.starts_with("VALUE="))
            longest = std::max(longest, line.size() - 6);
        at = end + 2;
    }
    return longest;
}

} // namespace

CResult<std::vector<CMakeAddressLine>, CAddressListFailure> ReadAddressList(std::string_view text) {
    if (text.size() > MAKE_MAX_ADDRESS_LIST_BYTES) {
        CAddressListFailure failure;
        failure.error = AddressListError::TooLarge;
        failure.count = text.size();
        return Failure(std::move(failure));
    }
    std::vector<CMakeAddressLine> lines;
    size_t number = 0;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string_view> words;
        for (size_t k = 0; k < line.size();) {
            while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
                ++k;
            const size_t from = k;
            while (k < line.size() && line[k] != ' ' && line[k] != '\t')
                ++k;
            if (k > from)
                words.push_back(line.substr(from, k - from));
        }
        if (words.empty() || words[0][0] == '#')
            continue;
        auto bad = [&](CMakeAddressFailure address, bool badName) {
            CAddressListFailure failure;
            failure.line = number;
            failure.text = std::string(line);
            failure.address = std::move(address);
            failure.badName = badName;
            return Failure(std::move(failure));
        };
        CMakeAddressLine entry;
        entry.line = number;
        if (words.size() == 3 && words[1].size() == 1) {
            // nm: the symbol's value in hexadecimal, its type, its name.
            if (std::string_view("TtWw").find(words[1][0]) == std::string_view::npos)
                continue;
            std::optional<CAddress> va = ParseAddress("va:0x" + std::string(words[0]));
            if (!va ||
                words[0].find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
                return bad({MakeAddressError::Bad, std::string(words[0]), {}, {}}, false);
            entry.address = *va;
            entry.name = std::string(words[2]);
        } else if (words.size() == 2 && words[0].size() == 1 &&
                   std::string_view("UwvV").find(words[0][0]) != std::string_view::npos) {
            continue; // nm: an undefined symbol
        } else if (words.size() <= 2) {
            CResult<CAddress, CMakeAddressFailure> address = ReadMakeAddress(words[0]);
            if (!address)
                return bad(address.Error(), false);
            entry.address = *address;
            if (words.size() == 2)
                entry.name = std::string(words[1]);
        } else {
            return bad({MakeAddressError::Bad, std::string(line), {}, {}}, false);
        }
        // A name nm prints may hold what no entry's name may (C++ symbols, '@' versions).
        if (!entry.name.empty() && !IsUsableEntryName(entry.name))
            return bad({}, true);
        if (lines.size() == MAKE_MAX_ADDRESSES) {
            CAddressListFailure failure;
            failure.error = AddressListError::TooMany;
            failure.count = MAKE_MAX_ADDRESSES;
            return Failure(std::move(failure));
        }
        lines.push_back(std::move(entry));
    }
    return lines;
}

CResult<CAddress, CMakeAddressFailure> ReadMakeAddress(std::string_view text) {
    const size_t colon = text.find(':');
    const std::string_view number = colon == std::string_view::npos ? text : text.substr(colon + 1);
    if (number.size() >= 2 && number[0] == '0' && number[1] != 'x' && number[1] != 'X' &&
        number.find_first_not_of("0123456789") == std::string_view::npos) {
        const size_t first = std::min(number.find_first_not_of('0'), number.size() - 1);
        return Failure(CMakeAddressFailure{MakeAddressError::Ambiguous, std::string(text),
                                           std::string(text.substr(0, text.size() - number.size())),
                                           std::string(number.substr(first))});
    }
    std::optional<CAddress> address = ParseAddress(text);
    if (!address)
        return Failure(CMakeAddressFailure{MakeAddressError::Bad, std::string(text), {}, {}});
    return *address;
}

std::vector<CMakeWarning> Fragilities(const CSignature& signature, const std::string& name) {
    std::vector<CMakeWarning> found;
    if (signature.keepsMovingBytes)
        found.push_back({MakeWarning::KeepsMovingBytes, name, 0});
    const size_t fixed = static_cast<size_t>(
        std::count(signature.pattern.mask.begin(), signature.pattern.mask.end(), 1));
    if (fixed < MIN_FIXED_BYTES)
        found.push_back({MakeWarning::FewFixedBytes, name, fixed});
    if (signature.start != signature.address)
        found.push_back({MakeWarning::StartsBefore, name, signature.address - signature.start});
    return found;
}

namespace {

// The builds of one make, loaded once, and the options every pattern made in them
// shares. Make may be called from several threads at once.
class CMakeSession {
public:
    CResult<void, CMakeRunFailure> Open(const MakeRunRequest& request) {
        m_request = &request;
        if (auto loaded =
                m_target.Load(request.targetPath, request.targetReading.value_or(request.reading));
            !loaded) {
            CMakeRunFailure failure;
            failure.error = MakeRunError::BuildNotLoaded;
            failure.load = loaded.Error();
            return Failure(std::move(failure));
        }
        m_make = request.make;
        m_arch = request.arch ? request.arch : ArchOfImage(m_target.image);
        if (request.data)
            m_arch.reset();
        m_make.arch = m_arch;
        // Each distinct file is loaded once and searched once, however often it is named;
        // the matches are told for every build as named. The target is its own.
        std::vector<std::string> loadedPaths{request.targetPath};
        uint64_t total = m_target.bytes.size();
        for (const std::string& path : request.alsoPaths) {
            size_t index = 0;
            while (index < loadedPaths.size() && path != loadedPaths[index] &&
                   !IsSameFile(path, loadedPaths[index]))
                ++index;
            if (index == loadedPaths.size()) {
                if (auto loaded = m_others.emplace_back().Load(path, request.reading); !loaded) {
                    CMakeRunFailure failure;
                    failure.error = MakeRunError::BuildNotLoaded;
                    failure.load = loaded.Error();
                    return Failure(std::move(failure));
                }
                total += m_others.back().bytes.size();
                if (total > MAKE_MAX_BUILD_BYTES) {
                    CMakeRunFailure failure;
                    failure.error = MakeRunError::BuildsTooLarge;
                    failure.count = total;
                    return Failure(std::move(failure));
                }
                loadedPaths.push_back(path);
                m_make.also.push_back(&m_others.back().view);
            }
            // The target named again is no other build: its pattern is unique there.
            m_alsoIndex.push_back(index);
        }
        return {};
    }

    CLoadedBuild& Target() { return m_target; }
    std::optional<CodeArch> Arch() const { return m_arch; }

    // The pattern and entries for one address, not yet searched back; the value they
    // are meant to give in expected.
    CResult<CMakeRun, CMakeRunFailure> Make(const CAddress& address, const std::string& name,
                                            std::optional<uint64_t>& expected) const {
        const MakeRunRequest& request = *m_request;
        CAddressResult resolved = ResolveAddress(address, m_target.image);
        if (!resolved) {
            CMakeRunFailure failure;
            failure.error = MakeRunError::AddressNotMapped;
            failure.where = resolved.Error();
            if (failure.where.section)
                failure.whereSection = *failure.where.section;
            failure.where.section = nullptr;
            return Failure(std::move(failure));
        }
        if (!m_arch && !request.data && m_target.image.IsMapped())
            return RunFailure(MakeRunError::NotX86);
        CMakeResult made = MakeSignature(m_target.view, resolved->offset, m_make);
        // The match in each other build must be the target's place as repair maps the
        // target to that build; where it is not, longer patterns are tried.
        SameFunction same = made ? SamePlaces(*made) : SameFunction::Holds;
        for (uint64_t length = made ? made->pattern.Length() * 2 : 0;
             same == SameFunction::Differs && length <= m_make.maxLength; length *= 2) {
            CMakeOptions longer = m_make;
            longer.minLength = length;
            CMakeResult remade = MakeSignature(m_target.view, resolved->offset, longer);
            if (!remade)
                break;
            const SameFunction now = SamePlaces(*remade);
            if (now != SameFunction::Differs) {
                made = std::move(remade);
                same = now;
            }
        }
        if (!made) {
            CMakeRunFailure failure;
            failure.error = MakeRunError::NoPattern;
            failure.make = made.Error();
            if (failure.make.others > 0)
                failure.make.others = request.alsoPaths.size();
            return Failure(std::move(failure));
        }
        std::vector<uint64_t> starts;
        for (size_t index : m_alsoIndex)
            starts.push_back(index == 0 ? made->start : made->otherStarts[index - 1]);
        made->otherStarts = std::move(starts);

        CMakeRun run;
        run.name = name.empty() ? "A_" + HexDigits(address.value) : name;
        run.warnings = Fragilities(*made, run.name);
        if (same != SameFunction::Holds)
            run.warnings.push_back({same == SameFunction::Differs ? MakeWarning::OtherFunction
                                                                  : MakeWarning::MappingUnknown,
                                    run.name, 0});
        if (request.strict && !run.warnings.empty()) {
            CMakeRunFailure failure;
            failure.error = MakeRunError::Fragile;
            failure.warnings = std::move(run.warnings);
            return Failure(std::move(failure));
        }
        if (request.style == PatternStyle::Wib || request.style == PatternStyle::All) {
            CEntryRequest entries = request.entries;
            entries.name = run.name;
            CEntryText text = MakeEntries(*made, m_target.view, m_arch, entries);
            if (!text) {
                CMakeRunFailure failure;
                failure.error = MakeRunError::NoEntries;
                failure.entries = text.Error();
                failure.warnings = std::move(run.warnings);
                return Failure(std::move(failure));
            }
            if (const size_t longest = LongestNameOrValue(*text); longest > MAX_NAME_LENGTH) {
                CMakeRunFailure failure;
                failure.error = MakeRunError::NameTooLong;
                failure.count = longest;
                return Failure(std::move(failure));
            }
            expected = EntryValue(*made, m_target.view, m_arch, entries);
            if (!expected) {
                CMakeRunFailure failure;
                failure.error = MakeRunError::NotGivenBack;
                return Failure(std::move(failure));
            }
            run.entries = *text;
            run.text += *text;
        }
        if (request.style != PatternStyle::Wib)
            run.text += OneLineForms(*made, request.style);
        run.signature = std::move(*made);
        return run;
    }

    // The values of the names when the entries are searched back in the target, as a
    // search of the definition does it; none for each when the search fails.
    std::vector<std::optional<uint64_t>> SearchBack(const std::string& entries,
                                                    const std::vector<std::string>& names) {
        const MakeRunRequest& request = *m_request;
        std::vector<std::optional<uint64_t>> values(names.size());
        CDefinition definition;
        const std::string setting =
            request.entries.syntax >= 2 ? "[SETTING]\r\nSYNTAX=2\r\n" : std::string();
        if (!definition.Parse(setting + entries))
            return values;
        std::vector<CValueEntry> copies(static_cast<size_t>(definition.GetEntryCount()));
        if (!definition.CopyEntries(copies.data(), static_cast<int>(copies.size())))
            return values;
        CSearchEngine engine;
        engine.SetWorkFilePath("");
        engine.SetSyntax(definition.GetSyntax());
        engine.SetImageReading(request.targetReading.value_or(request.reading));
        engine.SetUnreadable(request.targetUnreadable);
        // Each name's entries stand alone: one that fails leaves the others their values.
        engine.SetKeepGoing(true);
        (void)engine.Run(copies, m_target.file);
        for (size_t k = 0; k < names.size(); ++k) {
            for (const CValueEntry& entry : copies) {
                if (entry.GetName() == names[k]) {
                    if (entry.IsResolved())
                        values[k] = entry.GetValue();
                    break;
                }
            }
        }
        return values;
    }

private:
    enum class SameFunction { Holds, Differs, Unknown };

    // Whether repair's mapping of the target to each other build (the library's own,
    // evidence and all) puts the pattern's place where the pattern matches there.
    SameFunction SamePlaces(const CSignature& signature) const {
        SameFunction same = SameFunction::Holds;
        for (size_t k = 0; k < m_make.also.size() && same != SameFunction::Differs; ++k) {
            CRepairRequest place;
            place.name = "A";
            place.patternText = PatternLine(signature.pattern, PatternStyle::Wib);
            place.oldOffset = signature.start;
            CRepairOptions options;
            options.arch = m_arch;
            const std::vector<CRepairResult> mapped =
                RepairPatterns(m_target.view, *m_make.also[k], {place}, options);
            if (mapped.empty() || !mapped[0].newOffset)
                same = SameFunction::Unknown;
            else if (*mapped[0].newOffset != signature.otherStarts[k])
                same = SameFunction::Differs;
        }
        return same;
    }

    const MakeRunRequest* m_request = nullptr;
    CLoadedBuild m_target;
    std::deque<CLoadedBuild> m_others; // stays in place: the views point into each
    std::vector<size_t> m_alsoIndex;   // for each path named, its distinct build (0: the target)
    CMakeOptions m_make;
    std::optional<CodeArch> m_arch;
};

Failure<CMakeRunFailure> NotGivenBack(std::optional<uint64_t> expected,
                                      std::optional<uint64_t> given) {
    CMakeRunFailure failure;
    failure.error = MakeRunError::NotGivenBack;
    failure.expected = expected.value_or(0);
    failure.given = given;
    return Failure(std::move(failure));
}

} // namespace

CResult<CMakeRun, CMakeRunFailure> RunMake(const MakeRunRequest& request) {
    CMakeSession session;
    if (auto opened = session.Open(request); !opened)
        return Failure(opened.Error());
    std::optional<uint64_t> expected;
    CResult<CMakeRun, CMakeRunFailure> run = session.Make(request.address, request.name, expected);
    if (!run || !expected)
        return run;
    // The entries are searched back before they are printed: they must give the value
    // asked for, however the headers are laid out.
    const std::optional<uint64_t> given = session.SearchBack(run->entries, {run->name})[0];
    if (given != expected)
        return NotGivenBack(expected, given);
    return run;
}

namespace {

// The entries of a definition text that make wrote: its lines that open a section.
size_t EntryCount(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size();) {
        count += text[at] == '[';
        const size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return count;
}

} // namespace

CResult<CMakeBatch, CMakeRunFailure>
RunMakeBatch(const MakeRunRequest& request, const std::vector<CMakeAddressLine>& addresses,
             const std::function<void(size_t done, size_t total)>& progress) {
    CMakeSession session;
    if (auto opened = session.Open(request); !opened)
        return Failure(opened.Error());
    CMakeBatch batch;
    batch.made.resize(addresses.size());
    std::vector<std::optional<uint64_t>> expected(addresses.size());
    // The addresses are shared out over the processors, the builds loaded once for all.
    std::atomic<size_t> next{0}, done{0};
    std::mutex reporting;
    auto work = [&] {
        for (size_t k; (k = next.fetch_add(1)) < addresses.size();) {
            CResult<CMakeRun, CMakeRunFailure> run =
                session.Make(addresses[k].address, addresses[k].name, expected[k]);
            batch.made[k] = run ? CMakeBatchEntry{std::move(*run), std::nullopt}
                                : CMakeBatchEntry{CMakeRun{}, run.Error()};
            const size_t finished = done.fetch_add(1) + 1;
            if (progress) {
                std::lock_guard<std::mutex> lock(reporting);
                progress(finished, addresses.size());
            }
        }
    };
    const size_t threads =
        std::min<size_t>(UsableProcessorCount(), std::max<size_t>(addresses.size(), 1));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();

    // Names are the entries' own: a name made twice keeps its first address only. The
    // entries make one definition, which holds at most MAX_ENTRIES: the addresses from the
    // first whose entries would pass it are left for another run.
    std::set<std::string> names;
    std::string entries;
    size_t entryCount = 0;
    bool full = false;
    std::vector<std::string> checked;
    std::vector<size_t> checkedIndex;
    for (size_t k = 0; k < batch.made.size(); ++k) {
        CMakeBatchEntry& entry = batch.made[k];
        if (entry.failure)
            continue;
        if (!names.insert(entry.run.name).second) {
            CMakeRunFailure failure;
            failure.error = MakeRunError::NameTaken;
            failure.name = entry.run.name;
            entry.failure = std::move(failure);
            continue;
        }
        const size_t count = EntryCount(entry.run.entries);
        if (full || entryCount + count > static_cast<size_t>(MAX_ENTRIES)) {
            full = true;
            CMakeRunFailure failure;
            failure.error = MakeRunError::TooManyEntries;
            failure.count = entryCount;
            entry.failure = std::move(failure);
            continue;
        }
        entryCount += count;
        entries += entry.run.entries;
        if (expected[k]) {
            checked.push_back(entry.run.name);
            checkedIndex.push_back(k);
        }
    }
    // Every entry is searched back in one search of the target before any is printed.
    const std::vector<std::optional<uint64_t>> given = session.SearchBack(entries, checked);
    for (size_t i = 0; i < checked.size(); ++i) {
        const size_t k = checkedIndex[i];
        if (given[i] != expected[k])
            batch.made[k].failure = NotGivenBack(expected[k], given[i]).error;
    }
    for (const CMakeBatchEntry& entry : batch.made) {
        if (!entry.failure)
            batch.text += entry.run.text;
    }
    return batch;
}
