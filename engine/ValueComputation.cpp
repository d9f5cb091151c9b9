// Value computation: every OFFSET, REFERENCE and VALUE entry gets its value from
// its expression, after the entries that expression needs.
#include "engine/internal/SearchRun.h"
#include "expr/ExpressionEvaluator.h"
#include "expr/ExpressionText.h"

#include <bit>

namespace {

// Evaluates the rebuilt expression of the entry and stores its value by its type.
CPhaseResult StoreValue(CSearchRun& run, int index, const std::string& expression) {
    CValueEntry& entry = run.entries[index];
    const CResult<uint64_t, CExprFailure> value = EvaluateExpression(expression);
    if (!value) {
        CSearchFailure failure{SearchError::ValueNotComputable, entry.GetName()};
        failure.expression = value.Error().error;
        return Failure(std::move(failure));
    }
    const uint64_t v = *value;
    const uint64_t size = run.target.Size();

    switch (entry.GetType()) {
    case EntryType::OFFSET:
        if (v >= size)
            return SearchFailure(SearchError::OutOfFile, entry.GetName());
        entry.SetValue(v);
        return {};
    case EntryType::REFERENCE: {
        // All LENGTH bytes must lie inside the image.
        const uint64_t length = entry.GetLength();
        if (v >= size || length > size - v)
            return SearchFailure(SearchError::OutOfFile, entry.GetName());
        unsigned char bytes[8];
        run.target.Read(v, bytes, length);
        uint64_t number = 0;
        for (uint64_t k = length; k-- > 0;)
            number = (number << 8) | bytes[k];
        entry.SetValue(number);
        return {};
    }
    case EntryType::VALUE:
        entry.SetValue(v);
        return {};
    case EntryType::PATTERN:
    case EntryType::NONE:
        break;
    }
    // An entry whose type was never set: the run fails without a message.
    return SearchFailure(SearchError::NoError);
}

CPhaseResult ComputeEntry(CSearchRun& run, int index) {
    CValueEntry& entry = run.entries[index];
    if (entry.IsResolved())
        return {};
    if (IsLeftUnresolved(run, index))
        return Failure(CSearchFailure{});

    // A run that keeps going computes every need even after one failed, so that the
    // entries are computed in the order of a run in which nothing fails.
    bool needsUnresolved = false;
    const uint64_t* needs = run.matrix.dependsOn.Row(index);
    const size_t words = run.matrix.dependsOn.WordsPerRow();
    for (size_t w = 0; w < words; ++w) {
        for (uint64_t bits = needs[w]; bits != 0; bits &= bits - 1) {
            int j = static_cast<int>(w * 64 + std::countr_zero(bits));
            if (run.entries[j].IsResolved())
                continue;
            if (CPhaseResult needed = ComputeEntry(run, j); !needed) {
                if (!run.keepGoing)
                    return needed;
                needsUnresolved = true;
            }
        }
    }

    // The expression also reads entries that the graph does not record (the patterns,
    // and names that the graph reads otherwise); one left unresolved has no value to give.
    const std::string expression =
        RebuildExpression(entry.GetText(), [&run, &needsUnresolved](const std::string& name) {
            const int j = run.names.Find(name);
            if (j < 0)
                return std::optional<uint64_t>();
            if (IsLeftUnresolved(run, j))
                needsUnresolved = true;
            return std::optional<uint64_t>(run.entries[j].GetValue());
        });
    if (needsUnresolved)
        return LeaveUnresolved(run, index);
    CPhaseResult stored = StoreValue(run, index, expression);
    if (!stored && run.keepGoing)
        return LeaveUnresolved(run, index, stored.Error());
    return stored;
}

} // namespace

CPhaseResult ComputeValues(CSearchRun& run) {
    const int count = static_cast<int>(run.entries.size());
    for (int i = 0; i < count; ++i) {
        if (CPhaseResult computed = ComputeEntry(run, i); !computed && !run.keepGoing)
            return computed;
    }
    if (run.keepGoing && run.firstFailure)
        return Failure(*run.firstFailure);
    return {};
}
