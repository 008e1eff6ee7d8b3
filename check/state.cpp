/*
 * state.cpp - packing the shared variables into 16 bytes; see state.h.
 */
#include "state.h"

namespace {

// Widths of the stored kinds; 6 bits hold codes 0 to 63, and 4 bits hold a digit shifted up by
// one, 0 to 10.
const int CODE_BITS = 6;
const int DIGIT_BITS = 4;
const int STAMP_BITS = 12;

// Gives -1 for a kind the packing does not know, which buildLayout turns into its error.
int widthOfKind(int kind)
{
    switch (kind) {
    case SHARED_COUNT:
        return 0;
    case SHARED_FLAG:
    case SHARED_LEVEL:
        return 1;
    case SHARED_CODE:
        return CODE_BITS;
    case SHARED_DIGIT:
        return DIGIT_BITS;
    case SHARED_STAMP:
        return STAMP_BITS;
    default:
        return -1;
    }
}

/* Every registry variable's field, in registry order; built once, from the registry alone. */
struct Layout {
    int offset[SHARED_VARIABLE_COUNT] = {};
    int width[SHARED_VARIABLE_COUNT] = {};
    int registryBits = 0;
    const char *error = nullptr; /* why the registry does not fit */
};

// Lays the fields end to end in registry order; for example a flag, a code and then a digit get
// offsets 0, 1 and 7, and use 11 bits.
Layout buildLayout() noexcept
{
    Layout built;
    int offset = 0;
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        const int width = widthOfKind(sharedVariable(v).kind);
        // Stops at the first unknown kind, so the offsets of any later variables stay 0.
        if (width < 0) {
            built.error = "a shared variable has a kind the packing does not know";
            return built;
        }
        built.offset[v] = offset;
        built.width[v] = width;
        offset += width;
    }
    // On overflow the error is set, yet registryBits still records the total.
    if (offset > STATE_BITS) {
        built.error = "the shared variables do not fit in the packed state";
    }
    built.registryBits = offset;
    return built;
}

/* The registry's table is constant data, so the layout can be built before main. */
const Layout fieldLayout = buildLayout();

const Layout &layout()
{
    return fieldLayout;
}

} // namespace

uint32_t stateBitsGet(const PackedState &state, int offset, int width)
{
    // An offset of 70 gives word 1, bit 6.
    const int word = offset / 64;
    const int bit = offset % 64;
    uint64_t value = state.word[word] >> bit;
    // A field that crosses a word boundary takes its high bits from the next word; offset 60 with
    // width 6 takes 4 bits from word 0 and 2 from word 1.
    if (bit + width > 64) {
        value |= state.word[word + 1] << (64 - bit);
    }
    return static_cast<uint32_t>(value & ((uint64_t{1} << width) - 1));
}

void stateBitsSet(PackedState &state, int offset, int width, uint32_t value)
{
    const uint64_t mask = (uint64_t{1} << width) - 1;
    const uint64_t v = value & mask;
    const int word = offset / 64;
    const int bit = offset % 64;
    // Clears the field's bits in the word and then ORs in the value, masked to the width, so that
    // neighbouring fields keep their bits.
    state.word[word] = (state.word[word] & ~(mask << bit)) | (v << bit);
    if (bit + width > 64) {
        const int high = 64 - bit;
        // The part of the value above the first word's remaining bits goes to the low bits of the
        // next word.
        state.word[word + 1] = (state.word[word + 1] & ~(mask >> high)) | (v >> high);
    }
}

bool stateLayoutBuild(const char *&error)
{
    error = layout().error;
    return error == nullptr;
}

int stateRegistryBits()
{
    return layout().registryBits;
}

int stateFieldOffset(int variable)
{
    return layout().offset[variable];
}

int stateFieldWidth(int variable)
{
    return layout().width[variable];
}

// Both words are zeroed first, so the free bits above the registry's fields come out 0. The result
// is the first variable whose value cannot be stored.
int statePack(const SharedSnapshot &values, uint32_t count, PackedState &out)
{
    const Layout &fields = layout();
    out.word[0] = 0;
    out.word[1] = 0;
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        const int value = values.values[v];
        uint32_t field = 0;
        switch (sharedVariable(v).kind) {
        case SHARED_COUNT:
            // The count is not stored, but it must equal the given count, or the state is refused.
            if (static_cast<uint32_t>(value) != count) {
                return v;
            }
            continue;
        case SHARED_FLAG:
        case SHARED_LEVEL:
            if (value != 0 && value != 1) {
                return v;
            }
            field = static_cast<uint32_t>(value);
            break;
        case SHARED_CODE:
            if (value < 0 || value >= (1 << CODE_BITS)) {
                return v;
            }
            field = static_cast<uint32_t>(value);
            break;
        case SHARED_DIGIT:
            if (value < -1 || value > 9) {
                return v;
            }
            field = static_cast<uint32_t>(value + 1);
            break;
        case SHARED_STAMP:
            // An idle stamp, -1, stays field 0. Otherwise the age is count minus stamp, computed
            // unsigned, so a stamp one ahead of the count gives -1. The field is age plus 2: at
            // count 1000 a stamp of 900 is age 100, stored as 102.
            if (value != -1) {
                int age = static_cast<int>(count - static_cast<uint32_t>(value));
                if (age < -1) {
                    return v;
                }
                if (age > STAMP_AGE_CLIP) {
                    age = STAMP_AGE_CLIP;
                }
                field = static_cast<uint32_t>(age + 2);
            }
            break;
        default:
            return v;
        }
        stateBitsSet(out, fields.offset[v], fields.width[v], field);
    }
    return -1;
}

int stateValue(const PackedState &in, int variable, uint32_t count)
{
    const Layout &fields = layout();
    const int width = fields.width[variable];
    // A width-0 field, the count, reads no bits.
    const uint32_t field = width == 0 ? 0 : stateBitsGet(in, fields.offset[variable], width);
    switch (sharedVariable(variable).kind) {
    case SHARED_COUNT:
        return static_cast<int>(count);
    case SHARED_DIGIT:
        return static_cast<int>(field) - 1;
    case SHARED_STAMP:
        // Reverses the packing: field 102 at count 1000 gives 1000 - 100 = 900. A clipped age
        // comes back as count minus STAMP_AGE_CLIP.
        return field == 0 ? -1 : static_cast<int>(count - (field - 2));
    default:
        return static_cast<int>(field);
    }
}

void stateUnpack(const PackedState &in, uint32_t count, SharedSnapshot &values)
{
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        values.values[v] = stateValue(in, v, count);
    }
}

// Mixes both words by multiplying and xor-shifting, so equal states always hash equal.
uint64_t stateHash(const PackedState &state)
{
    uint64_t h = state.word[0] * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 32) ^ state.word[1];
    h *= 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0x165667B19E3779F9ull;
    h ^= h >> 32;
    return h;
}
