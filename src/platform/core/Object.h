#pragma once
// Object: the base of everything a weak handle can point at (scene objects and
// components). Ref<T>: a weak handle, an index and a generation into the table
// of live objects. A destroyed target reads as empty, never as a dangling pointer.

#include <cstdint>
#include <string>

#include "platform/core/Fault.h"

namespace propwash {

struct ObjectHandle {
    uint32_t index = 0;       ///< slot in the live-object table; 0 is never used
    uint32_t generation = 0;  ///< bumped each time the slot is reused
    constexpr bool operator==(const ObjectHandle&) const = default;
};

class Object;

/// One entry of the table of live objects.
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 0;  ///< bumped each time the slot is reused
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectHandle handle() const { return handle_; }
    /// The name used in log messages: a scene object's own name, a component's object's name.
    virtual const std::string& DisplayName() const = 0;

    /// The live object behind a handle, or nullptr if it has been destroyed.
    static Object* Resolve(ObjectHandle h) {
        if (h.index == 0 || h.index >= slotCount_) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.object : nullptr;
    }
    /// Number of live objects in the process (for leak checks in tests).
    static std::size_t LiveCount();

protected:
    Object();

private:
    using Slot = ObjectSlot;
    // A view of the table of live objects (kept in Object.cpp) for Resolve to read
    // inline: constant-initialised, so no guard on the hot path. Re-pointed
    // whenever the table grows.
    static inline const Slot* slots_ = nullptr;
    static inline uint32_t slotCount_ = 0;

    ObjectHandle handle_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { *this = target; }
    Ref& operator=(T* target) {
        handle_ = target ? static_cast<const Object*>(target)->handle() : ObjectHandle{};
        return *this;
    }

    /// The target, or nullptr if there is none or it was destroyed.
    T* get() const {
        if (handle_.index == 0) return nullptr;
        // The slot's generation matches only the very object this handle was made from,
        // whose type was T, so the cast is exact.
        return static_cast<T*>(Object::Resolve(handle_));
    }
    explicit operator bool() const { return get() != nullptr; }
    /// The target; an empty reference raises a Fault (the current callback is abandoned).
    T* operator->() const { return Checked(get(), "empty reference"); }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    bool operator==(const T* p) const { return get() == p; }

    ObjectHandle handle() const { return handle_; }
    void Reset() { handle_ = {}; }

private:
    ObjectHandle handle_;
};

}  // namespace propwash
