#pragma once

// Definitions made for the fixture programs: one PATTERN entry for each function whose
// pattern make finds at the function's start, with a template that prints them all.
#include "FixturePrograms.h"
#include "image/ByteSource.h"
#include "image/ExecutableImage.h"
#include "signature/PairIndex.h"
#include "signature/SignatureMaker.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// A fixture read whole, with its headers.
struct CFixtureImage {
    std::string bytes;
    CExecutableImage image;

    explicit CFixtureImage(const std::string& path) : bytes(ReadWholeFile(path)) {
        CMemoryByteSource source(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 bytes.size());
        static_cast<void>(image.Parse(source));
    }
    uint64_t Offset(uint64_t va) const {
        CAddressResult at = image.VaToOffset(va);
        return at ? at->offset : 0;
    }
};

// The pattern make gives for the place, when it starts there and finds it directly.
inline std::optional<std::string> FixturePattern(const CFixtureImage& file, uint64_t offset) {
    const auto* data = reinterpret_cast<const unsigned char*>(file.bytes.data());
    CPairIndex index(data, file.bytes.size());
    const CSignatureFile view{data, file.bytes.size(), &file.image, &index};
    CMakeOptions options;
    options.arch = ArchOfImage(file.image);
    CMakeResult made = MakeSignature(view, offset, options);
    if (!made || made->start != offset || made->throughReference)
        return std::nullopt;
    std::string text;
    for (size_t k = 0; k < made->pattern.Length(); ++k) {
        char byte[4] = "??";
        if (made->pattern.mask[k])
            std::snprintf(byte, sizeof byte, "%02X", made->pattern.bytes[k]);
        text += (k ? " " : "") + std::string(byte);
    }
    return text;
}

// A CR LF definition for those of the functions make gives a pattern for; names gets
// them, in order.
inline std::string FixtureDefinition(const std::string& build,
                                     const std::vector<std::string>& functions,
                                     std::vector<std::string>& names) {
    CFixtureImage file(build);
    const std::map<std::string, uint64_t> symbols = ReadSymbols(build);
    std::string text = "; made for " + build + "\r\n";
    for (const std::string& name : functions) {
        std::optional<std::string> pattern = FixturePattern(file, file.Offset(symbols.at(name)));
        if (!pattern)
            continue;
        names.push_back(name);
        text += "[" + name + "]\r\nTYPE=PATTERN\r\nVALUE=" + *pattern + "\r\n";
    }
    text += "[FORMAT]\r\n";
    for (const std::string& name : names)
        text += name + "=(" + name + ":X)\r\n";
    return text + ".\r\n";
}
