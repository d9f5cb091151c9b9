#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One pattern query of the benchmark set, as written to queries.txt.
struct CBenchQuery {
    bool present = true; // cut from the corpus, or made to occur nowhere in it
    uint64_t start = 0;
    bool forward = true;
    std::string text; // "4D 5A ?? 00"
};

// queries.txt: one query a line, "cut|absent START F|B PATTERN".
bool ReadBenchQueries(const std::string& path, std::vector<CBenchQuery>& queries);
bool WriteBenchQueries(const std::string& path, const std::vector<CBenchQuery>& queries);

// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
