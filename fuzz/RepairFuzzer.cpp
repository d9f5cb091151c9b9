// A whole repair as the repair command runs it, from three files on disk. Input: the old
// build's size and the new build's (each 4 bytes, little-endian), the old build's bytes,
// the new build's, then the definition text. Repair never crashes, and every entry it
// keeps or repairs, its pattern searched in the new build as the engine searches it,
// finds the place it reported; so does the repaired definition's run on the new build.
#include "FuzzSupport.h"

#include "scan/Pattern.h"
#include "signature/RepairRefusalText.h"
#include "signature/RepairRun.h"

#include <algorithm>
#include <filesystem>

namespace {

uint32_t ReadSize(const uint8_t* data) {
    return data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
}

// So many sections at most: every entry may do a large, if bounded, work.
constexpr size_t MOST_SECTIONS = 12;

size_t Sections(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find('[', at)) != std::string_view::npos; ++at)
        ++count;
    return count;
}

const CValueEntry* Entry(const std::vector<CValueEntry>& entries, const std::string& name) {
    for (const CValueEntry& entry : entries) {
        if (entry.GetType() == EntryType::PATTERN && entry.GetName() == name)
            return &entry;
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    const std::string_view input = AsText(data + 8, size - 8);
    const size_t oldSize = std::min<size_t>(ReadSize(data), input.size());
    const size_t newSize = std::min<size_t>(ReadSize(data + 4), input.size() - oldSize);
    const std::string_view oldBytes = input.substr(0, oldSize);
    const std::string_view newBytes = input.substr(oldSize, newSize);
    const std::string_view definition = input.substr(oldSize + newSize);
    if (Sections(definition) > MOST_SECTIONS)
        return 0;

    const std::string& folder = FuzzScratchFolder();
    const std::string workFolder = folder + "/work";
    static const bool made = std::filesystem::create_directory(workFolder);
    FUZZ_CHECK(made);
    RepairRunRequest request;
    request.definitionPath = folder + "/d.wib";
    request.oldBuildPath = folder + "/old.bin";
    request.newBuildPath = folder + "/new.bin";
    request.workFilePath = workFolder + "/wib.tmp";
    WriteWholeFile(request.definitionPath, definition);
    WriteWholeFile(request.oldBuildPath, oldBytes);
    WriteWholeFile(request.newBuildPath, newBytes);

    CResult<CRepairRun, CRepairRunFailure> run = RunRepair(request);
    if (!run) {
        const CRepairRunFailure& failure = run.Error();
        FUZZ_CHECK(failure.error != RepairRunError::FileNotFound &&
                   failure.error != RepairRunError::FileNotOpened &&
                   failure.error != RepairRunError::Cancelled);
        if (failure.error == RepairRunError::OldSearchFailed)
            FUZZ_CHECK(failure.search.status != SearchStatus::Ok);
        return 0;
    }
    const auto* newData = reinterpret_cast<const unsigned char*>(newBytes.data());
    for (const CRepairResult& result : run->results) {
        if (result.status == RepairStatus::NotRepaired) {
            FUZZ_CHECK(!result.newOffset);
            FUZZ_CHECK(result.refusal != RepairRefusal::None);
            FUZZ_CHECK(!RepairRefusalMessage(result, Language::English).empty());
            FUZZ_CHECK(!RepairRefusalMessage(result, Language::Japanese).empty());
            continue;
        }
        FUZZ_CHECK(result.newOffset && *result.newOffset < newBytes.size());
        FUZZ_CHECK(result.confidence >= 0 && result.confidence <= 1);
        const CValueEntry* old = Entry(run->oldEntries, result.name);
        FUZZ_CHECK(old);
        // The second syntax's patterns (nibbles, MASK, SECTION) are searched by the run on
        // the new build below.
        if (run->syntax < 2) {
            const CResult<CPattern, CPatternFailure> pattern = CompilePattern(result.pattern);
            FUZZ_CHECK(pattern);
            uint64_t found = 0;
            FUZZ_CHECK(FindPattern(newData, newBytes.size(), *pattern, old->GetStart(),
                                   old->IsForward(), found));
            FUZZ_CHECK(found == *result.newOffset);
        }
        // The repaired definition on the new build gives the same place.
        if (const CValueEntry* now = Entry(DetailsOf(run->after).entries, result.name);
            now && now->IsResolved())
            FUZZ_CHECK(now->GetValue() == *result.newOffset);
    }
    return 0;
}
