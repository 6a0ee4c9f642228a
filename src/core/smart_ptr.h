// Deleters for holding reference-counted engine records (textures, device objects) in standard
// smart pointers: the pointer owns one reference and gives it back with Release.
#pragma once

namespace smart_ptr {

struct releaser_t {
  template <class T>
  void operator()(T* object) const {
    if (object) object->Release();
  }
};

// For program-wide static records handed out as shared pointers: nothing is deleted.
struct no_deleter_t {
  template <class T>
  void operator()(T*) const {}
};

}  // namespace smart_ptr
