// Where every object lives: an id names a slot in one table. The low 24 bits of an id are its
// slot, the bits above count the objects made so far, so ids still grow in the order objects
// are made and none is ever handed out twice. Looking an id up is an index and a comparison: an
// id whose object has gone no longer matches its slot, even once the slot serves a newer one.
#pragma once

#include <cstdint>

#include "frame/object.h"

namespace sc::host {

class World;

// What an object is, worked out once when it joins a world, so that hot paths need no casts.
enum ObjectKind : std::uint32_t {
    kKindGameObject = 1u << 0,
    kKindComponent = 1u << 1,
    kKindBehaviour = 1u << 2,
    kKindCollider = 1u << 3,
    kKindTransform = 1u << 4,
    kKindAnimator = 1u << 5,
    kKindParticleEffect = 1u << 6,
};

struct ObjectSlot {
    ObjectId id = 0;          // the object in the slot, 0 when free
    Object* object = nullptr;
    World* world = nullptr;   // the world it is registered in, or none yet
    std::uint32_t kinds = 0;
    std::uint32_t listed = 0;  // place + 1 in the world's list of its kind, 0 when in none
};

namespace objects {

constexpr int kSlotBits = 24;
constexpr ObjectId kSlotMask = (ObjectId{1} << kSlotBits) - 1;
constexpr std::uint32_t kPageBits = 12;
constexpr std::uint32_t kPageSize = 1u << kPageBits;
constexpr std::uint32_t kPages = 1u << (kSlotBits - kPageBits);

// Pages are made once and never move, so lookups need no lock.
extern ObjectSlot* gPages[kPages];

// A fresh id for `o` in a free slot; the slot keeps the id until `release`.
ObjectId allocate(Object* o);
void release(ObjectId id);

inline ObjectSlot* slotOf(ObjectId id) {
    const auto slot = static_cast<std::uint32_t>(id & kSlotMask);
    ObjectSlot* page = gPages[slot >> kPageBits];
    return page ? &page[slot & (kPageSize - 1)] : nullptr;
}

}  // namespace objects
}  // namespace sc::host
