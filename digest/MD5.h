#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The MD5 message digest of RFC 1321: initialise, update, finalise.
class MD5 {
public:
    MD5();
    // Digests the whole range at once; the object is finished on return.
    MD5(const unsigned char* input, size_t length);

    void update(const unsigned char* input, size_t length);
    void finalize();
    // 32 lowercase hexadecimal digits and a terminating zero; empty before finalize.
    std::unique_ptr<char[]> hex_digest() const;

private:
    void init();
    void transform(const unsigned char block[64]);

    uint32_t m_state[4];
    uint32_t m_count[2]; // message length in bits, low word first
    unsigned char m_buffer[64];
    unsigned char m_digest[16];
    unsigned char m_finalized;
};
