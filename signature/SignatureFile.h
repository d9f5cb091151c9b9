#pragma once

#include "image/ExecutableImage.h"
#include "signature/PairIndex.h"

class CCallIndex;

#include <cstdint>

// A file patterns are made for or checked against: its bytes, its headers and the
// index of its byte pairs (built once, shared by every pattern made in it).
struct CSignatureFile {
    const unsigned char* data = nullptr;
    uint64_t size = 0;
    const CExecutableImage* image = nullptr;
    const CPairIndex* index = nullptr; // may be null: then every check scans
    const CCallIndex* calls = nullptr; // may be null: then calls are looked for by a scan
};
