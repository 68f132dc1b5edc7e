// Compiled into programs that link the media layer in (tests, benchmarks): MediaModule has it at
// once, and nothing is loaded.
#include "platform/media_module.h"

namespace {
[[maybe_unused]] const bool linked = (MediaModule::linkIn(&kelvo_media_layer), true);
}  // namespace
