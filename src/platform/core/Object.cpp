#include "platform/core/Object.h"

#include <vector>

namespace propwash {
namespace {

// The table of live objects that weak handles resolve through. It is process-wide
// so that a handle stays safe to read even after its scene is gone. Single-threaded.
struct ObjectTable {
    std::vector<ObjectSlot> slots{ObjectSlot{}};  // slot 0 is the empty handle
    std::vector<uint32_t> freeSlots;
    std::size_t live = 0;
};

// Never destroyed: handles may still be read while statics are torn down.
ObjectTable& Table() {
    static ObjectTable& table = *new ObjectTable;
    return table;
}

}  // namespace

Object::Object() {
    ObjectTable& t = Table();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.push_back({});
        slots_ = t.slots.data();
        slotCount_ = uint32_t(t.slots.size());
    }
    Slot& s = t.slots[index];
    s.object = this;
    s.generation++;
    handle_ = {index, s.generation};
    t.live++;
}

Object::~Object() {
    ObjectTable& t = Table();
    Slot& s = t.slots[handle_.index];
    s.object = nullptr;
    t.freeSlots.push_back(handle_.index);
    t.live--;
}

std::size_t Object::LiveCount() { return Table().live; }

}  // namespace propwash
