/*
 * Holds five integer tuning parameters for complex modifications, each with a default, an optional
 * lower and upper bound, and a JSON name listed once in parameters_. Every read, write and check
 * goes through that table, reaching the field through a member pointer. A new parameter therefore
 * needs one table row plus its field and default. The constructor seeds the defaults, update reads
 * the members whose names appear and normalize clamps every field; set_value also ends in
 * normalize. The JSON it was built from is kept, so to_json writes back members the table does not
 * name.
 */
#include "hbd/core_configuration/details/complex_modifications_parameters.hpp"

#include "hbd/logger.hpp"
#include "zunto/json/number.hpp"
#include "zunto/json/object_copy.hpp"

#include <algorithm>

namespace hbd::core_configuration::details {

// Each row is name, min, max and member pointer; std::nullopt means no upper bound. For example, a
// simultaneous threshold read as 1500 is clamped to 1000, and a scroll speed of 0 becomes 1.
constinit const std::array<complex_modifications_parameters::parameter, 5>
    complex_modifications_parameters::parameters_{{
        {"basic.simultaneous_threshold_milliseconds", 0, 1000,
         &complex_modifications_parameters::basic_simultaneous_threshold_milliseconds_},
        {"basic.to_if_alone_timeout_milliseconds", 0, std::nullopt,
         &complex_modifications_parameters::basic_to_if_alone_timeout_milliseconds_},
        {"basic.to_if_held_down_threshold_milliseconds", 0, std::nullopt,
         &complex_modifications_parameters::basic_to_if_held_down_threshold_milliseconds_},
        {"basic.to_delayed_action_delay_milliseconds", 0, std::nullopt,
         &complex_modifications_parameters::basic_to_delayed_action_delay_milliseconds_},
        {"mouse_motion_to_scroll.speed", 1, 10000, &complex_modifications_parameters::mouse_motion_to_scroll_speed_},
    }};

namespace {

const std::shared_ptr<const nlohmann::json>& empty_object() {
  // Never destroyed: a configuration may be read while the process exits.
  static const auto& object =
      *new std::shared_ptr<const nlohmann::json>(std::make_shared<const nlohmann::json>(nlohmann::json::object()));
  return object;
}

} // namespace

complex_modifications_parameters::complex_modifications_parameters()
    : complex_modifications_parameters(nlohmann::json::object()) {}

complex_modifications_parameters::complex_modifications_parameters(const nlohmann::json& json)
    : json_(json.is_object() && json.empty() ? empty_object() : std::make_shared<const nlohmann::json>(json)),
      basic_simultaneous_threshold_milliseconds_(50),
      basic_to_if_alone_timeout_milliseconds_(1000),
      basic_to_if_held_down_threshold_milliseconds_(500),
      basic_to_delayed_action_delay_milliseconds_(500),
      mouse_motion_to_scroll_speed_(100) {
  // The initializers above are the defaults. update overwrites only the fields whose names appear,
  // then clamps all five.
  update(json);
}

// The returned references point into this object's fields, so the map must not outlive it. Keys
// come out in std::map name order, not table order.
std::map<std::string, std::reference_wrapper<std::int32_t>> complex_modifications_parameters::make_map() {
  std::map<std::string, std::reference_wrapper<std::int32_t>> map;
  for (const auto& p : parameters_) {
    map.emplace(std::string(p.name), std::ref(this->*p.field));
  }
  return map;
}

void complex_modifications_parameters::update(const nlohmann::json& json) {
  if (json.is_object()) {
    for (const auto& p : parameters_) {
      if (auto it = json.find(p.name); it != json.end()) {
        try {
          // A value that is present but cannot be read as a number throws type_error from the json
          // library and is skipped; any other exception reaches the caller.
          this->*p.field = zunto::json::saturating_number<std::int32_t>(*it);
        } catch (const nlohmann::json::type_error&) {
          // Not a number: the parameter keeps its value.
        }
      }
    }
  }
  // Runs even for input that is not an object, so the defaults pass through the same bounds.
  normalize();
}

void complex_modifications_parameters::normalize() {
  for (const auto& p : parameters_) {
    normalize(this->*p.field, p.min, p.max, std::string(p.name));
  }
}

void complex_modifications_parameters::normalize(std::int32_t& value, std::optional<std::int32_t> min,
                                                 std::optional<std::int32_t> max, const std::string& name) {
  // The lower bound is checked first, then the upper. Each violation logs one warning naming the
  // parameter and the bound, then clamps. For example, mouse_motion_to_scroll.speed 20000 logs
  // "should be <= 10000" and becomes 10000.
  if (min && value < *min) {
    logger::get_logger()->warn("{0} should be >= {1}.", name, *min);
    value = *min;
  }
  if (max && value > *max) {
    logger::get_logger()->warn("{0} should be <= {1}.", name, *max);
    value = *max;
  }
}

const nlohmann::json& complex_modifications_parameters::get_json() const {
  // Never destroyed, like the empty object.
  static const auto& null = *new const nlohmann::json();
  return json_ ? *json_ : null;
}

nlohmann::json complex_modifications_parameters::to_json() const {
  // A "parameters" value that is not an object carries nothing; it is saved as an object.
  auto json = zunto::json::object_copy(get_json());
  // Each table field overwrites its key. Unknown members of the kept JSON survive, while the five
  // known ones always carry the current values.
  for (const auto& p : parameters_) {
    json[std::string(p.name)] = this->*p.field;
  }
  return json;
}

std::optional<std::int32_t> complex_modifications_parameters::get_value(const std::string& name) const {
  // Linear search over the table; an unknown name yields nullopt rather than throwing.
  auto it = std::find_if(parameters_.begin(), parameters_.end(), [&](const parameter& p) { return p.name == name; });
  if (it == parameters_.end()) {
    return std::nullopt;
  }
  return this->*it->field;
}

void complex_modifications_parameters::set_value(const std::string& name, std::int32_t value) {
  auto it = std::find_if(parameters_.begin(), parameters_.end(), [&](const parameter& p) { return p.name == name; });
  if (it != parameters_.end()) {
    this->*it->field = value;
  }
  // Runs for unknown names too, and clamps the new value at once. For example, set_value on a
  // field with min 0 and value -5 stores 0 and logs a warning.
  normalize();
}

} // namespace hbd::core_configuration::details
