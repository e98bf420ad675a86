#include "shared_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>

namespace host::x11 {

namespace {

// X errors while the image is attached: a remote server cannot reach our memory.
bool attach_failed = false;
int note_failure(::Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

}  // namespace

bool SharedImage::create(::Display* display, Visual* visual, int depth, int width, int height,
                         bool writable) {
    release();
    display_ = display;
    image_ = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                             &info_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image_) return false;
    if (image_->bits_per_pixel != 32 || image_->red_mask != 0xff0000 ||
        image_->green_mask != 0xff00 || image_->blue_mask != 0xff) {
        release();
        return false;
    }
    info_.shmid = shmget(IPC_PRIVATE,
                         static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(height),
                         IPC_CREAT | 0600);
    if (info_.shmid < 0) {
        release();
        return false;
    }
    void* memory = shmat(info_.shmid, nullptr, 0);
    // Removed now, so that it goes when we and the server let go, however the show ends.
    shmctl(info_.shmid, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) {
        info_.shmid = -1;
        release();
        return false;
    }
    info_.shmaddr = image_->data = static_cast<char*>(memory);
    info_.readOnly = writable ? False : True;
    XSync(display, False);
    attach_failed = false;
    auto* before = XSetErrorHandler(note_failure);
    bool attached = XShmAttach(display, &info_);
    XSync(display, False);
    XSetErrorHandler(before);
    attached_ = attached && !attach_failed;
    if (!attached_) release();
    return attached_;
}

void SharedImage::release() {
    if (attached_) {
        XShmDetach(display_, &info_);
        XSync(display_, False);
    }
    attached_ = false;
    if (info_.shmaddr) shmdt(info_.shmaddr);
    info_.shmaddr = nullptr;
    if (image_) {
        image_->data = nullptr;
        XDestroyImage(image_);
    }
    image_ = nullptr;
}

}  // namespace host::x11
