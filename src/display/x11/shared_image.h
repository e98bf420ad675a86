// An image in memory shared with the X server (MIT-SHM): what the intro draws there, the
// server reads without a copy through the socket.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace host::x11 {

class SharedImage {
  public:
    SharedImage() = default;
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    ~SharedImage() { release(); }

    // False when the server cannot share memory with us (a remote server) or has no 32-bit
    // pixels of 8 bits a colour at this depth. The server only reads it, unless it is to be
    // a pixmap's pixels (`writable`: MIT-SHM makes pixmaps only of segments it may write).
    bool create(::Display* display, Visual* visual, int depth, int width, int height,
                bool writable = false);

    XImage* image() const { return image_; }
    XShmSegmentInfo& info() { return info_; }

  private:
    void release();

    ::Display* display_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_{0, -1, nullptr, False};
    bool attached_ = false;
};

}  // namespace host::x11
