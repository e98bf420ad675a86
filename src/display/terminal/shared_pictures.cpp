#include "shared_pictures.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "base64.h"

namespace host::terminal {

namespace {

// Objects made and not yet removed here: the terminal has surely read all but the newest few.
constexpr size_t kept = 8;

bool write_object(const std::string& name, const uint8_t* bytes, size_t size) {
    int fd = shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (written) {
        void* map = mmap(nullptr, size, PROT_WRITE, MAP_SHARED, fd, 0);
        written = map != MAP_FAILED;
        if (written) {
            std::memcpy(map, bytes, size);
            munmap(map, size);
        }
    }
    close(fd);
    if (!written) shm_unlink(name.c_str());
    return written;
}

}  // namespace

SharedPictures::~SharedPictures() {
    for (const std::string& name : names_)
        shm_unlink(name.c_str());
}

std::string SharedPictures::share(const uint8_t* bytes, size_t size) {
    std::string name = "/intro-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
    if (!write_object(name, bytes, size)) return {};
    names_.push_back(name);
    if (names_.size() > kept) {
        shm_unlink(names_.front().c_str());  // gone already, as a rule
        names_.pop_front();
    }
    return name;
}

std::string shared_memory_question(std::string& name) {
    name = "/intro-" + std::to_string(getpid()) + "-question";
    const uint8_t pixel[3] = {0, 0, 0};
    if (!write_object(name, pixel, sizeof pixel)) {
        name.clear();
        return {};
    }
    std::string question =
        "\x1b_Gi=" + std::to_string(shared_memory_question_id) + ",s=1,v=1,a=q,t=s,f=24;";
    append_base64(question, reinterpret_cast<const uint8_t*>(name.data()), name.size());
    return question + "\x1b\\";
}

void forget_question(const std::string& name) {
    if (!name.empty()) shm_unlink(name.c_str());
}

}  // namespace host::terminal
