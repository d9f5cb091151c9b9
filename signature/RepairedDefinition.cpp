#include "signature/RepairedDefinition.h"

#include "definition/ValueLineRewrite.h"
#include "platform/InputLimits.h"
#include "scan/Pattern.h"

#include <algorithm>
#include <map>

namespace {

// Both \r and \n end a line, so "\r\n" only adds an empty line between them: "ab\r\ncde" gives 2,
// 0 and 3, and the result is 3.
size_t LongestLine(std::string_view text) {
    size_t longest = 0;
    for (size_t pos = 0; pos <= text.size();) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        longest = std::max(longest, end - pos);
        pos = end + 1;
    }
    return longest;
}

} // namespace

std::string RewriteRepairedDefinition(std::string_view text,
                                      const std::vector<CRepairRequest>& requests,
                                      std::vector<CRepairResult>& results, std::string& missing,
                                      const CValueRewriter& rewrite) {
    // The old definition reads, so only a rewritten line can pass the limit: each new
    // VALUE is tried alone.
    std::map<std::string, std::string> values, masks;
    for (size_t k = 0; k < results.size(); ++k) {
        CRepairResult& result = results[k];
        if (result.status != RepairStatus::Repaired)
            continue;
        std::string alone;
        const std::string rewritten = rewrite(text, {{result.name, result.pattern}}, alone);
        if (alone.empty() && LongestLine(rewritten) > MAX_LINE_LENGTH) {
            result.status = RepairStatus::NotRepaired;
            result.refusal = RepairRefusal::LineTooLong;
            result.newOffset.reset();
            result.uniqueInBoth = false;
            if (k < requests.size())
                result.pattern = requests[k].patternText;
            continue;
        }
        values[result.name] = result.pattern;
        // A pasted pattern's MASK goes with it: the new VALUE is written in pairs, whose
        // wildcards are their own, so the MASK keeps every byte of the new length.
        if (k < requests.size() && !requests[k].mask.empty())
            if (const CResult<CPattern, CPatternFailure> written =
                    CompileExtendedPattern(result.pattern, {}))
                masks[result.name] = std::string(written->Length(), 'x');
        // A pattern made at the value stands for it: the entry computed from it takes the
        // match itself.
        if (result.valueAfresh && k < requests.size() && !requests[k].valueName.empty())
            values[requests[k].valueName] = requests[k].name;
    }
    std::string rewritten = rewrite(text, values, missing);
    if (masks.empty())
        return rewritten;
    std::string noMask;
    return ReplaceEntryKeys(rewritten, "MASK", masks, noMask);
}
