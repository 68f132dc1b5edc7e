/*
 * Converts a UTF-16 command line to UTF-8 arguments. entryArguments drops the program path and
 * passes each argument to argumentToUtf8, which pairs the surrogates and encodes each code point
 * with appendUtf8.
 */
#include "host/entry_arguments.h"

namespace {
bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Standard UTF-8, with the byte count set by the size of the code point: 0xE9 becomes the two
// bytes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}
}  // namespace

std::string argumentToUtf8(std::u16string_view argument) {
  // The cut happens before decoding, so a pair split by the cut leaves a lone high surrogate and
  // empties the whole argument.
  const std::u16string_view read = argument.substr(0, kMaxArgumentUnits);
  std::string out;
  out.reserve(read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    const char16_t unit = read[i];
    if (isLowSurrogate(unit)) return {};
    if (!isHighSurrogate(unit)) {
      appendUtf8(out, unit);
      continue;
    }
    if (i + 1 == read.size() || !isLowSurrogate(read[i + 1])) return {};
    const char16_t low = read[++i];
    // A high and a low surrogate combine as 0x10000 plus ten bits from each, so 0xD800 followed by
    // 0xDC00 gives 0x10000, a four-byte sequence.
    appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
  }
  return out;
}

std::vector<std::string> entryArguments(std::span<const std::u16string> commandLine) {
  std::vector<std::string> arguments;
  if (commandLine.empty()) return arguments;
  arguments.reserve(commandLine.size() - 1);
  for (const std::u16string& argument : commandLine.subspan(1)) arguments.push_back(argumentToUtf8(argument));
  return arguments;
}
