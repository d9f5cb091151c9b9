#pragma once

#include "definition/ValueEntry.h"
#include "engine/FileSearch.h"
#include "image/ExecutableImage.h"
#include "platform/ReplaceFileContents.h"
#include "platform/Result.h"
#include "signature/DefinitionRepair.h"
#include "signature/LoadedBuild.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One whole repair from three paths, as the repair command does it: the definition run
// on the old build (its PATTERN entries' values are their old places), both builds
// loaded, each entry's place found in the new build, the definition rewritten, and the
// rewritten definition run on the new build for the new values. The front end renders
// the outcome and the failure, and writes the repaired text where it is asked to.

// What the run is doing, for progress: the searches count bytes of their target, the
// repair counts entries.
enum class RepairPhase { SearchingOld, Repairing, SearchingNew };

// Lets a front end follow a repair and stop it. Progress may come from any thread.
class CRepairControl {
public:
    using ProgressFunction = std::function<void(RepairPhase phase, uint64_t done, uint64_t total)>;

    CRepairControl() = default;
    explicit CRepairControl(ProgressFunction onProgress) : m_onProgress(std::move(onProgress)) {}
    CRepairControl(const CRepairControl&) = delete;
    CRepairControl& operator=(const CRepairControl&) = delete;

    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    void Report(RepairPhase phase, uint64_t done, uint64_t total) const {
        if (m_onProgress)
            m_onProgress(phase, done, total);
    }

private:
    ProgressFunction m_onProgress;
    std::atomic<bool> m_cancelled{false};
};

struct RepairRunRequest {
    std::string definitionPath;
    std::string oldBuildPath;
    std::string newBuildPath;
    // The searches' work file, in a folder private to the caller; the repaired
    // definition is staged beside it (this path and ".wib") for the new build's run.
    std::string workFilePath;
    CImageReading reading; // both builds memory dumps, and their base
    // The new build read otherwise than the old (a running process's module, read into
    // a dump at its load address), and the ranges of it that could not be read.
    std::optional<CImageReading> newReading;
    std::vector<CByteRange> newUnreadable;
    double minConfidence = DEFAULT_MIN_CONFIDENCE;
    CRepairControl* control = nullptr; // borrowed, may be null
};

enum class RepairRunError {
    FileNotFound,      // path, definition: a path names nothing
    FileNotOpened,     // path, definition: a path names a file that cannot be read
    OldSearchFailed,   // search: the definition does not work on the old build
    BuildNotLoaded,    // load: a build cannot be read or its headers do not parse
    NotAnImage,        // path, buildSize: one build is a PE or ELF image and the other not
    DifferentMachines, // the builds are for different machines
    NoValueLine,       // detail: the names of repaired entries with no VALUE line
    StagingFailed,     // path, staging: the repaired definition cannot be staged
    Cancelled,         // the control was cancelled
};

struct CRepairRunFailure {
    RepairRunError error = RepairRunError::FileNotFound;
    std::string path;
    std::string detail;      // see above
    uint64_t buildSize = 0;  // NotAnImage: the bytes of the build that is no image
    bool definition = false; // FileNotFound, FileNotOpened: the path is the definition's
    CSearchStop search;      // OldSearchFailed: why
    CBuildLoadFailure load;
    CFileWriteFailure staging{FileWriteError::WriteFailed, {}, {}}; // StagingFailed: what failed
};

struct CRepairRun {
    std::vector<CValueEntry> oldEntries; // every entry, with its value on the old build
    int syntax = 1;                      // the definition's
    std::vector<CRepairResult> results;  // the PATTERN entries, first of each name
    std::string repairedText;            // the definition with the repaired VALUE lines
    SearchOutcome after = CSearchDone{}; // the repaired definition on the new build
    std::unique_ptr<CLoadedBuild> oldBuild, newBuild; // for the places of the report

    // Every entry kept or repaired.
    bool AllRepaired() const;
};

CResult<CRepairRun, CRepairRunFailure> RunRepair(const RepairRunRequest& request);
