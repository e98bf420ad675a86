#include "setting.h"

#include <cstdlib>
#include <string>

#include "quoted.h"
namespace host {

size_t setting(const char* name, std::initializer_list<std::string_view> values) {
    const char* value = std::getenv(name);
    if (!value) return 0;
    size_t place = 0;
    for (std::string_view known : values) {
        if (known == value) return place;
        ++place;
    }
    std::string message = std::string(name) + " is " + quoted(value) + ", not ";
    place = 0;
    for (std::string_view known : values) {
        if (place > 0) message += place + 1 == values.size() ? " or " : ", ";
        message += known;
        ++place;
    }
    throw BadSetting(message);
}

}  // namespace host
