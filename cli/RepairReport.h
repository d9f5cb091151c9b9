#pragma once

#include "definition/ValueEntry.h"
#include "image/ExecutableImage.h"
#include "messages/Language.h"
#include "signature/DefinitionRepair.h"

#include <optional>
#include <string>
#include <vector>

// What a repair found, for the report: each entry of the definition with its value on
// the old build and, with the repaired definition, on the new one.
struct CRepairReportInput {
    const std::vector<CValueEntry>* oldEntries = nullptr;
    // Null when the new run never reached the engine; entries it could not give a
    // value are unresolved.
    const std::vector<CValueEntry>* newEntries = nullptr;
    const std::vector<CRepairResult>* results = nullptr; // the PATTERN entries
    const CExecutableImage* oldImage = nullptr;
    const CExecutableImage* newImage = nullptr;
    Language language = Language::English; // of the reasons an entry was not repaired
};

// Tab-separated lines: one per PATTERN entry, then the values of every entry.
std::string RepairReportText(const CRepairReportInput& input);
// One JSON object per line and entry.
std::string RepairReportJson(const CRepairReportInput& input);
