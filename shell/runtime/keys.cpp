// Key-control settings; see keys.h.
#include "keys.h"

namespace vantm {

void KeyControl::apply(std::uint8_t setting, char keyClass, std::uint8_t first, std::uint8_t count) {
  auto& table = keyClass == kTypeFunction ? function_ : special_;
  if (keyClass != kTypeFunction && keyClass != kTypeSpecial) return;
  for (unsigned k = first; k < static_cast<unsigned>(first) + count && k < 256; ++k) {
    table[k] = setting != 0;
    if (keyClass == kTypeSpecial) specialSetting_[k] = setting;
  }
}

bool KeyControl::endsEntry(char type, std::uint8_t code) const {
  if (type == kTypeFunction) return function_[code];
  if (type == kTypeSpecial) return special_[code];
  return false;
}

void KeyControl::mapKey(std::uint8_t editFunction, std::uint8_t keyNumber) {
  if (keyNumber == 2) enterFunction_ = editFunction;
}

}  // namespace vantm
