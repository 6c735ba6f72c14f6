#ifndef VELQUIN_FUZZ_FUZZINPUT_H
#define VELQUIN_FUZZ_FUZZINPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VelquinFuzz {

// Reads numbers off the front of a fuzz input. Past the end every read gives
// zero, so a target never has to check the length before it reads.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool AtEnd() const { return position >= size; }
    std::size_t Remaining() const { return AtEnd() ? 0 : size - position; }
    const std::uint8_t* Rest() const { return data + position; }

    std::uint8_t Byte() { return AtEnd() ? 0 : data[position++]; }

    std::uint16_t Uint16()
    {
        const std::uint16_t high = Byte();
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }

    std::int16_t Int16() { return static_cast<std::int16_t>(Uint16()); }

    std::uint32_t Uint32()
    {
        const std::uint32_t high = Uint16();
        return high << 16 | Uint16();
    }

    // Any bit pattern, NaN, infinities and subnormals included.
    float RawFloat()
    {
        const std::uint32_t bits = Uint32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// Stops the run with a message: an invariant the target checks was broken.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        Fail(what);
    }
}

} // namespace VelquinFuzz

#endif
