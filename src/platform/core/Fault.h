#pragma once
// Checked access. A wrong index or an empty reference raises a Fault, which the
// scene's dispatcher catches around each callback: the error is logged with the
// object's name, that one callback is abandoned and the scene runs on.
// Game code never throws or catches Faults itself; it reads through At() and
// Ref<T>::operator->.

#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/core/Text.h"

namespace propwash {

class Fault : public std::runtime_error {
public:
    explicit Fault(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] inline void RaiseFault(const std::string& what) { throw Fault(what); }

/// Element `i` of any sized container, or a Fault naming the index and the size.
template <class C>
decltype(auto) At(C& c, std::size_t i) {
    if (i >= std::size(c)) RaiseFault(Cat("index ", i, " out of range (size ", std::size(c), ")"));
    return c[i];
}

/// Signed-index overload: a negative index is out of range too.
template <class C>
decltype(auto) At(C& c, long long i) {
    if (i < 0 || static_cast<std::size_t>(i) >= std::size(c))
        RaiseFault(Cat("index ", i, " out of range (size ", std::size(c), ")"));
    return c[static_cast<std::size_t>(i)];
}
template <class C>
decltype(auto) At(C& c, int i) {
    return At(c, static_cast<long long>(i));
}

/// The pointer, or a Fault saying what was missing.
template <class T>
T* Checked(T* p, const char* what) {
    if (!p) RaiseFault(Cat("missing reference: ", what));
    return p;
}

}  // namespace propwash
