#include "setting.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "quoted.h"

namespace host {

namespace {

// Filled as the program starts, by the constructors of the CheckedSettings: made on first use,
// whichever file's constructor runs first.
std::vector<void (*)()>& registered() {
    static std::vector<void (*)()> readers;
    return readers;
}

}  // namespace

size_t setting(const char* name, const std::string_view* values, size_t count) {
    const char* value = std::getenv(name);
    if (!value) return 0;
    for (size_t place = 0; place < count; ++place) {
        if (values[place] == value) return place;
    }
    std::string message = std::string(name) + " is " + quoted(value) + ", not ";
    for (size_t place = 0; place < count; ++place) {
        if (place > 0) message += place + 1 == count ? " or " : ", ";
        message += values[place];
    }
    throw BadSetting(message);
}

size_t setting(const char* name, std::initializer_list<std::string_view> values) {
    return setting(name, values.begin(), values.size());
}

CheckedSetting::CheckedSetting(void (*read)()) {
    registered().push_back(read);
}

void check_settings() {
    for (auto read : registered())
        read();
}

}  // namespace host
