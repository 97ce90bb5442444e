// ObjectRef<T>: a checked, non-owning reference to a component. Everything that points at a
// component from outside the owning list (focus, hover, capture, event senders, motions, the
// right-click list, property motions) holds one: it reads null once the component is freed,
// never a dangling pointer.
#pragma once

#include "components/event_sender.h"

namespace vorn {

template <class T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(T* object) : ref_(object) {}  // NOLINT: a reference is made from a pointer freely

  // The component while it exists, else null.
  T* Get() const { return static_cast<T*>(ref_.Get()); }
  explicit operator bool() const { return Get() != nullptr; }
  // True when it refers to this very component (null matches an empty or dead reference).
  bool Is(const T* object) const { return Get() == object; }
  void Reset() { ref_ = SenderRef(); }
  const SenderRef& Sender() const { return ref_; }

 private:
  SenderRef ref_;
};

}  // namespace vorn
