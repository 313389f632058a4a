/*
 * Makes COM objects by class identifier. RegisterClass stores a factory in one shared map, and
 * CoCreateInstance looks the factory up, calls it and asks the new object for the wanted
 * interface. A test hook can make either Co call fail with a chosen result before it does its
 * work.
 */
#include <map>
#include <tuple>

#include "platform/com/object.h"
#include "platform/dmusic/classes.h"
#include "platform/testing.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace com {
namespace {

struct Less {
  bool operator()(const GUID& a, const GUID& b) const {
    return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3) ||
           (std::tie(a.Data1, a.Data2, a.Data3) == std::tie(b.Data1, b.Data2, b.Data3) &&
            std::lexicographical_compare(a.Data4, a.Data4 + 8, b.Data4, b.Data4 + 8));
  }
};

// The stand-ins' own classes go in on first use, so that a class registered
// later (by a test) takes their place.
std::map<GUID, Factory, Less>& classes() {
  static std::map<GUID, Factory, Less> c;
  static bool filled = false;
  if (!filled) {
    // Set before the call, since a RegisterClass made inside it comes back through here and would
    // otherwise recurse without end.
    filled = true;
    dmusic::RegisterClasses();
  }
  return c;
}

}  // namespace

void RegisterClass(REFCLSID clsid, Factory factory) { classes()[clsid] = factory; }

}  // namespace com

HRESULT CoInitialize(LPVOID) {
  int64_t result;
  if (testctl::hook::Fail("CoInitialize", &result)) return static_cast<HRESULT>(result);
  return S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  int64_t result;
  if (testctl::hook::Fail("CoCreateInstance", &result)) return static_cast<HRESULT>(result);
  if (outer) return CLASS_E_NOAGGREGATION;
  auto it = com::classes().find(clsid);
  if (it == com::classes().end()) return REGDB_E_CLASSNOTREG;
  IUnknown* made = it->second();
  if (!made) return E_OUTOFMEMORY;
  HRESULT hr = made->QueryInterface(iid, object);
  // Drops the factory's reference: after a successful query the caller's remains, after a failed
  // one the object is freed.
  made->Release();
  return hr;
}
