/*
 * Turns the query list into text and back, and moves whole files through strings byte for byte.
 * The query writer and reader share one line layout, so a change to the field order or the
 * direction letter must be made in both.
 */
#include "bench/BenchInputs.h"

#include <fstream>
#include <sstream>

bool ReadBenchQueries(const std::string& path, std::vector<CBenchQuery>& queries) {
    std::ifstream in(path);
    if (!in)
        return false;
    queries.clear();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, direction;
        CBenchQuery query;
        // A blank line fails here too, and the queries read before it stay in the vector.
        if (!(fields >> kind >> query.start >> direction))
            return false;
        query.present = kind == "cut";
        query.forward = direction == "F";
        // The pattern itself contains spaces, so it takes the rest of the line once the separator
        // is dropped.
        std::getline(fields >> std::ws, query.text);
        queries.push_back(query);
    }
    return true;
}

bool WriteBenchQueries(const std::string& path, const std::vector<CBenchQuery>& queries) {
    std::ofstream out(path);
    for (const CBenchQuery& query : queries)
        out << (query.present ? "cut " : "absent ") << query.start << ' '
            << (query.forward ? 'F' : 'B') << ' ' << query.text << '\n';
    return static_cast<bool>(out);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
