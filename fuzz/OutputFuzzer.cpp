// The output formatting of a search run, through the work file, against a direct
// expansion of the same template. Input: one byte of mode, four 8-byte entry values,
// then the template. The work file must be gone afterwards, whatever happened.
#include "FuzzSupport.h"

#include "definition/TextRules.h"
#include "digest/MD5.h"
#include "engine/PrintfDialect.h"
#include "engine/internal/SearchRun.h"

#include <cstring>

namespace {

// Entry names, the first of two equal names (compared without case) being the one used.
const char* const NAMES[] = {"v", "Base", "x_1", "\x96\xbc" /* 名 */, "V", "#SIZE"};
constexpr int ENTRY_COUNT = sizeof NAMES / sizeof NAMES[0];
constexpr int VALUE_COUNT = 4;

const unsigned char IMAGE[] = "MZ\x90\x00 a small target image \x01\x02\x03";

std::string LineDetail(int line, std::string_view name, bool named) {
    std::string detail(SearchErrorMessage(SearchError::BadFormat, Language::Japanese));
    detail += "[FORMAT]" + std::to_string(line) + "\x8ds\x96\xda"; // 行目
    if (named) {
        detail.push_back(':');
        detail.append(name);
    }
    return detail;
}

// The template walk done directly into a string. False with the error text.
bool Expand(std::string_view tpl, const uint64_t* values, std::string& out, std::string& error) {
    int line = 1;
    for (size_t p = 0; p < tpl.size(); ++p) {
        const char c = tpl[p];
        if (c == '(') {
            const size_t colon = tpl.find(':', p + 1), close = tpl.find(')', p + 1);
            if (colon == std::string_view::npos || close == std::string_view::npos ||
                close < colon || colon - p - 1 > 256 || close - colon - 1 > 256) {
                error = LineDetail(line, {}, false);
                return false;
            }
            const std::string_view name = tpl.substr(p + 1, colon - p - 1);
            std::string text;
            if (EqualsIgnoreCase(name, "#md5")) {
                text = MD5(IMAGE, sizeof IMAGE).hex_digest().get();
            } else {
                uint64_t value = sizeof IMAGE;
                if (!EqualsIgnoreCase(name, "#size")) {
                    int found = -1;
                    for (int i = 0; i < ENTRY_COUNT && found < 0; ++i) {
                        if (EqualsIgnoreCase(name, NAMES[i]))
                            found = i;
                    }
                    if (found < 0) {
                        error = LineDetail(line, name, true);
                        return false;
                    }
                    value = values[found % VALUE_COUNT];
                }
                const std::string format =
                    "%" + std::string(Trim(tpl.substr(colon + 1, close - colon - 1)));
                if (FormatTwoWords(format, static_cast<uint32_t>(value),
                                   static_cast<uint32_t>(value >> 32), text) != FormatStatus::Ok) {
                    error = LineDetail(line, {}, false);
                    return false;
                }
            }
            out += text;
            p = close;
        } else if (c == '\\') {
            if (p + 1 < tpl.size() && (tpl[p + 1] == '(' || tpl[p + 1] == '\\'))
                out.push_back(tpl[++p]);
        } else if (IsLeadByte(c) && p + 1 < tpl.size()) {
            out.append(tpl.substr(p, 2));
            ++p;
        } else {
            out.push_back(c);
            line += c == '\r';
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t HEADER = 1 + 8 * VALUE_COUNT;
    if (size < HEADER)
        return 0;
    uint64_t values[VALUE_COUNT];
    std::memcpy(values, data + 1, sizeof values);
    std::string tpl(AsText(data + HEADER, size - HEADER));
    // Now and then a template repeated until, full of wide placeholders, it gives a
    // result beyond the 1 MiB output stage.
    if (data[0] == 0xFF && !tpl.empty()) {
        std::string longer;
        while (longer.size() < (48u << 10))
            longer += tpl;
        tpl.swap(longer);
    }

    CValueEntry entries[ENTRY_COUNT];
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        entries[i].SetProperty(EntryProperty::NAME, NAMES[i]);
        entries[i].SetProperty(EntryProperty::TYPE, "VALUE");
    }
    CSearchRun run;
    run.entries = entries;
    FUZZ_CHECK(BuildReferenceGraph(run)); // also indexes the names
    for (int i = 0; i < ENTRY_COUNT; ++i)
        entries[i].SetValue(values[i % VALUE_COUNT]);
    run.target = CTargetReader(IMAGE, sizeof IMAGE);
    run.format = tpl;
    const std::string& folder = FuzzScratchFolder();
    const std::string workFile = folder + "/wib.tmp";
    run.workFilePath = workFile;

    const CResult<std::string, CSearchFailure> formatted = FormatOutput(run);
    FUZZ_CHECK(FolderIsEmpty(folder));

    std::string expected, error;
    const bool expanded = Expand(tpl, values, expected, error);
    FUZZ_CHECK(static_cast<bool>(formatted) == expanded);
    if (expanded)
        FUZZ_CHECK(*formatted == expected);
    else
        FUZZ_CHECK(formatted.Error().Text(Language::Japanese) == error);
    return 0;
}
