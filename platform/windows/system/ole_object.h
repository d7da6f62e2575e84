// The IUnknown part that every interface object of the OLE 2 stand-ins
// shares: a reference count and the answer to QueryInterface.
#pragma once

#include "win16/ole2.h"

template <typename Interface>
class OleObject : public Interface {
 public:
  explicit OleObject(const IID& own) : own_(own) {}
  virtual ~OleObject() = default;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, own_)) return E_NOINTERFACE;
    AddRef();
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  IID own_;
  ULONG refs_ = 1;
};
