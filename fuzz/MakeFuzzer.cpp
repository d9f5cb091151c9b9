// make on hostile builds, as the make command runs it, from files on disk. Input: a
// byte of choices (bit 0 --rva, bit 1 --va, bit 2 --mapped, bit 3 --also, bit 4
// --follow, bit 5 --data, bits 6 and 7 the address's kind: file offset, RVA, VA), the
// address (8 bytes, little-endian), the other build's size (4 bytes), the other build's
// bytes and the target's. make never crashes, and it refuses or prints entries that,
// searched back in the target by the engine, give the address they were made for.
#include "FuzzSupport.h"

#include "definition/Definition.h"
#include "engine/SearchEngine.h"
#include "image/ByteSource.h"
#include "image/ExecutableImage.h"
#include "platform/File.h"
#include "signature/MakeRun.h"
#include "signature/MakeRunText.h"

#include <algorithm>
#include <vector>

namespace {

uint64_t ReadLittle(const uint8_t* data, unsigned size) {
    uint64_t value = 0;
    for (unsigned k = 0; k < size; ++k)
        value |= uint64_t{data[k]} << (8 * k);
    return value;
}

// The value the entry named name takes when the entries are searched in the file at
// path; none when the search does not give one.
std::optional<uint64_t> SearchedValue(const std::string& entries, const std::string& name,
                                      const std::string& path, const CImageReading& reading) {
    CDefinition definition;
    FUZZ_CHECK(definition.Parse(entries)); // make prints only what the reader reads
    std::vector<CValueEntry> copies(static_cast<size_t>(definition.GetEntryCount()));
    FUZZ_CHECK(definition.CopyEntries(copies.data(), static_cast<int>(copies.size())));
    CFile target;
    FUZZ_CHECK(target.Open(path, CFile::modeRead | CFile::shareDenyNone));
    CSearchEngine engine;
    engine.SetWorkFilePath("");
    engine.SetImageReading(reading);
    if (!engine.Run(copies, target))
        return std::nullopt;
    for (const CValueEntry& entry : copies) {
        if (entry.GetName() == name)
            return entry.IsResolved() ? std::optional<uint64_t>(entry.GetValue()) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 13)
        return 0;
    const unsigned choices = data[0];
    const uint64_t value = ReadLittle(data + 1, 8);
    const std::string_view input = AsText(data + 13, size - 13);
    const size_t otherSize = std::min<size_t>(ReadLittle(data + 9, 4), input.size());
    const std::string_view other = input.substr(0, otherSize);
    const std::string_view bytes = input.substr(otherSize);

    const std::string& folder = FuzzScratchFolder();
    MakeRunRequest request;
    request.targetPath = folder + "/target.bin";
    WriteWholeFile(request.targetPath, bytes);
    if (choices & 8) {
        const std::string otherPath = folder + "/other.bin";
        WriteWholeFile(otherPath, other);
        request.alsoPaths.push_back(otherPath);
        request.alsoPaths.push_back(request.targetPath); // the target named again
    }
    const AddressKind kinds[] = {AddressKind::FileOffset, AddressKind::Rva, AddressKind::Va,
                                 AddressKind::Rva};
    request.address = CAddress{kinds[choices >> 6], value};
    request.name = "A";
    request.entries.rva = (choices & 1) != 0;
    request.entries.va = (choices & 3) == 2;
    request.entries.follow = (choices & 16) != 0;
    request.data = (choices & 32) != 0;
    request.reading.mapped = (choices & 4) != 0;
    // Hostile bytes repeat: a short pattern limit keeps each run's work small.
    request.make.maxLength = 32;

    CResult<CMakeRun, CMakeRunFailure> run = RunMake(request);
    if (!run) {
        const CMakeRunFailure& failure = run.Error();
        if (failure.error != MakeRunError::BuildNotLoaded &&
            failure.error != MakeRunError::AddressNotMapped &&
            failure.error != MakeRunError::NotX86 && failure.error != MakeRunError::Fragile) {
            FUZZ_CHECK(!MakeRunFailureMessage(failure, Language::English).empty());
            FUZZ_CHECK(!MakeRunFailureMessage(failure, Language::Japanese).empty());
        }
        return 0;
    }
    FUZZ_CHECK(!run->entries.empty());
    if (request.entries.follow || run->signature.throughReference)
        return 0; // the value is another place, which the library's own check compares

    // The round trip: the address asked for, in the kind of value asked for, read
    // through the target's headers here, is what the printed entries give.
    CExecutableImage image;
    CMemoryByteSource source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    FUZZ_CHECK(image.Parse(source, request.reading));
    const CAddressResult at = ResolveAddress(request.address, image);
    FUZZ_CHECK(at);
    const std::optional<uint64_t> expected = request.entries.va    ? image.OffsetToVa(at->offset)
                                             : request.entries.rva ? image.OffsetToRva(at->offset)
                                                                   : at->offset;
    FUZZ_CHECK(expected);
    FUZZ_CHECK(SearchedValue(run->entries, "A", request.targetPath, request.reading) == expected);
    return 0;
}
