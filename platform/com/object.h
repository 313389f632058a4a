// Building blocks for the stand-ins' COM objects.
#pragma once

#include "platform/com.h"

namespace com {

// Reference counting shared by every object: starts at one, frees at zero.
template <class Interface>
class RefCounted : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  ULONG refs() const { return refs_; }

 protected:
  // Answers IUnknown and the given interface; others say E_NOINTERFACE.
  HRESULT Answer(REFIID asked, REFIID own, void** object) {
    if (!object) return E_POINTER;
    if (asked == IID_IUnknown || asked == own) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  ULONG refs_ = 1;
};

// A class that CoCreateInstance can make: returns a new object holding one
// reference, or null.
typedef IUnknown* (*Factory)();
void RegisterClass(REFCLSID clsid, Factory factory);

}  // namespace com
