#include "host/native_host.h"

// Systems other than Windows give the toolkit all it needs.
struct NativeHost::Parts {};

NativeHost::NativeHost() = default;
NativeHost::~NativeHost() = default;

void NativeHost::dress(QWidget&) {}
