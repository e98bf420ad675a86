/*
 * Lays X requests out as raw protocol bytes in one buffer and writes them straight to the
 * connection's socket, past Xlib's own queue. Putting an image, setting a clip and compositing
 * only append; the server sees nothing until send() takes the socket's write side, writes the
 * buffer out and tells libxcb how many requests went by. The buffer and its request count grow and
 * are emptied together, because that count keeps libxcb's numbering in step with the server's. The
 * socket stays ours after a send, until libxcb calls back for it.
 */
#include "request_writer.h"

#include <X11/Xlib-xcb.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/renderproto.h>
#include <X11/extensions/shmproto.h>
#include <poll.h>
#include <sys/socket.h>
#include <xcb/xcbext.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace host::x11 {

namespace {

// The server hands out extension opcodes at run time, so they are asked for once, at construction;
// 0 where it lacks the extension.
int major_opcode(::Display* display, const char* extension) {
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, extension, &opcode, &event, &error) ? opcode : 0;
}

[[noreturn]] void connection_lost() {
    throw std::runtime_error("cannot draw into the window: the X server's connection is lost");
}

}  // namespace

RequestWriter::RequestWriter(::Display* display)
    : connection_(XGetXCBConnection(display)),
      shm_opcode_(major_opcode(display, "MIT-SHM")),
      render_opcode_(major_opcode(display, "RENDER")) {}

// Each call counts as one request, so `request` must be a whole one or the head of one whose
// remaining bytes are appended without add().
void RequestWriter::add(const void* request, size_t bytes) {
    const auto* at = static_cast<const uint8_t*>(request);
    buffer_.insert(buffer_.end(), at, at + bytes);
    ++requests_;
}

void RequestWriter::put_image(Drawable drawable, GC gc, const XImage& image,
                              const XShmSegmentInfo& segment, desktop::Area part, int to_x,
                              int to_y, bool completion) {
    xShmPutImageReq r{};
    r.reqType = static_cast<CARD8>(shm_opcode_);
    r.shmReqType = X_ShmPutImage;
    // The protocol counts a request's length in units of 4 bytes, header included: 40 bytes give
    // 10.
    r.length = sz_xShmPutImageReq / 4;
    r.drawable = static_cast<CARD32>(drawable);
    r.gc = static_cast<CARD32>(XGContextFromGC(gc));
    // The size of the whole image, not of `part`: the server needs it to find the rows that srcX
    // and srcY point into.
    r.totalWidth = static_cast<CARD16>(image.width);
    r.totalHeight = static_cast<CARD16>(image.height);
    r.srcX = static_cast<CARD16>(part.x);
    r.srcY = static_cast<CARD16>(part.y);
    r.srcWidth = static_cast<CARD16>(part.width);
    r.srcHeight = static_cast<CARD16>(part.height);
    r.dstX = static_cast<INT16>(to_x);
    r.dstY = static_cast<INT16>(to_y);
    r.depth = static_cast<CARD8>(image.depth);
    r.format = static_cast<CARD8>(image.format);
    r.sendEvent = completion ? 1 : 0;
    r.shmseg = static_cast<CARD32>(segment.shmseg);
    // The server maps the segment at an address of its own, so the pixels are named by their
    // distance from its start.
    r.offset = static_cast<CARD32>(image.data - segment.shmaddr);
    add(&r, sz_xShmPutImageReq);
}

void RequestWriter::set_clip(unsigned long picture, const std::vector<XRectangle>& clip) {
    xRenderSetPictureClipRectanglesReq r{};
    r.reqType = static_cast<CARD8>(render_opcode_);
    r.renderReqType = X_RenderSetPictureClipRectangles;
    // Each rectangle adds 8 bytes to the 12 of the head: three of them give (12 + 24) / 4 = 9
    // units.
    r.length = static_cast<CARD16>((sz_xRenderSetPictureClipRectanglesReq + 8 * clip.size()) / 4);
    r.picture = static_cast<CARD32>(picture);
    add(&r, sz_xRenderSetPictureClipRectanglesReq);
    for (const XRectangle& rect : clip) {
        const int16_t wire[4] = {rect.x, rect.y, static_cast<int16_t>(rect.width),
                                 static_cast<int16_t>(rect.height)};
        // Past add(), since these bytes belong to the request already counted; counting them again
        // would put libxcb's numbers ahead of the server's.
        buffer_.insert(buffer_.end(), reinterpret_cast<const uint8_t*>(wire),
                       reinterpret_cast<const uint8_t*>(wire) + sizeof wire);
    }
}

void RequestWriter::composite(unsigned long source, unsigned long target, int x, int y, int to_x,
                              int to_y, int width, int height) {
    xRenderCompositeReq r{};
    r.reqType = static_cast<CARD8>(render_opcode_);
    r.renderReqType = X_RenderComposite;
    r.length = sz_xRenderCompositeReq / 4;
    r.op = PictOpSrc;
    r.src = static_cast<CARD32>(source);
    r.mask = None;
    r.dst = static_cast<CARD32>(target);
    r.xSrc = static_cast<INT16>(x);
    r.ySrc = static_cast<INT16>(y);
    r.xDst = static_cast<INT16>(to_x);
    r.yDst = static_cast<INT16>(to_y);
    r.width = static_cast<CARD16>(width);
    r.height = static_cast<CARD16>(height);
    add(&r, sz_xRenderCompositeReq);
}

// The write side of the socket, from whoever had it: Xlib takes it for each request of its own,
// and hands it over with its requests written first, so that the server does all in order.
// (XFlush would also read what has come.)
void RequestWriter::take_socket() {
    // Still ours since the last send, so Xlib has written nothing in between and the order holds.
    if (owned_) return;
    uint64_t sent = 0;
    // Clearing the flag is enough: send() leaves no half-written request behind, and the next one
    // takes the socket again.
    auto give_back = [](void* self) { static_cast<RequestWriter*>(self)->owned_ = false; };
    if (!xcb_take_socket(connection_, give_back, this, 0, &sent)) connection_lost();
    owned_ = true;
}

void RequestWriter::send() {
    if (buffer_.empty()) return;
    take_socket();
    const int fd = xcb_get_file_descriptor(connection_);
    size_t written = 0;
    while (written < buffer_.size()) {
        // One call for the whole frame, unless the socket is full; never SIGPIPE.
        ssize_t n = ::send(fd, buffer_.data() + written, buffer_.size() - written, MSG_NOSIGNAL);
        if (n > 0) {
            // The socket may accept only a part: of 1000 bytes with 600 taken, the next call
            // starts at byte 600.
            written += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Waits without a time limit; a closed connection also ends the poll, and the next
            // write then reports it.
            pollfd room{fd, POLLOUT, 0};
            poll(&room, 1, -1);
        } else if (n < 0 && errno != EINTR) {
            connection_lost();
        }
    }
    // libxcb counts the requests, so that the server's answers to them are known by their
    // number. The data is sent already.
    xcb_writev(connection_, nullptr, 0, requests_);
    // Keeps the vector's capacity for the next frame's requests.
    buffer_.clear();
    requests_ = 0;
}

}  // namespace host::x11
