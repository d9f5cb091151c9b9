#pragma once

#include "image/Address.h"
#include "image/ExecutableImage.h"
#include "platform/ProcessMemory.h"
#include "platform/Result.h"
#include "signature/EntryText.h"
#include "signature/LoadedBuild.h"
#include "signature/PatternText.h"
#include "signature/SignatureMaker.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One whole make, as the make command does it: the target (and the other builds) loaded
// once, the address resolved through the target's headers, the shortest pattern made,
// what makes it fragile told, and the definition entries or one-line forms written. The
// front end renders the warnings and the failure, and prints the text.

// Why a written address cannot be taken: not an address at all, or a number with a
// leading zero and no 0x (as nm prints them), which reads as decimal and as hexadecimal.
enum class MakeAddressError { Bad, Ambiguous };

struct CMakeAddressFailure {
    MakeAddressError error = MakeAddressError::Bad;
    std::string text;   // as written
    std::string prefix; // Ambiguous: "rva:", "va:" or nothing
    std::string digits; // Ambiguous: the number without its leading zeros
};

// The address a user wrote: 0x1234 (file offset), rva:0x1234 or va:0x140001234.
CResult<CAddress, CMakeAddressFailure> ReadMakeAddress(std::string_view text);

struct MakeRunRequest {
    std::string targetPath;
    std::vector<std::string> alsoPaths; // the other builds the pattern must match once in
    CAddress address;
    std::string name;             // the entry's; empty: A_ and the address in hex
    CMakeOptions make;            // the wildcards and lengths; the run sets the rest
    CEntryRequest entries;        // follow, rva, va; the run sets the name
    std::optional<CodeArch> arch; // none: by the target's machine
    bool data = false;            // the bytes are data: no decoding
    PatternStyle style = PatternStyle::Wib;
    bool strict = false;   // a fragile pattern is a failure, not a warning
    CImageReading reading; // the builds' (and the target's, unless targetReading says)
    std::optional<CImageReading> targetReading;
    // A process's module: the ranges of the target that could not be read (zeros in it).
    // The entries searched back take no match across them, as a search of the process
    // does, so no pattern is given that stands on bytes nobody read.
    std::vector<CByteRange> targetUnreadable;
};

// What makes a made pattern fragile.
enum class MakeWarning {
    KeepsMovingBytes, // only the exact bytes, moving ones too, are unique
    FewFixedBytes,    // count: the fixed bytes, fewer than may be trusted
    StartsBefore,     // count: how far before the address the pattern starts
    OtherFunction,    // in another build the pattern matches where repair maps no place of it
    MappingUnknown,   // repair's mapping cannot tell where the place is in another build
};

struct CMakeWarning {
    MakeWarning warning = MakeWarning::FewFixedBytes;
    std::string name; // the entry's
    uint64_t count = 0;
};

enum class MakeRunError {
    BuildNotLoaded,   // load: the target or another build cannot be read or parsed
    AddressNotMapped, // where: the address stands for no place in the target
    NotX86,           // a memory dump of another machine, without --arch or --data
    NoPattern,        // make: no pattern could be made
    NoEntries,        // entries: the pattern was made, its entries cannot be written
    Fragile,          // warnings: a fragile pattern under strict
    NameTooLong,      // count: the longest name or VALUE text the entries would need
    BuildsTooLarge,   // count: the bytes of the target and the other builds together
    NotGivenBack,     // expected, given: the entries, searched back, give another value
    NameTaken,        // a batch: an earlier address has the entry's name
    TooManyEntries,   // a batch, count: the entries of the addresses before, near MAX_ENTRIES
};

struct CMakeRunFailure {
    MakeRunError error = MakeRunError::NoPattern;
    CBuildLoadFailure load;
    CAddressFailure where; // its section is left out: the image goes with the run
    std::optional<CImageSection> whereSection; // a copy of the section named there
    CMakeFailure make;
    CEntryFailure entries;
    std::vector<CMakeWarning> warnings;
    uint64_t count = 0;
    uint64_t expected = 0;         // NotGivenBack: the value asked for
    std::optional<uint64_t> given; // NotGivenBack: what the entries gave, if anything
    std::string name;              // NameTaken: the entry's name
};

struct CMakeRun {
    std::string name; // the entry's, as given or made
    CSignature signature;
    std::vector<CMakeWarning> warnings; // each a warning (under strict, the run failed)
    std::string entries;                // the definition entries, when asked for
    std::string text;                   // the entries and the one-line forms asked for
};

CResult<CMakeRun, CMakeRunFailure> RunMake(const MakeRunRequest& request);

// The fragile sides of a made pattern.
std::vector<CMakeWarning> Fragilities(const CSignature& signature, const std::string& name);

// Many addresses of one target at once: one address a line, as make takes it, with an
// optional name after it ("0x1234 Name"), or a line as nm prints it ("0000000000401130
// T main": the value a VA in hexadecimal; only code symbols, T t W w, are taken, other
// nm lines are passed over). Empty lines and lines starting with '#' are passed over.
struct CMakeAddressLine {
    CAddress address;
    std::string name; // empty: A_ and the address in hex
    size_t line = 0;  // from 1
};

enum class AddressListError {
    TooLarge, // count: the list's bytes, more than MAKE_MAX_ADDRESS_LIST_BYTES
    TooMany,  // count: more addresses than MAKE_MAX_ADDRESSES
    BadLine,  // line, text, address: a line that names no address (or no usable name)
};

struct CAddressListFailure {
    AddressListError error = AddressListError::BadLine;
    uint64_t count = 0;
    size_t line = 0;
    std::string text;            // BadLine: the line as written
    CMakeAddressFailure address; // BadLine: why its address is not one
    bool badName = false;        // BadLine: the address is good, the name not
};

CResult<std::vector<CMakeAddressLine>, CAddressListFailure> ReadAddressList(std::string_view text);

struct CMakeBatchEntry {
    CMakeRun run;                           // when made
    std::optional<CMakeRunFailure> failure; // why not
};

struct CMakeBatch {
    std::vector<CMakeBatchEntry> made; // one for each address, in the list's order
    std::string text;                  // the entries of every address made, in that order
};

// Every address of the list in one run: the builds loaded once, the patterns made on
// every usable processor, all the entries searched back in one search of the target.
// The run fails only where nothing can be made (a build that does not load); each
// address that fails has its failure. progress (from any thread, one call at a time)
// counts the addresses done.
CResult<CMakeBatch, CMakeRunFailure>
RunMakeBatch(const MakeRunRequest& request, const std::vector<CMakeAddressLine>& addresses,
             const std::function<void(size_t done, size_t total)>& progress = {});
