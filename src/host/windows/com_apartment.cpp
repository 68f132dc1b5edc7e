#include "host/windows/com_apartment.h"

#include "host/windows/win32.h"

#include <objbase.h>

ComApartment::ComApartment() {
  // S_FALSE (already initialised the same way) must be balanced by CoUninitialize as well.
  _joined = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
  if (_joined) CoUninitialize();
}
