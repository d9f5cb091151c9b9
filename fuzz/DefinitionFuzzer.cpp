// The definition reader on arbitrary text: it must never crash, and it must answer
// every text either with success, or with the bad line: a number within the text and
// a message that quotes the line.
#include "FuzzSupport.h"

#include "definition/Definition.h"

#include <memory>

namespace {

const std::string BAD_LINE_HEAD = "\x8ds"; // 行

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);

    CDefinition definition;
    const CResult<void, CBadLine> read = definition.Parse(text);
    const bool parsed = static_cast<bool>(read);
    if (!parsed) {
        const CBadLine& bad = read.Error();
        FUZZ_CHECK(bad.lineNumber >= 1 && static_cast<size_t>(bad.lineNumber) <= size + 1);
        FUZZ_CHECK(bad.Message(Language::Japanese)
                       .starts_with(BAD_LINE_HEAD + std::to_string(bad.lineNumber)));
        // The raw line in quotes is cut to what a line may hold.
        FUZZ_CHECK(bad.Message(Language::Japanese).size() <= MAX_LINE_LENGTH + 64);
    }

    const int count = definition.GetEntryCount();
    FUZZ_CHECK(count >= 0 && count <= MAX_ENTRIES);
    if (!parsed)
        return 0; // a refused value may have left anything in its field

    for (int i = 0; i < count; ++i) {
        const CValueEntry& entry = definition.GetEntry(i);
        FUZZ_CHECK(entry.GetName().size() <= MAX_NAME_LENGTH);
        const int type = static_cast<int>(entry.GetType());
        FUZZ_CHECK(type >= -1 && type <= 3);
        if (entry.GetType() == EntryType::REFERENCE)
            FUZZ_CHECK(entry.GetLength() >= 1 && entry.GetLength() <= 8);
        FUZZ_CHECK(!entry.IsResolved());
    }

    // What the Search command does next: copy the entries out, read the template.
    std::unique_ptr<CValueEntry[]> copies(new CValueEntry[static_cast<size_t>(count)]);
    FUZZ_CHECK(definition.CopyEntries(copies.get(), count));
    for (int i = 0; i < count; ++i)
        FUZZ_CHECK(copies[i].GetName() == definition.GetEntry(i).GetName());
    const std::string format = definition.GetFormat();
    FUZZ_CHECK(format.empty() || format.ends_with("\r\n"));
    FUZZ_CHECK(format.find('\0') == std::string::npos);
    return 0;
}
