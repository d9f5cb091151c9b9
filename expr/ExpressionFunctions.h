#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The second syntax's functions over offsets in the target: the numbers stored there,
// relative operands, and conversions through the file's headers. The evaluator reads
// nothing itself: whoever evaluates supplies the target (IExpressionTarget).
enum class ExprFunction : uint8_t {
    U8,
    U16,
    U32,
    U64,
    S8,
    S16,
    S32,
    Rel8,
    Rel32,
    Rva,
    Va,
    Off,
};

// The function of that name, compared without regard to ASCII case; empty for none.
std::optional<ExprFunction> FindExpressionFunction(std::string_view name);
// Its name as the language writes it ("u32").
std::string_view ExpressionFunctionName(ExprFunction function);
// Whether the byte can begin a function's name, as it can begin an entry's: no digit,
// operator, space or comma.
bool IsFunctionNameStart(char c);

// The target as the functions see it.
class IExpressionTarget {
public:
    virtual ~IExpressionTarget() = default;
    // The size bytes (1 to 8) at offset, little-endian; empty unless all lie inside
    // the target.
    virtual std::optional<uint64_t> ReadNumber(uint64_t offset, unsigned size) const = 0;
    // Conversions through the headers; empty when the file maps no such address (a
    // file that is neither PE nor ELF maps none).
    virtual std::optional<uint64_t> OffsetToRva(uint64_t offset) const = 0;
    virtual std::optional<uint64_t> OffsetToVa(uint64_t offset) const = 0;
    virtual std::optional<uint64_t> RvaToOffset(uint64_t rva) const = 0;
};

enum class ExprError : uint8_t {
    Malformed,       // what the first syntax refuses too, where no code below says more
    Unbalanced,      // a "(" that is never closed, or a ")" that closes nothing
    DivisionByZero,  // a "/" or "%" by zero
    UnknownFunction, // a name before "(" that is no function
    ArgumentCount,   // every function takes one argument
    OutsideTarget,   // a number read past the target's end
    NoAddress,       // an offset or RVA that the file's headers do not map
};

// Why an expression has no value, and the function concerned (empty unless the code
// concerns a function).
struct CExprFailure {
    ExprError error = ExprError::Malformed;
    std::string function;
};

// The first syntax's expressions, and calls of the functions above: "u32(Base+3)".
// Every call is evaluated when the evaluation reaches it, so "u8(0)" in a text
// otherwise malformed reads nothing.
CResult<uint64_t, CExprFailure> EvaluateExtendedExpression(std::string_view text,
                                                           const IExpressionTarget& target);
