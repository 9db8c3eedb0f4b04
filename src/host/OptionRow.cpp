// How an option row is written in the texts made from it: its heading, its manual text,
// and a list of values.
#include "host/OptionRow.h"

#include <algorithm>

#include "host/Decimal.h"

namespace host {

std::string OptionHeading(const OptionText& text) {
  std::string heading = text.shortName.empty() ? "" : text.shortName + ", ";
  heading += "--" + text.name;
  if (text.kind == ValueKind::Flag) return heading;
  // A placeholder wins over the listed values: a row with both, such as --adapter, is headed
  // --adapter=NAME, not by its ten names.
  if (!text.placeholder.empty()) return heading + "=" + text.placeholder;
  heading += "=";
  for (size_t i = 0; i < text.values.size(); ++i) heading += (i == 0 ? "" : "|") + text.values[i];
  return heading;
}

std::string ManualText(const OptionText& text) {
  std::string manual = text.help + text.more;
  // `help` has no final stop and `more` may lack one, so the stop is added only where the joined
  // text does not already end in one.
  if (!manual.ends_with('.')) manual += '.';
  return manual;
}

std::string ListOfValues(const std::vector<std::string>& values) {
  std::string list;
  for (size_t i = 0; i < values.size(); ++i) {
    // The last value is tested for first, so two values give "a or b" without a comma. One value
    // stands alone, and no values give an empty text.
    if (i > 0) list += i + 1 == values.size() ? " or " : ", ";
    list += values[i];
  }
  return list;
}

std::optional<uint64_t> OptionNumber(const std::string& text, uint64_t max) {
  // Longer than any number of 64 bits: refused before it is read.
  if (text.size() > 20) return std::nullopt;
  return ParseDecimal(text, max);
}

std::string NotA(const OptionText& option, const std::string& value, const std::string& what) {
  return "--" + option.name + ": '" + value + "' is not " + what;
}

bool ReadChoice(const OptionText& option, const std::string& value, std::string& error) {
  if (std::find(option.values.begin(), option.values.end(), value) != option.values.end()) return true;
  error = NotA(option, value, ListOfValues(option.values));
  return false;
}

bool ReadNumber(const OptionText& option, const std::string& value, uint64_t& number, std::string& error) {
  // The upper bound is applied while reading and the lower one here. `number` is written only on
  // success, so a refused value leaves the caller's variable as it was.
  const std::optional<uint64_t> read = OptionNumber(value, option.high);
  if (read && *read >= option.low) {
    number = *read;
    return true;
  }
  error = NotA(option, value,
               "a whole number from " + std::to_string(option.low) + " to " + std::to_string(option.high));
  return false;
}

}  // namespace host
