/*
 * Applies the 24 rounds of the Keccak permutation to a 200-byte state in place. The bytes are
 * loaded into 25 lanes of 64 bits, mixed, and stored back in the same order. The working copies
 * are wiped afterwards, because the state may have absorbed secret keys.
 */
#include "platform/keys/keccak.h"

#include "platform/crypto/crypto.h"

namespace zuvo::platform::keys {

namespace {

// One constant per round, in round order; they make the rounds differ from each other.
constexpr std::array<uint64_t, 24> _roundConstants = {
    0x0000000000000001ULL, 0x0000000000008082ULL, 0x800000000000808aULL, 0x8000000080008000ULL,
    0x000000000000808bULL, 0x0000000080000001ULL, 0x8000000080008081ULL, 0x8000000000008009ULL,
    0x000000000000008aULL, 0x0000000000000088ULL, 0x0000000080008009ULL, 0x000000008000000aULL,
    0x000000008000808bULL, 0x800000000000008bULL, 0x8000000000008089ULL, 0x8000000000008003ULL,
    0x8000000000008002ULL, 0x8000000000000080ULL, 0x000000000000800aULL, 0x800000008000000aULL,
    0x8000000080008081ULL, 0x8000000000008080ULL, 0x0000000080000001ULL, 0x8000000080008008ULL,
};

// Rotation offsets and the lane order of the combined rho and pi steps.
constexpr std::array<unsigned, 24> _rotations = {1,  3,  6,  10, 15, 21, 28, 36, 45, 55, 2,  14,
                                                 27, 41, 56, 8,  25, 43, 62, 18, 39, 61, 20, 44};
// Entry i is the lane that step i writes, rotated by entry i of _rotations, so the two tables must
// stay in the same order. The lanes form one cycle through all but lane 0, ending at lane 1, where
// the walk starts.
constexpr std::array<unsigned, 24> _piLanes = {10, 7,  11, 17, 18, 3, 5,  16, 8,  21, 24, 4,
                                               15, 23, 19, 13, 12, 2, 20, 14, 22, 9,  6,  1};

// Needs n from 1 to 63, since shifting by 64 is undefined; the offsets used here run from 1 to 62.
constexpr uint64_t _rotl(uint64_t v, unsigned n) noexcept { return (v << n) | (v >> (64 - n)); }

void _permute(std::array<uint64_t, 25>& a) noexcept {
    std::array<uint64_t, 5> c{};
    std::array<uint64_t, 5> row{};
    for (uint64_t constant : _roundConstants) {
        // theta
        for (unsigned x = 0; x < 5; ++x) c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
        for (unsigned x = 0; x < 5; ++x) {
            // Adding 4 modulo 5 is the column to the left without a negative index. The parities
            // in c are all taken before any lane changes.
            const uint64_t d = c[(x + 4) % 5] ^ _rotl(c[(x + 1) % 5], 1);
            for (unsigned y = 0; y < 25; y += 5) a[y + x] ^= d;
        }
        // rho and pi
        uint64_t carried = a[1];
        // Moves the lanes along the cycle with one spare value: lane 1 rotated by 1 goes to lane
        // 10, the old lane 10 rotated by 3 goes to lane 7, and so on.
        for (unsigned i = 0; i < 24; ++i) {
            const unsigned lane = _piLanes[i];
            const uint64_t next = a[lane];
            a[lane] = _rotl(carried, _rotations[i]);
            carried = next;
        }
        // chi
        for (unsigned y = 0; y < 25; y += 5) {
            // Each new lane needs the old values of its two right-hand neighbours, so the row is
            // copied before it is overwritten.
            for (unsigned x = 0; x < 5; ++x) row[x] = a[y + x];
            for (unsigned x = 0; x < 5; ++x) a[y + x] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
        }
        // iota
        a[0] ^= constant;
    }
    crypto::wipe({reinterpret_cast<uint8_t*>(c.data()), sizeof(c)});
    crypto::wipe({reinterpret_cast<uint8_t*>(row.data()), sizeof(row)});
}

} // namespace

void keccakF1600(std::array<uint8_t, 200>& state) noexcept {
    std::array<uint64_t, 25> lanes{};
    for (unsigned i = 0; i < 25; ++i) {
        uint64_t lane = 0;
        // Shifting byte by byte gives little-endian lanes on a host of either byte order.
        for (unsigned b = 0; b < 8; ++b) lane |= static_cast<uint64_t>(state[8 * i + b]) << (8 * b);
        lanes[i] = lane;
    }
    _permute(lanes);
    for (unsigned i = 0; i < 25; ++i) {
        for (unsigned b = 0; b < 8; ++b) state[8 * i + b] = static_cast<uint8_t>(lanes[i] >> (8 * b));
    }
    crypto::wipe({reinterpret_cast<uint8_t*>(lanes.data()), sizeof(lanes)});
}

} // namespace zuvo::platform::keys
