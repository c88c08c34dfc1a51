// Reading scenario files: every key checked, every malformed value rejected with
// the key's path in the message, so a typo never silently becomes a default.
#include "sim/Scenario.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

#include "model/Defaults.h"
#include "platform/EscapeControl.h"
#include "platform/FileStream.h"
#include "platform/TextConversion.h"

namespace fm {

namespace {

using nlohmann::json;

// Each refusal of a bad value goes through here, so messages share one form, such as "scenario:
// devices[0].silent[2]: expected ...". The key may be text taken from the file, hence the escaping
// before it reaches a message. Being noreturn, it lets callers use the checked value right after
// the test, without an else.
[[noreturn]] void Fail(const std::string& key, const std::string& problem) {
  throw ScenarioError("scenario: " + EscapeControl(key) + ": " + problem);
}

// The path of a key inside the object at key ("" for the top level).
std::string Join(const std::string& key, const std::string& name) {
  // With key "devices[0]" and name "info" this gives "devices[0].info". At the top level it gives
  // the bare name, without a leading dot.
  return key.empty() ? name : key + "." + name;
}

// Refuses a value that is no object, so a caller that gets past this may look up keys in it. It
// checks names only: a known key that is absent passes, and its value is checked where it is read.
void CheckKeys(const json& object, const std::string& key,
               std::initializer_list<std::string_view> known) {
  if (!object.is_object()) Fail(key, "expected an object");
  for (const auto& item : object.items()) {
    bool found = false;
    for (std::string_view k : known) found = found || item.key() == k;
    if (!found) Fail(Join(key, item.key()), "unknown key");
  }
}

// Converts only after the range test, so a value is refused rather than wrapped. For uint8_t, 255
// passes, while 256 and -1 fail. Numbers written with a fraction or an exponent, such as 5.0 or
// 1e3, are held as floating point and fail too.
template <typename T>
T Integer(const json& value, const std::string& key) {
  using Limits = std::numeric_limits<T>;
  // The unsigned test must come first: the library keeps non-negative literals as unsigned and
  // also answers true to is_number_integer for them. Read as int64_t, a value above that type's
  // maximum would turn negative. The signed branch is thus left with the negative literals.
  const bool ok = value.is_number_unsigned()
                      ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max())
                  : value.is_number_integer()
                      ? value.get<std::int64_t>() >= static_cast<std::int64_t>(Limits::min()) &&
                            value.get<std::int64_t>() <= static_cast<std::int64_t>(Limits::max())
                      : false;
  if (!ok) {
    Fail(key, "expected an integer from " + std::to_string(Limits::min()) + " to " +
                  std::to_string(Limits::max()));
  }
  return value.is_number_unsigned() ? static_cast<T>(value.get<std::uint64_t>())
                                    : static_cast<T>(value.get<std::int64_t>());
}

// Reads object[name] into field when present.
template <typename T>
void Field(const json& object, const std::string& key, const char* name, T& field) {
  // An absent key leaves field untouched, so whatever the caller put there beforehand is the
  // default.
  if (const auto it = object.find(name); it != object.end()) {
    field = Integer<T>(*it, key + "." + name);
  }
}

// Reads exactly N bytes, two digits each and high digit first: "0A ff" gives 0x0A, 0xFF. Blanks
// and line breaks are dropped wherever they stand, even between the two digits of a byte, so a
// long block can be laid out in groups.
template <std::size_t N>
std::array<std::uint8_t, N> Hex(const std::string& text, const std::string& key) {
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    // The cast matters: isxdigit is undefined for negative values, which a plain char holds for
    // non-ASCII bytes where char is signed.
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
      Fail(key, std::string("not a hex digit: '") + c + "'");
    }
    digits += c;
  }
  // Seven digits are reported as "3 bytes and a half", since 7 / 2 is 3 with one digit over. Past
  // this test, each substr below lies inside digits and stoul sees two valid digits, so neither
  // can throw for its input.
  if (digits.size() != 2 * N) {
    Fail(key, "expected " + std::to_string(N) + " bytes of hex, got " +
                  std::to_string(digits.size() / 2) +
                  (digits.size() % 2 != 0 ? " and a half" : ""));
  }
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) {
    bytes[i] = static_cast<std::uint8_t>(std::stoul(digits.substr(2 * i, 2), nullptr, 16));
  }
  return bytes;
}

// Takes the block in two forms. A hex string sets each byte of it directly, with no look at the
// fields; an object names fields, and those it leaves out are zero.
BlockBytes<device_info_t> Info(const json& value, const std::string& key) {
  if (value.is_string()) return Hex<sizeof(device_info_t)>(value.get<std::string>(), key);
  if (!value.is_object()) Fail(key, "expected a hex string or an object");
  CheckKeys(value, key,
            {"serial", "start_time", "run_number", "first_reading_time", "last_reading_time",
             "hardware_version", "state", "violation_time"});
  device_info_t info{};
  if (const auto it = value.find("serial"); it != value.end()) {
    const std::string serial = it->is_string() ? it->get<std::string>() : std::string();
    // Size is counted in bytes of UTF-8, so the ASCII test is needed as well: an accented letter
    // of two bytes plus two digits also makes 4. A value that is no string became empty above and
    // fails on its size. The memcpy below relies on exactly 4 bytes; no terminator is stored.
    bool ascii = serial.size() == 4;
    for (char c : serial) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii) Fail(key + ".serial", "expected a string of 4 ASCII characters");
    std::memcpy(info.serial, serial.data(), 4);
  }
  // Packed fields go through locals: no reference may bind to them.
  std::uint32_t start = 0, first = 0, last = 0, violation = 0;
  std::uint16_t run = 0;
  std::uint8_t hardware = 0, state = 0;
  Field(value, key, "start_time", start);
  Field(value, key, "run_number", run);
  Field(value, key, "first_reading_time", first);
  Field(value, key, "last_reading_time", last);
  Field(value, key, "hardware_version", hardware);
  Field(value, key, "state", state);
  Field(value, key, "violation_time", violation);
  // A field added to the block needs four edits in step: the key list, a local of the field's own
  // width (it sets the accepted range), the Field call and the copy here.
  info.start_time = start;
  info.run_number = run;
  info.first_reading_time = first;
  info.last_reading_time = last;
  info.hardware_version = hardware;
  info.state = state;
  info.violation_time = violation;
  return BlockToBytes(info);
}

// Same two forms as Info, but an object starts from default_config() instead of zeros, so it need
// only name what differs from the default.
BlockBytes<device_config_t> Config(const json& value, const std::string& key) {
  if (value.is_string()) return Hex<sizeof(device_config_t)>(value.get<std::string>(), key);
  if (!value.is_object()) Fail(key, "expected a hex string or an object");
  CheckKeys(value, key,
            {"zone_count", "last_lower_zone", "logging_interval", "start_delay", "zones"});
  device_config_t config = default_config();
  // The locals start with the default values, because Field leaves them alone for absent keys and
  // they are all copied back afterwards.
  std::uint8_t zone_count = config.zone_count, last_lower = config.last_lower_zone;
  std::uint8_t interval = config.logging_interval, delay = config.start_delay;
  Field(value, key, "zone_count", zone_count);
  Field(value, key, "last_lower_zone", last_lower);
  Field(value, key, "logging_interval", interval);
  Field(value, key, "start_delay", delay);
  config.zone_count = zone_count;
  config.last_lower_zone = last_lower;
  config.logging_interval = interval;
  config.start_delay = delay;
  if (const auto zones = value.find("zones"); zones != value.end()) {
    const std::string zones_key = key + ".zones";
    // This bound keeps the index into config.zones in range below. The message spells the count
    // out, so it has to follow any change of kMaxZones.
    if (!zones->is_array() || zones->size() > kMaxZones) {
      Fail(zones_key, "expected a list of up to 8 zones");
    }
    for (std::size_t i = 0; i < zones->size(); ++i) {
      const std::string zone_key = zones_key + "[" + std::to_string(i) + "]";
      const json& zone = (*zones)[i];
      CheckKeys(zone, zone_key, {"limit", "counter_type", "allowed_excursions", "allowed_time"});
      // Zones are matched by position and start from the default entry. To change just the third
      // zone's limit, write [{}, {}, {"limit": 80}]: the empty objects and the zones past the end
      // of the list keep their defaults.
      zone_config_t entry = config.zones[i];
      std::int16_t limit = entry.limit;
      std::uint8_t type = entry.counter_type, excursions = entry.allowed_excursions;
      std::uint16_t time = entry.allowed_time;
      Field(zone, zone_key, "limit", limit);
      Field(zone, zone_key, "counter_type", type);
      Field(zone, zone_key, "allowed_excursions", excursions);
      Field(zone, zone_key, "allowed_time", time);
      // The values are positional and must follow the order of the members in zone_config_t.
      config.zones[i] = {limit, type, excursions, time};
    }
  }
  return BlockToBytes(config);
}

// The object form here is a list, one record per zone by position. Keys left out of a record and
// zones past the end of the list count as zero; an empty list gives an all-zero block.
BlockBytes<device_counters_t> Counters(const json& value, const std::string& key) {
  if (value.is_string()) return Hex<sizeof(device_counters_t)>(value.get<std::string>(), key);
  if (!value.is_array() || value.size() > kMaxZones) {
    Fail(key, "expected a hex string or a list of up to 8 counter records");
  }
  device_counters_t counters{};
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::string record_key = key + "[" + std::to_string(i) + "]";
    const json& record = value[i];
    CheckKeys(record, record_key,
              {"total_minutes", "current_minutes", "longest_minutes", "excursions"});
    std::uint16_t total = 0, current = 0, longest = 0;
    std::uint8_t excursions = 0;
    Field(record, record_key, "total_minutes", total);
    Field(record, record_key, "current_minutes", current);
    Field(record, record_key, "longest_minutes", longest);
    Field(record, record_key, "excursions", excursions);
    // Positional again: three minute counts of the same type, so a swapped pair would compile
    // without complaint.
    counters.zones[i] = {total, current, longest, excursions};
  }
  return BlockToBytes(counters);
}

// Starts from the defaults of ScenarioDevice and overwrites only what is given; an empty object is
// a valid device.
ScenarioDevice Device(const json& value, const std::string& key) {
  // This check is why the chain below has no final else. A new key must be added in both places:
  // only in the list, it would be accepted and ignored; only in the chain, it would be refused.
  CheckKeys(value, key,
            {"serial_number", "info", "config", "counters", "open_fails", "silent", "reply_chunk",
             "reply_delay_ms", "unplug_after_writes"});
  ScenarioDevice device;
  for (const auto& item : value.items()) {
    const std::string& name = item.key();
    const json& v = item.value();
    const std::string item_key = key + "." + name;
    if (name == "serial_number") {
      // null and an absent key differ: null means a device without a serial string, absence keeps
      // the default one.
      if (v.is_null()) {
        device.serial_number.reset();
      } else if (v.is_string()) {
        device.serial_number = Utf8ToWide(v.get<std::string>());
      } else {
        Fail(item_key, "expected a string or null");
      }
    } else if (name == "info") {
      device.info = Info(v, item_key);
    } else if (name == "config") {
      device.config = Config(v, item_key);
    } else if (name == "counters") {
      device.counters = Counters(v, item_key);
    } else if (name == "open_fails") {
      if (!v.is_boolean()) Fail(item_key, "expected true or false");
      device.open_fails = v.get<bool>();
    } else if (name == "silent") {
      if (!v.is_array()) Fail(item_key, "expected a list of command bytes");
      // The values go into a set, so a command listed twice counts once.
      for (std::size_t i = 0; i < v.size(); ++i) {
        device.silent.insert(Integer<std::uint8_t>(v[i], item_key + "[" + std::to_string(i) + "]"));
      }
    } else if (name == "reply_chunk") {
      device.reply_chunk = Integer<std::uint32_t>(v, item_key);
      // SimulatedBus::QueueReply depends on both ends of this range. It advances by reply_chunk,
      // so 0 would loop forever, and it copies that many bytes behind a two-byte header, so more
      // than kMaxPayload would run past the report.
      if (device.reply_chunk < 1 || device.reply_chunk > kMaxPayload) {
        Fail(item_key, "expected an integer from 1 to " + std::to_string(kMaxPayload));
      }
    } else if (name == "reply_delay_ms") {
      device.reply_delay_ms = Integer<std::uint32_t>(v, item_key);
    } else if (name == "unplug_after_writes") {
      // 0 is accepted and means gone from the start, whereas leaving the key out means never
      // unplugged.
      device.unplug_after_writes = Integer<std::uint64_t>(v, item_key);
    }
  }
  return device;
}

// Goes through the same parser as a file, so a mistake here shows up as a ScenarioError at run
// time. The readings span 1793778180 - 1791186180 = 2592000 seconds, which is 30 days, and
// violation_time falls inside them. No config is given, so the default applies.
constexpr std::string_view kBuiltin = R"({
  "devices": [{
    "serial_number": "FM-B4E1",
    "info": {
      "serial": "B4E1", "run_number": 14, "hardware_version": 3,
      "start_time": 1791186120, "first_reading_time": 1791186180,
      "last_reading_time": 1793778180,
      "state": 3, "violation_time": 1793278560
    },
    "counters": [
      {"total_minutes": 0, "current_minutes": 0, "longest_minutes": 0, "excursions": 0},
      {"total_minutes": 0, "current_minutes": 0, "longest_minutes": 0, "excursions": 0},
      {"total_minutes": 95, "current_minutes": 0, "longest_minutes": 40, "excursions": 3},
      {"total_minutes": 3120, "current_minutes": 0, "longest_minutes": 1460, "excursions": 6},
      {"total_minutes": 340, "current_minutes": 0, "longest_minutes": 210, "excursions": 2},
      {"total_minutes": 0, "current_minutes": 0, "longest_minutes": 0, "excursions": 0},
      {"total_minutes": 0, "current_minutes": 0, "longest_minutes": 0, "excursions": 0}
    ]
  }]
})";

}  // namespace

// This initializer replaces the zeros that the header gives config, which keeps the header free of
// model/Defaults.h.
ScenarioDevice::ScenarioDevice() : config(BlockToBytes(default_config())) {}

Scenario ParseScenario(std::string_view text) {
  // A key given twice would silently lose one of its values: refused, named.
  std::vector<std::set<std::string>> keys_seen;
  // keys_seen is a stack with one set per object still open. The same name in two devices, or in
  // an object and one nested in it, is therefore no duplicate.
  const json::parser_callback_t refuse_duplicates = [&](int, json::parse_event_t event,
                                                        json& parsed) {
    if (event == json::parse_event_t::object_start) keys_seen.emplace_back();
    if (event == json::parse_event_t::object_end) keys_seen.pop_back();
    // The event is tested first, so only keys are inserted. A key arrives between the start and
    // end of its object, so back() exists.
    if (event == json::parse_event_t::key &&
        !keys_seen.back().insert(parsed.get<std::string>()).second) {
      // ScenarioError is no json::exception, so it passes the handler below with its message
      // intact. It names the key alone, as no path is tracked during parsing.
      Fail(parsed.get<std::string>(), "given twice");
    }
    // Returning false would make the parser drop the value.
    return true;
  };
  json root;
  try {
    root = json::parse(text, refuse_duplicates);
  } catch (const json::exception& error) {
    // Syntax errors, and numbers beyond what a double holds (1e400).
    throw ScenarioError(std::string("scenario: not valid JSON: ") + error.what());
  }
  // Thrown directly because Fail would print an empty key for the top level.
  if (!root.is_object()) throw ScenarioError("scenario: expected an object with the key devices");
  CheckKeys(root, "", {"devices"});
  const auto devices = root.find("devices");
  if (devices == root.end()) Fail("devices", "missing");
  if (!devices->is_array()) Fail("devices", "expected a list of devices");
  Scenario scenario;
  // An empty list is accepted and gives a scenario without devices. List order becomes enumeration
  // order.
  for (std::size_t i = 0; i < devices->size(); ++i) {
    scenario.devices.push_back(Device((*devices)[i], "devices[" + std::to_string(i) + "]"));
  }
  return scenario;
}

Scenario BuiltinScenario() { return ParseScenario(kBuiltin); }

Scenario LoadScenario(const std::string& name) {
  // The word wins over a file of that name, which can still be given as "./builtin".
  if (name == "builtin") return BuiltinScenario();
  // Read as a file: a FIFO, a device or an endless file would keep us waiting
  // or reading without end, so only a regular file of sensible size is read.
  constexpr std::uint64_t kMaximumSize = 4 * 1024 * 1024;
  std::string text;
  try {
    TFileStream file(name);
    if (file.Size() > kMaximumSize) {
      throw ScenarioError("scenario: the file " + EscapeControl(name) + " is larger than 4 MiB");
    }
    text.resize(static_cast<std::size_t>(file.Size()));
    std::size_t got = 0;
    // A read may return less than asked, so it repeats until the buffer is full. Zero bytes means
    // the file ended early; the resize below then cuts the unread tail, which would otherwise
    // reach the parser as NUL characters.
    while (got < text.size()) {
      const std::size_t n = file.Read(text.data() + got, text.size() - got);
      if (n == 0) break;
      got += n;
    }
    text.resize(got);
  } catch (const EStreamError& error) {
    throw ScenarioError("scenario: cannot read the file " + EscapeControl(name) + ": " +
                        error.Reason());
  }
  return ParseScenario(text);
}

}  // namespace fm
