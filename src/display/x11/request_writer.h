// A frame's requests to the X server written in one system call on the connection beneath
// Xlib: libxcb, asked to flush, polls the socket for room before every write, and reads what
// has come on it; a frame needs neither.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture_scaler.h"

struct xcb_connection_t;

namespace host::x11 {

class RequestWriter {
  public:
    explicit RequestWriter(::Display* display);
    RequestWriter(const RequestWriter&) = delete;
    RequestWriter& operator=(const RequestWriter&) = delete;

    // The requests, in the order the server is to do them. A shared image's rectangle at
    // (`x`, `y`) to (`to_x`, `to_y`) of `drawable`; with `completion`, the server sends MIT-SHM's
    // completion event once it has read it.
    void put_image(Drawable drawable, GC gc, const XImage& image, const XShmSegmentInfo& segment,
                   desktop::Area part, int to_x, int to_y, bool completion);
    // Render's clip rectangles of `picture`, in its own coordinates.
    void set_clip(unsigned long picture, const std::vector<XRectangle>& clip);
    // Render's composite with PictOpSrc, no mask: `width` x `height` from (`x`, `y`) of `source`
    // to (`to_x`, `to_y`) of `target`.
    void composite(unsigned long source, unsigned long target, int x, int y, int to_x, int to_y,
                   int width, int height);

    // Writes what was added, at once. Throws std::runtime_error where the connection is lost.
    void send();

  private:
    void add(const void* request, size_t bytes);
    void take_socket();

    xcb_connection_t* connection_;
    int shm_opcode_ = 0;
    int render_opcode_ = 0;
    std::vector<uint8_t> buffer_;
    uint64_t requests_ = 0;  // in the buffer
    bool owned_ = false;     // the socket's write side is ours until libxcb asks for it
};

}  // namespace host::x11
