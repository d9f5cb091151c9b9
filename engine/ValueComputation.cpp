// Value computation: every OFFSET, REFERENCE and VALUE entry gets its value from
// its expression, after the entries that expression needs.
#include "engine/internal/SearchRun.h"
#include "expr/ExpressionEvaluator.h"
#include "expr/ExpressionFunctions.h"
#include "expr/ExpressionText.h"

#include <bit>

namespace {

// The target as the second syntax's functions read it: its bytes through the run's
// reader, its addresses through its headers, bounded as REFERENCE entries are.
class CRunExpressionTarget : public IExpressionTarget {
public:
    explicit CRunExpressionTarget(CSearchRun& run) : m_run(run) {}

    std::optional<uint64_t> ReadNumber(uint64_t offset, unsigned size) const override {
        const uint64_t total = m_run.target.Size();
        // Nor from memory of a process that could not be read.
        if (offset >= total || size > total - offset || !m_run.target.IsReadable(offset, size))
            return std::nullopt;
        unsigned char bytes[8];
        m_run.target.Read(offset, bytes, size);
        uint64_t number = 0;
        for (unsigned k = size; k-- > 0;)
            number = (number << 8) | bytes[k];
        return number;
    }
    std::optional<uint64_t> OffsetToRva(uint64_t offset) const override {
        return TargetImage(m_run).OffsetToRva(offset);
    }
    std::optional<uint64_t> OffsetToVa(uint64_t offset) const override {
        return TargetImage(m_run).OffsetToVa(offset);
    }
    std::optional<uint64_t> RvaToOffset(uint64_t rva) const override {
        if (const CAddressResult location = TargetImage(m_run).RvaToOffset(rva))
            return location->offset;
        return std::nullopt;
    }

private:
    CSearchRun& m_run;
};

SearchError FunctionError(ExprError error) {
    switch (error) {
    case ExprError::Malformed:
    case ExprError::Unbalanced:
    case ExprError::DivisionByZero:
        break;
    case ExprError::UnknownFunction:
        return SearchError::UnknownFunction;
    case ExprError::ArgumentCount:
        return SearchError::FunctionArguments;
    case ExprError::OutsideTarget:
        return SearchError::FunctionOutsideFile;
    case ExprError::NoAddress:
        return SearchError::FunctionNoAddress;
    }
    return SearchError::ValueNotComputable;
}

} // namespace

CResult<uint64_t, CSearchFailure> EvaluateEntryExpression(CSearchRun& run, int index,
                                                          const std::string& expression) {
    const CValueEntry& entry = run.entries[index];
    const CResult<uint64_t, CExprFailure> value =
        run.syntax < 2 ? EvaluateExpression(expression)
                       : EvaluateExtendedExpression(expression, CRunExpressionTarget(run));
    if (value)
        return *value;
    CSearchFailure failure{FunctionError(value.Error().error), entry.GetName()};
    failure.expression = value.Error().error;
    failure.subject = value.Error().function;
    return Failure(std::move(failure));
}

namespace {

// Evaluates the rebuilt expression of the entry and stores its value by its type.
CPhaseResult StoreValue(CSearchRun& run, int index, const std::string& expression) {
    CValueEntry& entry = run.entries[index];
    const CResult<uint64_t, CSearchFailure> value = EvaluateEntryExpression(run, index, expression);
    if (!value)
        return Failure(value.Error());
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
        if (!run.target.IsReadable(v, length))
            return SearchFailure(SearchError::UnreadableMemory, entry.GetName());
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
    const std::string expression = RebuildExpression(
        entry.GetText(),
        [&run, &needsUnresolved](const std::string& name) {
            const int j = run.names.Find(name);
            if (j < 0)
                return std::optional<uint64_t>();
            if (IsLeftUnresolved(run, j))
                needsUnresolved = true;
            return std::optional<uint64_t>(run.entries[j].GetValue());
        },
        run.syntax >= 2);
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

void CheckExpectations(CSearchRun& run) {
    if (run.syntax < 2)
        return;
    for (int i = 0; i < static_cast<int>(run.entries.size()); ++i) {
        const std::string& text = run.entries[i].GetExpect();
        if (text.empty())
            continue;
        CExpectationFinding finding;
        finding.entry = i;
        // Every name must be an entry's, and hold a value.
        std::string name;
        for (int64_t pos = 0;;) {
            name.clear();
            const int64_t next = ScanName(text, pos, name, true);
            if (next < 0)
                break;
            pos = next;
            if (IsCallAfterName(text, next))
                continue;
            const int j = run.names.Find(name);
            if (j < 0) {
                finding.error = SearchError::NameNotFound;
                finding.subject = name;
                break;
            }
            if (!run.entries[j].IsResolved() || IsLeftUnresolved(run, j)) {
                finding.subject = run.entries[j].GetName();
                break;
            }
        }
        if (finding.subject.empty()) {
            const std::string expression = RebuildExpression(
                text,
                [&run](const std::string& known) {
                    const int j = run.names.Find(known);
                    return j < 0 ? std::optional<uint64_t>()
                                 : std::optional<uint64_t>(run.entries[j].GetValue());
                },
                true);
            const CResult<uint64_t, CSearchFailure> value =
                EvaluateEntryExpression(run, i, expression);
            if (value) {
                finding.value = *value;
                finding.state = *value != 0 ? ExpectationState::Holds : ExpectationState::Fails;
            } else {
                finding.error = value.Error().code;
                finding.subject = value.Error().subject;
            }
        }
        run.expectations->push_back(std::move(finding));
    }
}
