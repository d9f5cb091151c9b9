#include "signature/MakeRun.h"

#include "definition/Definition.h"
#include "engine/SearchEngine.h"
#include "platform/HexText.h"
#include "platform/InputLimits.h"
#include "platform/SameFile.h"

#include <algorithm>
#include <deque>
#include <string_view>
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

// The value of the entry named name when the entries are searched in the build, as a
// search of the definition does it; none when the search fails.
std::optional<uint64_t> SearchedBack(const std::string& entries, const std::string& name,
                                     int syntax, const CImageReading& reading,
                                     CLoadedBuild& build) {
    CDefinition definition;
    const std::string setting = syntax >= 2 ? "[SETTING]\r\nSYNTAX=2\r\n" : "";
    if (!definition.Parse(setting + entries))
        return std::nullopt;
    std::vector<CValueEntry> copies(static_cast<size_t>(definition.GetEntryCount()));
    if (!definition.CopyEntries(copies.data(), static_cast<int>(copies.size())))
        return std::nullopt;
    CSearchEngine engine;
    engine.SetWorkFilePath("");
    engine.SetSyntax(definition.GetSyntax());
    engine.SetImageReading(reading);
    if (!engine.Run(copies, build.file))
        return std::nullopt;
    for (const CValueEntry& entry : copies) {
        if (entry.GetName() == name && entry.IsResolved())
            return entry.GetValue();
    }
    return std::nullopt;
}

} // namespace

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

CResult<CMakeRun, CMakeRunFailure> RunMake(const MakeRunRequest& request) {
    CLoadedBuild target;
    if (auto loaded =
            target.Load(request.targetPath, request.targetReading.value_or(request.reading));
        !loaded) {
        CMakeRunFailure failure;
        failure.error = MakeRunError::BuildNotLoaded;
        failure.load = loaded.Error();
        return Failure(std::move(failure));
    }
    CAddressResult resolved = ResolveAddress(request.address, target.image);
    if (!resolved) {
        CMakeRunFailure failure;
        failure.error = MakeRunError::AddressNotMapped;
        failure.where = resolved.Error();
        if (failure.where.section)
            failure.whereSection = *failure.where.section;
        failure.where.section = nullptr;
        return Failure(std::move(failure));
    }
    CMakeOptions make = request.make;
    std::optional<CodeArch> arch = request.arch ? request.arch : ArchOfImage(target.image);
    if (request.data)
        arch.reset();
    if (!arch && !request.data && target.image.IsMapped())
        return RunFailure(MakeRunError::NotX86);
    make.arch = arch;
    // Each distinct file is loaded once and searched once, however often it is named;
    // the matches are told for every build as named. The target is its own.
    std::deque<CLoadedBuild> others; // stays in place: the views point into each
    std::vector<std::string> loadedPaths{request.targetPath};
    std::vector<size_t> alsoIndex; // for each path named, its distinct build (0: the target)
    uint64_t total = target.bytes.size();
    for (const std::string& path : request.alsoPaths) {
        size_t index = 0;
        while (index < loadedPaths.size() && path != loadedPaths[index] &&
               !IsSameFile(path, loadedPaths[index]))
            ++index;
        if (index == loadedPaths.size()) {
            if (auto loaded = others.emplace_back().Load(path, request.reading); !loaded) {
                CMakeRunFailure failure;
                failure.error = MakeRunError::BuildNotLoaded;
                failure.load = loaded.Error();
                return Failure(std::move(failure));
            }
            total += others.back().bytes.size();
            if (total > MAKE_MAX_BUILD_BYTES) {
                CMakeRunFailure failure;
                failure.error = MakeRunError::BuildsTooLarge;
                failure.count = total;
                return Failure(std::move(failure));
            }
            loadedPaths.push_back(path);
            if (index > 0)
                make.also.push_back(&others.back().view);
        }
        alsoIndex.push_back(index);
    }
    // The target named again is no other build: its pattern is unique there already.
    std::vector<size_t> distinct(loadedPaths.size(), SIZE_MAX);
    for (size_t k = 1, next = 0; k < loadedPaths.size(); ++k)
        distinct[k] = next++;
    CMakeResult made = MakeSignature(target.view, resolved->offset, make);
    if (!made) {
        CMakeRunFailure failure;
        failure.error = MakeRunError::NoPattern;
        failure.make = made.Error();
        if (failure.make.others > 0)
            failure.make.others = request.alsoPaths.size();
        return Failure(std::move(failure));
    }
    std::vector<uint64_t> starts;
    for (size_t index : alsoIndex)
        starts.push_back(index == 0 ? made->start : made->otherStarts[distinct[index]]);
    made->otherStarts = std::move(starts);

    CMakeRun run;
    run.name = request.name.empty() ? "A_" + HexDigits(request.address.value) : request.name;
    run.warnings = Fragilities(*made, run.name);
    if (request.strict && !run.warnings.empty()) {
        CMakeRunFailure failure;
        failure.error = MakeRunError::Fragile;
        failure.warnings = std::move(run.warnings);
        return Failure(std::move(failure));
    }
    if (request.style == PatternStyle::Wib || request.style == PatternStyle::All) {
        CEntryRequest entries = request.entries;
        entries.name = run.name;
        CEntryText text = MakeEntries(*made, target.view, arch, entries);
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
        // The entries are searched back before they are printed: they must give the
        // value asked for, however the headers are laid out.
        const std::optional<uint64_t> expected = EntryValue(*made, target.view, arch, entries);
        const std::optional<uint64_t> given =
            SearchedBack(*text, run.name, entries.syntax,
                         request.targetReading.value_or(request.reading), target);
        if (!expected || given != expected) {
            CMakeRunFailure failure;
            failure.error = MakeRunError::NotGivenBack;
            failure.expected = expected.value_or(0);
            failure.given = given;
            return Failure(std::move(failure));
        }
        run.text += *text;
    }
    if (request.style != PatternStyle::Wib)
        run.text += OneLineForms(*made, request.style);
    run.signature = std::move(*made);
    return run;
}
