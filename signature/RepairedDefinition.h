#pragma once

#include "signature/DefinitionRepair.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The definition text with the new VALUE of every repaired entry, every other byte as
// it was. A definition that would not read back is never written: an entry whose
// rewritten line would pass the reader's line limit is refused instead (not repaired,
// with the reason, and its old pattern). The results are those of the requests, in
// their order. The VALUE lines are rewritten by the definition library's rewriter,
// given by the caller; names with no VALUE line to rewrite are returned in missing.
using CValueRewriter = std::function<std::string(
    std::string_view text, const std::map<std::string, std::string>& values, std::string& missing)>;
std::string RewriteRepairedDefinition(std::string_view text,
                                      const std::vector<CRepairRequest>& requests,
                                      std::vector<CRepairResult>& results, std::string& missing,
                                      const CValueRewriter& rewrite);
