#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A filter for many patterns at once: each pattern brings one run of RUN fixed bytes,
// the runs are spread over eight buckets, or sixteen when they are many, and for every
// position the filter tells which buckets may have their run there, from a table per
// byte of the run and half byte of the byte (shuffle lookups, 64, 32 or 16 positions
// a step). Only what passes is compared. RUN zero bytes pass only when they are one of
// the runs: they fill much of a binary, and half-byte tables let them through as soon
// as every half byte zero is in some run of a bucket.
class CSharedFilter {
public:
    static constexpr unsigned RUN = 4;
    static constexpr unsigned BUCKETS = 16;
    // Up to this many runs share eight buckets: the second eight cost more time than
    // they save.
    static constexpr size_t FEW_RUNS = 24;
    // A hit is its position shifted by this, with its buckets below.
    static constexpr unsigned HIT_SHIFT = BUCKETS;
    // Bytes of each half-byte table: sixteen, once per 16-byte lane of 64.
    static constexpr unsigned TABLE = 64;

    // The RUN bytes at at as a run, the first lowest.
    static uint32_t RunAt(const unsigned char* at) {
        uint32_t run = 0;
        for (unsigned j = 0; j < RUN; ++j)
            run |= static_cast<uint32_t>(at[j]) << (8 * j);
        return run;
    }

    // Spreads the runs over the buckets, alike runs together; runs[i] goes to bucket
    // BucketOf(i).
    void Build(const std::vector<uint32_t>& runs);
    unsigned BucketOf(size_t run) const { return m_bucketOf[run]; }

    // The buckets that may hold the run at at: bit b for bucket b.
    unsigned BucketsAt(const unsigned char* at) const;

    // Every position x of [from, to) that passes, ascending, written to hits as
    // x << HIT_SHIFT | BucketsAt(x); the bytes up to to + RUN - 2 are read, and none at or
    // past end.
    void Scan(const unsigned char* image, uint64_t from, uint64_t to, uint64_t end,
              std::vector<uint64_t>& hits) const;

private:
    // m_low[g][j][v]: buckets 8g to 8g + 7 whose run has low half byte v at byte j, bit
    // b for bucket 8g + b; m_high likewise. Each table repeated in every 16-byte lane of
    // the widest register, for the shuffles, which look up within a lane.
    alignas(TABLE) unsigned char m_low[2][RUN][TABLE] = {};
    alignas(TABLE) unsigned char m_high[2][RUN][TABLE] = {};
    std::vector<unsigned char> m_bucketOf;
    bool m_zeroIsRun = false; // whether RUN zero bytes are one of the runs
    unsigned m_groups = 1;    // tables of eight buckets in use
};
