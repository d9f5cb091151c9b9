// The second syntax's functions in expressions, over a target that the test supplies:
// each function's value, the failures that name the function, and the first syntax's
// operators unchanged beside them.
#include "expr/ExpressionFunctions.h"
#include "expr/ExpressionEvaluator.h"
#include "expr/ExpressionText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Sixteen bytes at offset 0; offsets 0x1000 on are RVAs 0x1000 apart (a section at
// file offset 8 of RVA 0x1008), image base 0x400000; nothing else maps.
class CFakeTarget : public IExpressionTarget {
public:
    std::vector<unsigned char> bytes = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xFF, 0xFF, 0xFF,
                                        0x02, 0xFE, 0x10, 0x00, 0x00, 0x00, 0x80, 0x90};
    bool mapped = true;

    std::optional<uint64_t> ReadNumber(uint64_t offset, unsigned size) const override {
        if (offset >= bytes.size() || size > bytes.size() - offset)
            return std::nullopt;
        uint64_t value = 0;
        for (unsigned k = size; k-- > 0;)
            value = value << 8 | bytes[offset + k];
        return value;
    }
    std::optional<uint64_t> OffsetToRva(uint64_t offset) const override {
        if (!mapped || offset >= bytes.size())
            return std::nullopt;
        return offset + 0x1000;
    }
    std::optional<uint64_t> OffsetToVa(uint64_t offset) const override {
        const std::optional<uint64_t> rva = OffsetToRva(offset);
        return rva ? std::optional<uint64_t>(*rva + 0x400000) : std::nullopt;
    }
    std::optional<uint64_t> RvaToOffset(uint64_t rva) const override {
        if (!mapped || rva < 0x1000 || rva - 0x1000 >= bytes.size())
            return std::nullopt;
        return rva - 0x1000;
    }
};

struct FunctionCase {
    const char* text;
    std::optional<uint64_t> value; // empty: fails
    ExprError error = ExprError::Malformed;
    const char* function = "";
};

TEST(ExpressionFunctionsTest, FunctionsReadAndConvertThroughTheTarget) {
    const FunctionCase CASES[] = {
        {"u8(0)", 0x78},
        {"u16(0)", 0x5678},
        {"u32(0)", 0x12345678},
        {"u64(0)", 0xFFFFFFF012345678},
        {"U32(0)", 0x12345678},
        {"s8(4)", 0xFFFFFFFFFFFFFFF0},
        {"s16(4)", 0xFFFFFFFFFFFFFFF0},
        {"s32(4)", 0xFFFFFFFFFFFFFFF0},
        {"s8(0)", 0x78},
        {"s32(0)", 0x12345678},
        {"u8(15)", 0x90},
        {"u32(1+1)*2", uint64_t{0xFFF01234} * 2},
        {"u8(u8(8))", 0x34},
        {"~u8(0)", ~uint64_t{0x78}},
        {"!u8(11)", 1},
        {"1+u8(0)<<4", (1 + 0x78) << 4},
        {"(u8(0))", 0x78},
        // rel8 at 9: 9 + 1 + (-2) = 8; rel32 at 10: 10 + 4 + 0x10, past what maps.
        {"rel8(9)", 8},
        {"rel32(10)", {}, ExprError::NoAddress, "rel32"},
        {"rva(2)", 0x1002},
        {"va(2)", 0x401002},
        {"off(0x100F)", 15},
        {"off(rva(7))", 7},
        // Failures that name the function.
        {"u32(13)", {}, ExprError::OutsideTarget, "u32"},
        {"u8(16)", {}, ExprError::OutsideTarget, "u8"},
        {"u64(0-1)", {}, ExprError::OutsideTarget, "u64"},
        {"rel32(14)", {}, ExprError::OutsideTarget, "rel32"},
        {"off(5)", {}, ExprError::NoAddress, "off"},
        {"rva(16)", {}, ExprError::NoAddress, "rva"},
        {"u24(0)", {}, ExprError::UnknownFunction, "u24"},
        {"Base(0)", {}, ExprError::UnknownFunction, "Base"},
        {"u8()", {}, ExprError::ArgumentCount, "u8"},
        {"u8(1,2)", {}, ExprError::ArgumentCount, "u8"},
        {"rel32((0),1)", {}, ExprError::ArgumentCount, "rel32"},
        // Malformed as in the first syntax.
        {"u8", {}},
        {"u8+1", {}},
        {"1,2", {}},
        {"u8(0", {}, ExprError::Unbalanced},
        {"~~u8(0)", {}},
        {"", {}},
    };
    const CFakeTarget target;
    for (const FunctionCase& c : CASES) {
        const CResult<uint64_t, CExprFailure> result = EvaluateExtendedExpression(c.text, target);
        ASSERT_EQ(result.HasValue(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_EQ(*result, *c.value) << c.text;
            continue;
        }
        EXPECT_EQ(result.Error().error, c.error) << c.text;
        EXPECT_EQ(result.Error().function, c.function) << c.text;
    }
}

// A file that maps nothing: reads still work, conversions fail, and a relative operand
// is followed by its file offset alone.
TEST(ExpressionFunctionsTest, RawFilesReadButDoNotConvert) {
    CFakeTarget target;
    target.mapped = false;
    EXPECT_EQ(*EvaluateExtendedExpression("rel8(9)", target), 8u);
    EXPECT_EQ(*EvaluateExtendedExpression("rel32(10)", target), 0x1Eu);
    EXPECT_EQ(*EvaluateExtendedExpression("u16(8)", target), 0xFE02u);
    EXPECT_EQ(EvaluateExtendedExpression("va(0)", target).Error().error, ExprError::NoAddress);
}

// Every expression of the first syntax means the same with functions allowed.
TEST(ExpressionFunctionsTest, FirstSyntaxExpressionsKeepTheirValues) {
    const char* TEXTS[] = {"2+3*4",
                           "(2+3)*4",
                           "8-2-1",
                           "1<<2+1",
                           "0-1>>60",
                           "~~1",
                           "!~1",
                           "~(~1)",
                           "(1)(2)",
                           "1(2)",
                           "0x",
                           "0X1f",
                           "1/0",
                           "1 + 2",
                           "a",
                           "1<2",
                           "1)",
                           "(1+2",
                           "",
                           "18446744073709551616",
                           "0x11111111111111111"};
    const CFakeTarget target;
    for (const char* text : TEXTS) {
        const CResult<uint64_t, CExprFailure> first = EvaluateExpression(text);
        const CResult<uint64_t, CExprFailure> second = EvaluateExtendedExpression(text, target);
        ASSERT_EQ(first.HasValue(), second.HasValue()) << text;
        if (first) {
            EXPECT_EQ(*first, *second) << text;
        }
    }
}

// Names before "(" are calls in the second syntax: kept for the evaluator, and no
// name of an entry for the reference graph.
TEST(ExpressionFunctionsTest, CallsAreKeptByTheRebuildAndSkippedByTheGraph) {
    auto valueOf = [](const std::string& name) -> std::optional<uint64_t> {
        if (name == "Base")
            return 0x10;
        return std::nullopt;
    };
    EXPECT_EQ(RebuildExpression("u32(Base + 3)", valueOf, true), "u32(0x0000000000000010+3)");
    EXPECT_EQ(RebuildExpression("u32 (Base)", valueOf, true), "u32(0x0000000000000010)");
    EXPECT_EQ(RebuildExpression("u8(Base, 1)", valueOf, true), "u8(0x0000000000000010,1)");
    // The first syntax drops the unknown name.
    EXPECT_EQ(RebuildExpression("u32(Base)", valueOf), "(0x0000000000000010)");

    const std::string text = "u32 (Base),x";
    std::vector<std::pair<std::string, bool>> names;
    for (int64_t pos = 0;;) {
        std::string name;
        const int64_t next = ScanName(text, pos, name, true);
        if (next < 0)
            break;
        names.emplace_back(name, IsCallAfterName(text, next));
        pos = next;
    }
    const std::vector<std::pair<std::string, bool>> expected = {
        {"u32", true}, {"Base", false}, {"x", false}};
    EXPECT_EQ(names, expected);
}

} // namespace
