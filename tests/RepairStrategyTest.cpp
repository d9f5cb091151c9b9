// The ways repair finds a place, the narrowing that make and repair count matches with,
// and the work budget they share, on byte buffers made here: each way on its own, and
// uniform bytes, which match everywhere, at a bounded cost.
#include "definition/ValueLineRewrite.h"
#include "image/ExecutableImage.h"
#include "platform/InputLimits.h"
#include "signature/ConfidenceCalibration.h"
#include "signature/DefinitionRepair.h"
#include "signature/LinkageNames.h"
#include "signature/MatchNarrowing.h"
#include "signature/PairIndex.h"
#include "signature/RepairRefusalText.h"
#include "signature/RepairedDefinition.h"
#include "signature/SignatureMaker.h"
#include "signature/internal/ProgramLikeness.h"
#include "signature/internal/RepairEvidence.h"
#include "signature/internal/RepairOutcome.h"
#include "signature/internal/RepairStrategies.h"
#include "tests/support/ImageBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Bytes that repeat nowhere: a fixed pseudo-random stream per seed.
Bytes Noise(size_t size, uint32_t seed) {
    Bytes bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (unsigned char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

void Put(Bytes& into, size_t at, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), into.begin() + static_cast<std::ptrdiff_t>(at));
}

// A buffer as make and repair see a file that maps nothing: every byte may be code.
struct CBuffer {
    Bytes bytes;
    CExecutableImage image;
    std::unique_ptr<CPairIndex> index;
    CSignatureFile view;

    explicit CBuffer(Bytes content) : bytes(std::move(content)) {
        index = std::make_unique<CPairIndex>(bytes.data(), bytes.size());
        view = {bytes.data(), bytes.size(), &image, index.get()};
    }
};

CPattern Exact(const Bytes& bytes) {
    CPattern pattern;
    pattern.bytes = bytes;
    pattern.mask.assign(bytes.size(), 1);
    return pattern;
}

// x86-64 code of a small function: push rbp; mov rbp, rsp; sub rsp, 0x20;
// mov [rbp-4], edi; mov eax, [rbp-4]; imul eax, eax; add eax, 7; mov ecx, 0x1234;
// xor edx, edx; div ecx; mov eax, edx; leave; ret.
const Bytes FUNCTION = {0x55, 0x48, 0x89, 0xE5, 0x48, 0x83, 0xEC, 0x20, 0x89, 0x7D, 0xFC,
                        0x8B, 0x45, 0xFC, 0x0F, 0xAF, 0xC0, 0x83, 0xC0, 0x07, 0xB9, 0x34,
                        0x12, 0x00, 0x00, 0x31, 0xD2, 0xF7, 0xF1, 0x89, 0xD0, 0xC9, 0xC3};
constexpr size_t ADD_EAX = 17; // the add eax, 7 inside FUNCTION

struct CRepairRun {
    CBuffer oldBuild, newBuild;
    CRepairOptions options;
    CRepairContext context;
    CRepairScorer scorer;

    CRepairRun(Bytes oldBytes, Bytes newBytes, std::optional<CodeArch> arch, uint64_t place)
        : oldBuild(std::move(oldBytes)),
          newBuild(std::move(newBytes)), options{CalibratedConfidence(0.7), arch},
          context(oldBuild.view, newBuild.view, options), scorer(context) {
        context.SetOldPlace(place);
    }
    std::optional<uint64_t> Best() const {
        double confidence = 0;
        RepairMethod method = RepairMethod::None;
        return scorer.Best(confidence, method);
    }
    double Confidence() const {
        double confidence = 0;
        RepairMethod method = RepairMethod::None;
        scorer.Best(confidence, method);
        return confidence;
    }
    uint64_t WorkDone() const {
        return CWorkBudget::ForFiles(oldBuild.bytes.size() + newBuild.bytes.size()).Left() -
               context.budget.Left();
    }
};

TEST(RepairStrategyTest, TheOldPatternIsKeptOnlyWhereItIsStillUnique) {
    const Bytes marker = Noise(16, 99);
    Bytes oldBytes = Noise(4096, 1), moved = Noise(4096, 2);
    Put(oldBytes, 1000, marker);
    Put(moved, 2000, marker);
    Bytes twice = moved;
    Put(twice, 3000, marker);
    const CRepairRequest request{"E", "", 0, true, 1000};
    {
        CRepairRun run(oldBytes, moved, std::nullopt, 1000);
        EXPECT_EQ(TryUnchanged(run.context, run.scorer, request, Exact(marker)), 2000u);
        EXPECT_EQ(run.Best(), 2000u);
    }
    {
        CRepairRun run(oldBytes, twice, std::nullopt, 1000);
        EXPECT_FALSE(TryUnchanged(run.context, run.scorer, request, Exact(marker)));
        EXPECT_EQ(run.scorer.Count(), 0u);
    }
}

TEST(RepairStrategyTest, APartOfTheOldPatternFindsThePlaceWhenItsEndChanged) {
    const Bytes marker = Noise(24, 99);
    Bytes oldBytes = Noise(4096, 1), newBytes = Noise(4096, 2);
    Put(oldBytes, 1000, marker);
    Bytes changed = marker;
    for (size_t k = 18; k < 24; ++k)
        changed[k] ^= 0x5A;
    Put(newBytes, 2100, changed);
    CRepairRun run(oldBytes, newBytes, std::nullopt, 1000);
    TryShortened(run.context, run.scorer, Exact(marker));
    EXPECT_EQ(run.Best(), 2100u);
}

// The old pattern holds a call's target as it was: it is unique only with those bytes. In
// the new build the function moved and its call's target with it; a lookalike whose call
// happens to begin with the same low bytes must not be taken for it by a part of the
// pattern that ends inside the target.
TEST(RepairStrategyTest, APartOfThePatternNeverEndsInsideAFieldThatMoves) {
    // push rbp; mov rbp, rsi; push rbx; mov rbx, rdi; sub rsp, 8; call ...
    const Bytes wrapper = {0x55, 0x48, 0x89, 0xF5, 0x53, 0x48, 0x89, 0xFB, 0x48, 0x83, 0xEC, 0x08};
    auto withCall = [&](uint32_t rel) {
        Bytes code = wrapper;
        code.insert(code.end(),
                    {0xE8, static_cast<unsigned char>(rel), static_cast<unsigned char>(rel >> 8),
                     static_cast<unsigned char>(rel >> 16), static_cast<unsigned char>(rel >> 24)});
        return code;
    };
    Bytes oldBytes = Noise(4096, 1), newBytes = Noise(4096, 2);
    Put(oldBytes, 1000, withCall(0xFFDFBE6F));
    Put(oldBytes, 1500, withCall(0xFFDF0011)); // a lookalike calling elsewhere
    Put(newBytes, 2000, withCall(0xFFE7A0C3)); // the function, its call moved
    Put(newBytes, 3000, withCall(0xFFE7BE6F)); // a lookalike: the same two low bytes
    CRepairRun run(oldBytes, newBytes, CodeArch::X64, 1000);
    TryShortened(run.context, run.scorer, Exact(withCall(0xFFDFBE6F)));
    EXPECT_EQ(run.scorer.Count(), 0u);
}

TEST(RepairStrategyTest, ChangedImmediateIsFoundWithLooseWildcards) {
    Bytes oldBytes = Noise(4096, 1), newBytes = Noise(4096, 2);
    Put(oldBytes, 1500, FUNCTION);
    Bytes changed = FUNCTION;
    changed[ADD_EAX + 2] = 0x09; // add eax, 9
    Put(newBytes, 700, changed);
    CRepairRun run(oldBytes, newBytes, CodeArch::X64, 1500 + ADD_EAX);
    TryShifted(run.context, run.scorer);
    EXPECT_EQ(run.Best(), 700 + ADD_EAX);
}

TEST(RepairStrategyTest, TheCallToAChangedFunctionGivesItsNewPlace) {
    // A caller, unchanged, calls the function; the function itself is rewritten. The
    // caller follows the padding after another function's ret.
    const Bytes caller = {0xC3, 0xCC, 0xCC, 0xCC, 0xCC, 0x48, 0x89, 0xDF, 0x48, 0x8D, 0x74, 0x24,
                          0x10, 0xBA, 0x40, 0x00, 0x00, 0x00, 0x41, 0xB8, 0x77, 0x66, 0x00, 0x00};
    auto build = [&](uint32_t seed, size_t function, const Bytes& body, size_t call) {
        Bytes bytes = Noise(8192, seed);
        Put(bytes, function, body);
        Put(bytes, call, caller);
        const uint64_t at = call + caller.size();
        const int32_t rel = static_cast<int32_t>(function) - static_cast<int32_t>(at + 5);
        Put(bytes, at,
            {0xE8, static_cast<unsigned char>(rel), static_cast<unsigned char>(rel >> 8),
             static_cast<unsigned char>(rel >> 16), static_cast<unsigned char>(rel >> 24)});
        return bytes;
    };
    CRepairRun run(build(1, 1200, FUNCTION, 5000), build(2, 3300, Noise(40, 7), 6100),
                   CodeArch::X64, 1200);
    std::vector<CSeed> seeds;
    TryCalls(run.context, run.scorer, seeds);
    EXPECT_EQ(run.Best(), 3300u);
}

// A function rewritten (here two instructions of another kind) scores below a lookalike
// elsewhere, the old code byte for byte. The calls to it, their own code unchanged, name
// it when two of them, found for certain, agree; calls that disagree, or one call that
// reaches a place less alike than another, change nothing.
TEST(RepairStrategyTest, CallsThatAgreeNameTheirFunction) {
    Bytes rewritten = FUNCTION;
    Put(rewritten, ADD_EAX, {0x48, 0x31, 0xC0});     // xor rax, rax in place of add eax, 7
    Put(rewritten, ADD_EAX + 8, {0x48, 0x99, 0x90}); // cqo; nop in place of xor edx, edx; div
    // Each caller's own code around its call, the same in both builds.
    auto call = [](Bytes& bytes, size_t at, uint32_t seed, size_t target) {
        Put(bytes, at, Noise(32, seed));
        const int32_t rel = static_cast<int32_t>(target) - static_cast<int32_t>(at + 32 + 5);
        Put(bytes, at + 32,
            {0xE8, static_cast<unsigned char>(rel), static_cast<unsigned char>(rel >> 8),
             static_cast<unsigned char>(rel >> 16), static_cast<unsigned char>(rel >> 24)});
        Put(bytes, at + 37, Noise(48, seed + 100));
    };
    Bytes oldBytes = Noise(16384, 1);
    Put(oldBytes, 1200, FUNCTION);
    call(oldBytes, 5000, 11, 1200);
    call(oldBytes, 9000, 12, 1200);
    const struct {
        const char* name;
        std::vector<size_t> targets; // of the calls in the new build
        bool named;
    } CASES[] = {
        {"two calls agree", {3300, 3300}, true},
        {"the calls disagree", {3300, 7008}, false},
        {"one call", {3300}, false},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        Bytes newBytes = Noise(16384, 2);
        Put(newBytes, 3300, rewritten);
        Put(newBytes, 7004, {0x89, 0xD0, 0xC9, 0xC3}); // another function's end
        Put(newBytes, 7008, FUNCTION);                 // a lookalike, aligned after it
        for (size_t k = 0; k < c.targets.size(); ++k)
            call(newBytes, 11000 + 2000 * k, 11 + static_cast<uint32_t>(k), c.targets[k]);
        CRepairRun run(oldBytes, newBytes, CodeArch::X64, 1200);
        run.scorer.Add(3300, RepairMethod::Alignment, false);
        run.scorer.Add(7008, RepairMethod::Alignment, false);
        ASSERT_EQ(run.Best(), 7008u);
        const double before = run.Confidence();
        TryCallSources(run.context, run.scorer);
        EXPECT_EQ(run.context.oldOffset, 1200u);
        if (c.named) {
            EXPECT_EQ(run.Best(), 3300u);
            EXPECT_GE(run.Confidence(), 0.76);
        } else {
            EXPECT_EQ(run.Best(), 7008u);
            EXPECT_DOUBLE_EQ(run.Confidence(), before);
        }
    }
}

TEST(RepairStrategyTest, ARivalWithinTheMarginMakesTheBestPlaceUncertain) {
    const Bytes marker = Noise(64, 99);
    Bytes oldBytes = Noise(4096, 1), newBytes = Noise(4096, 2);
    Put(oldBytes, 1000, marker);
    Put(newBytes, 500, marker);
    Put(newBytes, 2500, marker);
    CRepairRun alone(oldBytes, newBytes, std::nullopt, 1032);
    alone.scorer.Add(532, RepairMethod::Shortened, true);
    CRepairRun rivals(oldBytes, newBytes, std::nullopt, 1032);
    rivals.scorer.Add(532, RepairMethod::Shortened, true);
    rivals.scorer.Add(2532, RepairMethod::Shortened, true);
    EXPECT_GE(alone.Confidence(), 0.7);
    EXPECT_LT(rivals.Confidence(), 0.7);
    EXPECT_DOUBLE_EQ(rivals.Confidence(), alone.Confidence() / 2);
}

// The old place starts a function (after a ret and int3 padding): a place found inside a function
// stands for the start of that function, and one deep inside none is dropped.
TEST(RepairStrategyTest, AFunctionStartStaysAFunctionStart) {
    Bytes padding(16, 0xCC);
    padding[0] = 0xC3;
    const Bytes movabs = {0x48, 0xB8, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x00};
    Bytes oldBytes = Noise(4096, 1), newBytes = Noise(4096, 2);
    Put(oldBytes, 1000, padding);
    Put(oldBytes, 1016, FUNCTION);
    Put(newBytes, 2000, padding);
    Put(newBytes, 2016, movabs);
    Put(newBytes, 2026, FUNCTION);
    CRepairRun run(oldBytes, newBytes, CodeArch::X64, 1016);
    ASSERT_TRUE(run.context.oldIsFunctionStart);
    run.scorer.Add(2026, RepairMethod::Unchanged, true); // the old first instruction
    EXPECT_EQ(run.Best(), 2016u);
    run.scorer.Add(2026 + ADD_EAX + 3 + 5 + 2 + 2, RepairMethod::Alignment, false); // mov eax, edx
    EXPECT_EQ(run.scorer.Count(), 1u);
}

// A function after a call that does not return (a failed stack check), padded up to an
// alignment, is a function's start: a place found at its old first instruction, now its
// second, stands for the new start. An aligned loop after a call is no function's start.
TEST(RepairStrategyTest, AFunctionAfterACallThatDoesNotReturnStartsThere) {
    // mov rdi, rbx; mov rsi, rbp; call ...; nop dword [rax + rax + 0]
    const Bytes call = {0x48, 0x89, 0xDF, 0x48, 0x89, 0xEE, 0xE8, 0x10,
                        0x20, 0x00, 0x00, 0x0F, 0x1F, 0x44, 0x00, 0x00};
    const Bytes pushR15 = {0x41, 0x57};
    Bytes oldBytes = Noise(4096, 1), newBytes = Noise(4096, 2);
    Put(oldBytes, 1024 - call.size(), call);
    Put(oldBytes, 1024, FUNCTION);
    Put(newBytes, 2048 - call.size(), call);
    Put(newBytes, 2048, pushR15);
    Put(newBytes, 2048 + pushR15.size(), FUNCTION);
    CRepairRun run(oldBytes, newBytes, CodeArch::X64, 1024);
    ASSERT_TRUE(run.context.oldIsFunctionStart);
    run.scorer.Add(2048 + pushR15.size(), RepairMethod::Shifted, true);
    EXPECT_EQ(run.Best(), 2048u);

    // loop: add eax, 1; cmp eax, 10; jne loop; ret
    const Bytes loop = {0x83, 0xC0, 0x01, 0x83, 0xF8, 0x0A, 0x75, 0xF8, 0xC3};
    Put(oldBytes, 1024, loop);
    CRepairRun inLoop(oldBytes, newBytes, CodeArch::X64, 1024);
    EXPECT_FALSE(inLoop.context.oldIsFunctionStart);
}

// Small functions made from one template differ only in what they point at: likeness
// alone cannot tell the old one from its neighbours in the old build, so it cannot tell
// their new places apart either. A datum of the function's own, found again, can.
TEST(RepairStrategyTest, AFunctionAmongLookalikesIsNotNamedByLikenessAlone) {
    // mov edi, imm32; jmp rel32; int3 ... (16 bytes each)
    auto family = [](Bytes& bytes, size_t at, size_t count, uint32_t seed) {
        for (size_t k = 0; k < count; ++k) {
            Bytes member(16, 0xCC);
            const Bytes noise = Noise(8, seed + static_cast<uint32_t>(k));
            Put(member, 0, {0xBF, noise[0], noise[1], 0, 0, 0xE9, noise[2], noise[3], 0, 0});
            Put(bytes, at + 16 * k, member);
        }
    };
    Bytes oldBytes = Noise(8192, 1), newBytes = Noise(8192, 2);
    Put(oldBytes, 1999, Bytes(1, 0xC3)); // ret, then the family
    family(oldBytes, 2000, 24, 10);
    Put(newBytes, 2999, Bytes(1, 0xC3));
    family(newBytes, 3000, 24, 50);
    const uint64_t oldPlace = 2000 + 16 * 8, lookalike = 3000 + 16 * 11;
    CRepairRun byLikeness(oldBytes, newBytes, CodeArch::X64, oldPlace);
    ASSERT_TRUE(byLikeness.context.oldIsFunctionStart);
    byLikeness.scorer.Add(lookalike, RepairMethod::DataAnchor, false);
    EXPECT_LE(byLikeness.Confidence(), 0.5);
    EXPECT_TRUE(byLikeness.scorer.DoubtedByLookalikes());

    CRepairRun byAnchor(oldBytes, newBytes, CodeArch::X64, oldPlace);
    byAnchor.scorer.AddPlacedByAnchor(3000 + 16 * 8, RepairMethod::DataAnchor, false, false);
    EXPECT_GE(byAnchor.Confidence(), 0.9);
    EXPECT_FALSE(byAnchor.scorer.DoubtedByLookalikes());
}

// A function unchanged from its entry to its end is the same function, though the code
// before and after it changed (here another function's end and padding of another kind):
// it is as certain as its code is alike. Code that only begins alike, or that is not a
// function's entry, gains nothing from it.
TEST(RepairStrategyTest, AWholeFunctionAlikeIsCertainWhateverSurroundsIt) {
    Bytes oldPadding(16, 0xCC), newPadding(16, 0x90);
    oldPadding[0] = 0xC3;                               // ret; int3 ...
    newPadding[0] = 0xEB, newPadding[1] = 0;            // jmp; nop ...
    Bytes longer(FUNCTION.begin(), FUNCTION.end() - 2); // without leave; ret
    for (int k = 0; k < 12; ++k)
        longer.insert(longer.end(), {0x48, 0x83, 0xC0, static_cast<unsigned char>(k)}); // add
    longer.insert(longer.end(), {0xC9, 0xC3});
    const struct {
        const char* name;
        bool padded;
        Bytes function;
        bool certain;
    } CASES[] = {
        {"unchanged", true, FUNCTION, true},
        {"longer", true, longer, false},
        {"no entry point", false, FUNCTION, false},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        Bytes oldBytes = Noise(4096, 1), newBytes = Noise(4096, 2);
        if (c.padded) {
            Put(oldBytes, 1000, oldPadding);
            Put(newBytes, 2000, newPadding);
        }
        Put(oldBytes, 1016, FUNCTION);
        Put(oldBytes, 1016 + FUNCTION.size(), Bytes(16, 0xCC));
        Put(newBytes, 2016, c.function);
        Put(newBytes, 2016 + c.function.size(), Bytes(1, 0x90));
        CRepairRun run(oldBytes, newBytes, CodeArch::X64, 1016);
        run.scorer.Add(2016, RepairMethod::Alignment, false);
        if (c.certain)
            EXPECT_GE(run.Confidence(), 0.95);
        else
            EXPECT_LT(run.Confidence(), 0.85);
    }
}

// A part split off from its function (reached by a jump, not a call) looks like many
// others: the jump from its function, found again for certain, names the new one, and
// the others that only look alike are no rivals to it.
TEST(RepairStrategyTest, ASplitOffPartIsFoundThroughItsFunctionsJump) {
    // mov rdi, rbx; call rax; mov rdi, rbp; call rax; mov edi, 1; call rcx; ud2
    const Bytes part = {0x48, 0x89, 0xDF, 0xFF, 0xD0, 0x48, 0x89, 0xEF, 0xFF, 0xD0,
                        0xBF, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xD1, 0x0F, 0x0B};
    auto jump = [](Bytes& bytes, size_t from, size_t to) {
        const int32_t rel = static_cast<int32_t>(to) - static_cast<int32_t>(from + 5);
        Put(bytes, from,
            {0xE9, static_cast<unsigned char>(rel), static_cast<unsigned char>(rel >> 8),
             static_cast<unsigned char>(rel >> 16), static_cast<unsigned char>(rel >> 24)});
    };
    // The function, its jump to the part where leave; ret was, padding and the code after.
    auto build = [&](uint32_t seed, size_t function, const std::vector<size_t>& parts) {
        Bytes bytes = Noise(8192, seed);
        Put(bytes, function, Bytes(FUNCTION.begin(), FUNCTION.end() - 2));
        jump(bytes, function + FUNCTION.size() - 2, parts.front());
        Put(bytes, function + FUNCTION.size() + 3, Bytes(16, 0xCC));
        Put(bytes, function + FUNCTION.size() + 19, Noise(96, 9));
        for (size_t k = 0; k < parts.size(); ++k) {
            Put(bytes, parts[k], part);
            Put(bytes, parts[k] + part.size(), Bytes(13, 0xCC));
            if (k > 0)
                jump(bytes, 300 * k, parts[k]); // another function's part, alike
        }
        return bytes;
    };
    CRepairRun run(build(1, 1000, {5000}), build(2, 2000, {6000, 7000}), CodeArch::X64, 5000);
    run.scorer.Add(7000, RepairMethod::Alignment, false);
    run.scorer.Add(6000, RepairMethod::Alignment, false);
    EXPECT_LE(run.Confidence(), 0.5);
    TryJumpSources(run.context, run.scorer);
    EXPECT_EQ(run.Best(), 6000u);
    EXPECT_GE(run.Confidence(), 0.76);
    EXPECT_EQ(run.context.oldOffset, 5000u);

    // Where the jump now reaches code only partly alike, it reaches another path of the
    // function: it names nothing, and the place is as doubtful as its code.
    Bytes otherPath = build(2, 2000, {6000});
    Put(otherPath, 6003, {0x31, 0xC0, 0x48, 0x83, 0xC4, 0x08, 0xC3}); // then xor; add; ret
    CRepairRun changed(build(1, 1000, {5000}), otherPath, CodeArch::X64, 5000);
    TryJumpSources(changed.context, changed.scorer);
    EXPECT_LT(changed.Confidence(), 0.76);
}

// The code around a jump to a split-off part jumps to that function's other parts too:
// where the jump itself was taken for a neighbouring one, a part it reaches, alike, is
// still told from a lookalike part of another function.
TEST(RepairStrategyTest, ThePartsAFunctionJumpsToOutrankLookalikesElsewhere) {
    Bytes oldBytes = Noise(65536, 1), newBytes = Noise(65536, 2);
    Put(oldBytes, 30000, FUNCTION);
    Put(oldBytes, 30000 + FUNCTION.size(), Bytes(16, 0xCC));
    Put(newBytes, 40000, FUNCTION); // the part
    Put(newBytes, 40000 + FUNCTION.size(), Bytes(4, 0xCC));
    Put(newBytes, 10000, FUNCTION); // a lookalike part of another function
    CRepairRun run(oldBytes, newBytes, CodeArch::X64, 30000);
    run.scorer.Add(10000, RepairMethod::Alignment, false);
    run.scorer.Add(40000, RepairMethod::Alignment, false);
    ASSERT_EQ(run.Best(), 40000u);
    const double doubtful = run.Confidence();
    EXPECT_LT(doubtful, 0.76);
    // A target of the code there that is not alike (noise) names nothing.
    run.scorer.SetJumpingCodeTargets({20000});
    EXPECT_DOUBLE_EQ(run.Confidence(), doubtful);
    run.scorer.SetJumpingCodeTargets({20000, 40000});
    EXPECT_EQ(run.Best(), 40000u);
    EXPECT_GE(run.Confidence(), 0.76);
    // A place the jump itself reaches outranks them: it stays a rival.
    run.scorer.AddThroughJump(10000);
    EXPECT_LT(run.Confidence(), 0.76);
}

// Code moves in blocks: of two places alike, the one where the unchanged code around the
// old place moved to is the old place, and a lookalike elsewhere is no rival to it.
TEST(RepairStrategyTest, APlaceWhereTheNeighboursMovedHasNoRivalsElsewhere) {
    Bytes oldBytes = Noise(65536, 1), newBytes = Noise(65536, 2);
    Put(oldBytes, 30000, FUNCTION);
    Put(oldBytes, 30000 + FUNCTION.size(), Bytes(16, 0xCC));
    Put(newBytes, 40000, FUNCTION); // moved with the code around it
    Put(newBytes, 40000 + FUNCTION.size(), Bytes(4, 0xCC));
    Put(newBytes, 10000, FUNCTION); // a lookalike elsewhere
    CRepairRun run(oldBytes, newBytes, CodeArch::X64, 30000);
    run.scorer.Add(10000, RepairMethod::Alignment, false);
    run.scorer.Add(40000, RepairMethod::Alignment, false);
    ASSERT_EQ(run.Best(), 40000u);
    const double alone = run.Confidence();
    // Neighbours about 10000 bytes on, as the code around the place moved; one that
    // moved elsewhere does not outweigh them.
    run.scorer.SetNeighbours({{29100, 39100, RepairMethod::Alignment},
                              {29500, 39520, RepairMethod::Alignment},
                              {30500, 40480, RepairMethod::Alignment},
                              {30700, 60700, RepairMethod::Alignment}});
    EXPECT_GT(run.Confidence(), alone);
    EXPECT_GE(run.Confidence(), 0.76);
    // Neighbours that moved elsewhere name neither place.
    run.scorer.SetNeighbours(
        {{29100, 59100, RepairMethod::Alignment}, {29500, 59500, RepairMethod::Alignment}});
    EXPECT_DOUBLE_EQ(run.Confidence(), alone);
}

// FUNCTION rewritten in part: other arithmetic, another division, a stack frame of
// another size.
Bytes Rewritten() {
    Bytes bytes = FUNCTION;
    Put(bytes, 7, {0x40});              // sub rsp, 0x40
    Put(bytes, 14, {0x01, 0xC0, 0x90}); // add eax, eax; nop
    Put(bytes, 27, {0xF7, 0xE1});       // mul ecx
    return bytes;
}

// The other way round: a place that only looks alike is doubtful when the code around
// the old place moved to another place, however less alike that one is.
TEST(RepairStrategyTest, APlaceNamedMoreStronglyMakesALikelierOneDoubtful) {
    Bytes oldBytes = Noise(65536, 1), newBytes = Noise(65536, 2);
    Put(oldBytes, 30000, FUNCTION);
    Put(oldBytes, 30000 + FUNCTION.size(), Bytes(16, 0xCC));
    Put(newBytes, 10000, FUNCTION); // a lookalike elsewhere; at 40000 code rewritten whole
    CRepairRun run(oldBytes, newBytes, CodeArch::X64, 30000);
    run.scorer.Add(10000, RepairMethod::Unchanged, true);
    run.scorer.Add(40000, RepairMethod::Alignment, false);
    ASSERT_EQ(run.Best(), 10000u);
    const double alone = run.Confidence();
    EXPECT_GE(alone, 0.76);
    run.scorer.SetNeighbours(
        {{29100, 39100, RepairMethod::Alignment}, {29500, 39520, RepairMethod::Alignment}});
    EXPECT_EQ(run.Best(), 10000u);
    EXPECT_DOUBLE_EQ(run.Confidence(), alone / 2);
}

// The old place starts a function: a pattern of the code before it finds the function
// before it, which may now be followed by another. The place it gives counts as found by
// a pattern only where the neighbours moved there too, and not where a piece of the
// function's own code went elsewhere.
TEST(RepairStrategyTest, TheCodeBeforeAnEntryBacksAPlaceOnlyWhereTheCodeAroundMovedToo) {
    Bytes oldBytes = Noise(65536, 1), newBytes = Noise(65536, 2);
    Put(oldBytes, 29984, Bytes(16, 0xCC));
    Put(oldBytes, 30000, FUNCTION);
    Put(newBytes, 39984, Bytes(16, 0xCC));
    Put(newBytes, 40000, Rewritten());
    const auto run = [&](bool fromCodeBefore, bool neighbours, int64_t ownCodeShift) {
        auto repair = std::make_unique<CRepairRun>(oldBytes, newBytes, CodeArch::X64, 30000);
        repair->scorer.Add(40000, RepairMethod::Shifted, true, fromCodeBefore);
        if (ownCodeShift)
            repair->scorer.AddOwnCodeShift(ownCodeShift);
        if (neighbours)
            repair->scorer.SetNeighbours(
                {{29100, 39100, RepairMethod::Alignment}, {29500, 39500, RepairMethod::Alignment}});
        return repair->Confidence();
    };
    const double ownCode = run(false, false, 0);
    const double likeness = run(true, false, 0);
    EXPECT_LT(likeness, ownCode);
    EXPECT_DOUBLE_EQ(run(true, true, 0), ownCode);
    EXPECT_DOUBLE_EQ(run(true, true, 10000 + 24), ownCode); // the code between grew
    EXPECT_DOUBLE_EQ(run(true, true, 10000 + 166), likeness);
}

// The code before an entry finds the function before it; in the new build another
// function of the old build may follow that code, found there by its own code: the
// place is that function's, and the code before backs it no more. A function whose code
// the old build does not hold (rewritten) keeps the backing.
TEST(RepairStrategyTest, TheCodeBeforeAnEntryBacksNoPlaceThatHoldsAnotherOldFunction) {
    Bytes other = Rewritten();
    Put(other, 25, {0x99, 0x90, 0xF7, 0xE1, 0x92, 0x90}); // cdq; nop; mul ecx; xchg; nop
    Bytes newBytes = Noise(65536, 2);
    Put(newBytes, 39984, Bytes(16, 0xCC));
    Put(newBytes, 40000, other);
    const auto run = [&](const std::vector<size_t>& otherInOld, bool padded) {
        Bytes oldBytes = Noise(65536, 1);
        Put(oldBytes, 29984, Bytes(16, 0xCC));
        Put(oldBytes, 30000, FUNCTION);
        for (size_t at : otherInOld) {
            // After padding, an entry; after moves (mov eax, eax), inside another function.
            if (padded)
                Put(oldBytes, at - 16, Bytes(16, 0xCC));
            else
                Put(oldBytes, at - 4, {0x89, 0xC0, 0x89, 0xC0});
            Put(oldBytes, at, other);
        }
        CRepairRun repair(oldBytes, newBytes, CodeArch::X64, 30000);
        repair.scorer.Add(40000, RepairMethod::Shifted, true, true);
        repair.scorer.SetNeighbours(
            {{29100, 39100, RepairMethod::Alignment}, {29500, 39500, RepairMethod::Alignment}});
        const double backed = repair.Confidence();
        DoubtOtherFunctions(repair.context, repair.scorer);
        EXPECT_EQ(repair.Best(), 40000u);
        return std::make_pair(backed, repair.Confidence());
    };
    const auto [backed, rewritten] = run({}, true);
    EXPECT_GE(backed, 0.76);
    EXPECT_DOUBLE_EQ(rewritten, backed);
    // Found once at another entry: its likeness alone.
    const auto [alsoBacked, moved] = run({20000}, true);
    EXPECT_DOUBLE_EQ(alsoBacked, backed);
    EXPECT_NEAR(moved, (backed - 0.3) / 0.7, 1e-9);
    EXPECT_LT(moved, 0.76);
    EXPECT_DOUBLE_EQ(run({20000}, false).second, backed);       // inside another function
    EXPECT_DOUBLE_EQ(run({20000, 50000}, true).second, backed); // twice: no home
}

// The old pattern became ambiguous (an update added a clone of the function after it),
// but its first match, the one the definition finds, is still the function: the entry
// stays there, with a pattern unique there, and is not moved to the clone.
TEST(RepairStrategyTest, AnAmbiguousOldPatternKeepsItsFirstMatchWhereThatIsStillTheFunction) {
    Bytes padding(16, 0xCC);
    padding[0] = 0xC3;
    Bytes oldBytes = Noise(8192, 1), newBytes = Noise(8192, 2);
    Put(oldBytes, 1000, padding);
    Put(oldBytes, 1016, FUNCTION);
    Put(oldBytes, 1049, padding);
    for (size_t at : {2000, 5000}) {
        Put(newBytes, at, padding);
        Put(newBytes, at + 16, FUNCTION);
        Put(newBytes, at + 49, padding);
    }
    CBuffer oldBuild(oldBytes), newBuild(newBytes);
    CRepairOptions options;
    options.arch = CodeArch::X64;
    const std::string pattern = "55 48 89 E5 48 83 EC 20 89 7D FC 8B 45 FC 0F AF C0 83 C0 07";
    const std::vector<CRepairResult> results =
        RepairPatterns(oldBuild.view, newBuild.view, {{"F", pattern, 0, true, 1016}}, options);
    ASSERT_EQ(results.size(), 1u);
    const CRepairResult& result = results[0];
    ASSERT_EQ(result.status, RepairStatus::Repaired)
        << RepairRefusalCode(result.refusal) << " " << result.confidence << " "
        << result.candidate.value_or(0);
    EXPECT_EQ(result.newOffset, 2016u);
    CResult<CPattern, CPatternFailure> made = CompilePattern(result.pattern);
    ASSERT_TRUE(made);
    EXPECT_EQ(UniqueMatch(newBuild.view, *made, nullptr), 2016u);
}

// An entry whose value lies past its pattern's match (NAME_Match+k, the match on the
// padding before a function): where the padding before the function has another length
// in the new build, the match found again puts the value off the function's start, so the
// pattern is made afresh at the function's start and stands for it without k; with no
// code to find it by, the entry is refused.
TEST(RepairStrategyTest, AValuePastItsMatchIsMadeAfreshWhereTheBytesBetweenChanged) {
    Bytes oldBytes = Noise(8192, 1), newBytes = Noise(8192, 2);
    const Bytes oldPadding = {0xC3, 0xCC, 0xCC, 0xCC}, newPadding = {0xC3, 0xCC};
    Put(oldBytes, 1000, oldPadding);
    Put(oldBytes, 1004, FUNCTION);
    Put(oldBytes, 1037, Bytes(11, 0xCC));
    Put(newBytes, 2000, newPadding);
    Put(newBytes, 2002, FUNCTION);
    Put(newBytes, 2035, Bytes(13, 0xCC));
    CRepairRequest request{"F_Match", "C3 CC CC CC 55 48 89 E5 48 83 EC 20 89 7D FC", 0, true,
                           1000};
    request.valueName = "F";
    request.valueOffset = 1004;
    for (bool code : {true, false}) {
        SCOPED_TRACE(code);
        CBuffer oldBuild(oldBytes), newBuild(newBytes);
        CRepairOptions options;
        if (code)
            options.arch = CodeArch::X64;
        const std::vector<CRepairResult> results =
            RepairPatterns(oldBuild.view, newBuild.view, {request}, options);
        ASSERT_EQ(results.size(), 1u);
        const CRepairResult& result = results[0];
        if (!code) {
            EXPECT_EQ(result.status, RepairStatus::NotRepaired);
            EXPECT_FALSE(result.newOffset);
            continue;
        }
        ASSERT_EQ(result.status, RepairStatus::Repaired) << RepairRefusalCode(result.refusal);
        EXPECT_TRUE(result.valueAfresh);
        EXPECT_EQ(result.newOffset, 2002u);
        CResult<CPattern, CPatternFailure> made = CompilePattern(result.pattern);
        ASSERT_TRUE(made);
        EXPECT_EQ(UniqueMatch(newBuild.view, *made, nullptr), 2002u);
    }
}

// An ELF file that maps its bytes at their offsets: code up to `data` (0x1800), data after.
struct CElfBuffer {
    Bytes bytes;
    CExecutableImage image;
    std::unique_ptr<CPairIndex> index;
    CSignatureFile view;

    // With sections, their headers and names follow the content.
    explicit CElfBuffer(const Bytes& content, uint64_t DATA = 0x1800,
                        const std::vector<CElfSection>& sections = {}) {
        const uint64_t rest = content.size() - DATA;
        std::string elf = BuildElf(true, {{5, 0, 0, DATA, DATA}, {4, DATA, DATA, rest, rest}},
                                   sections.empty() ? 0x100 : content.size(), 0, -1, sections);
        bytes.assign(elf.begin(), elf.end());
        if (sections.empty())
            bytes.resize(content.size());
        std::copy(content.begin() + 0x100, content.end(), bytes.begin() + 0x100);
        CMemoryByteSource source(bytes.data(), bytes.size());
        static_cast<void>(image.Parse(source));
        index = std::make_unique<CPairIndex>(bytes.data(), bytes.size());
        view = {bytes.data(), bytes.size(), &image, index.get()};
    }
};

// Puts at `at`, after a return and padding, a function that loads two strings' addresses
// (lea rdi, [rip+first]; lea rsi, [rip+second]) and goes on as FUNCTION, and the strings.
void PutStringUser(Bytes& into, size_t at, size_t strings, const std::string& first,
                   const std::string& second) {
    Bytes code = {0xC3, 0xCC, 0xCC, 0xCC, 0x48, 0x8D, 0x3D, 0, 0,
                  0,    0,    0x48, 0x8D, 0x35, 0,    0,    0, 0};
    code.insert(code.end(), FUNCTION.begin(), FUNCTION.end());
    code.insert(code.end(), 16, 0xCC);
    auto rel = [](size_t from, size_t to) { return static_cast<uint32_t>(to - from); };
    const uint32_t toFirst = rel(at + 4 + 7, strings);
    const uint32_t toSecond = rel(at + 11 + 7, strings + first.size() + 1);
    for (unsigned k = 0; k < 4; ++k) {
        code[7 + k] = static_cast<unsigned char>(toFirst >> (8 * k));
        code[14 + k] = static_cast<unsigned char>(toSecond >> (8 * k));
    }
    Put(into, at, code);
    Bytes text(first.begin(), first.end());
    text.push_back(0);
    text.insert(text.end(), second.begin(), second.end());
    text.push_back(0);
    Put(into, strings, text);
}

// A function found again by its code alone, as alike as can be, that refers to other
// strings than the old one is a lookalike (a failed assertion's call, an accessor of
// another type): it is refused, and the report says that the strings differ. The same
// function with its own strings is repaired.
TEST(RepairStrategyTest, APlaceWhoseCodeRefersToOtherStringsIsRefused) {
    for (bool sameStrings : {true, false}) {
        SCOPED_TRACE(sameStrings);
        Bytes oldBytes = Noise(8192, 1), newBytes = Noise(8192, 2);
        PutStringUser(oldBytes, 0x1000, 0x1800, "alpha one", "beta two");
        PutStringUser(newBytes, 0x1200, 0x1c00, sameStrings ? "alpha one" : "gamma three",
                      sameStrings ? "beta two" : "delta four");
        CElfBuffer oldBuild(oldBytes), newBuild(newBytes);
        ASSERT_TRUE(oldBuild.image.IsMapped());
        CRepairOptions options;
        options.arch = CodeArch::X64;
        // The old pattern holds the old displacements, which no longer match.
        std::string pattern;
        for (size_t k = 0x1004; k < 0x1004 + 16; ++k) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", oldBytes[k]);
            pattern += hex;
        }
        const std::vector<CRepairResult> results = RepairPatterns(
            oldBuild.view, newBuild.view, {{"F", pattern, 0, true, 0x1004}}, options);
        ASSERT_EQ(results.size(), 1u);
        const CRepairResult& result = results[0];
        EXPECT_EQ(result.candidate, 0x1204u);
        if (sameStrings) {
            EXPECT_NE(result.status, RepairStatus::NotRepaired)
                << RepairRefusalCode(result.refusal);
            EXPECT_EQ(result.newOffset, 0x1204u);
        } else {
            EXPECT_EQ(result.status, RepairStatus::NotRepaired);
            EXPECT_EQ(result.refusal, RepairRefusal::StringsDiffer);
            EXPECT_EQ(result.evidenceAgainst, 2u);
            EXPECT_NE(RepairRefusalMessage(result, Language::English).find("other strings"),
                      std::string::npos);
        }
    }
}

// A function after the call that ends the block before it (a split-off part after a call
// that does not return) may start right at the old code: a place taken back to the start
// before the call only looks like it, and scores its likeness, not the unique pattern's.
// A place taken back over new code of its own (no call) stays where the pattern put it.
TEST(RepairStrategyTest, APlaceTakenBackOverACallScoresItsLikenessAlone) {
    Bytes padding(16, 0xCC);
    padding[0] = 0xC3;
    const Bytes movabs = {0x48, 0xB8, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x00};
    // mov rdi, rbx; call rel32: the end of the block before, in the new build only.
    const Bytes endsWithCall = {0x48, 0x89, 0xDF, 0xE8, 0x10, 0x20, 0x00, 0x00};
    for (bool overCall : {false, true}) {
        SCOPED_TRACE(overCall);
        Bytes oldBytes = Noise(4096, 1), newBytes = Noise(4096, 2);
        Put(oldBytes, 1000, padding);
        Put(oldBytes, 1016, FUNCTION);
        Put(newBytes, 2000, padding);
        Put(newBytes, 2016, overCall ? endsWithCall : movabs);
        const uint64_t match = 2016 + (overCall ? endsWithCall : movabs).size();
        Put(newBytes, match, FUNCTION);
        CRepairRun run(oldBytes, newBytes, CodeArch::X64, 1016);
        ASSERT_TRUE(run.context.oldIsFunctionStart);
        run.scorer.Add(match, RepairMethod::Unchanged, true);
        ASSERT_EQ(run.Best(), 2016u);
        const double likeness = run.scorer.Likeness(2016);
        if (overCall)
            EXPECT_DOUBLE_EQ(run.Confidence(), likeness);
        else
            EXPECT_DOUBLE_EQ(run.Confidence(), 0.3 + 0.7 * likeness);
    }
}

// Puts at `at` a member of a family of functions made from one template, as the
// destructors of a family of classes are: lea rax, [rip+vtable]; mov [rcx], rax; ret, padded
// to 16 bytes. Their code differs only in the displacement.
void PutFamilyMember(Bytes& into, size_t at, uint32_t displacement) {
    Bytes code = {0x48, 0x8D, 0x05, 0, 0, 0, 0, 0x48, 0x89, 0x01, 0xC3};
    for (unsigned k = 0; k < 4; ++k)
        code[3 + k] = static_cast<unsigned char>(displacement >> (8 * k));
    code.resize(16, 0xCC);
    Put(into, at, code);
}

// Puts at `at` a function of its own (FUNCTION with its own constant), padded to 48 bytes.
void PutOwnFunction(Bytes& into, size_t at, unsigned char constant) {
    Bytes code = FUNCTION;
    code[21] = constant; // mov ecx, imm32
    code.resize(48, 0xCC);
    Put(into, at, code);
}

// The end of a function, then a function of its own, the family's member at 0x1030 and two
// functions of their own: the old build of the family tests.
Bytes FamilyOldBuild() {
    Bytes bytes = Noise(8192, 1);
    Bytes end(16, 0xCC);
    end[0] = 0xC3;
    Put(bytes, 0xFF0, end);
    PutOwnFunction(bytes, 0x1000, 0x11);
    PutFamilyMember(bytes, 0x1030, 0x1000);
    PutOwnFunction(bytes, 0x1040, 0x22);
    PutOwnFunction(bytes, 0x1070, 0x33);
    return bytes;
}

// The new build's start: the same end and the function before the member, 0x100 on.
Bytes FamilyNewStart() {
    Bytes bytes = Noise(8192, 2);
    Bytes end(16, 0xCC);
    end[0] = 0xC3;
    Put(bytes, 0x10F0, end);
    PutOwnFunction(bytes, 0x1100, 0x11);
    return bytes;
}

// A family member's old pattern was unique only by the bytes of the function after it.
// A new build that adds a member of the family before that function gives the unique
// match to the new member, and the old code shifted past the member's end finds it too:
// the neighbours on each side, found again, hold two members where the old build had
// one, the match the second of them, so nothing but those trailing bytes names it and the
// entry is refused. Without the added member it is kept.
TEST(RepairStrategyTest, AFamilyMemberIsToldFromItsLookalikesByItsNeighboursOrNotAtAll) {
    for (bool added : {false, true}) {
        SCOPED_TRACE(added);
        const Bytes oldBytes = FamilyOldBuild();
        Bytes newBytes = FamilyNewStart();
        PutFamilyMember(newBytes, 0x1130, 0x2000);
        const size_t after = added ? 0x1150 : 0x1140;
        if (added)
            PutFamilyMember(newBytes, 0x1140, 0x3000);
        PutOwnFunction(newBytes, after, 0x22);
        PutOwnFunction(newBytes, after + 0x30, 0x33);
        CElfBuffer oldBuild(oldBytes), newBuild(newBytes);
        ASSERT_TRUE(oldBuild.image.IsMapped());
        CRepairOptions options;
        options.arch = CodeArch::X64;
        // The member, its padding and the start of the function after it.
        const std::string pattern = "48 8D 05 ?? ?? ?? ?? 48 89 01 C3 CC CC CC CC CC 55 48 89 E5";
        // The member alone: in the new build it matches twice, and the old code shifted
        // past its end (into the function after it) finds the added member alone.
        const std::string alone = "48 8D 05 ?? ?? ?? ?? 48 89 01 C3";
        const std::vector<CRepairResult> results = RepairPatterns(
            oldBuild.view, newBuild.view,
            {{"D1", pattern, 0, true, 0x1030}, {"D2", alone, 0, true, 0x1030}}, options);
        ASSERT_EQ(results.size(), 2u);
        for (const CRepairResult& result : results) {
            SCOPED_TRACE(result.name);
            if (!added) {
                EXPECT_EQ(result.status, RepairStatus::Kept) << RepairRefusalCode(result.refusal);
                EXPECT_EQ(result.newOffset, 0x1130u);
                continue;
            }
            EXPECT_EQ(result.status, RepairStatus::NotRepaired);
            EXPECT_FALSE(result.newOffset);
            EXPECT_EQ(result.refusal, RepairRefusal::LookalikesBetweenNeighbours);
            EXPECT_EQ(result.candidate, 0x1140u);
            EXPECT_EQ(result.evidenceFor, 1u);     // members between the neighbours, old
            EXPECT_EQ(result.evidenceAgainst, 2u); // and new
            EXPECT_NE(RepairRefusalMessage(result, Language::English).find("2 with its code"),
                      std::string::npos);
        }
    }
}

// A way may slide from a family of lookalikes onto a function merely alike (generated
// accessors, each as long as the next, where an alignment lands one function off): the
// candidate holds other code than the old place's start, while members of the family,
// with that code unchanged, stand around it. Nothing but likeness names it, so it is
// refused; the member itself is not, being the only one between its neighbours.
TEST(RepairStrategyTest, ACandidateBesideTheFamilyItsOldCodeStillFormsIsRefused) {
    const Bytes oldBytes = FamilyOldBuild();
    Bytes newBytes = FamilyNewStart();
    PutFamilyMember(newBytes, 0x1130, 0x2000);
    newBytes[0x1139] = 0x02; // mov [rdx], rax: alike, not the same code
    PutFamilyMember(newBytes, 0x1140, 0x2000);
    PutOwnFunction(newBytes, 0x1150, 0x22);
    PutOwnFunction(newBytes, 0x1180, 0x33);
    CElfBuffer oldBuild(oldBytes), newBuild(newBytes);
    ASSERT_TRUE(oldBuild.image.IsMapped());
    CRepairOptions options;
    options.arch = CodeArch::X64;
    CRepairContext context(oldBuild.view, newBuild.view, options);
    context.SetOldPlace(0x1030);
    for (const auto& [candidate, refused] : {std::pair{0x1130u, true}, std::pair{0x1140u, false}}) {
        SCOPED_TRACE(candidate);
        const CNeighbourOrder order = MeasureNeighbourOrder(context, candidate);
        const CLookalikeOrder lookalikes = CompareLookalikes(context, candidate, order);
        EXPECT_EQ(lookalikes.Contradicts(false, true), refused);
        // The old pattern's own first match is what a search of the definition finds.
        EXPECT_FALSE(lookalikes.Contradicts(true, true));
    }
}

// Puts at `at` a member of a family of long generated functions, 256 bytes each: lea rax,
// [rip+displacement]; mov [rcx], rax; 48 times mov eax, 1; ret, padded.
void PutLongFamilyMember(Bytes& into, size_t at, uint32_t displacement) {
    Bytes code = {0x48, 0x8D, 0x05, 0, 0, 0, 0, 0x48, 0x89, 0x01};
    for (unsigned k = 0; k < 4; ++k)
        code[3 + k] = static_cast<unsigned char>(displacement >> (8 * k));
    for (int k = 0; k < 48; ++k)
        code.insert(code.end(), {0xB8, 0x01, 0x00, 0x00, 0x00});
    code.push_back(0xC3);
    code.resize(256, 0xCC);
    Put(into, at, code);
}

// A family longer than the reach of the neighbours looks the same around each of its
// members: the count from the old place to its own end of the family is the same for the
// member beside it. So the members are counted from a function found again farther away
// (here the functions before and after the family): the right member is as many members
// from it as the old place was, the member beside it one more.
TEST(RepairStrategyTest, AFamilyNoNeighbourBoundsIsCountedFromAFunctionFartherAway) {
    auto build = [](size_t shift) {
        Bytes bytes = Noise(0x3800, static_cast<uint32_t>(shift + 1));
        Bytes end(16, 0xCC);
        end[0] = 0xC3;
        Put(bytes, shift + 0x200, end);
        // Constants past the image's end, which no wildcard takes for addresses.
        PutOwnFunction(bytes, shift + 0x210, 0x11);
        bytes[shift + 0x210 + 23] = 0x40;
        for (size_t k = 0; k < 40; ++k)
            PutLongFamilyMember(bytes, shift + 0x240 + 0x100 * k, static_cast<uint32_t>(k));
        PutOwnFunction(bytes, shift + 0x2A40, 0x22);
        bytes[shift + 0x2A40 + 23] = 0x41;
        return bytes;
    };
    CElfBuffer oldBuild(build(0), 0x3000), newBuild(build(0x100), 0x3000);
    ASSERT_TRUE(oldBuild.image.IsMapped());
    CRepairOptions options;
    options.arch = CodeArch::X64;
    CRepairContext context(oldBuild.view, newBuild.view, options);
    const uint64_t place = 0x240 + 0x100 * 20;
    context.SetOldPlace(place);
    for (const auto& [candidate, refused] :
         {std::pair{place + 0x100, false}, std::pair{place + 0x200, true}}) {
        SCOPED_TRACE(candidate);
        const CNeighbourOrder order = MeasureNeighbourOrder(context, candidate);
        const CLookalikeOrder lookalikes = CompareLookalikes(context, candidate, order);
        EXPECT_FALSE(lookalikes.bounded);
        EXPECT_TRUE(lookalikes.anchored);
        EXPECT_EQ(lookalikes.Contradicts(false, true), refused);
    }
}

// Puts at `at` an accessor that returns the address of its own datum, as a library's
// functions that each return one type's table do: lea rax, [rip+datum]; ret, padded to 16
// bytes. Their code differs only in the displacement.
void PutAccessor(Bytes& into, size_t at, size_t datum) {
    Bytes code = {0x48, 0x8D, 0x05, 0, 0, 0, 0, 0xC3};
    const uint32_t displacement = static_cast<uint32_t>(datum - (at + 7));
    for (unsigned k = 0; k < 4; ++k)
        code[3 + k] = static_cast<unsigned char>(displacement >> (8 * k));
    code.resize(16, 0xCC);
    Put(into, at, code);
}

// A family of accessors moved as a whole: likeness cannot tell a member from the next
// one, so two places found by alignment tie. The data each one's code points at can: the
// member whose datum is the old one's (byte for byte, but for a word that holds an
// address in the code, which moved with it) is the place, and its lookalikes, whose data
// differ, are no rivals to it. Where every member's datum is alike, the data tell nothing
// and the tie stands.
TEST(RepairStrategyTest, TheDataItsCodeRefersToTellAFamilyMemberFromItsLookalikes) {
    for (bool dataDiffer : {true, false}) {
        SCOPED_TRACE(dataDiffer);
        Bytes oldBytes = Noise(8192, 1), newBytes = Noise(8192, 2);
        Bytes end(16, 0xCC);
        end[0] = 0xC3;
        Put(oldBytes, 0xFF0, end);
        Put(newBytes, 0x10F0, end);
        constexpr size_t MEMBERS = 4;
        for (size_t k = 0; k < MEMBERS; ++k) {
            // Each member's datum: its own bytes, then the address of code of its own.
            Bytes datum = Noise(24, dataDiffer ? static_cast<uint32_t>(100 + k) : 100);
            for (size_t code : {0x1000 + 16 * k, 0x1100 + 16 * k}) {
                Bytes placed = datum;
                for (unsigned b = 0; b < 8; ++b)
                    placed.push_back(static_cast<unsigned char>(uint64_t{code} >> (8 * b)));
                const size_t at = code < 0x1100 ? 0x1900 + 32 * k : 0x1A00 + 32 * k;
                Put(code < 0x1100 ? oldBytes : newBytes, at, placed);
                PutAccessor(code < 0x1100 ? oldBytes : newBytes, code, at);
            }
        }
        CElfBuffer oldBuild(oldBytes), newBuild(newBytes);
        ASSERT_TRUE(oldBuild.image.IsMapped());
        CRepairOptions options;
        options.arch = CodeArch::X64;
        CRepairContext context(oldBuild.view, newBuild.view, options);
        context.SetOldPlace(0x1010);
        ASSERT_TRUE(context.oldIsFunctionStart);
        const CDataEvidence same =
            CompareData(context, oldBuild.view, 0x1010, newBuild.view, 0x1110);
        const CDataEvidence next =
            CompareData(context, oldBuild.view, 0x1010, newBuild.view, 0x1120);
        EXPECT_TRUE(same.Agrees());
        EXPECT_EQ(next.Contradicts(), dataDiffer);
        CRepairScorer scorer(context);
        scorer.Add(0x1120, RepairMethod::Alignment, false);
        scorer.Add(0x1110, RepairMethod::Alignment, false);
        double confidence = 0;
        RepairMethod method = RepairMethod::None;
        const std::optional<uint64_t> best = scorer.Best(confidence, method);
        if (dataDiffer) {
            EXPECT_EQ(best, 0x1110u);
            EXPECT_GE(confidence, context.minScore);
        } else {
            EXPECT_LT(confidence, context.minScore);
        }
    }
}

// Puts at `at` a function that passes its message on (lea rdi, [rip+message]) and computes
// with constants of its own (mov ecx, imm32; add ecx, imm32; mov eax, ecx; ret), padded to
// 48 bytes after a return, and its message at `text`.
void PutMessageUser(Bytes& into, size_t at, size_t text, uint32_t constant,
                    const std::string& message) {
    Bytes code = {0x48, 0x8D, 0x3D, 0, 0, 0, 0, 0xB9, 0,    0,   0,
                  0,    0x81, 0xC1, 0, 0, 0, 0, 0x89, 0xC8, 0xC3};
    const uint32_t displacement = static_cast<uint32_t>(text - (at + 7));
    for (unsigned k = 0; k < 4; ++k) {
        code[3 + k] = static_cast<unsigned char>(displacement >> (8 * k));
        code[8 + k] = static_cast<unsigned char>(constant >> (8 * k));
        code[14 + k] = static_cast<unsigned char>((constant * 7 + 3) >> (8 * k));
    }
    code.resize(48, 0xCC);
    Put(into, at, code);
    Bytes bytes(message.begin(), message.end());
    bytes.push_back(0);
    Put(into, text, bytes);
}

// A build recompiled with other constants (or registers, or displacements) everywhere
// shares no function's code byte for byte with the old one, but its code refers to the
// same messages: it is a build of the same program, and its entries are judged each on its
// own. A build whose code refers to other messages is another program. The messages are
// those of functions that begin after padding, as a library's exported functions do, which
// no direct call reaches.
TEST(RepairStrategyTest, ABuildWhoseCodeRefersToTheSameMessagesIsTheSameProgram) {
    for (bool sameMessages : {true, false}) {
        SCOPED_TRACE(sameMessages);
        Bytes oldBytes = Noise(8192, 1), newBytes = Noise(8192, 2);
        Bytes end(16, 0xCC);
        end[0] = 0xC3;
        Put(oldBytes, 0x1F0, end);
        Put(newBytes, 0x2F0, end);
        constexpr uint32_t FUNCTIONS = 32;
        // A function that calls each of them: the code is sampled from called functions.
        auto putCaller = [](Bytes& into, size_t at, size_t first) {
            for (uint32_t k = 0; k < FUNCTIONS; ++k) {
                const size_t call = at + 5 * k;
                const uint32_t rel = static_cast<uint32_t>(first + 48 * k - (call + 5));
                Put(into, call,
                    {0xE8, static_cast<unsigned char>(rel), static_cast<unsigned char>(rel >> 8),
                     static_cast<unsigned char>(rel >> 16), static_cast<unsigned char>(rel >> 24)});
            }
            Put(into, at + 5 * FUNCTIONS, {0xC3});
        };
        putCaller(oldBytes, 0x1000, 0x200);
        putCaller(newBytes, 0x1000, 0x300);
        for (uint32_t k = 0; k < FUNCTIONS; ++k) {
            const std::string message = "message number " + std::to_string(k) + " of the program";
            PutMessageUser(oldBytes, 0x200 + 48 * k, 0x1900 + 40 * k, 0x10000 + k, message);
            PutMessageUser(newBytes, 0x300 + 48 * k, 0x1A00 + 40 * (FUNCTIONS - 1 - k), 0x20000 + k,
                           sameMessages ? message : "another text " + std::to_string(k));
        }
        CElfBuffer oldBuild(oldBytes), newBuild(newBytes);
        ASSERT_TRUE(oldBuild.image.IsMapped());
        CRepairOptions options;
        options.arch = CodeArch::X64;
        CRepairContext context(oldBuild.view, newBuild.view, options);
        const CProgramLikeness likeness = MeasureProgramLikeness(context);
        ASSERT_TRUE(likeness.measured);
        EXPECT_EQ(likeness.oldInNew.sampled, FUNCTIONS);
        EXPECT_EQ(likeness.oldInNew.found, 0u);
        EXPECT_EQ(likeness.stringsOldInNew.sampled, FUNCTIONS);
        EXPECT_EQ(likeness.stringsOldInNew.found, sameMessages ? FUNCTIONS : 0u);
        EXPECT_EQ(likeness.Unrelated(), !sameMessages);
    }
}

// FUNCTION as an update changed it (its arithmetic rewritten): push rbp; mov rbp, rsp;
// sub rsp, 0x30; xor eax, eax; lea eax, [rdi+rdi*2]; shl eax, 3; imul eax, eax; neg eax;
// and eax, 0xFF; or eax, 1; test eax, eax; sete al; movzx eax, al; leave; ret. Alike, but
// less than a certain place.
const Bytes CHANGED = {0x55, 0x48, 0x89, 0xE5, 0x48, 0x83, 0xEC, 0x30, 0x31, 0xC0,
                       0x8D, 0x04, 0x7F, 0xC1, 0xE0, 0x03, 0x0F, 0xAF, 0xC0, 0xF7,
                       0xD8, 0x25, 0xFF, 0x00, 0x00, 0x00, 0x83, 0xC8, 0x01, 0x85,
                       0xC0, 0x0F, 0x94, 0xC0, 0x0F, 0xB6, 0xC0, 0xC9, 0xC3};

// A place that only its likeness names, and that less than a certain one, is confirmed by
// the functions around it: found again by their own code on both sides of it, moved as
// far as it, none elsewhere. With a neighbour on one side only, it is not.
TEST(RepairStrategyTest, AChangedFunctionBetweenItsNeighboursFoundAgainIsConfirmed) {
    for (bool bothSides : {true, false}) {
        SCOPED_TRACE(bothSides);
        Bytes oldBytes = Noise(8192, 1), newBytes = Noise(8192, 2);
        Bytes end(16, 0xCC);
        end[0] = 0xC3;
        for (Bytes* bytes : {&oldBytes, &newBytes}) {
            const size_t base = bytes == &oldBytes ? 0x1000 : 0x1100;
            const size_t text = bytes == &oldBytes ? 0x1900 : 0x1A00;
            Put(*bytes, base - 16, end);
            PutMessageUser(*bytes, base, text, 0x110000, "the first neighbour");
            PutMessageUser(*bytes, base + 0x30, text + 0x40, 0x220000, "the second neighbour");
            Bytes code = bytes == &oldBytes ? FUNCTION : CHANGED;
            code.resize(48, 0xCC);
            Put(*bytes, base + 0x60, code);
            // After it, the same functions in both builds, or the new build's own.
            const bool same = bytes == &oldBytes || bothSides;
            PutMessageUser(*bytes, base + 0x90, text + 0x80, same ? 0x330000 : 0x550000,
                           "the third");
            PutMessageUser(*bytes, base + 0xC0, text + 0xC0, same ? 0x440000 : 0x660000,
                           "the fourth");
        }
        CElfBuffer oldBuild(oldBytes), newBuild(newBytes);
        CRepairOptions options;
        options.arch = CodeArch::X64;
        CRepairContext context(oldBuild.view, newBuild.view, options);
        context.SetOldPlace(0x1060);
        ASSERT_TRUE(context.oldIsFunctionStart);
        CRepairScorer scorer(context);
        scorer.Add(0x1160, RepairMethod::Alignment, false);
        const double likeness = scorer.Likeness(0x1160);
        ASSERT_GE(likeness, CRepairScorer::CONFIRMABLE);
        ASSERT_LT(likeness, context.minScore);
        const CRepairResult result =
            BuildRepairResult(context, scorer, {"F", "55 48 89 E5", 0, true, 0x1060}, {});
        if (bothSides) {
            EXPECT_EQ(result.status, RepairStatus::Repaired) << RepairRefusalCode(result.refusal);
            EXPECT_EQ(result.newOffset, 0x1160u);
            EXPECT_DOUBLE_EQ(result.confidence, CRepairScorer::ConfirmedScore(1.0, likeness));
        } else {
            EXPECT_EQ(result.status, RepairStatus::NotRepaired);
            EXPECT_EQ(result.refusal, RepairRefusal::Uncertain);
            EXPECT_EQ(result.candidate, 0x1160u);
        }
    }
}

// Puts functions of their own one after another from `at`, after a return and padding:
// FUNCTION, its constant (mov ecx, imm32) the one given plus 0x40001200, no address in
// these files, so that each is found again by its code alone; padded to 48 bytes.
size_t PutOwnFunctions(Bytes& into, size_t at, const std::vector<unsigned char>& constants) {
    Bytes end(16, 0xCC);
    end[0] = 0xC3;
    Put(into, at - 16, end);
    for (unsigned char constant : constants) {
        PutOwnFunction(into, at, constant);
        into[at + 24] = 0x40;
        at += 48;
    }
    return at;
}

// The functions around the old place, found again, lie on their old sides of the place
// and moved about as far as it did: in a point release the code between them changes by
// a quarter at most, so a neighbour that moved much farther speaks against the place.
// Across a major update (here the code grew to five times its size) the code between may
// grow as the program's code did, and a neighbour on its side farther than that tells
// nothing (the functions between were rewritten); a neighbour on the wrong side still
// speaks against it. Only neighbours that moved as in a point release confirm a place: a
// neighbour that agrees only by the program's growth is no contradiction, but no
// confirmation either.
TEST(RepairStrategyTest, TheNeighboursMayMoveFartherWhereTheWholeProgramGrew) {
    struct CCase {
        bool grown;
        size_t gap;       // bytes the functions between grew by, on each side of the place
        bool pastThem;    // the candidate lies past the neighbours after it
        bool contradicts; // the neighbours' order speaks against the candidate
        bool agrees;      // the neighbours agree, as far as the growth allows
        bool supports;    // and confirm it
    };
    const CCase cases[] = {
        {false, 0x0, false, false, true, true},    {false, 0x100, false, true, false, false},
        {false, 0x400, false, true, false, false}, {true, 0x100, false, false, true, false},
        {true, 0x400, false, false, false, false}, {true, 0x400, true, true, false, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grown << " " << c.gap << " " << c.pastThem);
        Bytes oldBytes = Noise(8192, 1);
        PutOwnFunctions(oldBytes, 0x1000, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77});
        const uint64_t place = 0x1090; // 0x44
        const uint64_t code = c.grown ? 0x7000 : 0x1800;
        Bytes newBytes = Noise(code + 0x800, 2);
        size_t at = PutOwnFunctions(newBytes, 0x1100, {0x11, 0x22, 0x33});
        at = PutOwnFunctions(newBytes, at + c.gap, {0x44});
        at = PutOwnFunctions(newBytes, at + c.gap, {0x55, 0x66, 0x77});
        const uint64_t candidate = c.pastThem ? at + 0x100 : 0x1190 + c.gap;
        if (c.pastThem)
            PutOwnFunctions(newBytes, candidate, {0x44});
        CElfBuffer oldBuild(oldBytes), newBuild(newBytes, code);
        CRepairOptions options;
        options.arch = CodeArch::X64;
        CRepairContext context(oldBuild.view, newBuild.view, options);
        context.SetOldPlace(place);
        ASSERT_TRUE(context.oldIsFunctionStart);
        const CNeighbourOrder order = MeasureNeighbourOrder(context, candidate);
        ASSERT_TRUE(order.measured);
        EXPECT_EQ(order.Contradicts(), c.contradicts) << order.agree << " " << order.disagree;
        EXPECT_EQ(order.agree == 6, c.agrees) << order.agree << " " << order.disagree;
        EXPECT_EQ(order.Supports(), c.supports) << order.agree << " " << order.disagree;
    }
}

// A PE32+ file: code (.text) from 0x1000 to 0x2000 and data (.rdata) from 0x2000 to 0x3000,
// each at the RVA of its file offset.
struct CPeBuffer {
    Bytes bytes;
    CExecutableImage image;
    std::unique_ptr<CPairIndex> index;
    CSignatureFile view;

    explicit CPeBuffer(const Bytes& content) {
        std::string pe = BuildPe(true,
                                 {{".text", 0x1000, 0x1000, 0x1000, 0x1000, PE_CODE},
                                  {".rdata", 0x1000, 0x2000, 0x1000, 0x2000, PE_DATA}},
                                 0x3000);
        bytes.assign(pe.begin(), pe.end());
        std::copy(content.begin() + 0x1000, content.begin() + 0x3000, bytes.begin() + 0x1000);
        CMemoryByteSource source(bytes.data(), bytes.size());
        static_cast<void>(image.Parse(source));
        index = std::make_unique<CPairIndex>(bytes.data(), bytes.size());
        view = {bytes.data(), bytes.size(), &image, index.get()};
    }
};

// Puts the thunks of imports (jmp [rip+slot]; two nops) from `at`, one per name, their
// address slots from `slots` and the imports' hints and names from `names`.
void PutThunks(Bytes& into, size_t at, size_t slots, size_t names,
               const std::vector<std::string>& imports) {
    for (const std::string& name : imports) {
        const uint32_t rel = static_cast<uint32_t>(slots - (at + 6));
        Put(into, at,
            {0xFF, 0x25, static_cast<unsigned char>(rel), static_cast<unsigned char>(rel >> 8),
             static_cast<unsigned char>(rel >> 16), static_cast<unsigned char>(rel >> 24), 0x90,
             0x90});
        Bytes slot(8, 0);
        for (unsigned k = 0; k < 4; ++k)
            slot[k] = static_cast<unsigned char>(names >> (8 * k));
        Put(into, slots, slot);
        Bytes entry = {0, 0};
        entry.insert(entry.end(), name.begin(), name.end());
        entry.push_back(0);
        Put(into, names, entry);
        at += 8;
        slots += 8;
        names += entry.size() + (entry.size() % 2);
    }
}

// The thunks of a PE file's imports are alike but for the slot each jumps through, and
// their order changes between builds: a thunk is named by its import, found by its name in
// the new build, above every place its old pattern or its likeness finds (the old pattern
// here matches another thunk once). A new build without that import names none.
TEST(RepairStrategyTest, AnImportsThunkIsNamedByItsImport) {
    for (bool imported : {true, false}) {
        SCOPED_TRACE(imported);
        Bytes oldBytes(0x3000, 0xCC), newBytes(0x3000, 0xCC);
        PutThunks(oldBytes, 0x1100, 0x2000, 0x2100,
                  {"ImportBravo", "ImportCharlie", "ImportAlpha", "ImportDelta", "ImportEcho"});
        PutThunks(newBytes, 0x1300, 0x2040, 0x2300,
                  {"ImportCharlie", "ImportDelta", "ImportBravo",
                   imported ? "ImportAlpha" : "ImportHotel", "ImportEcho", "ImportFoxtrot",
                   "ImportGolf"});
        CPeBuffer oldBuild(oldBytes), newBuild(newBytes);
        ASSERT_TRUE(oldBuild.image.IsMapped());
        CRepairOptions options;
        options.arch = CodeArch::X64;
        // ImportAlpha's thunk and the two after it, unique in the old build only by the end
        // of the table; in the new build it matches the thunk of ImportEcho alone.
        const std::string pattern = "FF 25 ?? ?? ?? ?? 90 90 FF 25 ?? ?? ?? ?? 90 90 FF 25 "
                                    "?? ?? ?? ?? 90 90 CC";
        const std::vector<CRepairResult> results = RepairPatterns(
            oldBuild.view, newBuild.view, {{"Alpha", pattern, 0, true, 0x1110}}, options);
        ASSERT_EQ(results.size(), 1u);
        const CRepairResult& result = results[0];
        if (!imported) {
            EXPECT_NE(result.status, RepairStatus::Repaired);
            EXPECT_NE(result.newOffset, 0x1318u);
            continue;
        }
        EXPECT_EQ(result.status, RepairStatus::Repaired) << RepairRefusalCode(result.refusal);
        EXPECT_EQ(result.method, RepairMethod::DataAnchor);
        EXPECT_EQ(result.newOffset, 0x1318u);
        EXPECT_GE(result.confidence, 0.9);
    }
}

// Puts at `at` a member of a family that calls its type's function through a linkage stub
// (sub rsp, 8; call stub; add rsp, 8; ret), padded to 16 bytes.
void PutStubCaller(Bytes& into, size_t at, size_t stub) {
    Bytes code = {0x48, 0x83, 0xEC, 0x08, 0xE8, 0, 0, 0, 0, 0x48, 0x83, 0xC4, 0x08, 0xC3};
    const uint32_t rel = static_cast<uint32_t>(stub - (at + 9));
    for (unsigned k = 0; k < 4; ++k)
        code[5 + k] = static_cast<unsigned char>(rel >> (8 * k));
    code.resize(16, 0xCC);
    Put(into, at, code);
}

// An ELF build's linkage stubs (jmp [rip+slot]) are named by the jump slot relocations of
// .rela.plt, through .dynsym and .dynstr; the members of a family that differ only in the
// function they call through a stub are told apart by that function's name: of two that
// tie by likeness, the one that calls the old one's function is the place.
TEST(RepairStrategyTest, TheFunctionsCalledThroughLinkageStubsTellAFamilyMemberApart) {
    Bytes oldBytes = Noise(8192, 1), newBytes = Noise(8192, 2);
    constexpr size_t SLOTS = 0x1C00, SYMBOLS = 0x1D00, NAMES = 0x1E00, RELOCATIONS = 0x1E40;
    const std::string names = std::string("\0alpha_it\0beta_it\0", 18);
    Bytes end(16, 0xCC);
    end[0] = 0xC3;
    for (Bytes* bytes : {&oldBytes, &newBytes}) {
        const size_t shift = bytes == &oldBytes ? 0 : 0x100;
        // Two stubs, each jumping through its slot.
        for (size_t k = 0; k < 2; ++k) {
            const size_t stub = 0x1400 + 16 * k;
            const uint32_t rel = static_cast<uint32_t>(SLOTS + 8 * k - (stub + 6));
            Bytes jump = {0xFF, 0x25, 0, 0, 0, 0};
            for (unsigned b = 0; b < 4; ++b)
                jump[2 + b] = static_cast<unsigned char>(rel >> (8 * b));
            jump.resize(16, 0xCC);
            Put(*bytes, stub, jump);
        }
        Put(*bytes, 0xFF0 + shift, end);
        PutStubCaller(*bytes, 0x1000 + shift, 0x1400);
        PutStubCaller(*bytes, 0x1010 + shift, 0x1410);
        Put(*bytes, SLOTS, Bytes(16, 0));
        Bytes symbols(3 * 24, 0);
        symbols[24] = 1;  // alpha_it
        symbols[48] = 10; // beta_it
        Put(*bytes, SYMBOLS, symbols);
        Put(*bytes, NAMES, Bytes(names.begin(), names.end()));
        Bytes relocations(2 * 24, 0);
        for (size_t k = 0; k < 2; ++k) {
            relocations[24 * k] = static_cast<unsigned char>(SLOTS + 8 * k);
            relocations[24 * k + 1] = static_cast<unsigned char>((SLOTS + 8 * k) >> 8);
            relocations[24 * k + 8] = 7;                                  // R_X86_64_JUMP_SLOT
            relocations[24 * k + 12] = static_cast<unsigned char>(k + 1); // the symbol
        }
        Put(*bytes, RELOCATIONS, relocations);
    }
    const std::vector<CElfSection> sections = {
        {".text", 1, ELF_ALLOC_CODE, 0x100, 0x100, 0x1700},
        {".dynsym", 11, 2, SYMBOLS, SYMBOLS, 3 * 24},
        {".dynstr", 3, 2, NAMES, NAMES, names.size()},
        {".rela.plt", 4, 2, RELOCATIONS, RELOCATIONS, 2 * 24},
    };
    CElfBuffer oldBuild(oldBytes, 0x1800, sections), newBuild(newBytes, 0x1800, sections);
    ASSERT_TRUE(oldBuild.image.IsMapped());
    const CLinkageNames linkage(oldBuild.view);
    ASSERT_NE(linkage.StubName(oldBuild.view, 0x1410), nullptr);
    EXPECT_EQ(*linkage.StubName(oldBuild.view, 0x1410), "beta_it");
    EXPECT_EQ(linkage.StubName(oldBuild.view, 0x1000), nullptr);
    CRepairOptions options;
    options.arch = CodeArch::X64;
    CRepairContext context(oldBuild.view, newBuild.view, options);
    context.SetOldPlace(0x1010);
    EXPECT_TRUE(CompareData(context, oldBuild.view, 0x1010, newBuild.view, 0x1110).Agrees());
    EXPECT_TRUE(CompareData(context, oldBuild.view, 0x1010, newBuild.view, 0x1100).Contradicts());
    CRepairScorer scorer(context);
    scorer.Add(0x1100, RepairMethod::Alignment, false);
    scorer.Add(0x1110, RepairMethod::Alignment, false);
    double confidence = 0;
    RepairMethod method = RepairMethod::None;
    EXPECT_EQ(scorer.Best(confidence, method), 0x1110u);
    // Its score stands: the member that calls another function is no rival.
    EXPECT_DOUBLE_EQ(confidence, scorer.Likeness(0x1110));
    EXPECT_LT(scorer.Likeness(0x1100), scorer.Likeness(0x1110) + CRepairScorer::RIVAL_MARGIN);
}

// Puts at `at` one of two twins (a template instantiated for two types): lea rax,
// [rip+vtable]; mov [rcx], rax; jmp to its own base's destructor at `target`.
void PutTwin(Bytes& into, size_t at, size_t target) {
    const uint32_t rel = static_cast<uint32_t>(target - (at + 15));
    Put(into, at,
        {0x48, 0x8D, 0x05, 0x11, 0x22, 0x33, 0x44, 0x48, 0x89, 0x01, 0xE9,
         static_cast<unsigned char>(rel), static_cast<unsigned char>(rel >> 8),
         static_cast<unsigned char>(rel >> 16), static_cast<unsigned char>(rel >> 24)});
}

// Twins have the same code with any wildcards; only where each jumps tells them apart, and
// where a block of code moved as a whole, a jump between its functions keeps its
// displacement: the old code with its relative targets kept finds the twin whose target
// moved with it. Where the target moved apart from it, nothing is found that way.
TEST(RepairStrategyTest, TwinsAreToldApartByTheTargetsThatMovedWithThem) {
    for (bool together : {true, false}) {
        SCOPED_TRACE(together);
        Bytes oldBytes = Noise(8192, 1), newBytes = Noise(8192, 2);
        PutTwin(oldBytes, 0x1000, 0x1300);
        PutTwin(oldBytes, 0x1100, 0x1500);
        PutTwin(newBytes, 0x1050, 0x1450);
        PutTwin(newBytes, 0x1200, together ? 0x1500 : 0x1580);
        CRepairRun shifted(oldBytes, newBytes, CodeArch::X64, 0x1000);
        TryShifted(shifted.context, shifted.scorer);
        EXPECT_NE(shifted.Best(), 0x1200u);
        CRepairRun run(oldBytes, newBytes, CodeArch::X64, 0x1000);
        TryMovedTogether(run.context, run.scorer);
        if (together)
            EXPECT_EQ(run.Best(), 0x1200u);
        else
            EXPECT_FALSE(run.Best());
    }
}

TEST(RepairStrategyTest, CodeThatRepeatsIsNeverCertain) {
    CRepairRun run(Bytes(8192, 0), Bytes(8192, 0), CodeArch::X64, 4096);
    run.scorer.Add(4000, RepairMethod::Alignment, false);
    EXPECT_LE(run.Confidence(), 0.5);
    EXPECT_TRUE(CRepairScorer::Repeats(run.newBuild.view, 0));
    EXPECT_FALSE(CRepairScorer::Repeats(CBuffer(Noise(4096, 3)).view, 0));
}

// Uniform bytes: every pattern of zeros matches everywhere. Counting every place and
// comparing each on the whole pattern cost seconds per entry; the strategies must see
// that no part is unique after a few comparisons.
TEST(RepairStrategyTest, UniformBytesCostLittleWork) {
    const size_t size = 256 * 1024;
    const uint64_t place = 100000;
    CRepairRun run(Bytes(size, 0), Bytes(size, 0), CodeArch::X64, place);
    const CRepairRequest request{"Z", "", 0, true, place};
    EXPECT_FALSE(TryUnchanged(run.context, run.scorer, request, Exact(Bytes(16, 0))));
    TryShortened(run.context, run.scorer, Exact(Bytes(500, 0)));
    TryShifted(run.context, run.scorer);
    std::vector<CSeed> seeds;
    TryNeighbours(run.context, seeds);
    EXPECT_EQ(run.scorer.Count(), 0u);
    EXPECT_LT(run.WorkDone(), uint64_t{4} << 20);
    EXPECT_FALSE(run.context.budget.IsSpent());
}

TEST(MatchNarrowingTest, UniformBytesEndAtTheSecondMatchOrWhenTheBudgetIsSpent) {
    CBuffer zeros(Bytes(1 << 20, 0));
    const Bytes pattern(4096, 0), mask(4096, 1);
    CWorkBudget budget(1 << 20);
    EXPECT_TRUE(CMatchNarrowing(zeros.view, &budget).MoreThanOnce(pattern, mask, 4096));
    EXPECT_GT(budget.Left(), (1u << 20) - 3 * 4096u);

    // Narrowing every place on every byte would compare 4 GiB: the budget ends it.
    CMatchNarrowing narrowing(zeros.view, &budget);
    EXPECT_EQ(narrowing.Narrow(pattern, mask, 4096), CMatchNarrowing::SPENT);
    EXPECT_TRUE(budget.IsSpent());
    EXPECT_EQ(narrowing.Narrow(pattern, mask, 4096), CMatchNarrowing::SPENT);
}

TEST(MatchNarrowingTest, APairCommonerThanTheLimitIsLeftToTheScanner) {
    CBuffer zeros(Bytes(MAX_NARROWING_CANDIDATES + 16, 0));
    const Bytes pattern(8, 0), mask(8, 1);
    CMatchNarrowing narrowing(zeros.view);
    EXPECT_EQ(narrowing.Narrow(pattern, mask, 8), CMatchNarrowing::UNKNOWN);
    EXPECT_TRUE(narrowing.Candidates().empty());
}

TEST(MakeWorkTest, UniformCodeEndsWithoutAPatternAndWithinItsBudget) {
    CBuffer zeros(Bytes(1 << 20, 0));
    CMakeOptions options;
    options.arch = CodeArch::X64;
    options.maxLength = MAX_PATTERN_LENGTH_LIMIT;
    CWorkBudget budget(uint64_t{16} << 20);
    options.budget = &budget;
    CMakeResult made = MakeSignature(zeros.view, 4096, options);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.Error().error, MakeError::NotUnique);
    EXPECT_FALSE(budget.IsSpent());

    CWorkBudget tiny(1000);
    options.budget = &tiny;
    CMakeResult spent = MakeSignature(zeros.view, 4096, options);
    ASSERT_FALSE(spent);
    EXPECT_EQ(spent.Error().error, MakeError::WorkLimit);
    EXPECT_EQ(spent.Error().error, MakeError::WorkLimit);
}

// A repaired entry is written only when its VALUE line still reads back.
TEST(RepairedDefinitionTest, AValueLineThatWouldPassTheLineLimitIsRefused) {
    const std::string comment(400, 'c');
    const std::string text = "[Short]\r\nTYPE=PATTERN\r\nVALUE=AA BB ; " + comment +
                             "\r\n[Long]\r\nTYPE=PATTERN\r\nVALUE=CC DD ; " + comment +
                             "\r\n[FORMAT]\r\n.\r\n";
    std::string longPattern;
    for (int k = 0; k < 256; ++k)
        longPattern += k ? " 90" : "90";
    std::vector<CRepairRequest> requests = {{"Short", "AA BB", 0, true, 0},
                                            {"Long", "CC DD", 0, true, 0}};
    std::vector<CRepairResult> results(2);
    for (size_t k = 0; k < 2; ++k) {
        results[k].name = requests[k].name;
        results[k].status = RepairStatus::Repaired;
        results[k].newOffset = 16;
    }
    results[0].pattern = "11 22 33";
    results[1].pattern = longPattern;
    std::string missing;
    const std::string written =
        RewriteRepairedDefinition(text, requests, results, missing, ReplaceEntryValues);
    EXPECT_TRUE(missing.empty());
    EXPECT_NE(written.find("VALUE=11 22 33 ; "), std::string::npos);
    EXPECT_NE(written.find("VALUE=CC DD ; "), std::string::npos);
    EXPECT_EQ(results[0].status, RepairStatus::Repaired);
    EXPECT_EQ(results[1].status, RepairStatus::NotRepaired);
    EXPECT_EQ(results[1].pattern, "CC DD");
    EXPECT_FALSE(results[1].newOffset);
    EXPECT_EQ(results[1].refusal, RepairRefusal::LineTooLong);
    EXPECT_NE(RepairRefusalMessage(results[1], Language::English).find("1023"), std::string::npos);
}

// The confidence is a probability that rises with the score, and the default threshold
// takes exactly the places the default score did: those below it never reach its
// confidence. Candidates that evidence contradicted are no surer than other places.
TEST(ConfidenceCalibrationTest, RisesWithTheScoreAndKeepsTheDefaultThreshold) {
    double last = 0;
    for (int k = 0; k <= 1000; ++k) {
        const double score = k / 1000.0;
        const double confidence = CalibratedConfidence(score);
        EXPECT_GE(confidence, last) << score;
        EXPECT_GE(confidence, 0);
        EXPECT_LT(confidence, 1) << score; // nothing measured is certain
        EXPECT_LE(CalibratedConfidence(score, ConfidenceKind::Contradicted), confidence);
        EXPECT_LE(CalibratedConfidence(score, ConfidenceKind::AnotherProgram), confidence);
        if (score < DEFAULT_MIN_SCORE)
            EXPECT_LT(confidence, DEFAULT_MIN_CONFIDENCE) << score;
        last = confidence;
    }
    EXPECT_EQ(CalibratedConfidence(DEFAULT_MIN_SCORE), DEFAULT_MIN_CONFIDENCE);
    EXPECT_EQ(ScoreForConfidence(DEFAULT_MIN_CONFIDENCE), DEFAULT_MIN_SCORE);
    EXPECT_EQ(ScoreForConfidence(0), 0);
    // No place is certain: asking for certainty, as --min-confidence 1 did when it was a
    // score, takes the surest band alone.
    const double top = CalibratedConfidence(1);
    EXPECT_EQ(ScoreForConfidence(1), ScoreForConfidence(top));
    EXPECT_LE(ScoreForConfidence(1), 1);
    EXPECT_LT(CalibratedConfidence(ScoreForConfidence(1) - 0.001), top);
    EXPECT_GE(CalibratedConfidence(ScoreForConfidence(0.5)), 0.5);
}

} // namespace
