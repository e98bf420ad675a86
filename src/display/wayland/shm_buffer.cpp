#include "shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::wayland {

std::unique_ptr<ShmBuffer> ShmBuffer::make(wl_shm* shm, Size size, std::string& error) {
    size_t bytes = static_cast<size_t>(size.width) * 4 * static_cast<size_t>(size.height);
    int fd = memfd_create("intro-picture", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        error = std::string("cannot have memory for the picture: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return nullptr;
    }
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        error = std::string("cannot map memory for the picture: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, size.width * 4,
                                                  WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory
    close(fd);
    std::unique_ptr<ShmBuffer> made(
        new ShmBuffer(buffer, static_cast<uint8_t*>(pixels), bytes, size));
    static const wl_buffer_listener listener{on_release};
    wl_buffer_add_listener(buffer, &listener, made.get());
    return made;
}

ShmBuffer::ShmBuffer(wl_buffer* buffer, uint8_t* pixels, size_t bytes, Size size)
    : buffer_(buffer), pixels_(pixels), bytes_(bytes), size_(size) {}

ShmBuffer::~ShmBuffer() {
    wl_buffer_destroy(buffer_);
    munmap(pixels_, bytes_);
}

void ShmBuffer::on_release(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->busy_ = false;
}

}  // namespace host::wayland
