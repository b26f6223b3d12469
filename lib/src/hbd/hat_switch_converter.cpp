#include "hbd/hat_switch_converter.hpp"

namespace hbd {

std::shared_ptr<hat_switch_converter> hat_switch_converter::get_global_hat_switch_converter() {
  // Made once, also when two threads come first at once. Never freed: a monitor's thread may
  // still use it while the process exits.
  static auto* const converter = new std::shared_ptr<hat_switch_converter>(std::make_shared<hat_switch_converter>());
  return *converter;
}

void hat_switch_converter::erase_device(zunto::osx::iokit_registry_entry_id::value_t device_id) {
  std::lock_guard lock(mutex_);
  directions_.erase(device_id);
}

} // namespace hbd
